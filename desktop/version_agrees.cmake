# Where a file's own format asks for the version written out, it must be the
# project's: the newest release of the AppStream metainfo, and the upstream
# part of the newest entry of debian/changelog when there is one.
#   cmake -DVERSION=... -DMETAINFO=... -DCHANGELOG=... -P version_agrees.cmake
file(READ "${METAINFO}" metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" found "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${METAINFO}: the newest release is '${CMAKE_MATCH_1}', the project is ${VERSION}")
endif()
message(STATUS "metainfo: release ${CMAKE_MATCH_1}")

if(EXISTS "${CHANGELOG}")
    file(STRINGS "${CHANGELOG}" entry LIMIT_COUNT 1)
    # name (epoch:upstream-revision) distribution; ...
    string(REGEX MATCH "^[^ ]+ \\(([0-9]+:)?([^)]*)\\)" found "${entry}")
    string(REGEX REPLACE "-[^-]*$" "" upstream "${CMAKE_MATCH_2}")
    if(NOT upstream STREQUAL VERSION)
        message(FATAL_ERROR "${CHANGELOG}: the newest entry is of '${upstream}', the project is ${VERSION}")
    endif()
    message(STATUS "debian/changelog: ${CMAKE_MATCH_2}")
endif()

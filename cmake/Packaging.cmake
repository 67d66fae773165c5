# A Debian package of everything the install rules put in place.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavlotrimesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KavloTRIMESK developers")
set(CPACK_PACKAGE_CONTACT "KavloTRIMESK developers <dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Split an amount of Slovak crowns into banknotes and coins")
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop utility with a Slovak user interface. It shows how many\n\
pieces of each of the eleven denominations, from 5000 down to 1 Sk, make up\n\
a whole amount of Slovak crowns with the fewest pieces, largest first.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/kavlotrimesk/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KavloTRIMESK developers <dev@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary; the font is what the windows are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)

include(CPack)

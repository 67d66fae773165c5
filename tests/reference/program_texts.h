// The texts the program shows, written out once for the tests and the fuzzer,
// apart from the program's own copy. UTF-8. The version number is the build's
// (program_version.h), where it is written once.
#pragma once

#include "program_version.h"

namespace reference {

inline constexpr char ProgramTitle[] = "KavloTRIMESK " KAVLO_VERSION;
inline constexpr char TitlePrefix[] = "KavloTRIMESK " KAVLO_VERSION " - číslo ";
inline constexpr char AboutVersion[] = "verzia " KAVLO_VERSION;
inline constexpr char RejectionMessage[] = "Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!";

} // namespace reference

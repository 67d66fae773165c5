// The texts the program shows, written out once for the tests and the fuzzer,
// apart from the program's own copy. UTF-8.
#pragma once

namespace reference {

inline constexpr char ProgramTitle[] = "KavloTRIMESK 1.0";
inline constexpr char TitlePrefix[] = "KavloTRIMESK 1.0 - číslo ";
inline constexpr char RejectionMessage[] = "Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!";

} // namespace reference

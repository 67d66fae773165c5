// How the form layer turns a field's text into a signed 32-bit integer. Plain C++ so that the rules
// can be tested and fuzzed on their own.
//
// Accepted: leading blanks, then either an optional '+' or '-' and decimal
// digits, or '$', "0x" or "0X" and hexadecimal digits with no sign. Nothing
// may follow the digits. Hexadecimal text is a 32-bit pattern, so "$FFFFFFFF"
// reads as -1, as on the platform the program was first written for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class IntTextStatus {
    Number,    // value holds it
    NotNumber, // malformed: empty, a lone sign or prefix, separators, letters, trailing text
    TooLarge,  // well formed, but beyond what 32 bits hold
};

struct IntText {
    IntTextStatus status = IntTextStatus::NotNumber;
    std::int32_t value = 0; // 0 unless status is Number

    friend bool operator==(const IntText&, const IntText&) = default;
};

IntText textToInt(std::string_view text);

// The text a spin field shows after one step from `text`. Text that does not
// read as a number steps from 0. Stepping wraps around at the 32-bit
// limits, as the platform's own integer arithmetic did.
std::string steppedText(std::string_view text, std::int32_t step);

} // namespace platform

// A second, independent reading of a field's text as a signed 32-bit integer,
// built on std::from_chars, for tests and the fuzzer to hold the program's
// reading to.
// Blanks, sign and prefixes are handled here; from_chars sees only digits.
#pragma once

#include "platform/int_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace reference {

inline bool allDigits(std::string_view digits, int base) {
    const auto isDigit = [base](char c) {
        const bool decimal = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        return decimal || (base == 16 && hex);
    };
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit);
}

// `text` is an optional '-' followed by digits already checked.
template <typename Int>
platform::IntText parseChecked(std::string_view text, int base, Int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error == std::errc::result_out_of_range) {
        return {platform::IntTextStatus::TooLarge, 0};
    }
    if (error != std::errc{} || end != text.data() + text.size()) {
        return {platform::IntTextStatus::NotNumber, 0}; // unreachable after the digit check
    }
    return {platform::IntTextStatus::Number, 0};
}

// Hexadecimal text is a 32-bit pattern: it is read unsigned, then reinterpreted.
inline platform::IntText readHexDigits(std::string_view digits) {
    if (!allDigits(digits, 16)) {
        return {platform::IntTextStatus::NotNumber, 0};
    }
    std::uint32_t pattern = 0;
    platform::IntText read = parseChecked(digits, 16, pattern);
    if (read.status == platform::IntTextStatus::Number) {
        read.value = static_cast<std::int32_t>(pattern);
    }
    return read;
}

inline platform::IntText readSignedDecimal(std::string_view text) {
    const bool hasSign = !text.empty() && (text.front() == '+' || text.front() == '-');
    if (!allDigits(text.substr(hasSign ? 1 : 0), 10)) {
        return {platform::IntTextStatus::NotNumber, 0};
    }
    // from_chars takes a minus sign for signed types, but no plus sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    platform::IntText read = parseChecked(text, 10, value);
    if (read.status == platform::IntTextStatus::Number) {
        read.value = value;
    }
    return read;
}

inline platform::IntText readIntText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (text.starts_with('$')) {
        return readHexDigits(text.substr(1));
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        return readHexDigits(text.substr(2));
    }
    return readSignedDecimal(text);
}

// The text a spin field shows after one step from `text`: the value read (0
// for what is no 32-bit number) plus `step`, wrapping at the 32-bit limits.
inline std::string steppedText(std::string_view text, std::int32_t step) {
    const platform::IntText read = readIntText(text);
    const std::int64_t from = read.status == platform::IntTextStatus::Number ? read.value : 0;
    std::int64_t next = from + step;
    if (next > INT32_MAX) {
        next -= std::int64_t{1} << 32;
    } else if (next < INT32_MIN) {
        next += std::int64_t{1} << 32;
    }
    return std::to_string(next);
}

} // namespace reference

/*
 * Turns typed text into a 32-bit signed integer with a status, and steps such a text up or down.
 * Leading spaces and the prefix choose between a hexadecimal and a decimal reader, which share one
 * digit loop and differ in base, limit and sign handling.
 */
#include "platform/int_text.h"

#include <limits>

namespace platform {
namespace {

constexpr std::uint64_t UnsignedMax32 = std::numeric_limits<std::uint32_t>::max();

// A character that is no digit keeps the value `base` and so fails the last test, as does 'a' in
// base 10, whose value is 10.
int digitValue(char c, int base) {
    int value = base;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// Reads the digits that make up the rest of `text`. The magnitude saturates
// just above `limit`, so any length of input is safe.
IntText readMagnitude(std::string_view text, int base, std::uint64_t limit,
                      std::uint64_t& magnitude) {
    if (text.empty()) {
        return {IntTextStatus::NotNumber, 0};
    }
    magnitude = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) {
            return {IntTextStatus::NotNumber, 0};
        }
        // Past the limit the sum stops growing, but the loop goes on, so a bad character further
        // along still gives NotNumber rather than TooLarge.
        if (magnitude <= limit) {
            magnitude =
                magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        }
    }
    if (magnitude > limit) {
        return {IntTextStatus::TooLarge, 0};
    }
    return {IntTextStatus::Number, 0};
}

// Takes the digits as a 32-bit pattern: FFFFFFFF reads as -1.
IntText readHex(std::string_view digits) {
    std::uint64_t magnitude = 0;
    IntText result = readMagnitude(digits, 16, UnsignedMax32, magnitude);
    if (result.status == IntTextStatus::Number) {
        result.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    }
    return result;
}

IntText readDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    // The negative side reaches one further: -2147483648 is a number, 2147483648 is TooLarge.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    std::uint64_t magnitude = 0;
    IntText result = readMagnitude(text, 10, limit, magnitude);
    if (result.status == IntTextStatus::Number) {
        // Negated in 64 bits, since 2147483648 does not fit in 32 signed bits.
        const auto wide = static_cast<std::int64_t>(magnitude);
        result.value = static_cast<std::int32_t>(negative ? -wide : wide);
    }
    return result;
}

} // namespace

IntText textToInt(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    text.remove_prefix(start == std::string_view::npos ? text.size() : start);
    if (text.starts_with('$')) {
        return readHex(text.substr(1));
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        return readHex(text.substr(2));
    }
    return readDecimal(text);
}

// The result is decimal whatever the input's base: "$F" stepped by 1 gives "16".
std::string steppedText(std::string_view text, std::int32_t step) {
    const std::int32_t from = textToInt(text).value; // 0 unless the text reads as a number
    // Unsigned arithmetic wraps without undefined behaviour.
    const auto sum = static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(step);
    return std::to_string(static_cast<std::int32_t>(sum));
}

} // namespace platform

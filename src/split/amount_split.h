// Splitting a whole amount of Slovak crowns into the fewest pieces, largest
// denomination first, and the texts the window shows for the outcome.
// Plain C++: no user interface, no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace split {

using Amount = std::int32_t;

inline constexpr Amount MaxAmount = 1'000'000'000;

inline constexpr std::array<Amount, 11> Denominations = {5000, 1000, 500, 200, 100, 50,
                                                         20,   10,   5,   2,   1};
inline constexpr std::size_t DenominationCount = Denominations.size();

inline constexpr std::string_view TitlePrefix = "KavloTRIMESK 1.0 - číslo ";
inline constexpr std::string_view RejectionMessage =
    "Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!";

struct TSplitResult {
    std::array<std::int32_t, DenominationCount> Counts{};
    Amount Remaining = 0;

    friend bool operator==(const TSplitResult&, const TSplitResult&) = default;
};

// Both bounds are inclusive.
constexpr bool IsAcceptedAmount(Amount amount) {
    return amount >= 0 && amount <= MaxAmount;
}

// The split rule itself: largest denomination first, each count the quotient
// of what remains. Expects an accepted amount; Remaining is 0 afterwards.
constexpr TSplitResult GreedySplit(Amount amount) {
    TSplitResult result;
    result.Remaining = amount;
    for (std::size_t row = 0; row < DenominationCount; ++row) {
        result.Counts[row] = result.Remaining / Denominations[row];
        result.Remaining -= result.Counts[row] * Denominations[row];
    }
    return result;
}

namespace detail {

// The counts of the smaller rows for every remainder below the largest
// denomination, one byte each, in rows of 16 bytes that load and widen in a
// few instructions.
using SmallCounts = std::array<std::uint8_t, 16>;
static_assert(DenominationCount - 1 <= std::tuple_size_v<SmallCounts>);

// Largest-first takes one piece of the largest value that fits and splits
// the rest the same way, so each remainder's counts are those of a smaller
// remainder plus one piece. Built that way, the table stays cheap enough for
// every compiler's limit on compile-time work.
alignas(64) inline constexpr auto SmallRows = [] {
    std::array<SmallCounts, Denominations[0]> table{};
    for (Amount remainder = 1; remainder < Denominations[0]; ++remainder) {
        std::size_t row = 1;
        while (Denominations[row] > remainder) {
            ++row;
        }
        SmallCounts counts = table[static_cast<std::size_t>(remainder - Denominations[row])];
        if (counts[row - 1] == UINT8_MAX) {
            throw "a count does not fit its byte"; // stops compilation
        }
        ++counts[row - 1];
        table[static_cast<std::size_t>(remainder)] = counts;
    }
    return table;
}();

} // namespace detail

// The same split as GreedySplit, with one division instead of eleven: the
// smaller rows come from a table made when compiling.
// Expects an accepted amount; Remaining is 0 afterwards.
constexpr TSplitResult SplitAmount(Amount amount) {
    TSplitResult result;
    result.Counts[0] = amount / Denominations[0];
    const detail::SmallCounts& small =
        detail::SmallRows[static_cast<std::size_t>(amount - result.Counts[0] * Denominations[0])];
    for (std::size_t row = 1; row < DenominationCount; ++row) {
        result.Counts[row] = small[row - 1];
    }
    return result;
}

std::string TitleText(Amount amount);
std::string CountText(std::int32_t count);

struct SplitOutcome {
    bool Accepted = false;
    std::string Message;                                   // set when rejected
    std::string Title;                                     // set when accepted
    TSplitResult Result;                                   // set when accepted
    std::array<std::string, DenominationCount> CountTexts; // set when accepted, table order
};

// The split command. An empty amount stands for a whole number too large to
// be held as an Amount: it lies outside the accepted range like any other.
SplitOutcome SplitCommand(std::optional<Amount> amount);

} // namespace split

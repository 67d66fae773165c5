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

// Below the largest denomination no count exceeds 7, so the counts of the
// smaller rows for every such remainder pack into three bits each.
constexpr int BitsPerCount = 3;
using PackedCounts = std::uint32_t;
static_assert((DenominationCount - 1) * BitsPerCount <= 32);

// Largest-first takes one piece of the largest value that fits and splits
// the rest the same way, so each remainder's counts are those of a smaller
// remainder plus one piece. Built that way, the table stays cheap enough for
// every compiler's limit on compile-time work.
inline constexpr auto SmallRows = [] {
    std::array<PackedCounts, Denominations[0]> table{};
    for (Amount remainder = 1; remainder < Denominations[0]; ++remainder) {
        std::size_t row = 1;
        while (Denominations[row] > remainder) {
            ++row;
        }
        const int shift = static_cast<int>(row - 1) * BitsPerCount;
        const PackedCounts rest = table[static_cast<std::size_t>(remainder - Denominations[row])];
        if (((rest >> shift) & ((1U << BitsPerCount) - 1)) == (1U << BitsPerCount) - 1) {
            throw "a count does not fit its bits"; // stops compilation
        }
        table[static_cast<std::size_t>(remainder)] = rest + (PackedCounts{1} << shift);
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
    const auto remainder = static_cast<std::size_t>(amount - result.Counts[0] * Denominations[0]);
    const detail::PackedCounts packed = detail::SmallRows[remainder];
    for (std::size_t row = 1; row < DenominationCount; ++row) {
        constexpr detail::PackedCounts mask = (1U << detail::BitsPerCount) - 1;
        result.Counts[row] =
            static_cast<std::int32_t>((packed >> ((row - 1) * detail::BitsPerCount)) & mask);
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

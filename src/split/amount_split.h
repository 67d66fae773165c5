// Splitting a whole amount of Slovak crowns into the fewest pieces, largest
// denomination first, and the texts the window shows for the outcome.
// Plain C++: no user interface, no I/O.
#pragma once

#include "program_version.h"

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

// The program's name and version: the application title, the main window's
// caption at start, and the start of its caption after a split, which goes
// on with TitleNumberWord and the amount.
inline constexpr std::string_view ProgramTitle = "KavloTRIMESK " KAVLO_VERSION;
inline constexpr std::string_view TitleNumberWord = " - číslo ";
inline constexpr std::string_view RejectionMessage =
    "Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!";

struct TSplitResult {
    std::array<std::int32_t, DenominationCount> Counts{};
    Amount Remaining = 0;

    friend bool operator==(const TSplitResult&, const TSplitResult&) = default;
};

// Both bounds are inclusive.
constexpr bool isAcceptedAmount(Amount amount) {
    return amount >= 0 && amount <= MaxAmount;
}

// Largest denomination first, each count the quotient of what remains.
// Expects an accepted amount; Remaining is 0 afterwards.
//
// The split was first written with the quotient formed in floating point (the
// remaining amount converted exactly, divided by the denomination, truncated).
// Integer division gives the same counts for every accepted amount: write the
// remaining amount r = n * d + k with 0 <= k < d, d <= 5000 and r <= 10^9 <
// 2^30. If k = 0 the quotient n is exact. Otherwise r / d lies in [n + 1/d,
// n + 1 - 1/d], at least 1/5000 from either integer, while a correctly rounded
// division in double (53 bits, and so in any wider format) errs by at most half
// an ulp of a value below 2^30, that is 2^-24; rounding is monotonic and n and
// n + 1 are representable, so the result stays in [n, n + 1) and truncates to n.
constexpr TSplitResult SplitAmount(Amount amount) {
    TSplitResult result;
    result.Remaining = amount;
    for (std::size_t row = 0; row < DenominationCount; ++row) {
        result.Counts[row] = result.Remaining / Denominations[row];
        result.Remaining -= result.Counts[row] * Denominations[row];
    }
    return result;
}

std::string titleText(Amount amount);
// Plain decimal digits: no grouping, no leading zeros or blanks.
std::string countText(std::int32_t count);

struct SplitOutcome {
    bool accepted = false;
    std::string message;                                   // set when rejected
    std::string title;                                     // set when accepted
    TSplitResult result;                                   // set when accepted
    std::array<std::string, DenominationCount> countTexts; // set when accepted, table order
};

// The split command. An empty amount stands for a whole number too large to
// be held as an Amount: it lies outside the accepted range like any other.
SplitOutcome splitCommand(std::optional<Amount> amount);

} // namespace split

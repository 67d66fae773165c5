// What the split must give, worked out apart from the program: the crown
// table written out, the largest-first counts, and the fewest pieces that
// make up an amount, found without taking the largest denomination first.
// Tests and the fuzzer hold the split to these.
//
// Why a table below 6000 is enough: write F(m) for the fewest pieces of m and
// let 5000 and 1000 be the two largest values. The table checks that
// F(m) = 1 + F(m - 5000) for every m in [5000, 6000). For m >= 6000, take a
// fewest-pieces set for m; if it has no 5000, add its pieces (each at most
// 1000) one by one until the running sum first reaches 5000 or more. That sum
// s lies in [5000, 6000), so those pieces can be swapped for a fewest set of s
// holding a 5000, which is no more pieces. So some fewest set of every m >= 5000
// holds a 5000, and by induction F(m) = m / 5000 + F(m % 5000).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <vector>

namespace reference {

// Written out here rather than taken from the program, so that a changed value
// or order in the program's table shows up.
inline constexpr std::array<std::int32_t, 11> Crowns = {5000, 1000, 500, 200, 100, 50,
                                                        20,   10,   5,   2,   1};
inline constexpr std::int32_t MaxAmount = 1'000'000'000;

// Largest first, each count the quotient of what remains. Expects 0 <= amount.
inline std::array<std::int32_t, 11> LargestFirst(std::int32_t amount) {
    std::array<std::int32_t, 11> counts{};
    for (std::size_t row = 0; row < Crowns.size(); ++row) {
        counts[row] = amount / Crowns[row];
        amount %= Crowns[row];
    }
    return counts;
}

// The fewest pieces of each amount below `below` that `table` can make up,
// by trying every last piece; int max where none can. Any table, any order.
inline std::vector<int> FewestPiecesBelow(std::span<const std::int32_t> table, int below) {
    constexpr int None = std::numeric_limits<int>::max();
    std::vector<int> fewest(static_cast<std::size_t>(below), None);
    fewest[0] = 0;
    for (int amount = 1; amount < below; ++amount) {
        for (const int value : table) {
            const int rest = amount - value;
            if (rest >= 0 && fewest[static_cast<std::size_t>(rest)] != None) {
                int& best = fewest[static_cast<std::size_t>(amount)];
                best = std::min(best, fewest[static_cast<std::size_t>(rest)] + 1);
            }
        }
    }
    return fewest;
}

inline constexpr int TableEnd = Crowns[0] + Crowns[1];

inline std::vector<int> FewestPiecesTable() {
    std::vector<int> fewest = FewestPiecesBelow(Crowns, TableEnd);
    for (int amount = Crowns[0]; amount < TableEnd; ++amount) {
        if (fewest[static_cast<std::size_t>(amount)] !=
            1 + fewest[static_cast<std::size_t>(amount - Crowns[0])]) {
            std::abort(); // the argument above would not hold
        }
    }
    return fewest;
}

// Expects 0 <= amount.
inline std::int64_t FewestPieces(std::int32_t amount) {
    static const std::vector<int> fewest = FewestPiecesTable();
    return amount / Crowns[0] + fewest[static_cast<std::size_t>(amount % Crowns[0])];
}

} // namespace reference

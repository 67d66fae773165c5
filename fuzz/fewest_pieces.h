// The fewest pieces that make up an amount in crowns, found without taking
// the largest denomination first, for the fuzzer to hold the split to.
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
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace fuzzref {

// Written out here rather than taken from the program, so that a changed value
// or order in the program's table shows up.
inline constexpr std::array<std::int32_t, 11> Crowns = {5000, 1000, 500, 200, 100, 50,
                                                        20,   10,   5,   2,   1};

inline constexpr int TableEnd = Crowns[0] + Crowns[1];

inline std::vector<int> FewestPiecesTable() {
    std::vector<int> fewest(TableEnd, std::numeric_limits<int>::max());
    fewest[0] = 0;
    for (int amount = 1; amount < TableEnd; ++amount) {
        for (const int value : Crowns) {
            if (value <= amount) {
                fewest[amount] = std::min(fewest[amount], fewest[amount - value] + 1);
            }
        }
    }
    for (int amount = Crowns[0]; amount < TableEnd; ++amount) {
        if (fewest[amount] != 1 + fewest[amount - Crowns[0]]) {
            std::abort(); // the argument above would not hold
        }
    }
    return fewest;
}

// Expects 0 <= amount.
inline std::int64_t FewestPieces(std::int32_t amount) {
    static const std::vector<int> fewest = FewestPiecesTable();
    return amount / Crowns[0] + fewest[amount % Crowns[0]];
}

} // namespace fuzzref

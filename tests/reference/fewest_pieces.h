// What the split must give, worked out apart from the program: the crown
// table written out, the largest-first counts, and the fewest pieces that
// make up an amount, found without taking the largest denomination first.
// tst_greedy_optimal holds the two together: for the crown table, largest
// first is the fewest pieces.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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
inline std::array<std::int32_t, 11> largestFirst(std::int32_t amount) {
    std::array<std::int32_t, 11> counts{};
    for (std::size_t row = 0; row < Crowns.size(); ++row) {
        counts[row] = amount / Crowns[row];
        amount %= Crowns[row];
    }
    return counts;
}

// The fewest pieces of each amount below `below` that `table` can make up,
// by trying every last piece; int max where none can. Any table, any order.
inline std::vector<int> fewestPiecesBelow(std::span<const std::int32_t> table, int below) {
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

} // namespace reference

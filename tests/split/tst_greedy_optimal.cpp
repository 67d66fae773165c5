// Largest-first gives the fewest pieces for the crown table. By Kozen and
// Zaks (1994), if some amount beat the greedy split, the smallest such amount
// would lie below the sum of the two largest denominations, so checking every
// amount below that against a minimum-pieces dynamic program is a proof.
#include "split/amount_split.h"

#include <QTest>

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace {

using PieceCount = std::function<int(int amount)>;

std::vector<int> FewestPieces(std::span<const int> table, int below) {
    std::vector<int> fewest(static_cast<std::size_t>(below), std::numeric_limits<int>::max());
    fewest[0] = 0;
    for (int amount = 1; amount < below; ++amount) {
        for (const int value : table) {
            const auto rest = static_cast<std::size_t>(amount - value);
            if (value <= amount && fewest[rest] != std::numeric_limits<int>::max()) {
                fewest[static_cast<std::size_t>(amount)] =
                    std::min(fewest[static_cast<std::size_t>(amount)], fewest[rest] + 1);
            }
        }
    }
    return fewest;
}

std::optional<int> FirstAmountGreedyLoses(std::span<const int> table, const PieceCount& greedy) {
    const int below = table[0] + table[1]; // table is largest first
    const std::vector<int> fewest = FewestPieces(table, below);
    for (int amount = 0; amount < below; ++amount) {
        if (greedy(amount) != fewest[static_cast<std::size_t>(amount)]) {
            return amount;
        }
    }
    return std::nullopt;
}

int GreedyPieces(std::span<const int> table, int amount) {
    int pieces = 0;
    for (const int value : table) {
        pieces += amount / value;
        amount %= value;
    }
    return pieces;
}

} // namespace

class TestGreedyOptimal : public QObject {
    Q_OBJECT

private slots:
    void crownTableIsCanonical();
    void checkCatchesNonCanonicalTable();
    void tableSplitFollowsGreedyRule();
};

void TestGreedyOptimal::crownTableIsCanonical() {
    const std::vector<int> table(split::Denominations.begin(), split::Denominations.end());
    const auto programPieces = [](int amount) {
        int pieces = 0;
        for (const std::int32_t count : split::SplitAmount(amount).Counts) {
            pieces += count;
        }
        return pieces;
    };
    QCOMPARE(FirstAmountGreedyLoses(table, programPieces), std::nullopt);
}

void TestGreedyOptimal::checkCatchesNonCanonicalTable() {
    // 6 = 3 + 3, where largest-first takes 4 + 1 + 1.
    const std::vector<int> table{4, 3, 1};
    const auto greedy = [&table](int amount) { return GreedyPieces(table, amount); };
    QCOMPARE(FirstAmountGreedyLoses(table, greedy), std::optional<int>(6));
}

void TestGreedyOptimal::tableSplitFollowsGreedyRule() {
    // Two rounds of the largest denomination cover every remainder of the
    // table and the division in front of it.
    for (split::Amount amount = 0; amount < 2 * split::Denominations[0]; ++amount) {
        QCOMPARE(split::SplitAmount(amount), split::GreedySplit(amount));
    }
}

QTEST_APPLESS_MAIN(TestGreedyOptimal)
#include "tst_greedy_optimal.moc"

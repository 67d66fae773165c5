// Largest-first gives the fewest pieces for the crown table, and the program
// splits largest first. By Kozen and Zaks (1994), if some amount beat the
// greedy split, the smallest such amount would lie below the sum of the two
// largest denominations, so checking every amount below that against a
// minimum-pieces dynamic program is a proof.
#include "fewest_pieces.h"
#include "split/amount_split.h"

#include <QTest>

#include <numeric>
#include <optional>
#include <span>
#include <vector>

namespace {

int greedyPieces(std::span<const std::int32_t> table, int amount) {
    int pieces = 0;
    for (const int value : table) {
        pieces += amount / value;
        amount %= value;
    }
    return pieces;
}

// `table` is largest first.
std::optional<int> firstAmountGreedyLoses(std::span<const std::int32_t> table) {
    const int below = table[0] + table[1];
    const std::vector<int> fewest = reference::fewestPiecesBelow(table, below);
    for (int amount = 0; amount < below; ++amount) {
        if (greedyPieces(table, amount) != fewest[static_cast<std::size_t>(amount)]) {
            return amount;
        }
    }
    return std::nullopt;
}

QByteArray describe(split::Amount amount, const split::TSplitResult& result) {
    QByteArray text = "amount " + QByteArray::number(amount) + " split as";
    for (const std::int32_t count : result.Counts) {
        text += ' ' + QByteArray::number(count);
    }
    return text;
}

} // namespace

class TestGreedyOptimal : public QObject {
    Q_OBJECT

private slots:
    void crownTableIsCanonical();
    void checkCatchesNonCanonicalTable();
    void programSplitsLargestFirst();
};

void TestGreedyOptimal::crownTableIsCanonical() {
    QCOMPARE(firstAmountGreedyLoses(reference::Crowns), std::nullopt);
}

void TestGreedyOptimal::checkCatchesNonCanonicalTable() {
    // 6 = 3 + 3, where largest-first takes 4 + 1 + 1.
    const std::vector<std::int32_t> table{4, 3, 1};
    QCOMPARE(firstAmountGreedyLoses(table), std::optional<int>(6));
}

void TestGreedyOptimal::programSplitsLargestFirst() {
    // Two rounds of the largest denomination reach every row, and the largest
    // amounts every count's largest value.
    std::vector<split::Amount> amounts(2 * reference::Crowns[0]);
    std::iota(amounts.begin(), amounts.end(), 0);
    for (split::Amount amount = reference::MaxAmount - 9'999; amount <= reference::MaxAmount;
         ++amount) {
        amounts.push_back(amount);
    }
    for (const split::Amount amount : amounts) {
        const split::TSplitResult result = split::SplitAmount(amount);
        const bool right =
            result.Counts == reference::largestFirst(amount) && result.Remaining == 0;
        if (!right) {
            QFAIL(describe(amount, result).constData());
        }
    }
}

QTEST_APPLESS_MAIN(TestGreedyOptimal)
#include "tst_greedy_optimal.moc"

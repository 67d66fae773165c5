// Every accepted amount, split by the program, against the rule the split was
// first written with: the remaining amount as a floating value divided by the
// denomination held as a single-precision constant, truncated toward zero.
#include "split/amount_split.h"

#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Amounts are checked in blocks of independent lanes, row by row, so that the
// long chains of floating divisions of neighbouring amounts overlap.
constexpr int Lanes = 8;
using Block = std::array<split::TSplitResult, Lanes>;

Block FloatingReference(const std::array<split::Amount, Lanes>& amounts) {
    Block block;
    for (int lane = 0; lane < Lanes; ++lane) {
        block[lane].Remaining = amounts[lane];
    }
    for (std::size_t row = 0; row < split::DenominationCount; ++row) {
        const float value = static_cast<float>(split::Denominations[row]);
        for (auto& result : block) {
            // Conversion to an integer truncates toward zero.
            result.Counts[row] =
                static_cast<std::int32_t>(static_cast<double>(result.Remaining) / value);
            result.Remaining -= result.Counts[row] * split::Denominations[row];
        }
    }
    return block;
}

std::int64_t Total(const split::TSplitResult& result) {
    std::int64_t total = 0;
    for (std::size_t row = 0; row < split::DenominationCount; ++row) {
        total += std::int64_t{result.Counts[row]} * split::Denominations[row];
    }
    return total;
}

struct Finding {
    std::int64_t Checked = 0;
    split::Amount FirstWrong = -1;
};

Finding CheckRange(split::Amount first, split::Amount last) {
    Finding finding;
    for (std::int64_t base = first; base <= last; base += Lanes) {
        std::array<split::Amount, Lanes> amounts{};
        for (int lane = 0; lane < Lanes; ++lane) {
            amounts[lane] = static_cast<split::Amount>(std::min<std::int64_t>(base + lane, last));
        }
        const Block reference = FloatingReference(amounts);
        for (int lane = 0; lane < Lanes && base + lane <= last; ++lane) {
            const split::TSplitResult result = split::SplitAmount(amounts[lane]);
            const bool right = result == reference[lane] && result.Remaining == 0 &&
                               Total(result) == amounts[lane];
            ++finding.Checked;
            if (!right && finding.FirstWrong < 0) {
                finding.FirstWrong = amounts[lane];
            }
        }
    }
    return finding;
}

} // namespace

class TestSplitExhaustive : public QObject {
    Q_OBJECT

private slots:
    void everyAcceptedAmount();
};

void TestSplitExhaustive::everyAcceptedAmount() {
    const unsigned workers = std::max(2U, std::thread::hardware_concurrency());
    const std::int64_t span = std::int64_t{split::MaxAmount} + 1;
    std::vector<Finding> findings(workers);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        const auto first = static_cast<split::Amount>(span * i / workers);
        const auto last = static_cast<split::Amount>(span * (i + 1) / workers - 1);
        threads.emplace_back(
            [&findings, i, first, last] { findings[i] = CheckRange(first, last); });
    }
    std::int64_t checked = 0;
    for (unsigned i = 0; i < workers; ++i) {
        threads[i].join();
        checked += findings[i].Checked;
        QCOMPARE(findings[i].FirstWrong, -1);
    }
    QCOMPARE(checked, span);
}

QTEST_APPLESS_MAIN(TestSplitExhaustive)
#include "tst_split_exhaustive.moc"

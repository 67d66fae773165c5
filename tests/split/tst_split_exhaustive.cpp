// Every accepted amount, split by the program, against the rule the split was
// first written with: the remaining amount as a floating value divided by the
// denomination held as a single-precision constant, truncated toward zero.
// Integer division is only allowed because the two agree for every accepted
// amount; no sample shows that, so this walks them all.
#include "fewest_pieces.h"
#include "split/amount_split.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace {

using Counts = std::array<std::int32_t, reference::Crowns.size()>;

// Amounts are checked in blocks of independent lanes, row by row, so that the
// long chains of floating divisions of neighbouring amounts overlap.
constexpr int Lanes = 8;

std::array<Counts, Lanes> FloatingRule(const std::array<split::Amount, Lanes>& amounts) {
    std::array<Counts, Lanes> counts{};
    std::array<split::Amount, Lanes> remaining = amounts;
    for (std::size_t row = 0; row < reference::Crowns.size(); ++row) {
        const float value = static_cast<float>(reference::Crowns[row]);
        for (int lane = 0; lane < Lanes; ++lane) {
            // Conversion to an integer truncates toward zero.
            const auto count =
                static_cast<std::int32_t>(static_cast<double>(remaining[lane]) / value);
            counts[lane][row] = count;
            remaining[lane] -= count * reference::Crowns[row];
        }
    }
    return counts;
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
        const std::array<Counts, Lanes> expected = FloatingRule(amounts);
        for (int lane = 0; lane < Lanes && base + lane <= last; ++lane) {
            const split::TSplitResult result = split::SplitAmount(amounts[lane]);
            ++finding.Checked;
            const bool right = result.Counts == expected[lane] && result.Remaining == 0;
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
    const std::int64_t span = std::int64_t{reference::MaxAmount} + 1;
    std::vector<Finding> findings(workers);
    {
        // The workers only record; every verdict is given here, once all
        // of them are done.
        std::vector<std::jthread> threads;
        for (unsigned i = 0; i < workers; ++i) {
            const auto first = static_cast<split::Amount>(span * i / workers);
            const auto last = static_cast<split::Amount>(span * (i + 1) / workers - 1);
            threads.emplace_back(
                [&finding = findings[i], first, last] { finding = CheckRange(first, last); });
        }
    }
    std::int64_t checked = 0;
    split::Amount firstWrong = -1;
    for (const Finding& finding : findings) {
        checked += finding.Checked;
        if (firstWrong < 0) {
            firstWrong = finding.FirstWrong;
        }
    }
    QVERIFY2(firstWrong < 0, qPrintable(QStringLiteral("the split of %1 differs from the "
                                                       "floating-point rule")
                                            .arg(firstWrong)));
    QCOMPARE(checked, span);
}

QTEST_APPLESS_MAIN(TestSplitExhaustive)
#include "tst_split_exhaustive.moc"

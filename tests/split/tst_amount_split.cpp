/*
 * Checks splitCommand and countText against expected values written out by hand. Qt Test runs each
 * `_data` slot first and then calls the slot of the same name once per row. An accepted amount
 * must give its counts, their texts and a title, with no message. A rejected one must give the
 * message, an empty title and a default result.
 */
#include "program_texts.h"
#include "split/amount_split.h"

#include <QTest>

using split::splitCommand;
using Counts = std::array<std::int32_t, split::DenominationCount>;

// Lets the test tables carry this type in a QVariant. The alias keeps the comma of the array's
// template arguments away from the macro, which would take it as a second argument.
Q_DECLARE_METATYPE(Counts)
Q_DECLARE_METATYPE(std::optional<split::Amount>)

namespace {

// The main window's title after a split of the amount written in digits.
QString titleOf(const char* digits) {
    // The prefix holds non-ASCII letters in UTF-8, while the digits are plain ASCII.
    return QString::fromUtf8(reference::TitlePrefix) + QLatin1String(digits);
}

} // namespace

class TestAmountSplit : public QObject {
    Q_OBJECT

private slots:
    void acceptedAmounts_data();
    void acceptedAmounts();
    void rejectedAmounts_data();
    void rejectedAmounts();
    void countTexts_data();
    void countTexts();
};

void TestAmountSplit::acceptedAmounts_data() {
    QTest::addColumn<split::Amount>("amount");
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<QString>("title");

    QTest::newRow("zero") << 0 << Counts{} << titleOf("0");
    QTest::newRow("maximum") << 1'000'000'000 << Counts{200'000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                             << titleOf("1000000000");
    // 5000 leaves 2389, two 1000s leave 389, then one each of 200 down to 5 leaves 4, which is two
    // 2s.
    QTest::newRow("7389") << 7389 << Counts{1, 2, 0, 1, 1, 1, 1, 1, 1, 2, 0} << titleOf("7389");
    QTest::newRow("4999") << 4999 << Counts{0, 4, 1, 2, 0, 1, 2, 0, 1, 2, 0} << titleOf("4999");
    QTest::newRow("388 one of each small")
        << 388 << Counts{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1} << titleOf("388");
    QTest::newRow("9") << 9 << Counts{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0} << titleOf("9");
    QTest::newRow("8") << 8 << Counts{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1} << titleOf("8");
    QTest::newRow("4") << 4 << Counts{0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0} << titleOf("4");
    // 199 999 pieces of 5000 leave 4999, so the other counts match the 4999 row.
    QTest::newRow("one below maximum")
        << 999'999'999 << Counts{199'999, 4, 1, 2, 0, 1, 2, 0, 1, 2, 0} << titleOf("999999999");
}

void TestAmountSplit::acceptedAmounts() {
    QFETCH(split::Amount, amount);
    QFETCH(Counts, counts);
    QFETCH(QString, title);

    const split::SplitOutcome outcome = splitCommand(amount);
    QVERIFY(outcome.accepted);
    QVERIFY(outcome.message.empty());
    QCOMPARE(QString::fromStdString(outcome.title), title);
    QCOMPARE(outcome.result.Counts, counts);
    QCOMPARE(outcome.result.Remaining, 0);
    for (std::size_t row = 0; row < split::DenominationCount; ++row) {
        QCOMPARE(outcome.countTexts[row], std::to_string(counts[row]));
    }
}

void TestAmountSplit::rejectedAmounts_data() {
    QTest::addColumn<std::optional<split::Amount>>("amount");

    // The optional is spelled out because a streamed value must have exactly the column's type.
    QTest::newRow("-1") << std::optional<split::Amount>(-1);
    QTest::newRow("1000000001") << std::optional<split::Amount>(1'000'000'001);
    QTest::newRow("int32 minimum") << std::optional<split::Amount>(INT32_MIN);
    QTest::newRow("int32 maximum") << std::optional<split::Amount>(INT32_MAX);
    // An empty optional must be rejected with the same message as a number out of range.
    QTest::newRow("too large for 32 bits") << std::optional<split::Amount>();
}

void TestAmountSplit::rejectedAmounts() {
    QFETCH(std::optional<split::Amount>, amount);

    const split::SplitOutcome outcome = splitCommand(amount);
    QVERIFY(!outcome.accepted);
    QCOMPARE(QString::fromStdString(outcome.message),
             QString::fromUtf8(reference::RejectionMessage));
    QVERIFY(outcome.title.empty());
    QCOMPARE(outcome.result, split::TSplitResult{});
}

void TestAmountSplit::countTexts_data() {
    QTest::addColumn<std::int32_t>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("no grouping") << 200'000 << "200000";
    QTest::newRow("negative") << -12 << "-12";
    // This value has no positive counterpart in 32 bits, so negating it before conversion would
    // overflow.
    QTest::newRow("int32 minimum") << INT32_MIN << "-2147483648";
}

void TestAmountSplit::countTexts() {
    QFETCH(std::int32_t, count);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(split::countText(count)), text);
}

QTEST_APPLESS_MAIN(TestAmountSplit)
#include "tst_amount_split.moc"

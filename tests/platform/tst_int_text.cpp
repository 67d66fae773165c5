/*
 * Runs tables of inputs through platform::textToInt and platform::steppedText and compares what
 * comes back. Qt Test calls each _data slot to build the rows, then runs the slot of the same name
 * once for each row, which fetches its columns by name, so names and types must agree between the
 * two. The first pair pins down how a text is sorted into a number, not a number or too large; the
 * second pins down the decimal text left after a step is added.
 */
#include "platform/int_text.h"

#include <QTest>

using platform::IntTextStatus;

Q_DECLARE_METATYPE(IntTextStatus)

class TestIntText : public QObject {
    Q_OBJECT

private slots:
    void textToInt_data();
    void textToInt();
    void steppedText_data();
    void steppedText();
};

// Rows whose status is not Number all expect the value 0, so a refused text must not leave a
// half-read amount behind.
void TestIntText::textToInt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<IntTextStatus>("status");
    QTest::addColumn<std::int32_t>("value");

    const auto number = IntTextStatus::Number;
    const auto notNumber = IntTextStatus::NotNumber;
    const auto tooLarge = IntTextStatus::TooLarge;

    QTest::newRow("plain") << QByteArray("7389") << number << 7389;
    QTest::newRow("zero") << QByteArray("0") << number << 0;
    QTest::newRow("plus sign") << QByteArray("+5") << number << 5;
    QTest::newRow("minus sign") << QByteArray("-5") << number << -5;
    QTest::newRow("leading zeros") << QByteArray("0007") << number << 7;
    QTest::newRow("leading blanks") << QByteArray("  42") << number << 42;
    QTest::newRow("ten characters") << QByteArray("1000000000") << number << 1'000'000'000;
    QTest::newRow("int32 maximum") << QByteArray("2147483647") << number << INT32_MAX;
    QTest::newRow("int32 minimum") << QByteArray("-2147483648") << number << INT32_MIN;
    // These are 201 characters, yet the value is 1: the amount decides whether a text is too
    // large, not its length.
    QTest::newRow("long zeros then one") << QByteArray(200, '0').append('1') << number << 1;
    QTest::newRow("hex dollar") << QByteArray("$10") << number << 16;
    QTest::newRow("hex 0x") << QByteArray("0x7FFFFFFF") << number << INT32_MAX;
    QTest::newRow("hex 0X lower digits") << QByteArray("0Xff") << number << 255;
    // Hexadecimal is taken as a 32-bit pattern. $80000000 has only the top bit set, which is
    // INT32_MIN in two's complement, while the same amount in decimal, 2147483648, is expected to
    // be too large.
    QTest::newRow("hex sign bit") << QByteArray("$80000000") << number << INT32_MIN;
    QTest::newRow("hex all ones") << QByteArray("$FFFFFFFF") << number << -1;
    QTest::newRow("hex after blanks") << QByteArray(" $a") << number << 10;

    QTest::newRow("empty") << QByteArray("") << notNumber << 0;
    QTest::newRow("blanks only") << QByteArray("   ") << notNumber << 0;
    QTest::newRow("lone minus") << QByteArray("-") << notNumber << 0;
    QTest::newRow("lone plus") << QByteArray("+") << notNumber << 0;
    QTest::newRow("decimal comma") << QByteArray("12,5") << notNumber << 0;
    QTest::newRow("decimal point") << QByteArray("12.5") << notNumber << 0;
    QTest::newRow("trailing blank") << QByteArray("42 ") << notNumber << 0;
    QTest::newRow("letters") << QByteArray("abc") << notNumber << 0;
    QTest::newRow("double sign") << QByteArray("--5") << notNumber << 0;
    QTest::newRow("blank after sign") << QByteArray("- 5") << notNumber << 0;
    QTest::newRow("lone dollar") << QByteArray("$") << notNumber << 0;
    QTest::newRow("lone 0x") << QByteArray("0x") << notNumber << 0;
    QTest::newRow("sign before hex") << QByteArray("+$10") << notNumber << 0;
    QTest::newRow("sign after dollar") << QByteArray("$-1") << notNumber << 0;
    QTest::newRow("hex digit in decimal") << QByteArray("12a") << notNumber << 0;
    QTest::newRow("not a hex digit") << QByteArray("$1g") << notNumber << 0;
    // The nines leave the 32-bit range long before the x is reached, yet NotNumber is expected.
    // Reading may therefore not stop at the first overflow: a bad character later in the text
    // outranks it.
    QTest::newRow("long digits then letter") << QByteArray(300, '9').append('x') << notNumber << 0;
    QTest::newRow("multibyte") << QByteArray("5\xc2\xa0") << notNumber << 0;

    QTest::newRow("ten nines") << QByteArray("9999999999") << tooLarge << 0;
    QTest::newRow("one past maximum") << QByteArray("2147483648") << tooLarge << 0;
    QTest::newRow("one past minimum") << QByteArray("-2147483649") << tooLarge << 0;
    QTest::newRow("pasted negative") << QByteArray("-99999999999") << tooLarge << 0;
    QTest::newRow("very long digits") << QByteArray(5000, '9') << tooLarge << 0;
    // Ten to the 64th and sixteen to the 16th are 0 modulo 2 to the 64th.
    QTest::newRow("one and 64 zeros") << QByteArray("1").append(64, '0') << tooLarge << 0;
    QTest::newRow("hex one and 16 zeros") << QByteArray("$1").append(16, '0') << tooLarge << 0;
    // This is 2 to the 32nd, whose low 32 bits are all zero; keeping only those would pass it off
    // as the number 0.
    QTest::newRow("hex past 32 bits") << QByteArray("$100000000") << tooLarge << 0;
    QTest::newRow("very long hex")
        << QByteArray("0x").append(QByteArray(400, 'F')) << tooLarge << 0;
}

void TestIntText::textToInt() {
    QFETCH(QByteArray, text);
    QFETCH(IntTextStatus, status);
    QFETCH(std::int32_t, value);

    const platform::IntText read = platform::textToInt(text.toStdString());
    QCOMPARE(read.status, status);
    QCOMPARE(read.value, value);
}

void TestIntText::steppedText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::int32_t>("step");
    QTest::addColumn<QByteArray>("stepped");

    QTest::newRow("up") << QByteArray("41") << 1 << QByteArray("42");
    QTest::newRow("down through zero") << QByteArray("0") << -1 << QByteArray("-1");
    QTest::newRow("hex is rewritten as decimal") << QByteArray("$10") << 1 << QByteArray("17");
    QTest::newRow("plus sign dropped") << QByteArray("+5") << -1 << QByteArray("4");
    // The fallback is 0, so a step of 1 gives "1" here and a step of -1 gives "-1" in the next
    // row.
    QTest::newRow("not a number steps from fallback") << QByteArray("12,5") << 1 << QByteArray("1");
    QTest::newRow("too large steps from fallback")
        << QByteArray("9999999999") << -1 << QByteArray("-1");
    // 2147483647 + 1 is 2 to the 31st, which as a 32-bit pattern is -2147483648. Signed overflow
    // is undefined in C++, so the sum cannot be formed in plain int32 arithmetic.
    QTest::newRow("wraps past maximum")
        << QByteArray("2147483647") << 1 << QByteArray("-2147483648");
    QTest::newRow("wraps past minimum")
        << QByteArray("-2147483648") << -1 << QByteArray("2147483647");
}

void TestIntText::steppedText() {
    QFETCH(QByteArray, text);
    QFETCH(std::int32_t, step);
    QFETCH(QByteArray, stepped);

    const std::string result = platform::steppedText(text.toStdString(), step);
    QCOMPARE(QByteArray::fromStdString(result), stepped);
}

QTEST_APPLESS_MAIN(TestIntText)
#include "tst_int_text.moc"

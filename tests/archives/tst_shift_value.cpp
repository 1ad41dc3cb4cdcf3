/*
 * Checks both directions of ShiftValue: a number turned into text for showing and for editing, and
 * typed text turned back into a number. Both tests are driven by tables whose row names state the
 * rule being checked.
 */
#include "archives/ShiftValue.h"

#include <QTest>

class TestShiftValue : public QObject
{
    Q_OBJECT
private slots:
    void display_data();
    void display();
    void parse_data();
    void parse();
};

void TestShiftValue::display_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("edited");
    QTest::newRow("zero is blank") << 0.0 << QString() << QString();
    QTest::newRow("six and a half keeps two decimals") << 6.5 << QStringLiteral("6.50") << QStringLiteral("6.50");
    // The two forms differ only in grouping: 1234 is shown with a blank after the thousands, but
    // edited without it.
    QTest::newRow("thousands are grouped by a blank")
        << 1234.0 << QStringLiteral("1 234.00") << QStringLiteral("1234.00");
    // Eight whole digits and two decimals are the limit that parse() accepts as well.
    QTest::newRow("the largest value fills eight digits")
        << 99999999.99 << QStringLiteral("99 999 999.99") << QStringLiteral("99999999.99");
    QTest::newRow("six digits group once") << 999999.99 << QStringLiteral("999 999.99") << QStringLiteral("999999.99");
    QTest::newRow("a value below one") << 0.25 << QStringLiteral("0.25") << QStringLiteral("0.25");
    QTest::newRow("a third rounds to the cent") << 1.0 / 3 << QStringLiteral("0.33") << QStringLiteral("0.33");
}

void TestShiftValue::display()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QString, edited);
    QCOMPARE(ShiftValue::shown(value), shown);
    QCOMPARE(ShiftValue::edited(value), edited);
}

void TestShiftValue::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("empty is zero") << QString() << true << 0.0;
    QTest::newRow("a whole number") << QStringLiteral("12") << true << 12.0;
    QTest::newRow("a decimal point") << QStringLiteral("6.5") << true << 6.5;
    QTest::newRow("a decimal comma") << QStringLiteral("6,75") << true << 6.75;
    // Blanks between groups are accepted, so a text from shown() can be typed or pasted back.
    QTest::newRow("the grouped form read back") << QStringLiteral("1 234.50") << true << 1234.5;
    QTest::newRow("eight digits and two decimals") << QStringLiteral("99999999.99") << true << 99999999.99;
    QTest::newRow("nine digits are refused") << QStringLiteral("123456789") << false << 0.0;
    // A point is always the decimal sign: 1.234 is not taken as one thousand two hundred and
    // thirty-four.
    QTest::newRow("three decimals are refused") << QStringLiteral("1.234") << false << 0.0;
    QTest::newRow("a minus sign is refused") << QStringLiteral("-1") << false << 0.0;
    QTest::newRow("letters are refused") << QStringLiteral("1a") << false << 0.0;
}

void TestShiftValue::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // No accepted row expects -1, so a parse() that returned true without setting the value would
    // fail.
    double got = -1;
    QCOMPARE(ShiftValue::parse(text, got), ok);
    // For refused text only the result is checked, not what is left in the value.
    if (ok)
        QCOMPARE(got, value);
}

QTEST_GUILESS_MAIN(TestShiftValue)
#include "tst_shift_value.moc"

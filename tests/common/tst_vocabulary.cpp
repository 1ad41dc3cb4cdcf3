/*
 * Compares the word tables of Support() and the results of three date functions with values
 * written out by hand. The tables are read by position and several hold texts filled with blanks
 * to a fixed width, so sizes, positions and blanks are all checked. Each date function runs over
 * data rows that include input without a real answer, such as month 13 or an empty date.
 */
#include "common/Vocabulary.h"

#include <QTest>

class TestVocabulary : public QObject
{
    Q_OBJECT
private slots:
    void tables();
    void daysOfMonth_data();
    void daysOfMonth();
    void holiday_data();
    void holiday();
    void weekDay_data();
    void weekDay();
};

void TestVocabulary::tables()
{
    const Vocabulary& v = Support();
    // Months count from 0 here: September, month 9, is at index 8.
    QCOMPARE(v.yearmonth.size(), 12);
    QCOMPARE(v.yearmonth.at(0), QStringLiteral("Gennaio   "));
    QCOMPARE(v.yearmonth.at(8), QStringLiteral("Settembre "));
    for (const QString& m : v.yearmonth)
        QCOMPARE(m.size(), 10);

    // Unlike the months, this table has a blank first entry, so the days sit at 1 (Monday) to 7
    // (Sunday), the same numbers QDate::dayOfWeek() gives.
    QCOMPARE(v.dayofweek.size(), 8);
    QCOMPARE(v.dayofweek.at(0), QString(10, QLatin1Char(' ')));
    QCOMPARE(v.dayofweek.at(5), QStringLiteral("venerdì   ")); // row 6 keeps its small letter
    QCOMPARE(v.dayofweek.at(7), QStringLiteral("Domenica  "));

    QCOMPARE(v.service.size(), 10);
    QCOMPARE(v.service.at(0), QString(20, QLatin1Char(' ')));
    QCOMPARE(v.service.at(7), QStringLiteral("Mat.Guard.Pom.Guard.")); // exactly 20, no padding
    // Each entry is exactly 20 characters. Entry 7 fills them all with letters and dots (4 + 6 + 4
    // + 6), so it alone is excused from ending in a blank.
    for (int i = 0; i < v.service.size(); ++i) {
        QCOMPARE(v.service.at(i).size(), 20);
        if (i != 7)
            QVERIFY2(v.service.at(i).endsWith(QLatin1Char(' ')), qPrintable(v.service.at(i)));
    }
    // One character shorter than entry 7, hence the single blank at its end.
    QCOMPARE(v.service.at(6), QStringLiteral("Mat.Guard.Pom.Serv. "));

    QCOMPARE(v.worktype.size(), 13);
    // The first entry holds empty texts here, not blanks as in dayofweek and service.
    QVERIFY(v.worktype.at(0).description.isEmpty() && v.worktype.at(0).code.isEmpty());
    QCOMPARE(v.worktype.at(4).description.trimmed(), QStringLiteral("Giorno di Recupero"));
    QCOMPARE(v.worktype.at(4).code, QStringLiteral("-GL"));
    QCOMPARE(v.worktype.at(5).code, QStringLiteral("+HL"));
    QCOMPARE(v.worktype.at(5).description.size(), 27);
    // Refilling gives the same values.
    QCOMPARE(&Support(), &v);
}

void TestVocabulary::daysOfMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("February of a year divisible by 400 is leap") << 2000 << 2 << 29;
    QTest::newRow("February 2012 is leap") << 2012 << 2 << 29;
    QTest::newRow("February 2011 is not") << 2011 << 2 << 28;
    QTest::newRow("February of a century not divisible by 400 is not") << 2100 << 2 << 28;
    QTest::newRow("January has 31") << 2011 << 1 << 31;
    QTest::newRow("April has 30") << 2011 << 4 << 30;
    // From August on the long months are the even ones, so this row and November catch a rule that
    // simply gives odd months 31 days.
    QTest::newRow("August has 31") << 2011 << 8 << 31;
    QTest::newRow("November has 30") << 2011 << 11 << 30;
    QTest::newRow("December has 31") << 2011 << 12 << 31;
    // A month out of range gives 0 days, so a loop from day 1 to the result does nothing.
    QTest::newRow("month 13 has none") << 2011 << 13 << 0;
    QTest::newRow("month 0 has none") << 2011 << 0 << 0;
}

void TestVocabulary::daysOfMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(GetDaysOfMonth(year, month), days);
}

void TestVocabulary::holiday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("holiday");
    QTest::newRow("a Saturday") << QDate(2011, 10, 8) << true;
    QTest::newRow("a Sunday") << QDate(2011, 10, 9) << true;
    QTest::newRow("a Monday") << QDate(2011, 10, 10) << false;
    // This date and the two in December fall on weekdays, so the weekend rule cannot be what makes
    // them holidays.
    QTest::newRow("15 August on a weekday") << QDate(2012, 8, 15) << true;
    QTest::newRow("25 December") << QDate(2013, 12, 25) << true;
    QTest::newRow("26 December") << QDate(2013, 12, 26) << true;
    // 1 January and 25 April 2013 were weekdays too; on a weekend the answer would be true and the
    // row would show nothing.
    QTest::newRow("1 January is left to the holidays archive") << QDate(2013, 1, 1) << false;
    QTest::newRow("25 April is left to the holidays archive") << QDate(2013, 4, 25) << false;
    QTest::newRow("an empty date") << QDate() << false;
}

void TestVocabulary::holiday()
{
    QFETCH(QDate, date);
    QFETCH(bool, holiday);
    QCOMPARE(IsHoliday(date), holiday);
}

void TestVocabulary::weekDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::newRow("a Monday") << QDate(2011, 10, 10) << QStringLiteral("Lunedì");
    // The table entry for Friday has a small initial and blanks at the end, so the name given here
    // is not that entry as it stands.
    QTest::newRow("a Friday has a capital initial") << QDate(2011, 10, 14) << QStringLiteral("Venerdì");
    QTest::newRow("a Sunday") << QDate(2011, 10, 9) << QStringLiteral("Domenica");
    // QString compares a null text equal to an empty one, so either result passes.
    QTest::newRow("an empty date gives the empty text") << QDate() << QString();
}

void TestVocabulary::weekDay()
{
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(GetWeekDay(date), name);
}

QTEST_GUILESS_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"

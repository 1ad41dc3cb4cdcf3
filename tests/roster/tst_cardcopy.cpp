/*
 * Checks how a new monthly card is filled from the card of the month before. The first test is
 * calendar arithmetic alone: sourceDay maps each day of a target month to a day of the source
 * month, and its rows hold the complete expected sequences. The second runs a Workcard on each
 * backend: it stores March 2019, begins April, copies, and reads the result from the two day
 * arrays it handed to the card. Its steps build on one another, because the cards confirmed
 * earlier decide what the later copies find.
 */
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "roster/CardCopy.h"
#include "roster/CardStore.h"
#include "roster/Workcard.h"

#include <QTest>

class TestCardCopy : public QObject
{
    Q_OBJECT
private slots:
    void daysAlignByWeekday_data();
    void daysAlignByWeekday();
    void aNewCardTakesTheDutiesButNotTheNotes_data();
    void aNewCardTakesTheDutiesButNotTheNotes();
};

// The rows follow from laying the first Monday of the target on the first Monday of the source and
// keeping that distance. From March to April 2019 it is 4 to 1, so 3 is added: 28 gives 31, while
// 29 would give 32 and goes back a week to 25. From December 2018 to January 2019 it is 3 to 7, so
// 4 is taken off: 1 would give -3 and goes on a week to 4, the same source day as 8.
void TestCardCopy::daysAlignByWeekday_data()
{
    QTest::addColumn<int>("fromYear");
    QTest::addColumn<int>("fromMonth");
    QTest::addColumn<int>("toYear");
    QTest::addColumn<int>("toMonth");
    QTest::addColumn<QString>("days"); // the source day of each target day, from day 1
    QTest::newRow("a month beginning on Monday (April 2019) from March")
        << 2019 << 3 << 2019 << 4
        << "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 25 26";
    QTest::newRow("a month beginning on Tuesday (January 2019) from December")
        << 2018 << 12 << 2019 << 1 << "4 5 6 7 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27";
    QTest::newRow("a month beginning on Wednesday (May 2019) from April")
        << 2019 << 4 << 2019 << 5 << "3 4 5 6 7 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26";
    QTest::newRow("a month beginning on Thursday (August 2019) from July")
        << 2019 << 7 << 2019 << 8 << "4 5 6 7 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27";
    QTest::newRow("a month beginning on Friday (February 2019) from January")
        << 2019 << 1 << 2019 << 2 << "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31";
    QTest::newRow("a month beginning on Saturday (June 2019) from May")
        << 2019 << 5 << 2019 << 6
        << "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 25 26";
    QTest::newRow("a month beginning on Sunday (September 2019) from August")
        << 2019 << 8 << 2019 << 9
        << "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 25 26";
    QTest::newRow("days past a February's end take the week before (March 2021)")
        << 2021 << 2 << 2021 << 3
        << "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 22 23 24";
    QTest::newRow("a February from a 31-day month (February 2020 from January)")
        << 2020 << 1 << 2020 << 2 << "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 25";
}

void TestCardCopy::daysAlignByWeekday()
{
    QFETCH(int, fromYear);
    QFETCH(int, fromMonth);
    QFETCH(int, toYear);
    QFETCH(int, toMonth);
    QFETCH(QString, days);
    const QDate to(toYear, toMonth, 1);
    QStringList got;
    for (int day = 1; day <= to.daysInMonth(); ++day) {
        const int s = CardCopy::sourceDay(fromYear, fromMonth, toYear, toMonth, day);
        // A source day outside its month would make an invalid date, whose weekday is 0, so this
        // comparison also catches a day that the source month lacks.
        QCOMPARE(QDate(fromYear, fromMonth, s).dayOfWeek(), QDate(toYear, toMonth, day).dayOfWeek());
        got << QString::number(s);
    }
    QCOMPARE(got.join(QLatin1Char(' ')), days);
    // The day after the end of the target month has no source day, and the answer is 0, which is
    // no day number.
    QCOMPARE(CardCopy::sourceDay(fromYear, fromMonth, toYear, toMonth, to.daysInMonth() + 1), 0);
}

void TestCardCopy::aNewCardTakesTheDutiesButNotTheNotes_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestCardCopy::aNewCardTakesTheDutiesButNotTheNotes()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    // The cursors and the card are built on *db, so they are declared after it and destroyed
    // before it.
    Cursor monthcrd(*db, QStringLiteral("monthcrd"));
    Cursor employee(*db, QStringLiteral("employee"));
    QVERIFY(monthcrd.open(QStringLiteral("v1")));
    QVERIFY(employee.open(QStringLiteral("v1")));
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard card(*db, monthcrd, employee, wt, wtk, dd);
    card.user = QStringLiteral("OPERATORE");

    // March 2019: Monday the 4th is the first Monday.
    QVERIFY(card.load());
    QVERIFY(card.beginNew(QDate(2019, 3, 1)));
    // Page A of the card is held in wt and page B in wtk, which is why the results are looked up
    // in two arrays further down.
    QVERIFY(card.setCell('A', 4, 1, QStringLiteral("ROSSI Mario")));
    QVERIFY(card.setCell('B', 4, 7, QStringLiteral("VERDI Luca")));
    QVERIFY(card.setCell('A', 4, 4, QStringLiteral("riunione")));
    QVERIFY(card.setCell('A', 31, 3, QStringLiteral("BIANCHI Rosa")));
    QVERIFY(card.confirm(QDateTime(QDate(2019, 3, 1), QTime(8, 0))));

    QCOMPARE(card.copyPrevious().kind(), ErrorKind::Invalid); // only a new card is filled so
    QVERIFY(card.beginNew(QDate(2019, 4, 1)));
    // The note is typed before the copy, so that a copy which touched column 4 would overwrite it
    // with "riunione" from 4 March.
    QVERIFY(card.setCell('A', 1, 4, QStringLiteral("mia nota")));
    QVERIFY(card.copyPrevious());
    QCOMPARE(wt.text(1, 1).trimmed(), QStringLiteral("ROSSI Mario")); // Monday 1 April from Monday 4 March
    QCOMPARE(wtk.text(1, 7).trimmed(), QStringLiteral("VERDI Luca"));
    QCOMPARE(wt.text(1, 4), QStringLiteral("mia nota")); // the day notes stay the target's
    QCOMPARE(wt.text(28, 3).trimmed(), QStringLiteral("BIANCHI Rosa")); // Sunday 28 April from Sunday 31 March
    QCOMPARE(wt.text(31, 3), QString()); // April has no 31st: its row is not written
    QVERIFY(card.confirm(QDateTime(QDate(2019, 4, 1), QTime(8, 0))));

    // The month before June is May, which was never stored. The copy does not fall back to April,
    // the nearest card there is, and its message names the month it looked for.
    QVERIFY(card.beginNew(QDate(2019, 6, 1)));
    const auto none = card.copyPrevious();
    QCOMPARE(none.kind(), ErrorKind::NotFound);
    QCOMPARE(none.message(), QStringLiteral("Scheda Lavoro Mensile 05 - 2019 non presente: nulla da copiare."));
    // June was begun but not confirmed, so its edit is dropped here before the cursors and the
    // connection go.
    card.annul();
}

QTEST_GUILESS_MAIN(TestCardCopy)
#include "tst_cardcopy.moc"

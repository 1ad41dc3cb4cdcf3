/*
 * Checks how the holidays of a year are worked out and how they reach the lmh table. The pure part
 * compares Easter and the national list with known dates. The stored part runs on each backend and
 * follows what an infobase keeps: the holiday rows, which years have been filled, and which dates
 * come back every year. HolidayArchive enters and deletes rows through a cursor, while
 * HolidayYears works directly on the session, so the tests mix the two and read the outcome with
 * stored(). The last test shows that filling is set off by work on monthly cards.
 */
#include "common/TestInfoBase.h"

#include "archives/HolidayArchive.h"
#include "archives/HolidayYears.h"
#include "infobase/Cursor.h"
#include "roster/Workcard.h"

#include <QProcess>
#include <QTest>

class TestHolidayYears : public QObject
{
    Q_OBJECT
private slots:
    void easterSunday_data();
    void easterSunday();
    void nationalHolidays();
    void backends_data();
    void yearIsFilledOnce_data() { backends_data(); }
    void yearIsFilledOnce();
    void everyYearHolidayComesBackInLaterYears_data() { backends_data(); }
    void everyYearHolidayComesBackInLaterYears();
    void deletingAnEveryYearHolidayMovesOrEndsIt_data() { backends_data(); }
    void deletingAnEveryYearHolidayMovesOrEndsIt();
    void firstCardOfAYearFillsIt_data() { backends_data(); }
    void firstCardOfAYearFillsIt();
};

namespace {

// Reads the whole table and keeps the rows of one year. The map is keyed by date, so two rows on
// the same date would collapse into one, and its size counts distinct dates.
QMap<QDate, QString> stored(Database& db, int year)
{
    QMap<QDate, QString> out;
    auto rows = db.selectAll(QStringLiteral("lmh"), QStringLiteral("hdate"));
    for (const Record& r : rows.value()) {
        if (r.date(QStringLiteral("hdate")).year() == year)
            out.insert(r.date(QStringLiteral("hdate")), r.trimmed(QStringLiteral("hdesc")));
    }
    return out;
}

} // namespace

// Builds one row for each year from 1900 to 2100 out of another program's answers. It needs
// python3 with dateutil installed; without them the test fails here and is not skipped.
void TestHolidayYears::easterSunday_data()
{
    // An independent computation: python3-dateutil's Gregorian Easter.
    QProcess py;
    py.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("from dateutil.easter import easter\n"
                           "for y in range(1900, 2101): print(easter(y).isoformat())\n") });
    QVERIFY2(py.waitForFinished(60000) && py.exitCode() == 0, py.readAllStandardError().constData());
    QTest::addColumn<QDate>("easter");
    const QList<QByteArray> lines = py.readAllStandardOutput().trimmed().split('\n');
    // 1900 to 2100 inclusive makes 201 years. Without this check, shortened output would quietly
    // test fewer of them.
    QCOMPARE(lines.size(), 201);
    for (const QByteArray& line : lines) {
        const QDate d = QDate::fromString(QString::fromLatin1(line), Qt::ISODate);
        QTest::newRow(qPrintable(QString::number(d.year()))) << d;
    }
}

void TestHolidayYears::easterSunday()
{
    QFETCH(QDate, easter);
    QCOMPARE(HolidayYears::easterSunday(easter.year()), easter);
}

void TestHolidayYears::nationalHolidays()
{
    // Joins the dates in the order national() returns them, so each comparison below also checks
    // that the list is in date order.
    const auto dates = [](int year) {
        QStringList out;
        for (const HolidayYears::Holiday& h : HolidayYears::national(year))
            out << h.date.toString(QStringLiteral("dd-MM"));
        return out.join(QLatin1Char(' '));
    };
    // Easter 2025 on 20 April; 4 October only from 2026.
    QCOMPARE(dates(2025), QStringLiteral("01-01 06-01 21-04 25-04 01-05 02-06 01-11 08-12"));
    // Easter 2026 falls on 5 April, so its Monday is 06-04. With 4 October the year has nine dates
    // against eight in 2025.
    QCOMPARE(dates(2026), QStringLiteral("01-01 06-01 06-04 25-04 01-05 02-06 04-10 01-11 08-12"));
    QCOMPARE(HolidayYears::national(2026).at(2).description, QStringLiteral("LUNEDÌ DELL'ANGELO"));
    // Easter on 24 April 2011: its Monday is Liberation Day, one row naming both.
    QCOMPARE(dates(2011), QStringLiteral("01-01 06-01 25-04 01-05 02-06 01-11 08-12"));
    // Where two holidays share a date the list is one shorter: 2011 has seven dates, and the third
    // carries both names.
    QCOMPARE(
        HolidayYears::national(2011).at(2).description, QStringLiteral("LUNEDÌ DELL'ANGELO - FESTA DELLA LIBERAZIONE"));
}

void TestHolidayYears::backends_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestHolidayYears::yearIsFilledOnce()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    HolidayArchive archive(lmh);
    // A date typed in before keeps its own description.
    QVERIFY(archive.add(QDate(2026, 4, 25), QStringLiteral("liberazione")));

    // The holiday typed in above does not make the year filled; that state is kept apart from the
    // rows.
    QCOMPARE(HolidayYears::isFilled(*db, 2026).value(), false);
    // Nine national holidays less 25 April, which is already there, gives 8 rows added. The total
    // of 9 below includes the user's own row.
    QCOMPARE(HolidayYears::fillYear(*db, 2026).value(), 8);
    QCOMPARE(HolidayYears::isFilled(*db, 2026).value(), true);
    auto year = stored(*db, 2026);
    QCOMPARE(year.size(), 9);
    QCOMPARE(year.value(QDate(2026, 4, 25)), QStringLiteral("LIBERAZIONE"));
    QCOMPARE(year.value(QDate(2026, 4, 6)), QStringLiteral("LUNEDÌ DELL'ANGELO"));
    QCOMPARE(year.value(QDate(2026, 10, 4)), QStringLiteral("SAN FRANCESCO D'ASSISI"));
    // Filling a year must not reach into the next one.
    QVERIFY(stored(*db, 2027).isEmpty());

    // Deleted by the user, it stays deleted however often the year is filled again.
    QVERIFY(archive.remove(QDate(2026, 1, 6)));
    // 6 January is missing now, yet nothing is added: the year is known as filled, and the rows
    // are not compared with the national list again.
    QCOMPARE(HolidayYears::fillYear(*db, 2026).value(), 0);
    QVERIFY(!stored(*db, 2026).contains(QDate(2026, 1, 6)));
    // Another station's connection sees the year as filled too.
    auto other = ib->connect(QStringLiteral("other"));
    // The filled state lives in the infobase, not in the session that filled it.
    QCOMPARE(HolidayYears::fillYear(*other, 2026).value(), 0);

    // On demand it comes back, and only the missing one is added.
    QCOMPARE(HolidayYears::addNational(*db, 2026).value(), 1);
    // Eight rows were left after the deletion and addNational put back one. Unlike fillYear it
    // looks for what is missing, whether or not the year was filled before.
    QCOMPARE(stored(*db, 2026).size(), 9);
    // A year of 0 is an error, not a fill that adds 0 rows, so callers can tell it from a year
    // already filled.
    QCOMPARE(HolidayYears::fillYear(*db, 0).kind(), ErrorKind::Invalid);
}

void TestHolidayYears::everyYearHolidayComesBackInLaterYears()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    HolidayArchive archive(lmh);
    QVERIFY(archive.add(QDate(2026, 5, 21), QStringLiteral("san zeno patrono")));
    QVERIFY(HolidayYears::setEveryYear(*db, QDate(2026, 5, 21), true));
    QVERIFY(HolidayYears::setEveryYear(*db, QDate(2026, 5, 21), true)); // twice is once
    // A mark needs a stored holiday to stand on, and 22 May has no row.
    QCOMPARE(HolidayYears::setEveryYear(*db, QDate(2026, 5, 22), true).kind(), ErrorKind::NotFound);
    QVERIFY(archive.add(QDate(2024, 2, 29), QStringLiteral("bisesto")));
    QVERIFY(HolidayYears::setEveryYear(*db, QDate(2024, 2, 29), true));

    // Earlier years do not receive it; later ones do, as ordinary rows.
    QCOMPARE(HolidayYears::fillYear(*db, 2025).value(), 8); // no 29 February in 2025
    QVERIFY(!stored(*db, 2025).contains(QDate(2025, 5, 21)));
    QVERIFY(HolidayYears::fillYear(*db, 2027));
    QCOMPARE(stored(*db, 2027).value(QDate(2027, 5, 21)), QStringLiteral("SAN ZENO PATRONO"));
    // The marks stay on the dates where they were set. The rows copied into 2027 carry none of
    // their own, which is what the ordinary rows above means.
    QCOMPARE(HolidayYears::everyYearDates(*db).value(), (QSet<QDate> { QDate(2026, 5, 21), QDate(2024, 2, 29) }));
    QVERIFY(HolidayYears::fillYear(*db, 2028));
    QVERIFY(stored(*db, 2028).contains(QDate(2028, 2, 29)));

    // Marked while later years are filled already: they receive it at once.
    QVERIFY(archive.add(QDate(2026, 8, 16), QStringLiteral("san rocco")));
    QVERIFY(HolidayYears::setEveryYear(*db, QDate(2026, 8, 16), true));
    // 2027 and 2028 were filled before the mark was set, and fillYear would add nothing to them
    // now, so setEveryYear has to write these rows itself.
    QCOMPARE(stored(*db, 2027).value(QDate(2027, 8, 16)), QStringLiteral("SAN ROCCO"));
    QCOMPARE(stored(*db, 2028).value(QDate(2028, 8, 16)), QStringLiteral("SAN ROCCO"));
    QVERIFY(!stored(*db, 2025).contains(QDate(2025, 8, 16)));

    // Unmarked, years filled later no longer receive it; rows already written stay.
    QVERIFY(HolidayYears::setEveryYear(*db, QDate(2026, 8, 16), false));
    QVERIFY(HolidayYears::fillYear(*db, 2029));
    // One year shows both cases: 21 May is still marked and arrives, while 16 August was unmarked
    // and does not.
    const auto y2029 = stored(*db, 2029);
    QVERIFY(y2029.contains(QDate(2029, 5, 21)));
    QVERIFY(!y2029.contains(QDate(2029, 8, 16)));
    // In a year without a leap day the holiday is left out; it is not moved to 28 February or 1
    // March.
    QVERIFY(!y2029.contains(QDate(2029, 3, 1)) && !y2029.contains(QDate(2029, 2, 28)));
    QVERIFY(stored(*db, 2027).contains(QDate(2027, 8, 16)));
}

void TestHolidayYears::deletingAnEveryYearHolidayMovesOrEndsIt()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    HolidayArchive archive(lmh);
    // The third argument stores the holiday and its every-year mark in one call.
    QVERIFY(archive.add(QDate(2026, 5, 21), QStringLiteral("san zeno"), true));
    QVERIFY(archive.add(QDate(2028, 2, 29), QStringLiteral("bisesto"), true));

    // Deleted in 2026, the patron comes back from 2027 on: its row is made for it.
    QCOMPARE(archive.remove(QDate(2026, 5, 21)).value(), QDate(2027, 5, 21));
    // 2027 has not been filled, so this row was written by the deletion itself. Called without a
    // Recurrence, remove lets the repetition go on.
    QCOMPARE(stored(*db, 2027).value(QDate(2027, 5, 21)), QStringLiteral("SAN ZENO"));
    QVERIFY(!stored(*db, 2026).contains(QDate(2026, 5, 21)));
    // The 2026 row is gone, so 2028 can receive the holiday only because the mark has moved to
    // 2027.
    QVERIFY(HolidayYears::fillYear(*db, 2028));
    QCOMPARE(stored(*db, 2028).value(QDate(2028, 5, 21)), QStringLiteral("SAN ZENO"));
    // The leap day waits for the next leap year.
    QCOMPARE(archive.remove(QDate(2028, 2, 29)).value(), QDate(2032, 2, 29));
    // Ended, it comes back no more.
    QCOMPARE(archive.remove(QDate(2027, 5, 21), HolidayArchive::Recurrence::Ends).value(), QDate());
    // The mark of 21 May has ended; the one left is the leap day's, moved from 2028 to 2032.
    QCOMPARE(HolidayYears::everyYearDates(*db).value(), (QSet<QDate> { QDate(2032, 2, 29) }));
    QVERIFY(HolidayYears::fillYear(*db, 2029));
    QVERIFY(!stored(*db, 2029).contains(QDate(2029, 5, 21)));
    // A holiday without the mark just goes.
    QCOMPARE(archive.remove(QDate(2029, 1, 6)).value(), QDate());
    QCOMPARE(HolidayYears::everyYearDates(*db).value().size(), 1);

    // The year of Easter Monday on Liberation Day stores the one row with both names.
    QVERIFY(HolidayYears::fillYear(*db, 2011));
    QCOMPARE(
        stored(*db, 2011).value(QDate(2011, 4, 25)), QStringLiteral("LUNEDÌ DELL'ANGELO - FESTA DELLA LIBERAZIONE"));
}

// Shows the two ways a year gets filled without being asked for: creating a card for one of its
// months, and beginning a new card in it.
void TestHolidayYears::firstCardOfAYearFillsIt()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(Workcard::createGenerated(*db, 2027, 3, QStringLiteral("PROVA")));
    // The card is for one month, but the whole of 2027 is filled, and 2028 is left alone.
    QCOMPARE(stored(*db, 2027).size(), 9);
    QVERIFY(stored(*db, 2028).isEmpty());

    // The month laid out for a new card shows them at once.
    Cursor monthcrd(*db, QStringLiteral("monthcrd"));
    Cursor employee(*db, QStringLiteral("employee"));
    QVERIFY(monthcrd.open(QStringLiteral("v1")));
    QVERIFY(employee.open(QStringLiteral("v1")));
    // The card is built on these objects and the checks below read its results from wt, so they
    // are declared first and outlive it.
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard card(*db, monthcrd, employee, wt, wtk, dd);
    QVERIFY(card.load());
    QVERIFY(card.beginNew(QDate(2028, 1, 15)));
    // The year is filled as soon as the card is begun, before anything of it is stored.
    QCOMPARE(HolidayYears::isFilled(*db, 2028).value(), true);
    QCOMPARE(wt.holiday(6), 1); // Thursday 6 January 2028
    // The holiday mark is looked up by day of the month; the 5th is an ordinary day and stays 0.
    QCOMPARE(wt.holiday(5), 0);
    // The new card is given up here, so the test ends without one left half entered.
    card.annul();
}

QTEST_GUILESS_MAIN(TestHolidayYears)
#include "tst_holiday_years.moc"

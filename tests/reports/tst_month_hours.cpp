/*
 * Checks the worked hours of a month against figures the program does not supply. One test gives
 * single shifts to ShiftTimes and MonthHours and compares total, night and Sunday hours with
 * values set out by hand. The other stores a whole month through fill(), lets MonthHours::compute
 * read it back and compares each row with model(). workerOf() and timesOf() feed both the stored
 * month and the model, so the two sides describe the same shifts. The process time zone is shared
 * state: model() sets it to Europe/Rome, so the first compute has to run before it.
 */
#include "common/TestInfoBase.h"
#include "infobase/Cursor.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "reports/MonthHours.h"
#include "roster/CardStore.h"

#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString kNames[] = { u"ROSSI Mario"_s, u"BIANCHI Luca"_s, u"VERDI Anna"_s, u"NERI Carla"_s };
constexpr int kColumns[] = { 1, 2, 3, 6, 7 };

// Who the fixture puts in a slot: a spread that fills every kind on every kind of day, the nights
// of the time changes included, and leaves some slots empty.
QString workerOf(int day, int organisation, int column)
{
    // The remainder runs from 0 to 5, and 4 and 5 mean an empty slot. For day 28, organisation 1,
    // column 3 it is (140 + 9 + 7) % 6 = 0, so ROSSI Mario has the night into summer time.
    const int i = (day * 5 + column * 3 + organisation * 7) % 6;
    return i < 4 ? kNames[i] : QString();
}

// Shift times of the fixture, start and end in minutes of the day; B has times of its own.
struct Times
{
    int start;
    int end;
};
Times timesOf(int organisation, int column)
{
    // fill() stores B's times in the options but none for A, so A's times here must stay equal to
    // the program's own defaults.
    const bool b = organisation == 2;
    switch (column) {
    case 1:
    case 6:
        return b ? Times { 7 * 60, 13 * 60 + 30 } : Times { 8 * 60, 14 * 60 };
    case 2:
    case 7:
        return b ? Times { 13 * 60 + 30, 21 * 60 } : Times { 14 * 60, 20 * 60 };
    default:
        return b ? Times { 21 * 60, 7 * 60 } : Times { 20 * 60, 8 * 60 };
    }
}

QString hhmm(int minutes) { return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60); }

// The archive's own holidays: a local patron, a weekday in October, 7 December and the first day of
// the month after March, which a night of 31 March reaches.
const QDate kArchive[] = { QDate(2026, 3, 19), QDate(2026, 4, 1), QDate(2026, 10, 27), QDate(2026, 12, 7) };

// The model's holidays, written out by hand: the fixed days, the national days of 2026 and 2027
// (Easter Monday 2026 is 6 April) and the archive's.
bool modelHoliday(int year, int month, int day)
{
    static const std::set<std::tuple<int, int, int>> national = [] {
        std::set<std::tuple<int, int, int>> s;
        for (int y : { 2026, 2027 }) {
            for (auto [m, d] : { std::pair { 1, 1 },
                     { 1, 6 },
                     { 4, 25 },
                     { 5, 1 },
                     { 6, 2 },
                     { 8, 15 },
                     { 10, 4 },
                     { 11, 1 },
                     { 12, 8 },
                     { 12, 25 },
                     { 12, 26 } })
                s.insert({ y, m, d });
        }
        // Easter Monday moves from year to year; 2027 has none here, since the tested months reach
        // no further than 1 January 2027.
        s.insert({ 2026, 4, 6 });
        for (const QDate& d : kArchive)
            s.insert({ d.year(), d.month(), d.day() });
        return s;
    }();
    return national.count({ year, month, day }) > 0;
}

// Sums for one worker at one organisation, in seconds except for shifts. The parts overlap: a
// minute of a Sunday night that is also a holiday counts in seconds, night, sunday and holiday.
struct Expected
{
    qint64 seconds = 0;
    qint64 night = 0;
    qint64 sunday = 0;
    qint64 holiday = 0;
    int shifts = 0;
};

// The hours worked out apart from the program: the C library's own reading of Europe/Rome, minute
// by minute through each shift.
std::map<QString, Expected> model(int year, int month, int nightFrom, int nightTo)
{
    // localtime_r need not read TZ again by itself, so tzset() must follow setenv(). The setting
    // stays in force for the process after model() returns.
    setenv("TZ", "Europe/Rome", 1);
    tzset();
    auto epoch = [](const QDate& d, int minutes) {
        std::tm t {};
        t.tm_year = d.year() - 1900;
        t.tm_mon = d.month() - 1;
        t.tm_mday = d.day();
        t.tm_hour = minutes / 60;
        t.tm_min = minutes % 60;
        // -1 leaves it to the C library to find out whether summer time is in force; a fixed value
        // would put some shifts an hour off.
        t.tm_isdst = -1;
        return std::mktime(&t);
    };
    std::map<QString, Expected> out;
    const QDate first(year, month, 1);
    // A shift belongs wholly to the month in which it starts: the night of 31 March is counted
    // here with its hours of 1 April, and the night before 1 March is left out.
    for (QDate d = first; d.month() == month; d = d.addDays(1)) {
        for (int org = 1; org <= 2; ++org) {
            for (int column : kColumns) {
                const QString who = workerOf(d.day(), org, column);
                if (who.isEmpty())
                    continue;
                const Times t = timesOf(org, column);
                const std::time_t from = epoch(d, t.start);
                const std::time_t to = epoch(t.end <= t.start ? d.addDays(1) : d, t.end);
                // Indexing creates the entry at a worker's first shift, so a worker without shifts
                // has none. The key looks like 1|ROSSI Mario, as in the test.
                Expected& e = out[QString::number(org) + u'|' + who];
                ++e.shifts;
                e.seconds += to - from;
                // Each step is judged by the local time at which its minute begins, so the hour
                // skipped in March does not come up and the one repeated in October is counted
                // twice.
                for (std::time_t m = from; m < to; m += 60) {
                    std::tm local {};
                    localtime_r(&m, &local);
                    const int minute = local.tm_hour * 60 + local.tm_min;
                    // A window that passes midnight, such as 1320 to 360, takes a minute on either
                    // side of it; 21:59 (1319) and 06:00 (360) are both outside. One within a day
                    // needs both conditions.
                    const bool night = nightFrom < nightTo ? minute >= nightFrom && minute < nightTo
                                                           : minute >= nightFrom || minute < nightTo;
                    e.night += night ? 60 : 0;
                    e.sunday += local.tm_wday == 0 ? 60 : 0;
                    e.holiday += modelHoliday(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) ? 60 : 0;
                }
            }
        }
    }
    return out;
}

bool fill(Database& db, int year, int month, int nightFrom, int nightTo)
{
    Record options(&Schema::gmemory());
    options.setValue(Field::orga, u"Clinica Sole"_s);
    options.setValue(Field::orga01, u"Ospedale"_s);
    const QString starts[] = { Field::ti_mat01, Field::ti_pom01, Field::ti_not01 };
    const QString ends[] = { Field::tf_mat01, Field::tf_pom01, Field::tf_not01 };
    for (int k = 0; k < 3; ++k) {
        const Times t = timesOf(2, kColumns[k]);
        options.setValue(starts[k], hhmm(t.start));
        options.setValue(ends[k], hhmm(t.end));
    }
    options.setValue(Field::ti_fnot, hhmm(nightFrom));
    options.setValue(Field::tf_fnot, hhmm(nightTo));
    if (!db.insert(options).ok())
        return false;
    for (const QDate& d : kArchive) {
        Record holiday(&Schema::lmh());
        holiday.setValue(Field::hdate, d);
        holiday.setValue(Field::hdesc, u"FESTA"_s);
        if (!db.insert(holiday).ok())
            return false;
    }
    // Only VERDI Anna is registered, so the test expects code 7 on her rows and 0 on those of the
    // others.
    Record worker(&Schema::employee());
    worker.setValue(Field::codice, 7);
    worker.setValue(Field::tcognome, u"VERDI"_s);
    worker.setValue(Field::tnome, u"Anna"_s);
    if (!db.insert(worker).ok())
        return false;
    DayArray wt;
    DayArray wtk;
    // The months tested, March, October and December, have 31 days, so no slot is filled beyond
    // the end of the month.
    for (int day = 1; day <= 31; ++day) {
        for (int column : kColumns) {
            wt.setText(day, column, workerOf(day, 1, column));
            wtk.setText(day, column, workerOf(day, 2, column));
        }
    }
    Cursor cards(db, Table::monthcrd);
    if (!cards.open(u"v1"_s).ok())
        return false;
    cards.append();
    cards.setValue(Field::anno, year);
    cards.setValue(Field::mese, month);
    CardStore::RecordData(cards, wt, wtk);
    return cards.commit().ok();
}

Record optionsOf(Database& db)
{
    auto all = db.selectAll(Table::gmemory);
    return all && !all.value().isEmpty() ? all.value().first() : Record();
}

} // namespace

class TestMonthHours : public QObject
{
    Q_OBJECT
private slots:
    void timeChangeNights_data();
    void timeChangeNights();
    void hoursMatchAnIndependentCount_data();
    void hoursMatchAnIndependentCount();
};

void TestMonthHours::timeChangeNights_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("night");
    QTest::addColumn<double>("sunday");
    QTest::newRow("the night into summer time lasts 11 hours")
        << QDate(2026, 3, 28) << 3 << 11.0 << 7.0 << 7.0; // Sunday from midnight: 02:00 does not exist
    // From 22:00 to 06:00 is eight clock hours and from midnight to 08:00 another eight; the hour
    // that comes twice adds one to each, hence 9 and 9.
    QTest::newRow("the night out of summer time lasts 13 hours") << QDate(2026, 10, 24) << 3 << 13.0 << 9.0 << 9.0;
    QTest::newRow("the morning after the change is an ordinary one") << QDate(2026, 3, 29) << 1 << 6.0 << 0.0 << 6.0;
    QTest::newRow("a night of an ordinary Saturday") << QDate(2026, 3, 21) << 3 << 12.0 << 8.0 << 8.0;
}

void TestMonthHours::timeChangeNights()
{
    QFETCH(QDate, date);
    QFETCH(int, column);
    QFETCH(double, total);
    QFETCH(double, night);
    QFETCH(double, sunday);
    // The machine's own zone is not the rosters' one.
    qputenv("TZ", "Asia/Tokyo");
    // Tokyo has no summer time, so hours counted in the machine's zone would come to 12 on both
    // nights of the change.
    tzset();
    const ShiftTimes::Period p = ShiftTimes().slotPeriod(date, 1, column);
    QCOMPARE(MonthHours::hours(p.start.secsTo(p.end)), total);
    QCOMPARE(MonthHours::hours(MonthHours::nightSeconds(p, QTime(22, 0), QTime(6, 0))), night);
    QCOMPARE(
        MonthHours::hours(MonthHours::secondsOnDays(p, [](const QDate& d) { return d.dayOfWeek() == Qt::Sunday; })),
        sunday);
}

void TestMonthHours::hoursMatchAnIndependentCount_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("nightFrom");
    QTest::addColumn<int>("nightTo");
    for (const QString& b : TestInfoBase::backends()) {
        QTest::addRow("March, into summer time, a night into an archive holiday of April (%s)", qPrintable(b))
            << b << 2026 << 3 << 22 * 60 << 6 * 60;
        QTest::addRow("October, out of summer time, a window of its own (%s)", qPrintable(b))
            << b << 2026 << 10 << 21 * 60 + 30 << 5 * 60 + 30;
        QTest::addRow("December, Christmas and a night into the new year (%s)", qPrintable(b))
            << b << 2026 << 12 << 23 * 60 << 7 * 60;
    }
}

void TestMonthHours::hoursMatchAnIndependentCount()
{
    QFETCH(QString, backend);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, nightFrom);
    QFETCH(int, nightTo);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db);
    QVERIFY(fill(*db, year, month, nightFrom, nightTo));

    // Again a zone that is not Rome's, set before compute(); model() replaces it further down, so
    // the two calls must not change places.
    qputenv("TZ", "America/New_York");
    tzset();
    auto hours = MonthHours::compute(*db, year, month, optionsOf(*db));
    QVERIFY2(hours.ok(), qPrintable(hours.message()));
    const MonthHours::Month& m = hours.value();
    const auto expected = model(year, month, nightFrom, nightTo);

    // The count comes first because the loop looks only at rows that exist and would not notice a
    // worker left out.
    QCOMPARE(m.rows.size(), int(expected.size()));
    qint64 holidays = 0;
    for (const MonthHours::Row& row : m.rows) {
        const QString key = QString::number(row.organisation) + u'|' + row.turnista;
        QVERIFY2(expected.count(key), qPrintable(key));
        const Expected& e = expected.at(key);
        QCOMPARE(row.shifts(), e.shifts);
        QCOMPARE(row.seconds, e.seconds);
        QCOMPARE(row.nightSeconds, e.night);
        QCOMPARE(row.sundaySeconds, e.sunday);
        QCOMPARE(row.holidaySeconds, e.holiday);
        QCOMPARE(row.code, row.turnista == u"VERDI Anna"_s ? 7 : 0);
        QCOMPARE(row.organisationName, row.organisation == 2 ? u"Ospedale"_s : u"Clinica Sole"_s);
        holidays += row.holidaySeconds;
    }
    // Without any holiday hours the comparisons above would only have set zero against zero.
    QVERIFY(holidays > 0);
    // Organisation A first, workers in the Italian order.
    QCOMPARE(m.rows.first().organisation, 1);
    QCOMPARE(m.rows.first().turnista, u"BIANCHI Luca"_s);

    // One worker only: the same rows of that worker.
    auto one = MonthHours::compute(*db, year, month, optionsOf(*db), u"verdi anna"_s);
    QVERIFY(one.ok());
    // The name matches although it is given in small letters. There is one row for each
    // organisation, so at(1) is the one for B.
    QCOMPARE(one.value().rows.size(), 2);
    QCOMPARE(one.value().rows.at(1).seconds, expected.at(u"2|VERDI Anna"_s).seconds);

    // A month without a card has no rows and says so.
    auto none = MonthHours::compute(*db, year - 1, month, optionsOf(*db));
    QVERIFY(none.ok());
    QVERIFY(!none.value().found);
    QVERIFY(MonthHours::text(none.value()).contains(u"nessuna scheda"_s));
}

QTEST_GUILESS_MAIN(TestMonthHours)
#include "tst_month_hours.moc"

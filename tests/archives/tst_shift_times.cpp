/*
 * Checks how a date, an organisation and a slot column become the start and end of a shift, and
 * how the times of day behind them are typed and stored. The periods are tested on a default
 * ShiftTimes, where both organisations keep the usual times. The last test sets other times, sends
 * them through the gmemory record, and reads them back with fromOptions. Days around the clock
 * changes are included because a period is fixed by local time, not by its length.
 */
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "archives/ShiftTimes.h"

#include <QTest>

using Kind = ShiftTimes::Kind;

class TestShiftTimes : public QObject
{
    Q_OBJECT
private slots:
    void slotPeriods_data();
    void slotPeriods();
    void parse_data();
    void parse();
    void storedTimesAreReadBack_data();
    void storedTimesAreReadBack();
};

void TestShiftTimes::slotPeriods_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("column");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    const QTimeZone rome = ShiftTimes::zone();
    const QDate d(2026, 1, 12);
    // Builds a clock time in the zone ShiftTimes itself uses, so the expected values follow the
    // same summer time rules.
    auto at = [&](QDate day, int h) { return QDateTime(day, QTime(h, 0), rome); };
    QTest::newRow("the morning guard runs 08-14") << d << 1 << at(d, 8) << at(d, 14);
    QTest::newRow("the morning service is a morning") << d << 6 << at(d, 8) << at(d, 14);
    QTest::newRow("the afternoon guard runs 14-20") << d << 2 << at(d, 14) << at(d, 20);
    QTest::newRow("the afternoon service is an afternoon") << d << 7 << at(d, 14) << at(d, 20);
    // The end is earlier in the day than the start, so it belongs to the following date.
    QTest::newRow("the night guard ends the next morning") << d << 3 << at(d, 20) << at(d.addDays(1), 8);
    QTest::newRow("the night of the last day of the year ends in the next year")
        << QDate(2026, 12, 31) << 3 << at(QDate(2026, 12, 31), 20) << at(QDate(2027, 1, 1), 8);
    const QDate summer(2026, 7, 15);
    QTest::newRow("a summer morning") << summer << 1 << at(summer, 8) << at(summer, 14);
    QTest::newRow("a summer night") << summer << 3 << at(summer, 20) << at(summer.addDays(1), 8);
    const QDate spring(2026, 3, 28), autumn(2026, 10, 24);
    // From 20:00 to 08:00 the clock shows 12 hours, but one is skipped, so this night lasts 11.
    // Adding a fixed length to the start would end it at 09:00.
    QTest::newRow("the night into summer time") << spring << 3 << at(spring, 20) << at(spring.addDays(1), 8);
    QTest::newRow("the night after the change to summer time")
        << spring.addDays(1) << 3 << at(spring.addDays(1), 20) << at(spring.addDays(2), 8);
    // The clocks change before 08:00, so this morning is a normal six hours, already on summer
    // time.
    QTest::newRow("the morning of the change to summer time")
        << spring.addDays(1) << 1 << at(spring.addDays(1), 8) << at(spring.addDays(1), 14);
    // The hour repeated in this night makes it last 13 hours, though it still ends at 08:00.
    QTest::newRow("the night out of summer time") << autumn << 3 << at(autumn, 20) << at(autumn.addDays(1), 8);
    // Columns that are no shift must give an invalid period, expected here as null times.
    QTest::newRow("the day note is no shift") << d << 4 << QDateTime() << QDateTime();
    QTest::newRow("the holiday flag is no shift") << d << 5 << QDateTime() << QDateTime();
}

void TestShiftTimes::slotPeriods()
{
    QFETCH(QDate, date);
    QFETCH(int, column);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    const ShiftTimes times;
    // Nothing has been set for either organisation, so both must give the same periods.
    for (int organisation : { 1, 2 }) {
        const auto p = times.slotPeriod(date, organisation, column);
        QCOMPARE(p.start, start);
        QCOMPARE(p.end, end);
        QCOMPARE(p.isValid(), start.isValid());
        // The checks' cheaper periods are the same instants, and last as long.
        const auto q = times.slotPeriodAtOffset(date, organisation, column);
        QCOMPARE(q.isValid(), start.isValid());
        // An invalid period has no instants to compare.
        if (!q.isValid())
            continue;
        // Compared as milliseconds since the epoch, so the two may express their zone differently
        // as long as they mean the same moment.
        QCOMPARE(q.start.toMSecsSinceEpoch(), start.toMSecsSinceEpoch());
        QCOMPARE(q.end.toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
        QCOMPARE(q.start.secsTo(q.end), start.secsTo(end));
    }
}

// Text that can't be read gives a null QTime, which is different from midnight.
void TestShiftTimes::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("two digits") << QStringLiteral("08:30") << QTime(8, 30);
    QTest::newRow("one digit hour") << QStringLiteral("7:15") << QTime(7, 15);
    QTest::newRow("a dot as separator") << QStringLiteral("21.00") << QTime(21, 0);
    QTest::newRow("blanks around") << QStringLiteral(" 06:00 ") << QTime(6, 0);
    QTest::newRow("an hour the day does not have") << QStringLiteral("25:00") << QTime();
    QTest::newRow("words") << QStringLiteral("mattina") << QTime();
    QTest::newRow("empty") << QString() << QTime();
}

void TestShiftTimes::parse()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(ShiftTimes::parse(text), time);
}

void TestShiftTimes::storedTimesAreReadBack_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Times set for one organisation are stored in gmemory and read back; a base whose fields are
// empty (or unreadable) keeps the usual times.
void TestShiftTimes::storedTimesAreReadBack()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor g(*db, QStringLiteral("gmemory"));
    QVERIFY(g.open());
    // Stores a record with nothing filled in, to show that blank fields give the same times as a
    // default ShiftTimes.
    g.append();
    QVERIFY(g.commit());
    g.first();
    QCOMPARE(ShiftTimes::fromOptions(g.record()), ShiftTimes());

    ShiftTimes times;
    // Different kinds are changed for the two organisations, so a value written to the wrong one
    // shows up. This night ends at 06:30 on the next day.
    times.set(2, Kind::Night, QTime(22, 0), QTime(6, 30));
    times.set(1, Kind::Morning, QTime(7, 0), QTime(13, 0));
    Record r = g.record();
    times.store(r);
    // store writes into the record r; the loop then hands each field to the cursor, which is what
    // gets committed.
    for (int i = 0; i < r.def()->fields().size(); ++i)
        QVERIFY(g.setValue(r.def()->fields().at(i).name, r.value(i)));
    // Has to come after the loop, which would otherwise overwrite this unreadable text with a
    // proper time.
    QVERIFY(g.setValue(ShiftTimes::endField(1, Kind::Afternoon), QStringLiteral("più tardi")));
    QVERIFY(g.commit());

    auto rows = db->selectAll(QStringLiteral("gmemory"), {});
    QVERIFY(rows);
    QCOMPARE(rows->size(), 1);
    const ShiftTimes read = ShiftTimes::fromOptions(rows->at(0));
    QCOMPARE(read.start(2, Kind::Night), QTime(22, 0));
    QCOMPARE(read.end(2, Kind::Night), QTime(6, 30));
    // Organisation 1 keeps the usual night although organisation 2 has changed its own.
    QCOMPARE(read.start(1, Kind::Night), QTime(20, 0));
    QCOMPARE(read.start(1, Kind::Morning), QTime(7, 0));
    QCOMPARE(read.start(2, Kind::Morning), QTime(8, 0));
    // The words stored in this field can't be read as a time, so the usual 20:00 is used and the
    // other times of the record are still accepted.
    QCOMPARE(read.end(1, Kind::Afternoon), QTime(20, 0));
    QCOMPARE(rows->at(0).trimmed(QStringLiteral("ti_not01")), QStringLiteral("22:00"));

    // The night of the change to summer time lasts an hour less.
    const auto night = read.period(QDate(2026, 3, 28), 1, Kind::Night);
    // Organisation 1's night is still 20:00 to 08:00: 12 hours on the clock less the skipped one,
    // 39600 seconds.
    QCOMPARE(night.start.secsTo(night.end), 11 * 3600);
}

QTEST_GUILESS_MAIN(TestShiftTimes)
#include "tst_shift_times.moc"

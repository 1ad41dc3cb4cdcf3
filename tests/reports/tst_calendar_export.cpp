/*
 * Checks the iCalendar export of a month's shifts from both ends. One test builds a calendar from
 * a small card, reads it back with a separate parser and compares times, texts and time zone with
 * expected values. The other checks that an event's identifier depends on its slot and base name,
 * not on the worker, the selection exported or the moment of export, so that a repeated import
 * updates events instead of doubling them.
 */
#include "reports/CalendarExport.h"

#include "common/IcsReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// March 2026: the 1st is a Sunday, the night of the 28th crosses the change to summer time.
WorkerShifts::MonthCard march()
{
    WorkerShifts::MonthCard card;
    card.year = 2026;
    card.month = 3;
    card.found = true;
    card.wt.setText(1, 1, u"ROSSI Mario"_s);
    // The flag is set by hand because no month grid runs here; it produces the "Giorno festivo"
    // line of the first event.
    card.wt.setHoliday(1, 1);
    // Blanks and lower case are deliberate: the name must still match "ROSSI MARIO" when
    // filtering, while the event shows it trimmed but otherwise as typed.
    card.wt.setText(28, 3, u"  rossi mario "_s);
    card.wtk.setText(28, 7, u"VERDI Anna"_s);
    // This text becomes the note of the afternoon service and no event of its own. Semicolon and
    // comma have to be escaped in iCalendar text, so reading them back unchanged proves the
    // escaping.
    card.wtk.setText(28, 4, u"Sala 2; piano terra, ala est"_s);
    return card;
}

} // namespace

class TestCalendarExport : public QObject
{
    Q_OBJECT
private slots:
    void eventsAreReadBackByAnotherParser();
    void uidsStayAcrossExportsAndWorkers();
};

void TestCalendarExport::eventsAreReadBackByAnotherParser()
{
    ShiftTimes times;
    // Moves the afternoon to 13:30-19:30; the morning and night events below keep the default
    // times.
    times.set(2, ShiftTimes::Kind::Afternoon, QTime(13, 30), QTime(19, 30));
    // The second organisation has no name, so its event must fall back to "Organizzazione B".
    const auto shifts = WorkerShifts::shifts(march(), u"Clinica Sole"_s, QString());
    const auto calendar = CalendarExport::build(
        shifts, times, u"Turni Marzo 2026"_s, u"base1"_s, QDateTime(QDate(2026, 2, 20), QTime(9, 0), QTimeZone::utc()));
    QCOMPARE(calendar.events, 3);
    QString why;
    // An empty object means that the parser gave up, with the reason in why.
    const QJsonObject read = IcsReadBack::read(calendar.ics, why);
    QVERIFY2(!read.isEmpty(), qPrintable(why));
    QCOMPARE(read.value(u"zones"_s).toArray(), QJsonArray { u"Europe/Rome"_s });

    struct Expected
    {
        QString summary, start, end, description;
    };
    // In order of start time, so the second organisation's afternoon comes before the first one's
    // night. That night runs from 20:00+01:00 to 08:00+02:00, which is 11 hours and not 12,
    // because the clock goes forward in between.
    const QVector<Expected> expected {
        { u"Mattino Guardia - Clinica Sole"_s,
            u"2026-03-01T08:00:00+01:00"_s,
            u"2026-03-01T14:00:00+01:00"_s,
            u"Turnista: ROSSI Mario\nGiorno festivo"_s },
        { u"Pomeriggio Servizio - Organizzazione B"_s,
            u"2026-03-28T13:30:00+01:00"_s,
            u"2026-03-28T19:30:00+01:00"_s,
            u"Turnista: VERDI Anna\nNota: Sala 2; piano terra, ala est"_s },
        { u"Notte Guardia - Clinica Sole"_s,
            u"2026-03-28T20:00:00+01:00"_s,
            u"2026-03-29T08:00:00+02:00"_s,
            u"Turnista: rossi mario"_s },
    };
    const QJsonArray events = read.value(u"events"_s).toArray();
    // Must hold before the loop, which uses the same index for both lists.
    QCOMPARE(events.size(), expected.size());
    QSet<QString> uids;
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject e = events.at(i).toObject();
        QCOMPARE(e.value(u"summary"_s).toString(), expected.at(i).summary);
        QCOMPARE(e.value(u"start"_s).toString(), expected.at(i).start);
        QCOMPARE(e.value(u"end"_s).toString(), expected.at(i).end);
        QCOMPARE(e.value(u"description"_s).toString(), expected.at(i).description);
        QCOMPARE(e.value(u"tzid"_s).toString(), u"Europe/Rome"_s);
        uids.insert(e.value(u"uid"_s).toString());
    }
    QCOMPARE(uids.size(), 3);
}

void TestCalendarExport::uidsStayAcrossExportsAndWorkers()
{
    const ShiftTimes times;
    const auto all = WorkerShifts::shifts(march(), u"A"_s, u"B"_s);
    // The filter ignores case and outer blanks, so it finds both of the worker's slots, the 1st
    // and the night of the 28th.
    const auto mine = WorkerShifts::shifts(march(), u"A"_s, u"B"_s, u"ROSSI MARIO"_s);
    QCOMPARE(mine.size(), 2);
    // The worker's own file and the whole month's name the worker's shifts alike, whenever made.
    QStringList allUids, mineUids;
    for (const auto& s : all) {
        if (WorkerShifts::sameWorker(s.worker, u"Rossi Mario"_s))
            allUids << CalendarExport::uid(s, u"base1"_s);
    }
    for (const auto& s : mine)
        mineUids << CalendarExport::uid(s, u"base1"_s);
    QCOMPARE(mineUids, allUids);
    // Date, slot and base name make up the identifier, with no trace of the worker.
    QCOMPARE(mineUids.at(0), u"20260301-A-MG-base1@brivo"_s);
    QVERIFY(mineUids.at(0) != mineUids.at(1));
    // A slot given to another worker stays the same event: a calendar that imports the month again
    // moves it to the new worker instead of keeping the old one beside it.
    WorkerShifts::Shift given = mine.at(0);
    given.worker = u"BIANCHI LAURA"_s;
    QCOMPARE(CalendarExport::uid(given, u"base1"_s), mineUids.at(0));
    // Another site's base names the same slot of its own roster apart.
    QVERIFY(CalendarExport::uid(given, u"base2"_s) != mineUids.at(0));

    const QDateTime first(QDate(2026, 2, 1), QTime(8, 0), QTimeZone::utc());
    // The same shifts with a higher sequence number, built three days later: the files must differ
    // while each identifier stays, and the number must reach the file as SEQUENCE.
    auto saved = mine;
    for (auto& s : saved)
        s.sequence = 2;
    const auto a = CalendarExport::build(mine, times, {}, u"base1"_s, first);
    const auto b = CalendarExport::build(saved, times, {}, u"base1"_s, first.addDays(3));
    QVERIFY(a.ics != b.ics);
    for (const QString& uid : mineUids) {
        QVERIFY(a.ics.contains("UID:" + uid.toUtf8()));
        QVERIFY(b.ics.contains("UID:" + uid.toUtf8()));
    }
    QVERIFY(b.ics.contains("SEQUENCE:2"));
}

// Nothing here needs a window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestCalendarExport)
#include "tst_calendar_export.moc"

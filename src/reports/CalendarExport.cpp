/*
 * Turns the shifts of a month into iCalendar text and writes it to a file. exportMonth drives the
 * work: it gets the base's identifier, collects the shifts, lets build make the whole text in
 * memory, then hands it to save, and the first error ends the export. build reports no error: a
 * shift without a valid period gets no event, and the event count tells how many were written.
 * libical objects are held by owning pointers until they are added to a parent, which then frees
 * them.
 */
#include "reports/CalendarExport.h"

#include "common/OutputTarget.h"
#include "common/SavedFile.h"
#include "infobase/BaseIdentity.h"
#include "infobase/SchemaNames.h"
#include "reports/ReportLayouts.h"

#include <QDir>
#include <QSaveFile>

#include <libical/ical.h>

#include <cstdlib>
#include <memory>

namespace CalendarExport {

namespace {

// Used to find libical's zone, as the TZID written over libical's own, and as the X-WR-TIMEZONE
// value, so the three agree.
const char kZone[] = "Europe/Rome";

// Frees the component with all the properties and components inside it. One already added to a
// parent must not be held by a Component as well, or it would be freed twice.
struct ComponentFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct ZoneFree
{
    // The 1 frees the icaltimezone structure itself, not just its contents; it came from
    // icaltimezone_new. The VTIMEZONE set on it goes too.
    void operator()(icaltimezone* z) const { icaltimezone_free(z, 1); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;
using Zone = std::unique_ptr<icaltimezone, ZoneFree>;

// libical's own zone, renamed "Europe/Rome": its built-in one carries a TZID with a path prefix that
// other calendars do not recognise. Transitions before `fromYear` are left out (the system's data go
// back to 1866 and would make the file mostly time zone).
Zone romeZone(int fromYear)
{
    icaltimezone* builtin = icaltimezone_get_builtin_timezone(kZone);
    if (!builtin)
        return {};
    // The built-in zone belongs to libical and is shared by the whole process, so the cut and the
    // new name are made on a copy.
    icalcomponent* vtz = icalcomponent_new_clone(icaltimezone_get_component(builtin));
    if (!vtz)
        return {};
    // The cut starts on 1 January of fromYear at 00:00, in UTC because libical takes the limits in
    // UTC. The null time as the end leaves the later rules open.
    icaltimetype from = icaltime_null_time();
    from.year = fromYear;
    from.month = 1;
    from.day = 1;
    from = icaltime_set_timezone(&from, icaltimezone_get_utc_timezone());
    icaltimezone_truncate_vtimezone(vtz, from, icaltime_null_time(), 1);
    if (icalproperty* tzid = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(tzid, kZone);
    Zone zone(icaltimezone_new());
    // The zone reads its TZID from the component at this point, so the renaming has to come first.
    // On success the zone owns vtz; on failure it is still ours and is freed here.
    if (!icaltimezone_set_component(zone.get(), vtz)) {
        icalcomponent_free(vtz);
        return {};
    }
    return zone;
}

// Copies the clock reading as it stands, without converting: a start at 22:00 becomes 22:00 in the
// given zone, whatever the time spec of dt. Seconds are dropped. With a null zone the result is a
// floating time, with no TZID.
icaltimetype localTime(const QDateTime& dt, icaltimezone* zone)
{
    icaltimetype t = icaltime_null_time();
    t.year = dt.date().year();
    t.month = dt.date().month();
    t.day = dt.date().day();
    t.hour = dt.time().hour();
    t.minute = dt.time().minute();
    t.second = 0;
    return icaltime_set_timezone(&t, zone);
}

// The result must live as long as the pointer taken from it. In the calls below the temporary
// lasts to the end of the statement, and libical copies the text.
QByteArray utf8(const QString& s) { return s.toUtf8(); }

} // namespace

QString uid(const WorkerShifts::Shift& shift, const QString& base)
{
    // The slot, not who covers it: a slot given to another worker is the same event, updated.
    const QString slot = DayArray::slotCode(shift.column);
    // A column without a slot code is named by its number after an X, so two such columns of one
    // day still get different UIDs. The four texts are filled in by one arg call, so a percent
    // sign in base is not taken for a placeholder.
    return QStringLiteral("%1-%2-%3-%4@brivo")
        .arg(shift.date.toString(QStringLiteral("yyyyMMdd")),
            shift.organisation == 2 ? QStringLiteral("B") : QStringLiteral("A"),
            slot.isEmpty() ? QStringLiteral("X%1").arg(shift.column) : slot,
            base);
}

Calendar build(const QVector<WorkerShifts::Shift>& shifts,
    const ShiftTimes& times,
    const QString& name,
    const QString& base,
    const QDateTime& stamp)
{
    // The earliest year among the shifts and the stamp: shifts of 2024 exported in 2026 give 2024,
    // so the time zone covers them. With no shifts it is the stamp's year.
    int fromYear = stamp.date().year();
    for (const WorkerShifts::Shift& s : shifts)
        fromYear = std::min(fromYear, s.date.year());
    // Declared before cal, so destroyed after it: the event times inside the calendar keep a bare
    // pointer to this zone.
    const Zone zone = romeZone(fromYear);

    Component cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Brivo//Turni di Lavoro//IT"));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(cal.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
    if (!name.isEmpty()) {
        icalproperty* calName = icalproperty_new_x(utf8(name).constData());
        icalproperty_set_x_name(calName, "X-WR-CALNAME");
        icalcomponent_add_property(cal.get(), calName);
    }
    icalproperty* calZone = icalproperty_new_x(kZone);
    icalproperty_set_x_name(calZone, "X-WR-TIMEZONE");
    icalcomponent_add_property(cal.get(), calZone);
    // The calendar gets its own copy, since both it and zone free what they hold. Without a zone
    // no VTIMEZONE is written and the events below carry floating times.
    if (zone)
        icalcomponent_add_component(cal.get(), icalcomponent_new_clone(icaltimezone_get_component(zone.get())));

    // An instant in UTC, the 0 meaning a date with its time. Every event of the export gets the
    // same one.
    const icaltimetype dtstamp
        = icaltime_from_timet_with_zone(time_t(stamp.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    Calendar out;
    for (const WorkerShifts::Shift& s : shifts) {
        const ShiftTimes::Period p = times.slotPeriod(s.date, s.organisation, s.column);
        // Skipped before an event is made, so out.events can be less than the number of shifts.
        if (!p.isValid())
            continue;
        icalcomponent* ev = icalcomponent_new_vevent();
        icalcomponent_set_uid(ev, utf8(uid(s, base)).constData());
        icalcomponent_set_dtstamp(ev, dtstamp);
        icalcomponent_set_dtstart(ev, localTime(p.start, zone.get()));
        icalcomponent_set_dtend(ev, localTime(p.end, zone.get()));
        icalcomponent_set_summary(
            ev, utf8(DayArray::slotName(s.column) + QStringLiteral(" - ") + s.organisationName).constData());
        QStringList lines { QStringLiteral("Turnista: %1").arg(s.worker) };
        if (s.holiday)
            lines << QStringLiteral("Giorno festivo");
        if (!s.note.isEmpty())
            lines << QStringLiteral("Nota: %1").arg(s.note);
        icalcomponent_set_description(ev, utf8(lines.join(QLatin1Char('\n'))).constData());
        // SEQUENCE is an int in libical while the card's is 64 bits wide: a negative one becomes 0
        // and 5000000000 becomes 1073741824 (1 << 30), instead of wrapping round.
        icalcomponent_set_sequence(ev, int(std::clamp<qint64>(s.sequence, 0, 1 << 30)));
        icalcomponent_add_property(ev, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
        // From here the calendar owns ev; until this call nothing else would free it.
        icalcomponent_add_component(cal.get(), ev);
        ++out.events;
    }
    // The _r form returns memory that the caller must free. QByteArray takes a copy first.
    char* text = icalcomponent_as_ical_string_r(cal.get());
    out.ics = QByteArray(text);
    std::free(text);
    return out;
}

Result<void> save(const Calendar& calendar, const QString& path)
{
    if (const QString why = OutputTarget::refusal(path); !why.isEmpty())
        return makeError(ErrorKind::Refused, why);
    QSaveFile file(path);
    // The steps stop at the first failure. QSaveFile writes to a temporary file and puts it in
    // place on commit, so a failed write leaves a file already at path as it was.
    if (!file.open(QIODevice::WriteOnly) || !SavedFile::write(file, calendar.ics) || !SavedFile::commit(file))
        return makeError(ErrorKind::Io,
            SavedFile::failure(
                file, path, QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(path))),
            file.errorString());
    return {};
}

QString monthName(int year, int month, const QString& worker)
{
    const QString period = ReportLayouts::period(year, month);
    return worker.isEmpty() ? QStringLiteral("Turni %1").arg(period)
                            : QStringLiteral("Turni %1 - %2").arg(period, worker);
}

Result<Written> exportMonth(Database& db,
    const WorkerShifts::MonthCard& month,
    const Record& options,
    const QString& worker,
    const QString& path,
    const QDateTime& stamp)
{
    // Asked for first because every UID contains it: without it the export ends before a file is
    // touched.
    auto base = BaseIdentity::of(db);
    if (!base)
        return base.error();
    const auto shifts
        = WorkerShifts::shifts(month, options.trimmed(Field::orga), options.trimmed(Field::orga01), worker);
    Written written;
    written.name = monthName(month.year, month.month, worker);
    const Calendar calendar = build(shifts, ShiftTimes::fromOptions(options), written.name, base.value(), stamp);
    if (auto r = save(calendar, path); !r)
        return r.error();
    written.events = calendar.events;
    return written;
}

QString writtenText(const Written& written, const QString& path)
{
    // Only 1 takes the singular; an export with no events reads "0 turni".
    return QStringLiteral("%1 scritto in %2 (%3 %4).")
        .arg(written.name, QDir::toNativeSeparators(path))
        .arg(written.events)
        .arg(written.events == 1 ? QStringLiteral("turno") : QStringLiteral("turni"));
}

} // namespace CalendarExport

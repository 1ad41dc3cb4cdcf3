#pragma once

#include "common/Result.h"
#include "archives/ShiftTimes.h"
#include "roster/WorkerShifts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

// Shifts as an iCalendar file for the phone calendars, written with libical: one event per shift
// with its times in Europe/Rome (the file carries that VTIMEZONE), summary "<shift> - <organisation>".
// The UID of an event names its day, organisation and slot and the base it comes from, so exporting
// the month again gives the same UIDs and a calendar that imports it updates its events instead of
// doubling them, a slot given to another worker included, while the events of another site that
// meet them in the same calendar stay its own. The SEQUENCE of an event is its card's
// (CardStore::sequence), which only grows.
namespace CalendarExport {

struct Calendar
{
    QByteArray ics; // UTF-8, CRLF line ends, folded at 75 octets as the format asks
    int events = 0;
};

// "20260112-A-NG-<base>@brivo": the day, the organisation (A/B), the slot (MG PG NG MS PS) and
// the base's identifier (BaseIdentity).
QString uid(const WorkerShifts::Shift& shift, const QString& base);

// name: the calendar's own name (X-WR-CALNAME); base: the base's identifier; stamp: the export's
// time (DTSTAMP).
Calendar build(const QVector<WorkerShifts::Shift>& shifts,
    const ShiftTimes& times,
    const QString& name,
    const QString& base,
    const QDateTime& stamp);

// Writes the file whole or not at all; ErrorKind::Io with an Italian message on failure.
Result<void> save(const Calendar& calendar, const QString& path);

} // namespace CalendarExport

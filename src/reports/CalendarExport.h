#pragma once

#include "common/Result.h"
#include "roster/ShiftTimes.h"
#include "roster/WorkerShifts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

// Shifts as an iCalendar file for the phone calendars, written with libical: one event per shift
// with its times in Europe/Rome (the file carries that VTIMEZONE), summary "<shift> - <organisation>".
// The UID of an event names its day, organisation and slot, so exporting the month again gives the
// same UIDs and a calendar that imports it updates its events instead of doubling them, a slot
// given to another worker included.
namespace CalendarExport {

struct Calendar
{
    QByteArray ics; // UTF-8, CRLF line ends, folded at 75 octets as the format asks
    int events = 0;
};

// "20260112-A-NG@brivo": the day, the organisation (A/B) and the slot (MG PG NG MS PS).
QString uid(const WorkerShifts::Shift& shift);

// name: the calendar's own name (X-WR-CALNAME); sequence: how often the card was saved, so that a
// calendar takes a re-export as newer; stamp: the export's time (DTSTAMP).
Calendar build(const QVector<WorkerShifts::Shift>& shifts,
    const ShiftTimes& times,
    const QString& name,
    qint64 sequence,
    const QDateTime& stamp);

// Writes the file whole or not at all; ErrorKind::Io with an Italian message on failure.
Result<void> save(const Calendar& calendar, const QString& path);

} // namespace CalendarExport

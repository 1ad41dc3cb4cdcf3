#pragma once

#include "common/Result.h"
#include "archives/ShiftTimes.h"
#include "infobase/Record.h"
#include "roster/WorkerShifts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

class Database;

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

// "Turni Marzo 2024", or "Turni Marzo 2024 - ROSSI Mario" for one worker's.
QString monthName(int year, int month, const QString& worker);

struct Written
{
    QString name; // the calendar's name (monthName)
    int events = 0;
};
// A month's shifts, one worker's or (worker empty) the whole card's, built and saved to path: the
// export of the command line and of the roster form alike. options: the global options record (the
// organisations' names, the slots' times); stamp: the export's time.
Result<Written> exportMonth(Database& db,
    const WorkerShifts::MonthCard& month,
    const Record& options,
    const QString& worker,
    const QString& path,
    const QDateTime& stamp);
// "<name> scritto in <path> (3 turni)."
QString writtenText(const Written& written, const QString& path);

} // namespace CalendarExport

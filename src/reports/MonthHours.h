#pragma once

#include "common/Result.h"
#include "reports/Report.h"
#include "reports/Spreadsheet.h"
#include "archives/ShiftTimes.h"
#include "roster/WorkerShifts.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <array>
#include <functional>

class Database;
class Record;

// The hours of a month for the payroll office: per worker and organisation, how long the shifts
// of the card last with the shift times of the global options, counted in Europe/Rome so that the
// nights of the changes to and from summer time last 11 or 13 hours. Apart from the total, the
// hours that fall inside the night window, on a Sunday and on a holiday (the fixed days, the
// national ones and those of the archive), each counted hour by hour where it falls: a night from
// Saturday to Sunday gives its hours after midnight to Sunday. A shift belongs to the month of
// the day it begins.
namespace MonthHours {

// Seconds of [from, to) inside [windowFrom, windowTo); 0 when they do not meet.
qint64
overlapSeconds(const QDateTime& from, const QDateTime& to, const QDateTime& windowFrom, const QDateTime& windowTo);
// Seconds of a period inside the night window (start, end in zone(); an end at or before its start
// falls on the next day; equal: no window).
qint64 nightSeconds(const ShiftTimes::Period& period, QTime windowStart, QTime windowEnd);
// Seconds of a period on the days of `days` (whole local days, midnight to midnight).
qint64 secondsOnDays(const ShiftTimes::Period& period, const std::function<bool(const QDate&)>& onDay);

// The shift kinds in the card's column order: MG, PG, NG, MS, PS.
constexpr int Kinds = 5;
const QStringList& kindCodes();
int kindIndex(int column); // -1 for a column that is no shift

struct Row
{
    qint64 code = 0; // the registry's code; 0 when the name is no worker of the registry
    QString turnista;
    int organisation = 1;
    QString organisationName;
    std::array<int, Kinds> counts {};
    qint64 seconds = 0;
    qint64 nightSeconds = 0;
    qint64 sundaySeconds = 0;
    qint64 holidaySeconds = 0;
    int shifts() const;
};

struct Month
{
    int year = 0;
    int month = 0;
    bool found = false; // false: no card for that month
    QTime nightStart;
    QTime nightEnd;
    QVector<Row> rows; // by organisation, then worker in the Italian order
};

// The holidays that count for the hours of a month: the fixed days, the national holidays and the
// archive's, for the month and its next (a night of the last day ends in it).
Result<QSet<QDate>> holidays(const Database& db, int year, int month);
// The fixed days (15 August, 25 and 26 December) and the national holidays of a year.
bool isFixedOrNational(const QDate& date);

// The rows of a card (of `worker` only when not empty); codes are left at 0.
Month count(const WorkerShifts::MonthCard& card,
    const QString& orga,
    const QString& orga01,
    const ShiftTimes& times,
    QTime nightStart,
    QTime nightEnd,
    const QSet<QDate>& holidays,
    const QString& worker = {});
// The month read from the base with the options of the gmemory record, codes filled in; a month
// without a card has no rows (found false).
Result<Month> compute(const Database& db, int year, int month, const Record& gmemory, const QString& worker = {});

// Hours as a decimal number with two decimals.
double hours(qint64 seconds);
// "Codice,Turnista,Organizzazione,Turni,Ore,Ore Notturne,Ore Domenicali,Ore Festive".
const QStringList& csvColumns();
QString csv(const Month& month, Spreadsheet::CsvLocale locale);
// The CSV columns and the count of each kind, hours as numbers.
Spreadsheet::Sheet sheet(const Month& month);
QString text(const Month& month); // aligned columns for the terminal
// The printed hours, landscape, grouped by organisation.
Report report(const Month& month, const QDateTime& printedAt);

} // namespace MonthHours

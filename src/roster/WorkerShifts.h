#pragma once

#include "archives/AbsenceArchive.h"
#include "common/Result.h"
#include "roster/DayArray.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <utility>

class Database;

// Who works when, read off the month cards: the filled slots of a card as a list of shifts, one
// worker's or everybody's, for the worker's month, the phone calendars and their prints.
namespace WorkerShifts {

// A stored card with its holiday flags laid out as the month grid does.
struct MonthCard
{
    int year = 0;
    int month = 0;
    bool found = false; // false: no card for that month; the arrays are blank
    DayArray wt;
    DayArray wtk;
    qint64 howmany = 0; // saves of the card so far
    qint64 sequence = 0; // its calendar sequence (CardStore::sequence): it never goes back
    QDateTime modify; // its latest save; invalid when never saved
};

// The card of a month, not deleted, with the local holidays of lmh; a month without a card is no
// error (found false). A failed read is an error.
Result<MonthCard> readMonth(const Database& db, int year, int month);
// The same card's slots alone: no holiday flags and no calendar sequence (0), for the checks.
Result<MonthCard> readMonthDays(const Database& db, int year, int month);

// The display name of the worker with that code (deleted workers too, as old cards name them);
// ErrorKind::NotFound with an Italian message when no worker has it.
Result<QString> workerName(const Database& db, qint64 code);

struct Shift
{
    QDate date;
    int organisation = 1; // 1 (orga, wt) or 2 (orga01, wtk)
    QString organisationName; // the global option, or "Organizzazione A"/"B" when it is empty
    int column = 0; // the card column: 1, 2, 3, 6 or 7
    QString worker; // as the card names them, trimmed
    bool holiday = false;
    QString note; // that organisation's note of the day, trimmed
    qint64 sequence = 0; // the calendar sequence of the card it comes from
};

// "Mattino Guardia", "Pomeriggio Guardia", "Notte Guardia", "Mattino Servizio", "Pomeriggio Servizio"
// for columns 1, 2, 3, 6, 7; empty otherwise.
QString shiftName(int column);
// Whether two names on cards are the same worker: trimmed, case ignored, as the statistics match them.
bool sameWorker(const QString& a, const QString& b);

// The filled slots of the month's days (rows past the month's end are not days), of `worker` only
// when it is not empty; by date, then morning, afternoon and night, organisation A before B, guard
// before service.
QVector<Shift> shifts(const MonthCard& card, const QString& orga, const QString& orga01, const QString& worker = {});

// The codes of the workers of the registry (deleted ones too) whom the cards call by that name.
Result<QVector<qint64>> workerCodes(const Database& db, const QString& worker);

// How many shifts the stored cards give a worker from a day on (that day included): what deleting the
// worker leaves on the cards under a name nobody has any more. Months without any are left out.
struct Upcoming
{
    int total = 0;
    QVector<std::pair<QDate, int>> months; // the 1st of each month that has some, with its count
};
Result<Upcoming> upcoming(const Database& db, const QString& worker, const QDate& from);

// One worker's shifts over a month, or over a whole year (month 0), read from the stored cards,
// with the periods the worker is away that touch it (of the kinds that count as days away).
struct Listing
{
    QString worker;
    int year = 0;
    int month = 0; // 0: the whole year
    QVector<Shift> shifts;
    QVector<int> monthsWithoutCard;
    QVector<Absence> absences; // by start
    // The absence that covers a day, or nothing.
    const Absence* absenceOn(const QDate& day) const;
};
Result<Listing>
listing(const Database& db, const QString& orga, const QString& orga01, const QString& worker, int year, int month);

} // namespace WorkerShifts

#pragma once

#include "common/Result.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

class Database;

// The holidays that nobody should have to type in again each year: the national holidays of Italy
// and the local ones marked "every year" (the patron saint). Both become ordinary lmh rows, which
// the user may change or delete like any other; the fixed rule (weekends, 15 August, 25 and 26
// December) is left as it is.
namespace HolidayYears {

struct Holiday
{
    QDate date;
    QString description; // upper case, as the holidays form keeps descriptions
};

// Easter Sunday of the Gregorian calendar (anonymous Gregorian computus); invalid before 1583.
QDate easterSunday(int year);
// The national holidays of a year outside the fixed rule, in date order: 1 and 6 January, Easter
// Monday, 25 April, 1 May, 2 June, 4 October (from 2026), 1 November, 8 December. Two that fall on
// one day are one row naming both (Easter Monday on 25 April).
QVector<Holiday> national(int year);

// The first card of a year fills it: its national holidays and the every-year holidays of earlier
// years are added to lmh, skipping dates already there, and the year is noted as filled, all in one
// write. A year already filled is left alone, so a holiday the user deleted does not come back.
// Returns how many holidays were added.
Result<int> fillYear(Database& db, int year);
// The national holidays of a year on demand, whether or not the year was filled (dates present are
// skipped); the first time, the every-year holidays come too, as with fillYear.
Result<int> addNational(Database& db, int year);
// Whether the national holidays of a year were written already.
Result<bool> isFilled(Database& db, int year);

// Marks (or unmarks) the lmh holiday of `date` as one that comes back every later year. Marking it
// also adds it at once to the later years already filled; unmarking leaves their rows as they are.
Result<void> setEveryYear(Database& db, const QDate& date, bool everyYear);
// The same inside the caller's write (lmh locked), for the holiday `description` being stored in it.
Result<void> markInsideWrite(Database& db, const QDate& date, const QString& description, bool everyYear);
// Inside the write that deletes the lmh holiday of `date`: its every-year mark, if it has one, ends
// there or (movesOn) passes to the same day of the next year that has it, whose row is added when
// missing. Returns the date the mark passed to; invalid when there was none or it ended.
Result<QDate> removedInsideWrite(Database& db, const QDate& date, const QString& description, bool movesOn);
// The day of `date` in the first later year that has it (29 February waits for a leap year).
QDate nextYearsDay(const QDate& date);
// The dates marked every year, among those of [from, to] (an invalid bound is open).
Result<QSet<QDate>> everyYearDates(const Database& db, const QDate& from = {}, const QDate& to = {});

} // namespace HolidayYears

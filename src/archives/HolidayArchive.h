#pragma once

#include "common/Result.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <functional>

class Cursor;
class Database;

// Rules of the archive of local and movable holidays (table lmh), shared by the form and brivo-cli.
namespace HolidayArchive {

// "dd-mm-yyyy", the way the forms show dates; empty for an invalid date.
QString dateText(const QDate& date);
// A date typed as dd-mm-yyyy or yyyy-mm-dd (also with '/' or '.'); invalid otherwise.
QDate parseDate(const QString& text);
// The deletion question: "Conferma l'eliminazione di ", a line break, date, " - ", description, " ?".
QString deleteQuestion(const QDate& date, const QString& description);

// The local and movable holidays stored for one month: the one reader of them, for the card, its
// prints and brivo-cli. A failed read is an error, never an empty month.
Result<QSet<QDate>> monthHolidays(const Database& db, int year, int month);

// Whether a stored holiday other than `exceptId` falls on `date`.
Result<bool> dateTaken(const Database& db, const QDate& date, qint64 exceptId = 0);

// Adds one holiday through the cursor and commits it. Refuses a date already present with
// ErrorKind::DuplicateKey and "Codice già presente."; nothing is left in the buffer on failure.
// The same test as a check run inside the commit's write, so two stations cannot store one date.
std::function<Result<void>()> uniqueDate(const Database& db, const QDate& date, qint64 exceptId = 0);
Result<void> add(Cursor& lmh, const QDate& date, const QString& description);
// Deletes the holiday of `date`; ErrorKind::NotFound when there is none.
Result<void> remove(Cursor& lmh, const QDate& date);

} // namespace HolidayArchive

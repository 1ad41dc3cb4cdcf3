#pragma once

#include "common/Result.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class Cursor;
class Database;
class Record;

// One period a worker is away, both ends included.
struct Absence
{
    qint64 id = 0; // the row of table absence; 0 for one not stored yet
    qint64 codice = 0; // the worker
    QDate from;
    QDate to;
    QString kind; // a description of the worktype vocabulary, trimmed ("Malattia")
    QString note;

    bool covers(const QDate& day) const { return day >= from && day <= to; }
    // "Malattia dal 03-02-2025 al 07-02-2025", with the note after a dash when there is one.
    QString describe() const;
};

// The absences of the workers (table absence), shared by the registry form, the generation of the
// cards and brivo-cli. The kinds are the rows of the worktype vocabulary.
namespace AbsenceArchive {

// The kinds a period may have: rows 2..13 of worktype, trimmed.
QStringList kinds();
// A kind typed by a user: a description in any case and spacing, or its row number (2..13).
// Empty when it names no kind.
QString kindOf(const QString& typed);

Absence fromRecord(const Record& r);

// How many years from the work year a period may lie before the user is asked (the form) or warned
// (brivo-cli) whether it is meant: a mistyped year is stored otherwise without a word.
constexpr int kPlausibleYears = 2;
// The first end of the period farther than that from `workYear`; invalid when both are near.
QDate farEnd(const Absence& period, int workYear);
// "La data 03-10-2202 è lontana dall'anno di lavoro 2027."
QString farText(const QDate& date, int workYear);

// Which kinds keep a worker off the card on his days away: a global option (gmemory field
// awayKindsField()). Unless set, every kind but "Turno di Reperibilità" and "Turno di Monitoraggio",
// which are duties of their own, not absences. The other kinds are still stored and listed.
QString awayKindsField();
QStringList defaultAwayKinds();
// The kinds of a gmemory record (a null one, or one that never set them: the default), in the
// vocabulary's order.
QStringList awayKinds(const Record& gmemory);
Result<QStringList> awayKinds(const Database& db);
// The option's stored text for a choice of kinds.
QString awayKindsText(const QStringList& kinds);

// Every absence of one worker (codice > 0) or of all of them (0), in order of worker and start.
Result<QVector<Absence>> list(const Database& db, qint64 codice = 0);
// The absences that touch one month, in order of worker and start, of the kinds that count as days
// away: the one reader for the card (its marks, its check, the generation and the copy).
Result<QVector<Absence>> monthAbsences(const Database& db, int year, int month);
// The absence of a worker on one day, of any kind; nothing when the worker is at work.
Result<std::optional<Absence>> absenceOn(const Database& db, qint64 codice, const QDate& day);

// Per worker code, the days of the month (1..31) each is away and the absence that covers them.
using MonthIndex = QHash<qint64, QHash<int, Absence>>;
MonthIndex indexByDay(const QVector<Absence>& absences, int year, int month);

// Stores a new period (id 0) or changes the stored one of that id, through the cursor, and commits.
// Refused, with nothing left in the buffer: incomplete dates or an end before the start, a kind not
// in the vocabulary, a worker code nobody has, and (ErrorKind::DuplicateKey) a period that overlaps
// another of the same worker; the last two are checked inside the write, so two stations cannot
// store overlapping periods. Returns the row id.
Result<qint64> save(Cursor& absence, const Absence& period);
// Deletes the period of that worker that starts on `from`; ErrorKind::NotFound when there is none.
Result<void> remove(Cursor& absence, qint64 codice, const QDate& from);
// Inside the write that deletes a worker: the worker's periods go with it, so that a new worker
// given the same code starts with none.
Result<void> dropWorker(Database& db, qint64 codice);
// Deletes the stored period of that id; ErrorKind::NotFound when it is gone.
Result<void> removeId(Cursor& absence, qint64 id);

} // namespace AbsenceArchive

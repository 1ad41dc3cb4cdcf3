#pragma once

#include "common/Result.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class Cursor;
class Database;
class Record;

// A worker's weekly pattern: fourteen fields, wd01..wd07 for organisation A and wd101..wd107 for
// organisation B (Monday = 1 .. Sunday = 7), each holding the text of one row of Support().service.

// The row of Support().service (1..10) that a stored pattern text names: both sides trimmed, case
// ignored, equal in full. 1 (no fixed shift) for an empty text or one that names no row.
int serviceRow(const QString& stored);

namespace WeeklyPattern {
// Field name of one weekday (1..7) of one organisation (0 = A, 1 = B): "wd03", "wd105".
QString field(int organisation, int weekday);
// The fourteen fields: A Monday..Sunday, then B Monday..Sunday.
const QStringList& fields();

// A pattern may be a cycle of 1 to kMaxWeeks weeks. Week 1 is the fourteen fields of employee, so
// every reader that knows only those keeps its meaning; weeks 2.. are rows of table rotation.
constexpr int kMaxWeeks = 8;
using Week = std::array<QString, 14>; // the stored texts, in the order of fields()
Week weekOf(const Record& record); // the fourteen fields of an employee or rotation row

struct Rotation
{
    qint64 codice = 0;
    QDate start; // the Monday the first week of the cycle begins on; unused for one week
    QVector<Week> later; // weeks 2..
    int weeks() const { return 1 + int(later.size()); }
};

// The week of the cycle (0 = the first) that `day` falls in: whole weeks since the Monday of
// `start`, modulo `weeks`; days before the start run the cycle backwards. 0 for a one-week cycle.
int weekOfCycle(const QDate& start, int weeks, const QDate& day);

// The rotations of every worker that has more than one week, by worker code.
Result<QHash<qint64, Rotation>> readRotations(const Database& db);
// One worker's rotation (weeks() == 1 when the worker has only the weekly fields).
Result<Rotation> readRotation(const Database& db, qint64 codice);
// Whether a rotation may be stored: at most kMaxWeeks weeks, and more than one only from a Monday.
Result<void> checkRotation(const Rotation& value);
// Inside the write that deletes a worker: the worker's later weeks go with it, so that a new worker
// given the same code starts with none.
Result<void> dropRotation(Database& db, qint64 codice);
// Inside the caller's write: the weeks 2.. of the worker `value.codice` replaced by those of `value`
// (checked as checkRotation checks them).
Result<void> writeRotation(Database& db, const Rotation& value);
// Replaces the weeks 2.. of a worker with those of `rotation`, through the cursor of table rotation,
// in one commit. Refused: more than kMaxWeeks weeks, a start that is not a Monday when there is more
// than one week. Nothing is left in the buffer on failure.
Result<void> saveRotation(Cursor& rotation, const Rotation& value);
} // namespace WeeklyPattern

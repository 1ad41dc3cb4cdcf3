#pragma once

#include "common/Result.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>

class Database;
class Record;

// What the registry allows a worker in a month beyond his pattern (table worker_limit): at most so
// many duties and nights (0 = no limit), and only the organisations and kinds of slot ticked. A
// worker without a row has no limit and is allowed everywhere.
struct WorkerLimit
{
    static QSet<int> everyColumn(); // 1, 2, 3, 6 and 7
    qint64 codice = 0;
    int maxShifts = 0;
    int maxNights = 0;
    std::array<bool, 2> organisations { true, true }; // A, B
    QSet<int> columns = everyColumn(); // the slots of a day as the grid numbers them
    bool isFree() const; // nothing limited: the worker needs no row
    bool operator==(const WorkerLimit& other) const;
};

namespace WorkerLimits {

// The five slots of a day, as the grid numbers them, and their names.
constexpr std::array<int, 5> kColumns { 1, 2, 3, 6, 7 };
QString columnName(int column);

// The limits a stored row says (a blank text allows everything, "-" nothing).
WorkerLimit fromRecord(const Record& row);
// Every worker's limits, by code; workers without a row are not in it.
Result<QHash<qint64, WorkerLimit>> readAll(const Database& db);
// One worker's limits: free when he has no row.
Result<WorkerLimit> read(const Database& db, qint64 codice);
// Inside the caller's write: the worker's row replaced by `limit` (none when it is free).
Result<void> write(Database& db, const WorkerLimit& limit);
// Inside the write that deletes a worker: his row goes with him, so that a new worker given the
// same code starts free.
Result<void> dropWorker(Database& db, qint64 codice);

// Typed forms, for brivo-cli and a sheet of workers: organisations as A, B or their names, kinds of
// slot as names or the grid's numbers, separated by commas, semicolons or "+"; blank allows every
// one, "-" none. The texts say why one is refused.
Result<std::array<bool, 2>>
typedOrganisations(const QString& typed, const QString& orgaA = {}, const QString& orgaB = {});
Result<QSet<int>> typedColumns(const QString& typed);
Result<int> typedMaximum(const QString& typed);
// What show prints and a sheet reads back: "A, B" (or the names), "Mattino Guardia, Notte Guardia".
QString organisationsText(const std::array<bool, 2>& allowed, const QString& orgaA = {}, const QString& orgaB = {});
QString columnsText(const QSet<int>& allowed);

} // namespace WorkerLimits

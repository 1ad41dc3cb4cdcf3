#pragma once

#include "common/Result.h"
#include "infobase/Database.h"
#include "reports/ShiftStatistics.h"

#include <QString>

#include <memory>

// The work table TLSTATUS of one opening of the synopsis: a SQLite file TLSTATUS.sqlite in a new
// folder of its own under the program folder's cache, so two openings never share a table. The
// object owns the open table; dropping it closes the table and leaves the folder in place.
class StatusTable
{
public:
    ~StatusTable();

    // Makes a work folder in `cache` (the program folder's cache/, made when missing) and the empty
    // table, then removes the oldest work folders beyond `keep` (the new one always stays). Fails
    // with an Io or Database error, nothing left half made.
    static Result<std::unique_ptr<StatusTable>> create(const QString& cache, int keep = 20);
    static const TableDef& definition();
    static constexpr const char* FolderPrefix = "TLS";

    const QString& folder() const { return m_folder; }
    QString file() const;

    // Writes the rows in their order, in one transaction.
    Result<void> fill(const QVector<ShiftStatistics::StatusRow>& rows);
    // Every row of the table, ordered by organisation then worker.
    Result<QVector<ShiftStatistics::StatusRow>> tlSinossi() const;

private:
    StatusTable() = default;
    std::unique_ptr<Database> m_db;
    QString m_folder;
};

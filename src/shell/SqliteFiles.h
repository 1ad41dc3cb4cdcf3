#pragma once

#include "common/Result.h"
#include "infobase/Schema.h"

#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>

class Database;
class QSqlDatabase;

// Whole SQLite files: stand-alone copies of tables and the replacement of a file only once its new
// content is complete.
namespace SqliteFiles {

// Called after each piece written; the argument is the bytes written so far.
using WriteHook = std::function<void(qint64 written)>;

// Copies `source` over `target` so that `target` is either the old file or the complete new one,
// whatever happens meanwhile (the bytes go to a file aside, renamed over the target at the end).
Result<void> replaceWith(const QString& source, const QString& target, const WriteHook& hook = {});

// A new stand-alone SQLite file holding `def` (our columns and its fields, no index) and a
// schema version, so the program can open it again as a container of that one table. Refuses
// when `file` exists.
Result<void>
createStandalone(const QString& file, const QVector<const TableDef*>& tables, const QString& connectionName);

// Rows as stored: id, rowversion, deleted, then the fields in table order.
QStringList storedColumns(const TableDef& def);
// Reads the rows not marked deleted of one table of `source` (one statement, so one consistent
// snapshot) and writes them into the same table of the SQLite connection `target`.
Result<qint64> copyRows(const Database& source, const TableDef& def, const QString& targetConnection);
// The same from any open connection, row by row, telling `hook` the rows written so far.
using RowHook = std::function<void(qint64 rows)>;
Result<qint64>
copyRows(const QSqlDatabase& source, const TableDef& def, const QString& targetConnection, const RowHook& hook = {});
// The same inside SQLite: the rows not marked deleted of `def` in the SQLite file `sourceFile`
// (attached to the target's connection for one statement), without passing through this program.
Result<qint64> copyRowsFromFile(const QString& sourceFile, const TableDef& def, const QString& targetConnection);
// Several tables of the SQLite file `sourceFile`, each into its own file made by createStandalone
// (`targets`, in the order of `defs`), inside SQLite, under one reading of the source held for the
// whole copy: every table as it stood at one moment. Rows written per table; `between` is told the
// tables done after each group that SQLite copies at once.
Result<QVector<qint64>> copyTablesFromFile(const QString& sourceFile,
    const QVector<const TableDef*>& defs,
    const QStringList& targets,
    const std::function<void(int tablesDone)>& between = {});
Result<void> insertRows(const QString& connection, const TableDef& def, const QVector<QVariantList>& rows);

// A name for the file kept aside beside `file`, dated, never an existing one.
QString asideName(const QString& file, const QString& what);

} // namespace SqliteFiles

#pragma once

#include "common/Result.h"
#include "infobase/Location.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>

class Cursor;

// One open container (the information base or the station table) on one named connection.
// Owns the connection; cursors opened on it must not outlive it. Nothing here throws: every
// failure comes back as an Error with an Italian message.
class Database
{
public:
    enum class Open { Existing, Create };

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or, with Create, makes) a container holding `tables`. Create refuses a container that is
    // already there; Existing refuses a missing or foreign file.
    static Result<std::unique_ptr<Database>> open(const Location& location,
        const QVector<const TableDef*>& tables,
        Open mode,
        const QString& connectionName = {});
    static Result<std::unique_ptr<Database>>
    openInfoBase(const Location& location, Open mode = Open::Existing, const QString& connectionName = {});
    // The station table: made with its one record when the program folder has none yet.
    static Result<std::unique_ptr<Database>> openStation(const QString& programFolder,
        const QString& connectionName = {});

    const Location& location() const { return m_location; }
    bool isPostgres() const { return m_location.isPostgres(); }
    QSqlDatabase sql() const { return QSqlDatabase::database(m_connection, false); }
    const QString& connectionName() const { return m_connection; }
    const TableDef* table(const QString& name) const;
    const QVector<const TableDef*>& tables() const { return m_tables; }

    // Logical transactions of the session: a nesting counter. No database transaction is held
    // while a person types; rollback discards every cursor's buffer.
    int transactionLevel() const { return m_txLevel; }
    void beginTransaction() { ++m_txLevel; }
    void endTransaction();
    void rollbackAll();
    // Ends the innermost transaction, dropping only what `own` buffered: a form that fails its own
    // save must not throw away the work another form still has open (the roster card under a
    // dialog opened from the menu).
    void rollback(Cursor& own);

    // Gives back the pages the connection keeps cached (SQLite; nothing on PostgreSQL): before a
    // step that needs much memory for a moment, once the reads before it are done.
    void releaseMemory();

    // A short write transaction. SQLite takes the write lock at once (BEGIN IMMEDIATE); on
    // PostgreSQL each table in lockTables is locked whole, in that order.
    Result<void> beginWrite(const QStringList& lockTables = {});
    Result<void> commitWrite();
    void rollbackWrite();
    bool inWrite() const { return m_inWrite; }

    // Every row not deleted, in storage order (or by `tag` when given).
    Result<QVector<Record>> selectAll(const QString& table, const QString& tag = {}) const;
    // Count of rows not deleted.
    Result<qint64> count(const QString& table) const;
    // A single value from a query with bound parameters.
    Result<QVariant> scalar(const QString& sql, const QVariantList& binds = {}) const;
    // A statement with bound parameters; returns rows affected.
    Result<int> exec(const QString& sql, const QVariantList& binds = {});
    // The same with a statement that a hot path runs again and again (the card history's rows): it
    // stays prepared for the connection's life.
    Result<int> execKept(const QString& sql, const QVariantList& binds);

    // Inserts a record as a new row in its own short write transaction (set-up, imports, tests).
    Result<qint64> insert(const Record& record);
    // Writes the given fields of a row in place inside the caller's write transaction; 0 rows
    // affected when rowversion no longer matches.
    Result<int>
    updateRow(const TableDef& def, qint64 id, qint64 rowVersion, const QVector<int>& fields, const Record& values);
    Result<qint64> insertRow(const Record& record); // inside the caller's write transaction
    Result<int> markDeletedRow(const TableDef& def, qint64 id, qint64 rowVersion);
    // Reads one row, nothing when it is missing or deleted.
    Result<Record> readRow(const TableDef& def, qint64 id) const;

    // Conversions between the program's values and what the backend stores.
    QVariant toStorage(FieldType type, const QVariant& value) const;
    static QVariant fromStorage(FieldType type, const QVariant& stored);
    static QString quoted(const QString& identifier);
    // The one generator of a table's SQL: CREATE TABLE with id, rowversion and deleted before the
    // fields, then (with indexes) an index per distinct tag. Every base and every SQLite file of the
    // program is made from it.
    enum class Indexes { With, Without };
    static QStringList tableStatements(const TableDef& def, bool pg, Indexes indexes = Indexes::With);
    // The CREATE INDEX of each of the table's list indexes (part of the above).
    static QStringList listIndexStatements(const TableDef& def);

    // Cursors register so that a session rollback reaches their buffers.
    void attach(Cursor* cursor);
    void detach(Cursor* cursor);

    Error lastSqlError(const QString& what, const QString& cause) const;

    // A repair of the SQLite file holds its write lock: the notice file beside it names the moment
    // by which it ends. A station that finds the base busy meanwhile is told to try again shortly.
    static QString repairNoticeFile(const QString& file);
    static bool repairInProgress(const QString& file);
    static const QString kRepairInProgress;

    // For upgrade steps (Migrations.cpp), inside the upgrade's transaction: creates the table with
    // its indexes when it is missing, otherwise adds the columns it lacks with their defaults.
    Result<void> ensureTable(const TableDef& def);
    // The same for the table's list indexes: creates those that are missing.
    Result<void> ensureListIndexes(const TableDef& def);
    // The version written in the container, read now.
    Result<int> readSchemaVersion() const;

private:
    Database(Location location, QVector<const TableDef*> tables, QString connection);
    Result<void> beginWriteOnce(const QStringList& lockTables);
    Result<void> createSchema();
    Result<void> checkSchema();
    // The statements of the hot paths (a row read, a row written, a single value), prepared once for
    // the connection and kept: preparing costs a short write about as much as the write itself, and
    // on PostgreSQL two round trips more. A statement that fails is dropped and prepared anew.
    QSqlQuery* prepared(const QString& statement, QSqlError* error) const;
    void dropPrepared(const QString& statement) const { m_prepared.remove(statement); }
    Result<void> upgradeSchema();
    // A failed statement as the user is told it: the full disk and the unreachable server said as such.
    Error sqlError(const QString& message, const QSqlError& e) const;
    QString upgradeCopyName(int fromVersion) const;
    // Removes what an upgrade killed while copying the base left beside it.
    void removeLeftUpgradeCopies();
    Result<QString> keepUpgradeCopy(int fromVersion) const;

    Location m_location;
    QVector<const TableDef*> m_tables;
    QString m_connection;
    QVector<Cursor*> m_cursors;
    mutable QHash<QString, QSqlQuery> m_prepared;
    int m_txLevel = 0;
    bool m_inWrite = false;
};

/*
 * Copies SQLite data in two ways: whole files byte by byte, and tables through SQL.
 * createStandalone makes a file with empty tables and, on success, leaves its named connection
 * registered; insertRows, copyRows and copyRowsFromFile look up a connection by such a name and
 * fill one table in one transaction. copyTablesFromFile works from file names instead: it holds
 * the source still and hands groups of tables to copyGroup, which opens a connection of its own.
 * All of them take their columns from storedColumns, so names and values stay in step, and the
 * copies between databases leave out deleted rows.
 */
#include "shell/SqliteFiles.h"

#include "common/Clock.h"
#include "common/FileModes.h"
#include "common/SavedFile.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// SQLITE_FULL said as a full disk, naming the file (or folder) that could not grow.
Error sqlFail(const QString& message, const QSqlError& e, const QString& file = {})
{
    // Without a file name there is nothing to call full, so even this code falls through to the
    // general database error.
    if (e.nativeErrorCode() == QLatin1String("13") && !file.isEmpty())
        return makeError(ErrorKind::Io, SavedFile::diskFullMessage(file), e.text());
    return makeError(ErrorKind::Database, message, e.text());
}
} // namespace

namespace SqliteFiles {

// Replaces the target only once the whole source has been read and written: QSaveFile writes to a
// temporary file and renames it over the target at the commit. On any error before that the old
// target stays as it was. The hook receives the running total of bytes, not the size of the last
// chunk.
Result<void> replaceWith(const QString& source, const QString& target, const WriteHook& hook)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return makeError(ErrorKind::Io,
            QStringLiteral("Lettura di %1 non riuscita.").arg(QDir::toNativeSeparators(source)),
            in.errorString());
    QSaveFile out(target);
    // The target's folder must hold the file aside: a plain copy over the target would leave half a
    // file behind when the work is cut short.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile scrivere in %1").arg(QDir::toNativeSeparators(QFileInfo(target).path())),
            out.errorString());
    qint64 written = 0;
    QByteArray chunk;
    // Reads 64 KiB at a time, so memory does not grow with the file. A source of 150000 bytes
    // comes in chunks of 65536, 65536 and 18928, and the hook sees 65536, 131072 and 150000.
    while (!(chunk = in.read(64 * 1024)).isEmpty()) {
        if (!SavedFile::write(out, chunk)) {
            // The error is built before cancelWriting, while out still describes the failed write.
            const Error e = makeError(ErrorKind::Io,
                SavedFile::failure(
                    out, target, QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(target))),
                out.errorString());
            out.cancelWriting();
            return e;
        }
        written += chunk.size();
        if (hook)
            hook(written);
    }
    // read returns an empty array both at the end of the file and on a failure, so only error()
    // tells them apart. Without this test a source that broke off halfway would be committed as a
    // complete copy.
    if (in.error() != QFile::NoError) {
        out.cancelWriting();
        return makeError(ErrorKind::Io,
            QStringLiteral("Lettura di %1 non riuscita.").arg(QDir::toNativeSeparators(source)),
            in.errorString());
    }
    if (!SavedFile::commit(out))
        return makeError(ErrorKind::Io,
            SavedFile::failure(
                out, target, QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(target))),
            out.errorString());
    return {};
}

// The three bookkeeping columns come first, then the fields in the order of the definition.
// Callers use the list both to name columns and to bind values by position, so a change of order
// here also changes what insertRows expects in its rows.
QStringList storedColumns(const TableDef& def)
{
    QStringList cols { Field::id, Field::rowversion, Field::deleted };
    for (const FieldDef& f : def.fields())
        cols << Database::quoted(f.name);
    return cols;
}

// Refuses a file that exists, so the removal after an error can only hit a file made by this call.
// On success the connection stays registered under connectionName for the functions that fill the
// tables, and the caller has to close and remove it. The tables are made without their indexes.
Result<void>
createStandalone(const QString& file, const QVector<const TableDef*>& tables, const QString& connectionName)
{
    if (QFileInfo::exists(file))
        return makeError(
            ErrorKind::Refused, QStringLiteral("Il file %1 esiste già.").arg(QDir::toNativeSeparators(file)));
    Result<void> result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        if (!db.open())
            return sqlFail(
                QStringLiteral("Impossibile creare %1").arg(QDir::toNativeSeparators(file)), db.lastError(), file);
        QStringList statements { QStringLiteral("PRAGMA journal_mode=DELETE"),
            QStringLiteral("PRAGMA synchronous=FULL"),
            QStringLiteral("BEGIN") };
        statements << Schema::versionStatements();
        for (const TableDef* t : tables)
            statements << Database::tableStatements(*t, false, Database::Indexes::Without);
        statements << QStringLiteral("COMMIT");
        QSqlQuery q(db);
        for (const QString& s : std::as_const(statements)) {
            if (!q.exec(s)) {
                result = sqlFail(
                    QStringLiteral("Impossibile creare %1").arg(QDir::toNativeSeparators(file)), q.lastError(), file);
                break;
            }
        }
        // The query is released before the rollback, and it leaves scope together with db before
        // the connection is removed below; Qt warns and breaks queries that are still alive when
        // removeDatabase is called.
        q.finish();
        if (!result)
            db.rollback();
    }
    if (!result) {
        // Closed before the file is deleted, since Windows does not remove a file that is still
        // open.
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
        QFile::remove(file);
    } else {
        FileModes::shareWithGroup(file); // a copy opens for the group's stations as the base does
    }
    return result;
}

// Writes all rows in one transaction: an error on any row rolls back the rows before it too. Each
// row must follow the order of storedColumns. An empty list of rows still begins and commits, and
// leaves the table unchanged.
Result<void> insertRows(const QString& connection, const TableDef& def, const QVector<QVariantList>& rows)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const QStringList cols = storedColumns(def);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        return sqlFail(QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()),
            q.lastError(),
            db.databaseName());
    if (!q.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(
                    Database::quoted(def.name()), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
        const QSqlError e = q.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return sqlFail(
            QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()), e, db.databaseName());
    }
    for (const QVariantList& row : rows) {
        // value(i) gives an empty QVariant past the end of the list, so a short row is filled up
        // with NULL, while values beyond the last column are ignored.
        for (int i = 0; i < cols.size(); ++i)
            q.bindValue(i, row.value(i));
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            q.finish();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return sqlFail(
                QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()), e, db.databaseName());
        }
    }
    // Resets the insert before COMMIT, which SQLite refuses while a write statement is still
    // running. The commit then has a query of its own.
    q.finish();
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QSqlError e = commit.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return sqlFail(
            QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()), e, db.databaseName());
    }
    return {};
}

// Same copy from the connection inside a Database, without progress calls.
Result<qint64> copyRows(const Database& source, const TableDef& def, const QString& targetConnection)
{
    return copyRows(source.sql(), def, targetConnection);
}

// Returns the number of rows copied. Source and target are separate connections, so the source
// need not be SQLite: every value passes through a QVariant. copyRowsFromFile does the same work
// inside SQLite when the source is a file.
Result<qint64>
copyRows(const QSqlDatabase& source, const TableDef& def, const QString& targetConnection, const RowHook& hook)
{
    // Row by row from one statement into one write transaction: one consistent snapshot of the
    // table, and memory that does not grow with it.
    QSqlDatabase target = QSqlDatabase::database(targetConnection, false);
    const QStringList cols = storedColumns(def);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QString writeFailed = QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name());
    const QString readFailed = QStringLiteral("Lettura della tabella %1 non riuscita.").arg(def.name());
    QSqlQuery begin(target);
    if (!begin.exec(QStringLiteral("BEGIN")))
        return sqlFail(writeFailed, begin.lastError(), target.databaseName());
    // Rolls back the target and builds the error for every failure after BEGIN. The QSqlError is
    // passed in, so it was taken before the rollback ran.
    auto abandon = [&](const QString& message, const QSqlError& e) -> Error {
        QSqlQuery(target).exec(QStringLiteral("ROLLBACK"));
        return sqlFail(message, e, target.databaseName());
    };
    qint64 rows = 0;
    {
        QSqlQuery insert(target);
        if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(Database::quoted(def.name()),
                                    cols.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")))))
            return abandon(writeFailed, insert.lastError());
        QSqlQuery read(source);
        // Forward only, so Qt need not keep the rows already read; this is what holds memory
        // steady on a large table.
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 0 ORDER BY %4")
                           .arg(cols.join(QStringLiteral(", ")), Database::quoted(def.name()))
                           .arg(Field::deleted)
                           .arg(Field::id)))
            return abandon(readFailed, read.lastError());
        while (read.next()) {
            for (int i = 0; i < cols.size(); ++i)
                insert.bindValue(i, read.value(i));
            if (!insert.exec()) {
                const QSqlError e = insert.lastError();
                read.finish();
                insert.finish();
                return abandon(writeFailed, e);
            }
            ++rows;
            // Reports every 256 rows, and once more with the total after the loop: 600 rows give
            // 256, 512 and 600. An empty table still gives one call with 0. The last call comes
            // before COMMIT, so the total does not yet mean that the rows are saved.
            if (hook && rows % 256 == 0)
                hook(rows);
        }
        // next() returns false after the last row and also on a read error. Taking the error here,
        // before finish, keeps a reading that broke off from being committed as a short table.
        const QSqlError e = read.lastError();
        read.finish();
        insert.finish();
        if (e.isValid())
            return abandon(readFailed, e);
    }
    if (hook)
        hook(rows);
    QSqlQuery commit(target);
    if (!commit.exec(QStringLiteral("COMMIT")))
        return abandon(writeFailed, commit.lastError());
    return rows;
}

// Attaches the source file to the target's connection and lets SQLite copy the table with one
// INSERT from a SELECT, so the rows do not pass through the program. The result starts at 0 and
// becomes either the row count or an error; once the file is attached, every path runs on to the
// DETACH at the end.
Result<qint64> copyRowsFromFile(const QString& sourceFile, const TableDef& def, const QString& targetConnection)
{
    QSqlDatabase target = QSqlDatabase::database(targetConnection, false);
    const QString writeFailed = QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name());
    const QString readFailed = QStringLiteral("Lettura della tabella %1 non riuscita.").arg(def.name());
    QSqlQuery q(target);
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS source"));
    q.addBindValue(sourceFile);
    if (!q.exec())
        return sqlFail(readFailed, q.lastError(), target.databaseName());
    q.finish();
    const QString cols = storedColumns(def).join(QStringLiteral(", "));
    Result<qint64> result = qint64(0);
    if (!q.exec(QStringLiteral("BEGIN"))) {
        result = sqlFail(writeFailed, q.lastError(), target.databaseName());
    } else if (!q.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM source.%1 WHERE %3 = 0 ORDER BY %4")
                           .arg(Database::quoted(def.name()), cols)
                           .arg(Field::deleted)
                           .arg(Field::id))) {
        result = sqlFail(writeFailed, q.lastError(), target.databaseName());
        QSqlQuery(target).exec(QStringLiteral("ROLLBACK"));
    } else {
        // The count is read before the query is used again, because the COMMIT would replace it.
        result = qint64(q.numRowsAffected());
        q.finish();
        if (!q.exec(QStringLiteral("COMMIT"))) {
            result = sqlFail(writeFailed, q.lastError(), target.databaseName());
            QSqlQuery(target).exec(QStringLiteral("ROLLBACK"));
        }
    }
    // SQLite cannot detach a file while a transaction or a statement still uses it, so this comes
    // after the COMMIT or ROLLBACK and after finish. Left attached, the name source would be taken
    // at the next call on this connection.
    q.finish();
    QSqlQuery(target).exec(QStringLiteral("DETACH DATABASE source"));
    return result;
}

namespace {
// SQLite attaches at most 10 files to a connection: the source and the targets after the first.
constexpr int kTablesAtOnce = 10;

// Copies up to kTablesAtOnce tables, each into the target at the same index, in a single
// transaction over all the files. A full group uses the limit exactly: ten targets are the main
// file plus nine attached, and the source is the tenth attached. Returns one row count for each
// table, in the order of defs.
Result<QVector<qint64>>
copyGroup(const QString& sourceFile, const QVector<const TableDef*>& defs, const QStringList& targets)
{
    const QString readFailed
        = QStringLiteral("Lettura della base %1 non riuscita.").arg(QDir::toNativeSeparators(sourceFile));
    const QString name = QStringLiteral("brivo-tables-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result<QVector<qint64>> result = QVector<qint64>();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The first target is the main file of the connection, where SQLite keeps the journal that
        // commits every target together; the source is attached and only read.
        db.setDatabaseName(targets.first());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        QSqlQuery q(db);
        // Runs one statement and stores any error in result. The steps below are chained with ok,
        // so after the first failure none of the later ones runs and that first error is the one
        // returned.
        auto sqlStep = [&](const QString& statement, const QVariantList& binds, const QString& message) {
            q.prepare(statement);
            for (const QVariant& b : binds)
                q.addBindValue(b);
            if (q.exec())
                return true;
            result = sqlFail(message, q.lastError(), QFileInfo(targets.first()).path());
            return false;
        };
        // schemas runs parallel to targets: index 0 is main, index 1 is t1, and so on up to t9.
        // The insert for table i therefore finds its file through schemas.at(i).
        QStringList schemas { QStringLiteral("main") };
        bool ok = db.open();
        if (!ok)
            result = sqlFail(readFailed, db.lastError(), QFileInfo(targets.first()).path());
        ok = ok && sqlStep(QStringLiteral("ATTACH DATABASE ? AS source"), { sourceFile }, readFailed);
        for (int i = 1; ok && i < targets.size(); ++i) {
            schemas << QStringLiteral("t%1").arg(i);
            ok = sqlStep(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schemas.last()),
                { targets.at(i) },
                QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(targets.at(i))));
        }
        ok = ok && sqlStep(QStringLiteral("BEGIN"), {}, readFailed);
        QVector<qint64> rows;
        for (int i = 0; ok && i < defs.size(); ++i) {
            const QString cols = storedColumns(*defs.at(i)).join(QStringLiteral(", "));
            ok = sqlStep(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM source.%2 WHERE %4 = 0 ORDER BY %5")
                             .arg(schemas.at(i), Database::quoted(defs.at(i)->name()), cols)
                             .arg(Field::deleted)
                             .arg(Field::id),
                {},
                QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(defs.at(i)->name()));
            if (ok)
                rows << q.numRowsAffected();
        }
        ok = ok && sqlStep(QStringLiteral("COMMIT"), {}, QStringLiteral("Scrittura delle tabelle non riuscita."));
        q.finish();
        if (ok)
            result = rows;
        else
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        // Closing also drops the attached files, so no DETACH is needed. The connection name
        // carries a fresh UUID and cannot clash with another copy in progress.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}
} // namespace

// Returns one count for each table, in the order of defs, with targets paired to them by index.
// Each group commits for itself: when a later group fails, the files of the earlier ones stay
// filled and the caller gets only the error. The optional callback runs after each group with the
// number of tables done so far.
Result<QVector<qint64>> copyTablesFromFile(const QString& sourceFile,
    const QVector<const TableDef*>& defs,
    const QStringList& targets,
    const std::function<void(int tablesDone)>& between)
{
    Q_ASSERT(defs.size() == targets.size() && !defs.isEmpty());
    // A reading held open on the source for the whole copy: no station can commit meanwhile, so
    // every group of tables reads the same moment; this program's other connections share the lock.
    const QString name = QStringLiteral("brivo-moment-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result<QVector<qint64>> result = QVector<qint64>();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(sourceFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        QSqlQuery hold(db);
        // A plain BEGIN takes no lock in SQLite; the shared lock comes with the first read. That
        // is why a small SELECT follows and its row is fetched before any group starts.
        if (!db.open() || !hold.exec(QStringLiteral("BEGIN"))
            || !hold.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !hold.next()) {
            result = sqlFail(
                QStringLiteral("Lettura della base %1 non riuscita.").arg(QDir::toNativeSeparators(sourceFile)),
                hold.lastError().isValid() ? hold.lastError() : db.lastError());
        } else {
            // Ends the SELECT but not the transaction, so the lock on the source stays.
            hold.finish();
            QVector<qint64> rows;
            // Stops at the first group that fails. For 23 tables the groups hold 10, 10 and 3, as
            // mid cuts the last one short, and the callback receives 10, 20 and 23.
            for (int from = 0; from < defs.size() && result; from += kTablesAtOnce) {
                auto group = copyGroup(sourceFile, defs.mid(from, kTablesAtOnce), targets.mid(from, kTablesAtOnce));
                if (group)
                    rows << group.value();
                else
                    result = group.error();
                if (result && between)
                    between(int(rows.size()));
            }
            if (result)
                result = rows;
        }
        hold.finish();
        // Ends the held reading only now, after the last group; from here on stations can commit
        // to the source again.
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Chooses a name in the same folder as the file and creates nothing. For base.db with what set to
// old, at 14:25:30 on 31 January 2024, it gives base.old-20240131-142530.db.
QString asideName(const QString& file, const QString& what)
{
    const QFileInfo fi(file);
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = QStringLiteral("%1.%2-%3").arg(fi.completeBaseName(), what, stamp);
    QString candidate = fi.dir().filePath(base + QLatin1Char('.') + fi.suffix());
    // The plain name counts as the first, so a second one in the same second ends in -2, the next
    // in -3, until a name is free.
    for (int i = 2; QFileInfo::exists(candidate); ++i)
        candidate = fi.dir().filePath(QStringLiteral("%1-%2.%3").arg(base).arg(i).arg(fi.suffix()));
    return candidate;
}

} // namespace SqliteFiles

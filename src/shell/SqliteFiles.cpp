#include "shell/SqliteFiles.h"

#include "common/Clock.h"
#include "common/FileModes.h"
#include "common/SavedFile.h"
#include "infobase/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
Error sqlFail(const QString& message, const QSqlError& e) { return makeError(ErrorKind::Database, message, e.text()); }
} // namespace

namespace SqliteFiles {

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
    while (!(chunk = in.read(64 * 1024)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return makeError(ErrorKind::Io,
                QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(target)),
                out.errorString());
        }
        written += chunk.size();
        if (hook)
            hook(written);
    }
    if (in.error() != QFile::NoError) {
        out.cancelWriting();
        return makeError(ErrorKind::Io,
            QStringLiteral("Lettura di %1 non riuscita.").arg(QDir::toNativeSeparators(source)),
            in.errorString());
    }
    if (!SavedFile::commit(out))
        return makeError(ErrorKind::Io,
            QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(target)),
            out.errorString());
    return {};
}

QStringList storedColumns(const TableDef& def)
{
    QStringList cols { QStringLiteral("id"), QStringLiteral("rowversion"), QStringLiteral("deleted") };
    for (const FieldDef& f : def.fields())
        cols << Database::quoted(f.name);
    return cols;
}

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
            return sqlFail(QStringLiteral("Impossibile creare %1").arg(QDir::toNativeSeparators(file)), db.lastError());
        QStringList statements { QStringLiteral("PRAGMA journal_mode=DELETE"),
            QStringLiteral("PRAGMA synchronous=FULL"),
            QStringLiteral("BEGIN"),
            QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(Schema::version()) };
        for (const TableDef* t : tables)
            statements << Database::tableStatements(*t, false, Database::Indexes::Without);
        statements << QStringLiteral("COMMIT");
        QSqlQuery q(db);
        for (const QString& s : std::as_const(statements)) {
            if (!q.exec(s)) {
                result = sqlFail(
                    QStringLiteral("Impossibile creare %1").arg(QDir::toNativeSeparators(file)), q.lastError());
                break;
            }
        }
        q.finish();
        if (!result)
            db.rollback();
    }
    if (!result) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
        QFile::remove(file);
    } else {
        FileModes::shareWithGroup(file); // a copy opens for the group's stations as the base does
    }
    return result;
}

Result<void> insertRows(const QString& connection, const TableDef& def, const QVector<QVariantList>& rows)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const QStringList cols = storedColumns(def);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        return sqlFail(QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()), q.lastError());
    if (!q.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(
                    Database::quoted(def.name()), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
        const QSqlError e = q.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return sqlFail(QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()), e);
    }
    for (const QVariantList& row : rows) {
        for (int i = 0; i < cols.size(); ++i)
            q.bindValue(i, row.value(i));
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            q.finish();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return sqlFail(QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()), e);
        }
    }
    q.finish();
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QSqlError e = commit.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return sqlFail(QStringLiteral("Scrittura della tabella %1 non riuscita.").arg(def.name()), e);
    }
    return {};
}

Result<qint64> copyRows(const Database& source, const TableDef& def, const QString& targetConnection)
{
    return copyRows(source.sql(), def, targetConnection);
}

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
        return sqlFail(writeFailed, begin.lastError());
    auto abandon = [&](const QString& message, const QSqlError& e) -> Error {
        QSqlQuery(target).exec(QStringLiteral("ROLLBACK"));
        return sqlFail(message, e);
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
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2 WHERE deleted = 0 ORDER BY id")
                           .arg(cols.join(QStringLiteral(", ")), Database::quoted(def.name()))))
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
            if (hook && rows % 256 == 0)
                hook(rows);
        }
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

QString asideName(const QString& file, const QString& what)
{
    const QFileInfo fi(file);
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = QStringLiteral("%1.%2-%3").arg(fi.completeBaseName(), what, stamp);
    QString candidate = fi.dir().filePath(base + QLatin1Char('.') + fi.suffix());
    for (int i = 2; QFileInfo::exists(candidate); ++i)
        candidate = fi.dir().filePath(QStringLiteral("%1-%2.%3").arg(base).arg(i).arg(fi.suffix()));
    return candidate;
}

} // namespace SqliteFiles

/*
 * Turns the per-table SQLite files of a copy into one new information base. checkCopy examines
 * each table's file and counts its live rows; restore then builds the base in a work folder, holds
 * each table to that count, examines the finished file and renames it into place. Until that
 * rename the target folder has no base file, so a failure on the way leaves none that is half
 * filled. copyUsers reads the user rows alone, before any restore. Each file of the copy is opened
 * read-only through readingCopy, on a connection of its own.
 */
#include "shell/Restore.h"

#include "infobase/Database.h"
#include "infobase/Location.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "shell/SqliteFiles.h"
#include "shell/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString copyFile(const QString& folder, const TableDef& def)
{
    return QDir(folder).filePath(def.name() + QStringLiteral(".sqlite"));
}

// A read-only connection to one file of the copy for the span of `work`.
template <typename F> void readingCopy(const QString& file, F&& work)
{
    // The callback is run even when opening failed, with false as its second argument, so that it
    // can read the error from the connection. The handle must be gone before removeDatabase, hence
    // the block; the callback must not keep the handle or a query beyond its own return.
    const QString name = QStringLiteral("brivo-restore-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        work(db, db.open());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Empty when the file holds a whole copy of the table; otherwise what is wrong, in Italian.
QString checkTable(QSqlDatabase& db, const TableDef& def, qint64& rows)
{
    // The steps run from the file to its rows: damage first, then the table and its columns, then
    // the count. `rows` is set at the last step only, so after a problem it keeps the caller's
    // value, -1 in a fresh TableState.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // SQLite reads little or nothing of a file when it opens it, so a file that is no database at
    // all usually shows up at this first statement and not at open().
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return QStringLiteral("file illeggibile o estraneo (%1)").arg(q.lastError().text());
    QStringList problems;
    // A sound file gives the single row "ok"; a damaged one gives a row for each problem found.
    // The message quotes the first two, as a badly damaged file can give many.
    while (q.next()) {
        if (q.value(0).toString() != QLatin1String("ok"))
            problems << q.value(0).toString();
    }
    q.finish();
    if (!problems.isEmpty())
        return QStringLiteral("file danneggiato (%1)").arg(problems.mid(0, 2).join(QStringLiteral("; ")));
    const QString cols = SqliteFiles::storedColumns(def).join(QStringLiteral(", "));
    // LIMIT 0 fetches no row: it is enough that SQLite accepts the statement, which names the
    // table and its stored columns.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(cols, Database::quoted(def.name()))))
        return QStringLiteral("la tabella %1 manca o non ha tutte le sue colonne").arg(def.name());
    q.finish();
    // Rows marked deleted are left out, and restore() later expects copyRows to report this same
    // number.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 0")
                    .arg(Database::quoted(def.name()))
                    .arg(Field::deleted))
        || !q.next())
        return QStringLiteral("righe illeggibili (%1)").arg(q.lastError().text());
    rows = q.value(0).toLongLong();
    q.finish();
    return {};
}

} // namespace

namespace Restore {

// An empty list is not a good check, so a CopyCheck that was never filled does not pass. A table
// marked missing has no problem text and does not stand in the way.
bool CopyCheck::ok() const
{
    for (const TableState& t : tables) {
        if (!t.problem.isEmpty())
            return false;
    }
    return !tables.isEmpty();
}

QStringList CopyCheck::problems() const
{
    QStringList out;
    for (const TableState& t : tables) {
        if (!t.problem.isEmpty())
            out << QStringLiteral("%1: %2").arg(t.table, t.problem);
    }
    return out;
}

// The states follow the order of Schema::infoBaseTables(), and restore() relies on it when it
// looks them up by position. A bad table does not end the loop, so problems() can name them all at
// once.
CopyCheck checkCopy(const QString& folder)
{
    CopyCheck check;
    check.folder = folder;
    for (const TableDef* def : Schema::infoBaseTables()) {
        TableState state;
        state.table = def->name();
        const QString file = copyFile(folder, *def);
        // An absent file is accepted only for a table that the schema marks as added later; for
        // the others it is a problem, since the copy would lose their rows without a word.
        if (!QFileInfo(file).isFile() && Schema::addedLater(*def)) {
            state.missing = true; // a copy made before the table existed
            state.rows = 0;
        } else if (!QFileInfo(file).isFile()) {
            state.problem = QStringLiteral("file %1 non trovato").arg(shown(file));
        } else {
            readingCopy(file, [&](QSqlDatabase& db, bool opened) {
                state.problem = opened ? checkTable(db, *def, state.rows)
                                       : QStringLiteral("file illeggibile (%1)").arg(db.lastError().text());
            });
        }
        check.tables.push_back(state);
    }
    return check;
}

Result<QVector<Record>> copyUsers(const QString& folder)
{
    const TableDef& def = Schema::users();
    QVector<Record> users;
    QString failure;
    readingCopy(copyFile(folder, def), [&](QSqlDatabase& db, bool opened) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!opened
            || !q.exec(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 0 ORDER BY %4")
                    .arg(SqliteFiles::storedColumns(def).join(QStringLiteral(", ")), Database::quoted(def.name()))
                    .arg(Field::deleted)
                    .arg(Field::id))) {
            // The error is taken out as text here because the connection no longer exists once
            // readingCopy returns. If opening failed, the connection holds the reason; otherwise
            // the query does.
            failure = opened ? q.lastError().text() : db.lastError().text();
            return;
        }
        while (q.next()) {
            Record r(&def);
            r.setId(q.value(0).toLongLong());
            r.setRowVersion(q.value(1).toLongLong());
            // Three stored columns come before the fields: 0 is the id, 1 the row version, and 2
            // is passed over. So field 0 is read from column 3 and field 4 from column 7; a change
            // to the leading columns of storedColumns must change this offset too.
            for (int i = 0; i < def.fields().size(); ++i)
                r.setValue(i, Database::fromStorage(def.field(i).type, q.value(i + 3)));
            users.push_back(r);
        }
        q.finish();
    });
    if (!failure.isEmpty())
        return makeError(ErrorKind::Database,
            QStringLiteral("Gli utenti della copia in %1 non si possono leggere.").arg(shown(folder)),
            failure);
    return users;
}

Result<Outcome> restore(const QString& from, const QString& newFolder, const TablesHook& tables)
{
    if (Location::isPostgresUri(newFolder))
        return makeError(ErrorKind::Invalid,
            QStringLiteral("Il ripristino si fa in una cartella nuova, non in un server "
                           "PostgreSQL."));
    const QString source = Location::folderPath(from);
    const QString folder = Location::folderPath(newFolder);
    if (source.isEmpty() || folder.isEmpty())
        return makeError(
            ErrorKind::Invalid, QStringLiteral("Indicare la copia (--from) e la cartella nuova (--infobase)."));
    Outcome out;
    out.file = QDir(folder).filePath(QString::fromLatin1(kInfoBaseFile));
    // Never over a base, in use or not: a restore always makes a new one.
    auto refuseExisting = [&]() -> Result<void> {
        // The side files count as a base as well: SQLite would take a leftover journal or WAL as
        // belonging to the new file of that name and could play it back into it.
        for (const QString& f :
            { out.file, out.file + QStringLiteral("-journal"), out.file + QStringLiteral("-wal") }) {
            if (QFileInfo::exists(f))
                return makeError(ErrorKind::Refused,
                    QStringLiteral("Nella cartella %1 c'è già una base di informazioni: il ripristino "
                                   "va fatto in una cartella nuova.")
                        .arg(shown(folder)));
        }
        return {};
    };
    if (auto r = refuseExisting(); !r)
        return r.error();
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        return makeError(ErrorKind::Invalid, QStringLiteral("Il percorso %1 non è una cartella.").arg(shown(folder)));
    // Canonical paths resolve symbolic links, so the copy's folder is recognised under another
    // name too. They are empty for a path that does not exist, hence the test on the new folder
    // first; a source that does not exist differs here and is reported by checkCopy.
    if (QDir(folder).exists()
        && QDir::cleanPath(QFileInfo(folder).canonicalFilePath())
            == QDir::cleanPath(QFileInfo(source).canonicalFilePath()))
        return makeError(ErrorKind::Invalid, QStringLiteral("La cartella nuova non può essere quella della copia."));

    const CopyCheck check = checkCopy(source);
    if (!check.ok())
        return makeError(ErrorKind::Invalid,
            QStringLiteral("La copia in %1 non è utilizzabile: %2")
                .arg(shown(source), check.problems().join(QStringLiteral("; "))));

    if (!QDir().mkpath(folder))
        return makeError(ErrorKind::Io, QStringLiteral("Impossibile creare la cartella %1").arg(shown(folder)));
    // The sweep runs before this run's own work folder is made, so it cannot take that one away.
    WorkFolder::sweep(folder, { QString::fromLatin1(kInfoBaseFile) });
    // The work folder lies inside the target folder, so the last step is a rename within one file
    // system and not a second copy of the data.
    WorkFolder work(folder);
    if (!work.isValid())
        return makeError(ErrorKind::Io, QStringLiteral("Impossibile scrivere nella cartella %1").arg(shown(folder)));
    Location built;
    built.folder = work.path();
    built.file = work.filePath(QString::fromLatin1(kInfoBaseFile));
    built.display = shown(built.file);
    const int total = int(Schema::infoBaseTables().size());
    {
        // The connection lives for this block only: the finished file must be closed before it is
        // examined and renamed.
        auto db = Database::openInfoBase(built,
            Database::Open::Create,
            QStringLiteral("brivo-restored-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (!db)
            return db.error();
        int done = 0;
        // The hook hears 0 before the first table and then once after each, missing ones included:
        // with three tables it gets 0, 1, 2 and 3 of 3.
        if (tables)
            tables(done, total);
        for (const TableDef* def : Schema::infoBaseTables()) {
            Result<qint64> copied = qint64(0);
            // `done` is both the progress count and the position in check.tables, so each way
            // through the loop must raise it exactly once, or the later tables would be held to
            // another table's count.
            if (check.tables.at(done).missing) {
                out.lines << QStringLiteral("%1: assente nella copia, vuota").arg(def->name());
                ++done;
                if (tables)
                    tables(done, total);
                continue;
            }
            readingCopy(copyFile(source, *def), [&](QSqlDatabase& in, bool opened) {
                copied = opened ? SqliteFiles::copyRows(in, *def, db.value()->connectionName())
                                : Result<qint64>(makeError(ErrorKind::Database,
                                    QStringLiteral("Lettura della copia non riuscita."),
                                    in.lastError().text()));
            });
            if (!copied)
                return copied.error();
            // If the check counted 120 rows and 119 arrive, the copy changed in between or rows
            // were lost; the restore ends here, with nothing moved into place.
            const qint64 expected = check.tables.at(done).rows;
            if (copied.value() != expected)
                return makeError(ErrorKind::Database,
                    QStringLiteral("Tabella %1: %2 righe ripristinate invece di %3.")
                        .arg(def->name())
                        .arg(copied.value())
                        .arg(expected));
            out.lines << QStringLiteral("%1: %2 righe ripristinate").arg(def->name()).arg(copied.value());
            ++done;
            if (tables)
                tables(done, total);
        }
    }
    // The new base must pass the same check before it takes its place.
    qint64 ignored = 0;
    QString problem;
    // The integrity check goes over the whole database file, so one call covers damage in any
    // table; the column and count steps look at USERS alone.
    readingCopy(built.file, [&](QSqlDatabase& db, bool opened) {
        problem = opened ? checkTable(db, Schema::users(), ignored) : db.lastError().text();
    });
    if (!problem.isEmpty())
        return makeError(
            ErrorKind::Database, QStringLiteral("La base ripristinata non supera il controllo: %1").arg(problem));
    // Asked again because copying takes time, and another program may have made a base in the
    // folder meanwhile.
    if (auto r = refuseExisting(); !r)
        return r.error();
    // QFile::rename does not overwrite: if the target exists after all, it fails and the restored
    // base is not put in its place.
    if (!QFile::rename(built.file, out.file))
        return makeError(
            ErrorKind::Io, QStringLiteral("Impossibile mettere la base ripristinata in %1").arg(shown(folder)));
    return out;
}

} // namespace Restore

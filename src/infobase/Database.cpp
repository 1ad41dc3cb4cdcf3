/*
 * Opens a base held in an SQLite file or on a PostgreSQL server, makes or upgrades its tables from
 * their definitions, and reads and writes records for the cursors. open() registers the connection
 * and hands it to a new object, which then creates the schema or checks it. Row writes run between
 * beginWrite() and commitWrite() or rollbackWrite(); one flag, m_inWrite, records that a write is
 * open and refuses a second. sqlError() turns driver errors into kinds, such as busy, on which
 * callers act. Recurring statements are kept prepared and found again by their text.
 */
#include "infobase/Database.h"

#include "common/Dates.h"
#include "common/FileModes.h"
#include "common/SavedFile.h"
#include "infobase/Cursor.h"
#include "infobase/Migrations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <cmath>
#include <optional>

namespace {

// Nineteen characters, without zone or fraction: fromStorage() reads back just that many, so the
// two must change together.
const QLatin1String kDateTimeFormat("yyyy-MM-ddTHH:mm:ss");
// Added to the name of the copy before an upgrade while it is being written.
constexpr char kUpgradeCopyPart[] = ".parziale";

// The bytes of a file on the disk before it takes its final name.
bool durable(QFile& file)
{
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Gives the type for columns of new tables and for those added to old ones. A NOT NULL column can
// join a table that already has rows because it brings a default. Empty dates are NULL; empty
// texts and numbers are not.
QString columnType(FieldType type, bool pg)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("TEXT NOT NULL DEFAULT ''");
    case FieldType::Int:
        return pg ? QStringLiteral("BIGINT NOT NULL DEFAULT 0") : QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case FieldType::Num:
        return pg ? QStringLiteral("NUMERIC(14,2) NOT NULL DEFAULT 0") : QStringLiteral("REAL NOT NULL DEFAULT 0");
    case FieldType::Date:
    case FieldType::DateTime:
        // ISO text on both backends, so that files, copies and peers read one format.
        return QStringLiteral("TEXT DEFAULT NULL");
    }
    return {};
}

bool isBusy(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    // SQLITE_BUSY, SQLITE_LOCKED; PostgreSQL lock_not_available, serialization, deadlock
    return code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("55P03")
        || code == QLatin1String("40001") || code == QLatin1String("40P01");
}

// Unique and primary-key clashes have separate codes in SQLite and share one in PostgreSQL. Codes
// are compared as text, the form in which Qt gives them.
bool isDuplicate(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("2067") || code == QLatin1String("1555") || code == QLatin1String("23505");
}

} // namespace

// Takes over a connection that open() has already registered and opened under this name; the
// destructor closes and removes it. The table definitions are not owned.
Database::Database(Location location, QVector<const TableDef*> tables, QString connection)
    : m_location(std::move(location))
    , m_tables(std::move(tables))
    , m_connection(std::move(connection))
{
}

Database::~Database()
{
    // Cursors may outlive the database: each is told here, and afterwards reports a closed base
    // instead of using a dangling pointer.
    for (Cursor* c : std::as_const(m_cursors))
        c->dbGone();
    m_prepared.clear(); // before the connection goes
    {
        // The handle has a scope of its own, because Qt wants no copy of the connection left when
        // removeDatabase() runs. The false keeps Qt from opening a closed connection just to close
        // it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            if (m_inWrite)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString Database::quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

const TableDef* Database::table(const QString& name) const
{
    for (const TableDef* t : m_tables) {
        if (t->name() == name)
            return t;
    }
    return nullptr;
}

Error Database::lastSqlError(const QString& what, const QString& cause) const
{
    Q_UNUSED(what);
    return makeError(ErrorKind::Database, QStringLiteral("Errore della base di informazioni."), cause);
}

const QString Database::kRepairInProgress
    = QStringLiteral("Controllo della base di informazioni in corso: riprovare fra poco.");

QString Database::repairNoticeFile(const QString& file) { return file + QStringLiteral("-controllo"); }

bool Database::repairInProgress(const QString& file)
{
    // The notice lies beside the base, where stations that open the same file look for it. A
    // missing, unreadable or garbled one counts as no repair running.
    QFile notice(repairNoticeFile(file));
    if (!notice.open(QIODevice::ReadOnly))
        return false;
    // A notice left by a repair that was killed says nothing once its time is over.
    const QDateTime until = QDateTime::fromString(QString::fromUtf8(notice.read(64)).trimmed(), Qt::ISODate);
    return until.isValid() && until > QDateTime::currentDateTimeUtc();
}

// What failed under the base rather than in it, said as such whatever the statement was: a full
// disk, a PostgreSQL server that cannot be reached.
static std::optional<Error> groundFailure(const QSqlError& e, const Location& where)
{
    // An empty result means that the error belongs to the statement itself, and the caller goes on
    // to sort it as busy, duplicate or other.
    const QString code = e.nativeErrorCode();
    if (!where.isPostgres()) {
        if (code == QLatin1String("13")) // SQLITE_FULL: the base or its journal
            return makeError(ErrorKind::Io, SavedFile::diskFullMessage(where.file), e.text());
        return std::nullopt;
    }
    if (code == QLatin1String("53100"))
        return makeError(ErrorKind::Io,
            SavedFile::diskFullMessage(QStringLiteral("server PostgreSQL (%1)").arg(where.display)),
            e.text());
    // Class 08 and the server shutting down; a connection lost mid-statement brings no code at all.
    static const QStringList lostWords { QStringLiteral("server closed the connection"),
        QStringLiteral("no connection to the server"),
        QStringLiteral("could not connect"),
        QStringLiteral("terminating connection"),
        QStringLiteral("could not send data"),
        QStringLiteral("could not receive data"),
        QStringLiteral("connection to server") };
    // Once the driver has seen the connection drop it closes it, and says so as a connection error.
    bool lost = e.type() == QSqlError::ConnectionError || code.startsWith(QLatin1String("08"))
        || code == QLatin1String("57P01") || code == QLatin1String("57P02") || code == QLatin1String("57P03");
    // The phrases count just when there is no code: an error that the server did report with a
    // code is not called a lost connection because its text happens to contain one of them.
    for (const QString& w : lostWords)
        lost = lost || (code.isEmpty() && e.text().contains(w, Qt::CaseInsensitive));
    if (lost)
        return makeError(ErrorKind::Database,
            QStringLiteral("Connessione al server PostgreSQL non riuscita (%1).").arg(where.display),
            e.text());
    return std::nullopt;
}

Error Database::sqlError(const QString& message, const QSqlError& e) const
{
    if (auto ground = groundFailure(e, m_location))
        return *ground;
    // A statement on a connection the driver closed when the server dropped it brings no error.
    if (isPostgres() && !sql().isOpen())
        return makeError(ErrorKind::Database,
            QStringLiteral("Connessione al server PostgreSQL non riuscita (%1).").arg(m_location.display),
            e.text());
    ErrorKind kind = ErrorKind::Database;
    if (isBusy(e))
        kind = ErrorKind::Busy;
    else if (isDuplicate(e))
        kind = ErrorKind::DuplicateKey;
    // The kind stays Busy, so callers still try again; just the message changes, to tell the user
    // that a repair holds the file.
    if (kind == ErrorKind::Busy && !m_location.isPostgres() && repairInProgress(m_location.file))
        return makeError(kind, kRepairInProgress, e.text());
    return makeError(kind, message, e.text());
}

Result<std::unique_ptr<Database>> Database::open(const Location& location,
    const QVector<const TableDef*>& tables,
    Open mode,
    const QString& connectionName)
{
    QString name = connectionName.isEmpty()
        ? QStringLiteral("brivo-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
        : connectionName;
    // A container reopened while the old one still lives (a rebuild, a new station setting) gets a
    // name of its own, so closing the old one never takes the new connection with it.
    for (int n = 2; QSqlDatabase::contains(name); ++n)
        name = connectionName + QLatin1Char('-') + QString::number(n);

    const bool pg = location.isPostgres();
    if (!pg) {
        const QFileInfo folder(location.folder);
        // These checks come before connecting because SQLite makes a missing file when it opens
        // one: a mistaken path could give a new empty file instead of an error.
        if (mode == Open::Existing) {
            if (!folder.exists() || !folder.isDir())
                return makeError(ErrorKind::NotFound,
                    QStringLiteral("Cartella della base di informazioni non trovata: %1")
                        .arg(QDir::toNativeSeparators(location.folder)));
            if (!QFileInfo::exists(location.file))
                return makeError(ErrorKind::NotFound,
                    QStringLiteral("Nessuna base di informazioni nella cartella %1")
                        .arg(QDir::toNativeSeparators(location.folder)));
        } else {
            if (folder.exists() && !folder.isDir())
                return makeError(ErrorKind::Io,
                    QStringLiteral("Il percorso %1 non è una cartella.")
                        .arg(QDir::toNativeSeparators(location.folder)));
            // An existing file is refused, not reused. The failure path further down relies on
            // this: the file it deletes was made by this call.
            if (QFileInfo::exists(location.file))
                return makeError(ErrorKind::Refused,
                    QStringLiteral("Una base di informazioni è già presente in %1")
                        .arg(QDir::toNativeSeparators(location.folder)));
            if (!QDir().mkpath(location.folder))
                return makeError(ErrorKind::Io,
                    QStringLiteral("Impossibile creare la cartella %1").arg(QDir::toNativeSeparators(location.folder)));
        }
        if (mode == Open::Existing)
            FileModes::tighten(location.file);
        const QFileInfo fi(mode == Open::Existing ? location.file : location.folder);
        if (!fi.isWritable())
            return makeError(ErrorKind::Io,
                QStringLiteral("La base di informazioni in %1 non è scrivibile.")
                    .arg(QDir::toNativeSeparators(location.folder)));
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name);
            return makeError(ErrorKind::Database,
                QStringLiteral("Il driver della base di informazioni non è installato."),
                pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
        }
        if (pg) {
            db.setHostName(location.host);
            if (location.port > 0)
                db.setPort(location.port);
            db.setUserName(location.user);
            db.setDatabaseName(location.database);
            // The URI's own parameters come last, so that they win over these defaults.
            QStringList options { QStringLiteral("connect_timeout=10"), QStringLiteral("application_name=brivo") };
            // With connect_timeout=30 in the URI, the default connect_timeout=10 is dropped and
            // the URI's is added at the end, so each key appears once. The key is the text before
            // the first equals sign.
            for (const QString& o : location.options) {
                const QString key = o.section(QLatin1Char('='), 0, 0);
                options.erase(std::remove_if(options.begin(),
                                  options.end(),
                                  [&](const QString& d) { return d.section(QLatin1Char('='), 0, 0) == key; }),
                    options.end());
                options << o;
            }
            db.setConnectOptions(options.join(QLatin1Char(';')));
        } else {
            db.setDatabaseName(location.file);
            // Milliseconds that a statement waits for another station's lock. Methods that change
            // the wait for a while set this same 5000 again afterwards.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (!db.open()) {
            const QString cause = db.lastError().text();
            // The error text has been taken by now; the handle is emptied because Qt wants no copy
            // of the connection alive when it is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            if (pg)
                return makeError(ErrorKind::Database,
                    QStringLiteral("Connessione al server PostgreSQL non riuscita (%1).").arg(location.display),
                    cause);
            return makeError(ErrorKind::Database,
                QStringLiteral("Impossibile aprire la base di informazioni in %1").arg(location.display),
                cause);
        }
        QSqlQuery q(db);
        if (!pg) {
            // A shared folder needs the rollback journal: WAL does not work across machines.
            q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            // Syncs the file at each commit, so that a save reported as done survives a power cut.
            // SQLite does not keep this setting in the file, so it is given at each opening.
            q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        } else {
            q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        }
    }

    // From here on the object owns the connection: an early return below destroys it, which closes
    // and removes the connection too.
    std::unique_ptr<Database> result(new Database(location, tables, name));
    if (!pg && mode == Open::Existing)
        result->removeLeftUpgradeCopies();
    if (mode == Open::Create) {
        if (auto r = result->createSchema(); !r) {
            // The object goes first, to close the file, since Windows does not delete one in use.
            // What is removed is the half-made base.
            result.reset();
            if (!pg && r.kind() != ErrorKind::Refused)
                QFile::remove(location.file);
            return r.error();
        }
        // Its journal takes the same mode from it, so the group's stations can write as well.
        if (!pg)
            FileModes::shareWithGroup(location.file);
    } else if (auto r = result->checkSchema(); !r) {
        return r.error();
    }
    return result;
}

Result<std::unique_ptr<Database>>
Database::openInfoBase(const Location& location, Open mode, const QString& connectionName)
{
    return open(location, Schema::infoBaseTables(), mode, connectionName);
}

Result<std::unique_ptr<Database>> Database::openStation(const QString& programFolder, const QString& connectionName)
{
    const Location loc = Location::station(programFolder);
    // Asked before opening, which may create the file: the answer chooses the mode and later tells
    // damage in an old file from a failure to make a new one.
    const bool exists = QFileInfo::exists(loc.file);
    auto db = open(loc, Schema::stationTables(), exists ? Open::Existing : Open::Create, connectionName);
    // The station table is a page or two: checking it whole at every opening costs nothing, and a
    // damaged one is named as such instead of as a missing table.
    const auto damaged = [&](const QString& cause) {
        return makeError(ErrorKind::Invalid,
            QStringLiteral("%1 danneggiato: eseguire brivo-cli check").arg(QLatin1String(kStationFile)),
            cause);
    };
    // A full disk or a lock says nothing about the content of the file, so those errors pass
    // through unchanged, as do errors in making a new file.
    if (!db)
        return exists && db.kind() != ErrorKind::Io && db.kind() != ErrorKind::Busy ? damaged(db.error().cause)
                                                                                    : db.error();
    {
        QSqlQuery q(db.value()->sql());
        q.setForwardOnly(true);
        // A sound file answers with the single row ok; otherwise the first row describes a
        // problem. Busy is tested before the answer is judged, because a locked file does not
        // answer ok either.
        const bool ran = q.exec(QStringLiteral("PRAGMA quick_check"));
        const QString answer = ran && q.next() ? q.value(0).toString() : q.lastError().text();
        const bool busy = isBusy(q.lastError());
        q.finish();
        if (busy)
            return makeError(ErrorKind::Busy,
                QStringLiteral("%1 momentaneamente occupato.").arg(QLatin1String(kStationFile)),
                answer);
        if (answer != QLatin1String("ok"))
            return damaged(answer);
    }
    // The station table always has its one record.
    auto n = db.value()->count(Schema::memory().name());
    if (!n)
        return n.error();
    // A new file has no record yet: one with the default values is inserted, in a write of its
    // own.
    if (n.value() == 0) {
        if (auto r = db.value()->insert(Record(&Schema::memory())); !r)
            return r.error();
    }
    return db;
}

// Called at opening and again under the upgrade's lock. An empty table counts as version 0.
// Failures are sorted three ways: trouble with disk or server, a lock, and otherwise a file that
// is not a valid base.
Result<int> Database::readSchemaVersion() const
{
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(Field::version, Table::schema_version))) {
        if (auto ground = groundFailure(q.lastError(), m_location); ground || (isPostgres() && !sql().isOpen()))
            return sqlError(QString(), q.lastError());
        // Stations writing without a pause can hold a reader off past its wait: busy, not damaged.
        if (isBusy(q.lastError()))
            return sqlError(QStringLiteral("Base di informazioni momentaneamente occupata."), q.lastError());
        return makeError(ErrorKind::Invalid,
            QStringLiteral("%1 non contiene una base di informazioni valida (file estraneo o danneggiato).")
                .arg(m_location.display),
            q.lastError().text());
    }
    int version = 0;
    if (q.next())
        version = q.value(0).toInt();
    // Ends the reading at once: on SQLite an unfinished SELECT keeps a shared lock, which holds up
    // other stations' commits.
    q.finish();
    return version;
}

// Refused, not invalid: the base is sound, this program is too old for it.
static Error newerBase(int found)
{
    return makeError(ErrorKind::Refused,
        QStringLiteral("La base di informazioni è di una versione più recente di questo programma."),
        QStringLiteral("versione della base %1, del programma %2").arg(found).arg(Schema::version()));
}

Result<void> Database::checkSchema()
{
    // The version is settled first, since an older base may rightly lack tables that this program
    // expects; the test of the tables then runs on the upgraded base.
    auto version = readSchemaVersion();
    if (!version)
        return version.error();
    if (version.value() > Schema::version())
        return newerBase(version.value());
    if (version.value() < Schema::version()) {
        if (auto r = upgradeSchema(); !r)
            return r;
    }
    QSqlQuery q(sql());
    // Proved by preparing a reading of the table, which reads no row: the opening costs the same
    // whatever the size of the base.
    for (const TableDef* t : m_tables) {
        if (!q.exec(QStringLiteral("SELECT id FROM %1 LIMIT 0").arg(quoted(t->name())))) {
            // Lost servers and locks are ruled out first, so that neither is reported as a missing
            // table.
            if (auto ground = groundFailure(q.lastError(), m_location); ground || (isPostgres() && !sql().isOpen()))
                return sqlError(QString(), q.lastError());
            if (isBusy(q.lastError()))
                return sqlError(QStringLiteral("Base di informazioni momentaneamente occupata."), q.lastError());
            return makeError(ErrorKind::Invalid,
                QStringLiteral("Nella base di informazioni manca la tabella %1.").arg(t->name()),
                q.lastError().text());
        }
        q.finish();
    }
    if (m_tables.contains(&Schema::memory()) && !isPostgres()) {
        // A station file of an earlier version lacks the settings added since: they start at their
        // default. The file is this station's own, so nobody else reads the old layout.
        QStringList present;
        if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(Schema::memory().name())))) {
            while (q.next())
                present << q.value(1).toString();
        }
        q.finish();
        // Runs after the upgrade steps, so a setting added to the definition gets its column here
        // even without a step of its own. The existing record takes the column's default.
        for (const FieldDef& f : Schema::memory().fields()) {
            if (present.contains(f.name))
                continue;
            if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(quoted(Schema::memory().name()), quoted(f.name), columnType(f.type, false))))
                return sqlError(
                    QStringLiteral("Aggiornamento delle impostazioni della stazione non riuscito."), q.lastError());
            q.finish();
        }
    }
    return {};
}

void Database::removeLeftUpgradeCopies()
{
    const QFileInfo file(m_location.file);
    // For a base x.sqlite this finds x.v*.sqlite.parziale*. The last star also takes files that
    // SQLite may leave beside an unfinished copy, such as a journal.
    const QStringList left = file.dir().entryList(
        { file.completeBaseName() + QStringLiteral(".v*.sqlite") + QLatin1String(kUpgradeCopyPart) + QLatin1Char('*') },
        QDir::Files);
    if (left.isEmpty())
        return;
    // Only an upgrade writes one, and only while it holds the write lock: with the lock in hand,
    // every one there was left by an upgrade that did not finish.
    QSqlQuery q(sql());
    // No waiting: a station that holds the lock may be writing its copy right now, so the files
    // are then left for a later opening.
    q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    const bool locked = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (locked) {
        for (const QString& name : left)
            QFile::remove(file.dir().filePath(name));
        q.exec(QStringLiteral("ROLLBACK"));
    }
    q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    q.finish();
}

// Names the copy by old version and day. From version 7 it is x.v7-DAY.sqlite, with DAY as an ISO
// date, then x.v7-DAY-2.sqlite if that exists, so an earlier copy is not overwritten.
QString Database::upgradeCopyName(int fromVersion) const
{
    const QFileInfo file(m_location.file);
    const QString stem = file.completeBaseName() + QStringLiteral(".v%1-").arg(fromVersion)
        + QDate::currentDate().toString(Qt::ISODate);
    QString name = file.dir().filePath(stem + QStringLiteral(".sqlite"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = file.dir().filePath(stem + QStringLiteral("-%1.sqlite").arg(n));
    return name;
}

// Expects the caller to hold the write lock, with no step applied yet. A second connection is also
// needed because SQLite refuses VACUUM inside a transaction, and ours is open. Returns the path of
// the copy.
Result<QString> Database::keepUpgradeCopy(int fromVersion) const
{
    // A second connection reads the file while ours holds the write lock: nobody can change it in
    // between, so the copy is the base exactly as it was before the upgrade.
    const QString target = upgradeCopyName(fromVersion);
    // Written under a name of its own and renamed once whole: a copy cut short by a kill or a
    // full disk never stands under the copy's name.
    const QString temp = target + QLatin1String(kUpgradeCopyPart);
    // VACUUM INTO refuses a target that already holds data, so a remnant of an earlier attempt
    // goes first.
    QFile::remove(temp);
    const QString name = m_connection + QStringLiteral("-copy");
    QString cause;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_location.file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            cause = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
                cause = q.lastError().text();
            q.addBindValue(QDir::toNativeSeparators(temp));
            if (cause.isEmpty() && !q.exec())
                cause = q.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (cause.isEmpty()) {
        // Flushed before the rename: otherwise a power cut could leave the final name on a file
        // whose content never reached the disk. Opened for writing too, because Windows flushes
        // just through a handle with write access.
        QFile copy(temp);
        if (!copy.open(QIODevice::ReadWrite) || !durable(copy))
            cause = copy.errorString();
        copy.close();
        if (cause.isEmpty() && !QFile::rename(temp, target))
            cause = QStringLiteral("rename %1: %2").arg(temp, copy.errorString());
    }
    if (!cause.isEmpty()) {
        QFile::remove(temp);
        return makeError(ErrorKind::Io,
            QStringLiteral("Copia della base di informazioni prima dell'aggiornamento non riuscita: "
                           "la base resta com'era."),
            cause);
    }
    return target;
}

// Takes the write lock, reads the version again, copies an SQLite file, runs the steps and writes
// the new version, in that order. The changes to the base form one transaction, so a failed step
// leaves the old layout and the old version together.
Result<void> Database::upgradeSchema()
{
    const bool station = m_tables.contains(&Schema::memory());
    if (!station && m_tables != Schema::infoBaseTables())
        return {}; // work tables and copies are made whole, never upgraded
    const QString failed
        = QStringLiteral("Aggiornamento della base di informazioni non riuscito: la base resta com'era.");
    QSqlDatabase db = sql();
    QSqlQuery q(db);
    // The write lock, waited for longer than a save would: another station may be upgrading.
    if (isPostgres()) {
        if (!q.exec(QStringLiteral("BEGIN")))
            return sqlError(failed, q.lastError());
        // Raised as soon as the transaction is open, because rollbackWrite() does nothing while
        // the flag is down.
        m_inWrite = true;
        q.exec(QStringLiteral("SET LOCAL lock_timeout = '120s'"));
        // This mode shuts out readers of the version as well, so a station opening the base
        // meanwhile waits for the upgrade and then sees its result. The LOCAL timeout ends with
        // the transaction.
        if (!q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(Table::schema_version))) {
            const QSqlError e = q.lastError();
            rollbackWrite();
            return sqlError(failed, e);
        }
    } else {
        q.exec(QStringLiteral("PRAGMA busy_timeout = 120000"));
        const bool begun = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // The error is taken before the query is used again, and the usual wait comes back whether
        // or not the lock was got.
        const QSqlError e = q.lastError();
        q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        if (!begun)
            return sqlError(failed, e);
        m_inWrite = true;
    }
    q.finish();
    // Read again under the lock: the station that held it before us may have done the work.
    auto found = readSchemaVersion();
    if (!found) {
        rollbackWrite();
        return found.error();
    }
    const int from = found.value();
    // An equal version means that the work is done and the opening can go on. A higher one means
    // that a newer program did it, and this one must not use the base.
    if (from >= Schema::version()) {
        rollbackWrite();
        return from > Schema::version() ? Result<void>(newerBase(from)) : Result<void>();
    }
    if (!isPostgres()) {
        // An SQLite base that cannot be copied is not upgraded.
        if (auto copy = keepUpgradeCopy(from); !copy) {
            rollbackWrite();
            return copy.error();
        }
    }
    for (const Migrations::Step& step : Migrations::steps()) {
        // From version 7 to 9, steps 8 and 9 run and those up to 7 are passed over. Steps run in
        // the order of the list; one with nothing for this kind of base is skipped, though the
        // version still moves on.
        if (step.version <= from)
            continue;
        const Migrations::Apply& apply = station ? step.station : step.infoBase;
        if (!apply)
            continue;
        // A step works inside the open write: a beginWrite() of its own would be refused, and a
        // commit of its own would split the upgrade in two.
        if (auto r = apply(*this); !r) {
            rollbackWrite();
            return makeError(r.kind() == ErrorKind::Busy ? ErrorKind::Busy : ErrorKind::Database,
                QStringLiteral("Aggiornamento della base di informazioni alla versione %1 (%2) non riuscito: "
                               "la base resta com'era.")
                    .arg(step.version)
                    .arg(step.what),
                r.message() + QLatin1Char(' ') + r.error().cause);
        }
    }
    // Written last and in the same transaction, so the number rises together with the layout or
    // not at all. If the program stops before the commit, the next opening finds the old version
    // and starts over.
    if (auto r = exec(
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(Table::schema_version, Field::version), { Schema::version() });
        !r) {
        rollbackWrite();
        return makeError(ErrorKind::Database, failed, r.error().cause);
    }
    if (auto r = commitWrite(); !r)
        return makeError(r.kind(), failed, r.error().cause);
    return {};
}

// Lists the statements that make one table. Each begins with the id, the version by which a change
// from another station is noticed, and the delete mark. The defaults matter, because insertRow()
// sends none of the three.
QStringList Database::tableStatements(const TableDef& t, bool pg, Indexes indexes)
{
    QStringList statements;
    const QString idColumn = pg
        ? QStringLiteral("%1 BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY").arg(Field::id)
        : QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(Field::id);
    QStringList cols { idColumn,
        QStringLiteral("rowversion INTEGER NOT NULL DEFAULT 1"),
        QStringLiteral("deleted INTEGER NOT NULL DEFAULT 0") };
    for (const FieldDef& f : t.fields())
        cols << quoted(f.name) + QLatin1Char(' ') + columnType(f.type, pg);
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name()), cols.join(QStringLiteral(", ")));
    if (indexes == Indexes::Without)
        return statements;
    // Indexes for the fields the tags are built from; the tags' order itself is computed in the
    // program so that both backends sort alike whatever their collation.
    QSet<QString> done;
    for (const TagDef& tag : t.tags()) {
        // Two tags over the same fields in the same order share one index, named after the first;
        // the same fields in another order need their own.
        const QString key = tag.fields.join(QLatin1Char(','));
        if (done.contains(key))
            continue;
        done.insert(key);
        QStringList qf;
        for (const QString& f : tag.fields)
            qf << quoted(f);
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoted(t.name() + QLatin1Char('_') + tag.name),
                              quoted(t.name()),
                              qf.join(QStringLiteral(", ")));
    }
    statements << listIndexStatements(t);
    return statements;
}

QStringList Database::listIndexStatements(const TableDef& t)
{
    QStringList statements;
    // The table name leads the index name because both backends want index names unique across
    // tables. Within a table, a list must not share its name with a tag that has an index.
    for (const ListIndexDef& list : t.listIndexes()) {
        QStringList qc;
        for (const QString& c : list.columns)
            qc << quoted(c);
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoted(t.name() + QLatin1Char('_') + list.name),
                              quoted(t.name()),
                              qc.join(QStringLiteral(", ")));
    }
    return statements;
}

Result<void> Database::ensureListIndexes(const TableDef& def)
{
    QSqlQuery q(sql());
    // Each statement is a copy, changed so that repeating it does no harm. An index already there
    // under the name is kept as it is, whatever columns it covers.
    for (QString s : listIndexStatements(def)) {
        s.replace(QStringLiteral("CREATE INDEX"), QStringLiteral("CREATE INDEX IF NOT EXISTS"));
        if (!q.exec(s))
            return sqlError(QStringLiteral("Modifica della tabella %1 non riuscita.").arg(def.name()), q.lastError());
    }
    return {};
}

// Makes the table when it is missing, otherwise adds the columns it lacks. Existing columns keep
// their type, and indexes come just with a new table. It starts no transaction: a caller that
// wants the changes undone together must hold a write.
Result<void> Database::ensureTable(const TableDef& def)
{
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    q.prepare(isPostgres() ? QStringLiteral("SELECT column_name FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND table_name = ?")
                           : QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.addBindValue(def.name());
    if (!q.exec())
        return sqlError(
            QStringLiteral("Lettura della struttura della tabella %1 non riuscita.").arg(def.name()), q.lastError());
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    q.finish();
    QStringList statements;
    // A table has at least its id column, so an empty list means that there is no table.
    if (present.isEmpty()) {
        statements = tableStatements(def, isPostgres());
    } else {
        for (const FieldDef& f : def.fields()) {
            if (!present.contains(f.name))
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(quoted(def.name()), quoted(f.name), columnType(f.type, isPostgres()));
        }
    }
    for (const QString& s : std::as_const(statements)) {
        if (!q.exec(s))
            return sqlError(QStringLiteral("Modifica della tabella %1 non riuscita.").arg(def.name()), q.lastError());
    }
    return {};
}

Result<void> Database::createSchema()
{
    const bool pg = isPostgres();
    QSqlDatabase db = sql();
    // On a server there is no file whose presence open() could test, so an existing base is looked
    // for here, in the current schema.
    if (pg) {
        QSqlQuery probe(db);
        probe.prepare(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_name = ? "
                                     "AND table_schema = current_schema()"));
        probe.addBindValue(Table::schema_version);
        if (probe.exec() && probe.next())
            return makeError(ErrorKind::Refused,
                QStringLiteral("Una base di informazioni è già presente in %1").arg(m_location.display));
    }
    // Both backends can roll back CREATE statements, so a failure leaves no half of a schema. The
    // transaction is begun through the driver, so m_inWrite stays down and rollbackWrite() would
    // do nothing here.
    if (!db.transaction())
        return sqlError(QStringLiteral("Impossibile creare la base di informazioni."), db.lastError());
    QStringList statements;
    const QStringList version = Schema::versionStatements();
    statements << version.first();
    const QString idColumn = pg
        ? QStringLiteral("%1 BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY").arg(Field::id)
        : QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(Field::id);
    for (const TableDef* t : m_tables)
        statements << tableStatements(*t, pg);
    // These two tables belong to the shared base; a station file, known by its own settings table,
    // goes without them.
    if (!m_tables.contains(&Schema::memory())) {
        statements << tableStatements(Schema::loginAttempts(), pg);
        // Live sessions of the stations, so that a rebuild knows whether it may take a table.
        statements << QStringLiteral("CREATE TABLE %1 (%2, %3 TEXT NOT NULL DEFAULT '', %4 TEXT NOT NULL DEFAULT '', "
                                     "%5 TEXT NOT NULL DEFAULT '', %6 TEXT DEFAULT NULL, %7 TEXT DEFAULT NULL)")
                          .arg(Table::station_session,
                              idColumn,
                              Field::station,
                              Field::host,
                              Field::username,
                              Field::started,
                              Field::heartbeat);
    }
    statements << version.last();
    QSqlQuery q(db);
    for (const QString& s : std::as_const(statements)) {
        if (!q.exec(s)) {
            const QSqlError e = q.lastError();
            db.rollback();
            return sqlError(QStringLiteral("Impossibile creare la base di informazioni."), e);
        }
    }
    if (!db.commit()) {
        // Copied first, because the rollback may put its own error in its place.
        const QSqlError e = db.lastError();
        db.rollback();
        return sqlError(QStringLiteral("Impossibile creare la base di informazioni."), e);
    }
    return {};
}

// Counts down a nesting level kept apart from m_inWrite and sends nothing to the database. One
// call too many leaves it at 0.
void Database::endTransaction()
{
    if (m_txLevel > 0)
        --m_txLevel;
}

// Drops the unsaved changes of the attached cursors. No ROLLBACK is sent, as those changes are
// still in memory; a cursor that had some reads its order again.
void Database::rollbackAll()
{
    m_txLevel = 0;
    for (Cursor* c : std::as_const(m_cursors))
        c->revert();
}

// Takes back one cursor's pending changes and one level; what other cursors have buffered stays.
void Database::rollback(Cursor& own)
{
    own.revert();
    endTransaction();
}

// The pointers are not owned: a cursor enters in its constructor and leaves in its destructor.
void Database::attach(Cursor* cursor) { m_cursors.push_back(cursor); }

void Database::detach(Cursor* cursor) { m_cursors.removeAll(cursor); }

void Database::releaseMemory()
{
    if (isPostgres())
        return;
    QSqlQuery q(sql());
    // Gives back memory that SQLite holds for this connection, mainly cached pages; later readings
    // may have to fetch them from the disk again.
    q.exec(QStringLiteral("PRAGMA shrink_memory"));
}

Result<void> Database::beginWrite(const QStringList& lockTables)
{
    // A lock that cannot be obtained is tried twice more before the write fails: under stations
    // committing one after another, one busy wait alone can be outrun every time.
    constexpr int kAttempts = 3;
    Result<void> r = beginWriteOnce(lockTables);
    // Errors other than Busy end the loop at once. On SQLite, three tries of up to 5 seconds each
    // make about 15 seconds before the caller hears of it.
    for (int attempt = 1; attempt < kAttempts && !r && r.kind() == ErrorKind::Busy; ++attempt)
        r = beginWriteOnce(lockTables);
    return r;
}

Result<void> Database::beginWriteOnce(const QStringList& lockTables)
{
    // Writes do not nest: an inner commit would end the outer write early, with its later rows
    // outside it.
    if (m_inWrite)
        return makeError(ErrorKind::Database, QStringLiteral("Errore interno: scrittura già in corso."));
    QSqlDatabase db = sql();
    QSqlQuery q(db);
    if (!isPostgres()) {
        // Take the write lock now: a read-then-write transaction would fail at once on SQLITE_BUSY
        // instead of waiting for the busy timeout.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return sqlError(QStringLiteral("Base di informazioni momentaneamente occupata."), q.lastError());
        m_inWrite = true;
        return {};
    }
    // One round trip for both: a write waits at most that long for another station's lock.
    if (!q.exec(QStringLiteral("BEGIN; SET LOCAL lock_timeout = '5s'"))) {
        const QSqlError e = q.lastError();
        q.exec(QStringLiteral("ROLLBACK")); // when the second of the two failed
        return sqlError(QStringLiteral("Base di informazioni momentaneamente occupata."), e);
    }
    m_inWrite = true;
    // Other stations can still read a table locked this way, but not write it, until the
    // transaction ends. If a lock is refused the write is rolled back, which also lowers the flag
    // so that beginWrite() can try again.
    for (const QString& t : lockTables) {
        if (!q.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(t)))) {
            const QSqlError e = q.lastError();
            rollbackWrite();
            return sqlError(QStringLiteral("Base di informazioni momentaneamente occupata."), e);
        }
    }
    return {};
}

Result<void> Database::commitWrite()
{
    if (!m_inWrite)
        return {};
    QSqlQuery q(sql());
    const bool ok = q.exec(QStringLiteral("COMMIT"));
    // SQLite can refuse a COMMIT while another station is reading, and then leaves the transaction
    // open; the rollback ends it. After an error from here the caller has nothing left to roll
    // back.
    if (!ok) {
        const QSqlError e = q.lastError();
        rollbackWrite();
        return sqlError(QStringLiteral("Registrazione non riuscita."), e);
    }
    m_inWrite = false;
    return {};
}

void Database::rollbackWrite()
{
    // Does nothing when no write is open, so error paths may call it without knowing who ended the
    // write. The flag goes down even if ROLLBACK fails, as on a lost connection; otherwise no
    // later write could begin.
    if (!m_inWrite)
        return;
    QSqlQuery q(sql());
    q.exec(QStringLiteral("ROLLBACK"));
    m_inWrite = false;
}

QVariant Database::toStorage(FieldType type, const QVariant& value) const
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        // A null QString would bind as NULL; text columns hold '' for empty.
        QString s = value.toString();
        return s.isNull() ? QString(QLatin1String("")) : s;
    }
    case FieldType::Int:
        return value.toLongLong();
    case FieldType::Num:
        // Rounds to hundredths: 12.346 becomes 1234.6, then 1235, then 12.35. SQLite's REAL would
        // otherwise keep decimals that the server's two-decimal column drops.
        return std::round(value.toDouble() * 100.0) / 100.0;
    case FieldType::Date: {
        const QDate d = value.toDate();
        // An invalid date becomes a null typed as text, so it is bound as NULL and not as an empty
        // string.
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(dt.toString(kDateTimeFormat)) : QVariant(QMetaType(QMetaType::QString));
    }
    }
    return value;
}

QVariant Database::fromStorage(FieldType type, const QVariant& stored)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return stored.isNull() ? QString() : stored.toString();
    case FieldType::Int:
        return stored.toLongLong();
    case FieldType::Num:
        return stored.toDouble();
    case FieldType::Date: {
        const QString s = stored.toString();
        // Ten characters are the date part, so a stamp with a time in a date column still gives
        // its day.
        return s.isEmpty() ? QDate() : QDate::fromString(s.left(10), Qt::ISODate);
    }
    case FieldType::DateTime: {
        const QString s = stored.toString();
        QDate d;
        QTime t;
        // Text that cannot be read as a stamp gives an empty value, not an error, so one such
        // field does not stop the reading of its row.
        if (!readStoredStamp(QStringView(s).left(19), d, t))
            return QDateTime();
        // An hour that the clocks skip here (written by a station elsewhere) is no local time: it is
        // kept as written, so that it shows and is stored again as the same text.
        const QDateTime local(d, t);
        return local.isValid() ? local : QDateTime(d, t, Qt::UTC);
    }
    }
    return stored;
}

// Depends on the column order of selectList(): id at 0, rowversion at 1, field i at i + 2. A
// change to one must be made in the other.
static Record recordFromQuery(const TableDef& def, const QSqlQuery& q)
{
    Record r(&def);
    r.setId(q.value(0).toLongLong());
    r.setRowVersion(q.value(1).toLongLong());
    for (int i = 0; i < def.fields().size(); ++i)
        r.setValue(i, Database::fromStorage(def.field(i).type, q.value(i + 2)));
    return r;
}

// Names the columns instead of using a star, because columns added by ALTER TABLE stand at the end
// of the table, whatever their place in the definition.
static QString selectList(const TableDef& def)
{
    QStringList cols { QStringLiteral("id"), QStringLiteral("rowversion") };
    for (const FieldDef& f : def.fields())
        cols << Database::quoted(f.name);
    return cols.join(QStringLiteral(", "));
}

Result<QVector<Record>> Database::selectAll(const QString& tableName, const QString& tag) const
{
    const TableDef* def = table(tableName);
    if (!def)
        return makeError(ErrorKind::NotFound, QStringLiteral("Tabella sconosciuta: %1").arg(tableName));
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE deleted = 0 ORDER BY id")
                    .arg(selectList(*def), quoted(def->name()))))
        return sqlError(QStringLiteral("Lettura della tabella %1 non riuscita.").arg(def->name()), q.lastError());
    QVector<Record> rows;
    while (q.next())
        rows.push_back(recordFromQuery(*def, q));
    q.finish();
    if (!tag.isEmpty()) {
        const TagDef* t = def->tag(tag);
        if (!t)
            return makeError(ErrorKind::NotFound, QStringLiteral("Indice sconosciuto: %1").arg(tag));
        // Sorts light pairs of key and row number, each key computed once. Rows 0, 1, 2 with keys
        // B, A, B give the numbers 1, 0, 2; equal keys keep the id order of the query because the
        // sort is stable.
        QVector<QPair<QString, int>> keys;
        keys.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i)
            keys.push_back({ t->key(rows.at(i)), i });
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QVector<Record> sorted;
        sorted.reserve(rows.size());
        for (const auto& k : keys)
            sorted.push_back(rows.at(k.second));
        return sorted;
    }
    return rows;
}

Result<qint64> Database::count(const QString& tableName) const
{
    auto v = scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE deleted = 0").arg(quoted(tableName)));
    if (!v)
        return v.error();
    return v.value().toLongLong();
}

// Gives the query kept under this exact text, preparing it at the first use. The result points
// into the cache, so it must be used up before another statement is added. Null means that
// preparing failed; then nothing is kept and error says why.
QSqlQuery* Database::prepared(const QString& statement, QSqlError* error) const
{
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end()) {
        QSqlQuery q(sql());
        q.setForwardOnly(true);
        if (!q.prepare(statement)) {
            *error = q.lastError();
            return nullptr;
        }
        it = m_prepared.insert(statement, q);
    }
    return &it.value();
}

// Values go to the question marks by position. The result is the first column of the first row;
// with no row it is an invalid value, which reads as 0 when turned into a number.
Result<QVariant> Database::scalar(const QString& statement, const QVariantList& binds) const
{
    QSqlError e;
    QSqlQuery* q = prepared(statement, &e);
    if (!q)
        return sqlError(QStringLiteral("Lettura non riuscita."), e);
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds.at(i));
    if (!q->exec()) {
        // The error is copied first, since the query belongs to the cache entry given up next. A
        // statement that failed is prepared afresh at its next use.
        e = q->lastError();
        dropPrepared(statement);
        return sqlError(QStringLiteral("Lettura non riuscita."), e);
    }
    QVariant v;
    if (q->next())
        v = q->value(0);
    // A kept query must be finished, or its open reading would hold a lock on the SQLite file
    // after the call.
    q->finish();
    return v;
}

// Prepares the statement for this one run and gives the number of rows touched. Outside a write
// the database commits it at once; inside one it stands or falls with the rest.
Result<int> Database::exec(const QString& statement, const QVariantList& binds)
{
    QSqlQuery q(sql());
    if (!q.prepare(statement))
        return sqlError(QStringLiteral("Scrittura non riuscita."), q.lastError());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return sqlError(QStringLiteral("Scrittura non riuscita."), q.lastError());
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

// Does the work of exec() with a query kept for the next call, which pays for a text that recurs
// unchanged. Values belong in binds: written into the text, they would make a new cache entry each
// time.
Result<int> Database::execKept(const QString& statement, const QVariantList& binds)
{
    QSqlError e;
    QSqlQuery* q = prepared(statement, &e);
    if (!q)
        return sqlError(QStringLiteral("Scrittura non riuscita."), e);
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds.at(i));
    if (!q->exec()) {
        e = q->lastError();
        dropPrepared(statement);
        return sqlError(QStringLiteral("Scrittura non riuscita."), e);
    }
    const int n = q->numRowsAffected();
    q->finish();
    return n;
}

// Sends the fields of the definition and not the record's id, version or delete mark: the database
// sets those, with version 1, and returns the new id. It starts no write, so that a cursor's
// commit can put several rows in one.
Result<qint64> Database::insertRow(const Record& record)
{
    const TableDef& def = *record.def();
    QStringList cols, marks;
    for (const FieldDef& f : def.fields()) {
        cols << quoted(f.name);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(sql());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
                  .arg(quoted(def.name()), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < def.fields().size(); ++i)
        q.addBindValue(toStorage(def.field(i).type, record.value(i)));
    if (!q.exec() || !q.next())
        return sqlError(QStringLiteral("Inserimento non riuscito."), q.lastError());
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    return id;
}

// Stores one record in a write of its own. Within a write already open insertRow() must be used,
// as beginWrite() refuses to nest.
Result<qint64> Database::insert(const Record& record)
{
    if (auto r = beginWrite(); !r)
        return r.error();
    auto id = insertRow(record);
    if (!id) {
        rollbackWrite();
        return id.error();
    }
    if (auto r = commitWrite(); !r)
        return r.error();
    return id;
}

// Gives 0, not an error, when the row has another version or is marked deleted; Cursor::commit()
// makes a conflict of it. Test and change are one statement, so no station can come between them.
// The text depends on the fields changed, so each combination has its own kept query.
Result<int>
Database::updateRow(const TableDef& def, qint64 id, qint64 rowVersion, const QVector<int>& fields, const Record& values)
{
    QStringList sets;
    for (int f : fields)
        sets << quoted(def.field(f).name) + QStringLiteral(" = ?");
    sets << QStringLiteral("rowversion = rowversion + 1");
    const QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE id = ? AND rowversion = ? AND deleted = 0")
                                  .arg(quoted(def.name()), sets.join(QStringLiteral(", ")));
    QSqlError e;
    QSqlQuery* q = prepared(statement, &e);
    if (!q)
        return sqlError(QStringLiteral("Aggiornamento non riuscito."), e);
    // Positions follow the text: with two fields the values take 0 and 1, the id 2 and the
    // expected version 3. Both loops must go through the fields in the same order.
    int i = 0;
    for (int f : fields)
        q->bindValue(i++, toStorage(def.field(f).type, values.value(f)));
    q->bindValue(i++, id);
    q->bindValue(i, rowVersion);
    if (!q->exec()) {
        e = q->lastError();
        dropPrepared(statement);
        return sqlError(QStringLiteral("Aggiornamento non riuscito."), e);
    }
    const int n = q->numRowsAffected();
    q->finish();
    return n;
}

// The row stays in the table with its mark set, and readings leave it out by deleted = 0. A result
// of 0 means that it was changed or deleted since it was read.
Result<int> Database::markDeletedRow(const TableDef& def, qint64 id, qint64 rowVersion)
{
    return exec(QStringLiteral("UPDATE %1 SET deleted = 1, rowversion = rowversion + 1 "
                               "WHERE id = ? AND rowversion = ? AND deleted = 0")
                    .arg(quoted(def.name())),
        { id, rowVersion });
}

Result<Record> Database::readRow(const TableDef& def, qint64 id) const
{
    const QString statement
        = QStringLiteral("SELECT %1 FROM %2 WHERE id = ? AND deleted = 0").arg(selectList(def), quoted(def.name()));
    QSqlError e;
    QSqlQuery* q = prepared(statement, &e);
    if (!q)
        return sqlError(QStringLiteral("Lettura non riuscita."), e);
    q->bindValue(0, id);
    if (!q->exec()) {
        e = q->lastError();
        dropPrepared(statement);
        return sqlError(QStringLiteral("Lettura non riuscita."), e);
    }
    // NotFound is kept apart from a failed reading because Cursor::load() acts on the difference:
    // a row that is gone leaves the order, one that could not be read stays.
    if (!q->next()) {
        q->finish();
        return makeError(ErrorKind::NotFound, QStringLiteral("Registrazione non più presente."));
    }
    Record r = recordFromQuery(def, *q);
    q->finish();
    return r;
}

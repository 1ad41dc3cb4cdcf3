#include "shell/SqliteRecovery.h"

#include "infobase/Database.h"
#include "infobase/Location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

const QLatin1String kLostTable("brivo_lost");

struct Shell
{
    QString program; // the sqlite3 shell
    QString extension; // the page reader to load first; empty when the shell has its own
    QString problem; // why the recovery cannot run
};

#if defined(BRIVO_DBPAGE_DIR) && defined(BRIVO_BUILD_ROOT)
bool runsFromBuildTree()
{
    const QString root = QFileInfo(QStringLiteral(BRIVO_BUILD_ROOT)).canonicalFilePath();
    const QString here = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    return !root.isEmpty() && (here == root || here.startsWith(root + QLatin1Char('/')));
}
#endif

QString extensionFile()
{
    QStringList folders { QCoreApplication::applicationDirPath() };
#ifdef BRIVO_DBPAGE_RELATIVE_DIR
    // Installed from a package whose prefix is not the build's (the .deb installs under /usr): the
    // library folder beside the programs' bin folder.
    QDir prefix(QCoreApplication::applicationDirPath());
    if (prefix.cdUp())
        folders << QDir::cleanPath(prefix.filePath(QStringLiteral(BRIVO_DBPAGE_RELATIVE_DIR)));
#endif
#ifdef BRIVO_DBPAGE_INSTALL_DIR
    folders << QStringLiteral(BRIVO_DBPAGE_INSTALL_DIR);
#endif
#if defined(BRIVO_DBPAGE_DIR) && defined(BRIVO_BUILD_ROOT)
    // The build tree's copy only for a program that runs from that tree (the tests): an installed
    // program never loads code from a path compiled in, which may be anybody's folder where it runs.
    if (runsFromBuildTree())
        folders << QStringLiteral(BRIVO_DBPAGE_DIR);
#endif
    for (const QString& folder : std::as_const(folders)) {
        for (const char* suffix : { ".so", ".dll", ".dylib" }) {
            const QString f = QDir(folder).filePath(QStringLiteral("brivo_dbpage") + QLatin1String(suffix));
            if (QFileInfo::exists(f))
                return f;
        }
    }
    return {};
}

Shell findShell()
{
    Shell s;
    s.program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (s.program.isEmpty()) {
        s.problem
            = QStringLiteral("Il programma sqlite3 (pacchetto sqlite3) non è installato: riparazione impossibile.");
        return s;
    }
    // A shell whose library reads raw pages needs nothing; Debian's does not, and gets ours.
    QProcess probe;
    probe.start(s.program,
        { QStringLiteral("-batch"),
            QStringLiteral(":memory:"),
            QStringLiteral("SELECT count(*) FROM sqlite_dbpage;") });
    probe.closeWriteChannel();
    if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return s;
    s.extension = extensionFile();
    if (s.extension.isEmpty())
        s.problem
            = QStringLiteral("Il modulo brivo_dbpage non è installato accanto al programma: riparazione impossibile.");
    return s;
}

const Shell& shell()
{
    static QMutex mutex;
    static Shell found;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (!done) {
        found = findShell();
        done = true;
    }
    return found;
}

QString quotedArgument(const QString& path)
{
    // The shell's own quoting of dot-command arguments; paths go with forward slashes.
    return QLatin1Char('\'') + QDir::fromNativeSeparators(path) + QLatin1Char('\'');
}

QStringList lines(const QByteArray& text)
{
    QStringList out;
    for (const QString& l : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (out.size() < 50)
            out << l.trimmed();
    }
    return out;
}

QStringList logLines(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? lines(f.read(64 * 1024)) : QStringList();
}

// A table of the recovered schema accepts every row as found: a NULL where the schema admits none
// is given its default later, when the row is copied, instead of being refused here.
QByteArray lenient(const QByteArray& line)
{
    if (!line.startsWith("CREATE TABLE"))
        return line;
    QByteArray out = line;
    out.replace(" NOT NULL", "");
    return out;
}

// The .recover output of `source`, replayed into `scratch` by a second shell.
Result<void> recoverInto(const QString& source, const QString& scratch, QStringList& detail)
{
    const Shell& s = shell();
    if (!s.problem.isEmpty())
        return makeError(ErrorKind::NotFound, s.problem);
    const QString folder = QFileInfo(scratch).absolutePath();
    const QString readerLog = QDir(folder).filePath(QStringLiteral("recover.log"));
    const QString writerLog = QDir(folder).filePath(QStringLiteral("replay.log"));
    QProcess reader;
    QProcess writer;
    reader.setStandardErrorFile(readerLog);
    writer.setStandardErrorFile(writerLog);
    writer.setStandardOutputFile(QProcess::nullDevice());
    QStringList args { QStringLiteral("-batch"), QStringLiteral("-readonly") };
    if (!s.extension.isEmpty())
        args << QStringLiteral("-cmd")
             << QStringLiteral(".load %1 sqlite3_brivodbpage_init").arg(quotedArgument(s.extension));
    args << source << QStringLiteral(".recover --ignore-freelist --lost-and-found %1").arg(kLostTable);
    writer.start(s.program, { QStringLiteral("-batch"), scratch });
    reader.start(s.program, args);
    reader.closeWriteChannel();
    bool fine = writer.waitForStarted(-1) && reader.waitForStarted(-1);
    QByteArray pending;
    auto pump = [&] {
        pending += reader.readAllStandardOutput();
        const int end = int(pending.lastIndexOf('\n'));
        if (end < 0)
            return;
        QByteArray chunk;
        for (const QByteArray& l : pending.left(end + 1).split('\n')) {
            if (!l.isEmpty())
                chunk += lenient(l) + '\n';
        }
        pending.remove(0, end + 1);
        writer.write(chunk);
        while (fine && writer.bytesToWrite() > 0)
            fine = writer.waitForBytesWritten(-1);
    };
    while (fine && reader.state() != QProcess::NotRunning) {
        reader.waitForReadyRead(1000);
        pump();
    }
    pump();
    if (!pending.isEmpty())
        writer.write(lenient(pending) + '\n');
    writer.closeWriteChannel();
    const bool read = reader.waitForFinished(-1) || reader.state() == QProcess::NotRunning;
    const bool written = writer.waitForFinished(-1);
    detail << logLines(readerLog) << logLines(writerLog);
    if (!fine || !read || reader.exitStatus() != QProcess::NormalExit || !written
        || writer.exitStatus() != QProcess::NormalExit)
        return makeError(ErrorKind::Io,
            QStringLiteral("Il programma di recupero sqlite3 non ha terminato il lavoro."),
            reader.errorString() + QLatin1Char(' ') + writer.errorString());
    if (!QFileInfo::exists(scratch))
        return makeError(ErrorKind::Database,
            QStringLiteral("Il recupero non ha prodotto alcun dato."),
            detail.join(QLatin1Char(' ')));
    return {};
}

QString connectionName()
{
    return QStringLiteral("brivo-recover-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A raw connection for the span of `work`.
template <typename F> auto withConnection(const QString& file, bool readOnly, F&& work)
{
    const QString name = connectionName();
    auto result = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const bool opened = db.open();
        auto r = work(db, opened);
        db.close();
        return r;
    }();
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Root pages of the tables as the damaged file's own schema names them, when it can be read.
QHash<int, QString> rootPages(const QString& file)
{
    return withConnection(file, true, [](QSqlDatabase& db, bool opened) {
        QHash<int, QString> roots;
        if (!opened)
            return roots;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT rootpage, name FROM sqlite_master WHERE type = 'table'"))) {
            while (q.next())
                roots.insert(q.value(0).toInt(), q.value(1).toString());
        }
        q.finish();
        return roots;
    });
}

// Record numbers of each table in a consistent earlier copy.
QHash<QString, QVector<qint64>> knownIds(const QString& file, const QVector<const TableDef*>& tables)
{
    QHash<QString, QVector<qint64>> out;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return out;
    return withConnection(file, true, [&](QSqlDatabase& db, bool opened) {
        if (!opened)
            return out;
        for (const TableDef* t : tables) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QVector<qint64> ids;
            if (q.exec(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(Database::quoted(t->name())))) {
                while (q.next())
                    ids << q.value(0).toLongLong();
                if (!q.lastError().isValid())
                    out.insert(t->name(), ids);
            }
            q.finish();
        }
        return out;
    });
}

QString defaultLiteral(const QString& column, const TableDef& def)
{
    if (column == QLatin1String("rowversion"))
        return QStringLiteral("1");
    if (column == QLatin1String("deleted") || column == QLatin1String("id"))
        return QStringLiteral("0");
    const int i = def.fieldIndex(column);
    switch (i < 0 ? FieldType::Text : def.field(i).type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("''");
    case FieldType::Int:
    case FieldType::Num:
        return QStringLiteral("0");
    case FieldType::Date:
    case FieldType::DateTime:
        return {};
    }
    return {};
}

struct Column
{
    QString name;
    QString fallback; // empty: NULL is allowed
};

QVector<Column> columnsOf(const TableDef& def)
{
    QVector<Column> cols {
        { QStringLiteral("id"), {} }, { QStringLiteral("rowversion"), {} }, { QStringLiteral("deleted"), {} }
    };
    for (const FieldDef& f : def.fields())
        cols.push_back({ f.name, {} });
    for (Column& c : cols)
        c.fallback = c.name == QLatin1String("id") ? QString() : defaultLiteral(c.name, def);
    return cols;
}

// A row of the lost pages fits a table's fields when each value has the kind that table stores
// there (or is missing). Used where the number of fields names more than one table.
QString storedKinds(const TableDef& def, const QStringList& lostColumns)
{
    QStringList fit;
    const int first = 3; // id, rowversion and deleted are alike in every table
    for (int i = 0; i < def.fields().size(); ++i) {
        const QString lc = QStringLiteral("c%1").arg(first + i);
        if (!lostColumns.contains(lc))
            continue;
        QString kinds;
        switch (def.fields().at(i).type) {
        case FieldType::Text:
        case FieldType::Memo:
        case FieldType::Date:
        case FieldType::DateTime:
            kinds = QStringLiteral("'text', 'null'");
            break;
        case FieldType::Int:
            kinds = QStringLiteral("'integer', 'null'");
            break;
        case FieldType::Num:
            kinds = QStringLiteral("'integer', 'real', 'null'");
            break;
        }
        fit << QStringLiteral("typeof(l.%1) IN (%2)").arg(lc, kinds);
    }
    return fit.isEmpty() ? QStringLiteral("1") : fit.join(QStringLiteral(" AND "));
}

class Copier
{
public:
    explicit Copier(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    Result<qint64> count(const QString& sql) const
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(sql) || !q.next())
            return makeError(
                ErrorKind::Database, QStringLiteral("Lettura dei dati recuperati non riuscita."), q.lastError().text());
        const qint64 n = q.value(0).toLongLong();
        q.finish();
        return n;
    }

    Result<void> run(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            return makeError(ErrorKind::Database,
                QStringLiteral("Scrittura dei dati recuperati non riuscita."),
                q.lastError().text());
        q.finish();
        return {};
    }

    QStringList scratchColumns(const QString& table) const
    {
        QStringList cols;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("PRAGMA scratch.table_info(%1)").arg(Database::quoted(table)))) {
            while (q.next())
                cols << q.value(1).toString();
        }
        q.finish();
        return cols;
    }

    QVector<qint64> ids(const QString& table) const
    {
        QVector<qint64> out;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT id FROM main.%1 ORDER BY id").arg(Database::quoted(table)))) {
            while (q.next())
                out << q.value(0).toLongLong();
        }
        q.finish();
        return out;
    }

    qint64 scratchSequence(const QString& table) const
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT max(seq) FROM scratch.sqlite_sequence WHERE name = ?"));
        q.addBindValue(table);
        const qint64 seq = q.exec() && q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        return seq;
    }

private:
    QSqlDatabase m_db;
};

// Counts the record numbers up to `highest` that are neither recovered nor already missing in the
// earlier copy (whose own gaps are rows removed for good by a rebuild).
qint64 countLost(const QVector<qint64>& present, qint64 highest, const QVector<qint64>* known)
{
    const qint64 knownTop = known && !known->isEmpty() ? known->last() : 0;
    qint64 lost = 0;
    auto p = present.cbegin();
    auto k = known ? known->cbegin() : QVector<qint64>::const_iterator();
    for (qint64 id = 1; id <= highest; ++id) {
        while (p != present.cend() && *p < id)
            ++p;
        if (p != present.cend() && *p == id)
            continue;
        if (known && id <= knownTop) {
            while (k != known->cend() && *k < id)
                ++k;
            if (k == known->cend() || *k != id)
                continue; // already gone in the earlier copy
        }
        ++lost;
    }
    return lost;
}

} // namespace

namespace SqliteRecovery {

qint64 Outcome::recovered() const
{
    qint64 n = 0;
    for (const TableOutcome& t : tables)
        n += t.recovered;
    return n;
}

qint64 Outcome::lost() const
{
    qint64 n = 0;
    for (const TableOutcome& t : tables)
        n += t.lost;
    return n;
}

qint64 Outcome::defaulted() const
{
    qint64 n = 0;
    for (const TableOutcome& t : tables)
        n += t.defaulted;
    return n;
}

Result<void> available()
{
    if (const Shell& s = shell(); !s.problem.isEmpty())
        return makeError(ErrorKind::NotFound, s.problem);
    return {};
}

Result<Outcome> recover(const QString& damagedCopy,
    const QString& target,
    const QVector<const TableDef*>& tables,
    const QString& workFolder,
    const QString& knownCopy)
{
    Outcome out;
    const QString scratch = QDir(workFolder).filePath(QStringLiteral("recuperato.sqlite"));
    QFile::remove(scratch);
    if (auto r = recoverInto(damagedCopy, scratch, out.detail); !r)
        return r.error();
    const QHash<int, QString> roots = rootPages(damagedCopy);
    const auto known = knownIds(knownCopy, tables);

    Location loc;
    loc.folder = QFileInfo(target).absolutePath();
    loc.file = target;
    loc.display = QDir::toNativeSeparators(target);
    auto created = Database::open(loc, tables, Database::Open::Create, connectionName());
    if (!created)
        return created.error();
    Database& db = *created.value();
    Copier c(db.sql());
    {
        QSqlQuery attach(db.sql());
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS scratch"));
        attach.addBindValue(scratch);
        if (!attach.exec())
            return makeError(ErrorKind::Database,
                QStringLiteral("Lettura dei dati recuperati non riuscita."),
                attach.lastError().text());
    }
    const QStringList lostColumns = c.scratchColumns(kLostTable);
    const bool haveLost = !lostColumns.isEmpty();
    QStringList knownRoots;
    for (auto it = roots.cbegin(); it != roots.cend(); ++it)
        knownRoots << QString::number(it.key());

    if (auto r = c.run(QStringLiteral("BEGIN")); !r)
        return r.error();
    QStringList attributed; // the conditions that gave rows of the lost pages to one of our tables
    for (const TableDef* t : tables) {
        TableOutcome to;
        to.table = t->name();
        const QVector<Column> cols = columnsOf(*t);
        QStringList targetCols;
        for (const Column& col : cols)
            targetCols << Database::quoted(col.name);
        // Copies the chosen rows into the new table, counting those where a default stood in for a NULL.
        auto copyRows = [&](const QStringList& select, const QStringList& nulls, const QString& from) -> Result<void> {
            if (!nulls.isEmpty()) {
                auto n = c.count(QStringLiteral("SELECT count(*)") + from
                    + QStringLiteral(" AND (%1)").arg(nulls.join(QStringLiteral(" OR "))));
                if (!n)
                    return n.error();
                to.defaulted += n.value();
            }
            if (auto r = c.run(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %3%4")
                                   .arg(Database::quoted(t->name()),
                                       targetCols.join(QStringLiteral(", ")),
                                       select.join(QStringLiteral(", ")),
                                       from));
                !r)
                return r.error();
            return {};
        };

        // Rows the recovery put back in their own table.
        const QStringList have = c.scratchColumns(t->name());
        if (have.contains(QLatin1String("id"))) {
            QStringList select, nulls;
            for (const Column& col : cols) {
                const QString q = QStringLiteral("s.") + Database::quoted(col.name);
                if (!have.contains(col.name)) {
                    select << (col.fallback.isEmpty() ? QStringLiteral("NULL") : col.fallback);
                    continue;
                }
                if (col.fallback.isEmpty()) {
                    select << q;
                } else {
                    select << QStringLiteral("coalesce(%1, %2)").arg(q, col.fallback);
                    nulls << q + QStringLiteral(" IS NULL");
                }
            }
            const QString from
                = QStringLiteral(" FROM scratch.%1 s WHERE s.id IS NOT NULL").arg(Database::quoted(t->name()));
            if (auto r = copyRows(select, nulls, from); !r)
                return r.error();
        }

        // Rows of pages the recovery could not place (a lost interior page above them): theirs by the
        // root page when it is known, otherwise by the number of fields, which differs table by table.
        if (haveLost) {
            QStringList byRoot;
            for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
                if (it.value() == t->name())
                    byRoot << QString::number(it.key());
            }
            QString mine = QStringLiteral("l.nfield = %1").arg(cols.size());
            // Tables with as many fields (the users and the card history) are told apart by what
            // each field holds; a row that would fit more than one stays with none.
            for (const TableDef* other : tables) {
                if (other != t && columnsOf(*other).size() == cols.size())
                    mine += QStringLiteral(" AND (%1) AND NOT (%2)")
                                .arg(storedKinds(*t, lostColumns), storedKinds(*other, lostColumns));
            }
            if (!knownRoots.isEmpty())
                mine = QStringLiteral("(l.rootpgno NOT IN (%1) AND %2)").arg(knownRoots.join(QLatin1Char(',')), mine);
            if (!byRoot.isEmpty())
                mine = QStringLiteral("(l.rootpgno IN (%1) AND l.nfield <= %2) OR %3")
                           .arg(byRoot.join(QLatin1Char(',')))
                           .arg(cols.size())
                           .arg(mine);
            attributed << QStringLiteral("(%1)").arg(mine);
            QStringList select, nulls;
            for (int i = 0; i < cols.size(); ++i) {
                const Column& col = cols.at(i);
                const QString lc = QStringLiteral("c%1").arg(i);
                const QString q = i == 0 ? QStringLiteral("l.id") : QStringLiteral("l.") + lc;
                if (i > 0 && !lostColumns.contains(lc)) {
                    select << (col.fallback.isEmpty() ? QStringLiteral("NULL") : col.fallback);
                    continue;
                }
                if (col.fallback.isEmpty()) {
                    select << q;
                } else {
                    select << QStringLiteral("coalesce(%1, %2)").arg(q, col.fallback);
                    nulls << q + QStringLiteral(" IS NULL");
                }
            }
            const QString from = QStringLiteral(" FROM scratch.%1 l WHERE l.id IS NOT NULL AND (%2) "
                                                "AND l.id NOT IN (SELECT id FROM main.%3)")
                                     .arg(kLostTable, mine, Database::quoted(t->name()));
            if (auto r = copyRows(select, nulls, from); !r)
                return r.error();
        }

        const QVector<qint64> present = c.ids(t->name());
        to.recovered = present.size();
        const auto knownIt = known.constFind(t->name());
        const QVector<qint64>* earlier = knownIt != known.cend() ? &knownIt.value() : nullptr;
        to.highest = std::max({ c.scratchSequence(t->name()),
            present.isEmpty() ? 0 : present.last(),
            earlier && !earlier->isEmpty() ? earlier->last() : 0 });
        to.lost = countLost(present, to.highest, earlier);
        // New rows never take the number of a lost one: a station still holding it would write over
        // another record.
        if (to.highest > 0) {
            const QString name = t->name();
            QSqlQuery seq(db.sql());
            seq.prepare(QStringLiteral("UPDATE main.sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"));
            seq.addBindValue(to.highest);
            seq.addBindValue(name);
            seq.addBindValue(to.highest);
            seq.exec();
            seq.prepare(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?, ? "
                                       "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?)"));
            seq.addBindValue(name);
            seq.addBindValue(to.highest);
            seq.addBindValue(name);
            seq.exec();
            seq.finish();
        }
        out.tables.push_back(to);
    }
    if (haveLost) {
        QString rest = QStringLiteral("SELECT count(*) FROM scratch.%1 l WHERE l.id IS NOT NULL").arg(kLostTable);
        if (!attributed.isEmpty())
            rest += QStringLiteral(" AND NOT (%1)").arg(attributed.join(QStringLiteral(" OR ")));
        if (auto n = c.count(rest); n)
            out.unattributed = n.value();
    }
    if (auto r = c.run(QStringLiteral("COMMIT")); !r) {
        (void)c.run(QStringLiteral("ROLLBACK"));
        return r.error();
    }
    (void)c.run(QStringLiteral("DETACH DATABASE scratch"));
    return out;
}

} // namespace SqliteRecovery

#include "shell/SqliteRecovery.h"

#include "common/Log.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "infobase/SchemaNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Given to the shell as the name for rows it cannot place, and read back from the scratch database
// under the same name.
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
    // The query fails in a shell without the sqlite_dbpage table and gives a non-zero exit code.
    // The database is in memory, so no file is touched.
    probe.start(s.program,
        { QStringLiteral("-batch"),
            QStringLiteral(":memory:"),
            QStringLiteral("SELECT count(*) FROM sqlite_dbpage;") });
    probe.closeWriteChannel();
    // A probe that does not start, crashes or takes longer than 30 seconds is treated like a shell
    // that cannot read pages, and the module is looked for.
    if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return s;
    s.extension = extensionFile();
    if (s.extension.isEmpty())
        s.problem
            = QStringLiteral("Il modulo brivo_dbpage non è installato accanto al programma: riparazione impossibile.");
    return s;
}

// The search runs once per process and its result is kept, failures included: an sqlite3 installed
// later is noticed after a restart. The lock makes callers on other threads wait for the first
// search; afterwards `found` is not written again, so the reference can be used without the lock.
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

// Keeps the first 50 non-empty lines, so 80 lines of complaints from a badly damaged file give 50.
// Trimming also takes off the carriage return of Windows output.
QStringList lines(const QByteArray& text)
{
    QStringList out;
    for (const QString& l : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (out.size() < 50)
            out << l.trimmed();
    }
    return out;
}

// A log that cannot be opened gives no lines rather than an error, since the logs just add detail
// to the outcome.
QStringList logLines(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? lines(f.read(64 * 1024)) : QStringList();
}

// A table of the recovered schema accepts every piece as found, so that the choice among them is
// made later, when the rows are copied: no NOT NULL (a lost value stays NULL instead of refusing the
// row), no DEFAULT (a field missing from a cut record stays NULL instead of looking stored), no key
// (two pieces claiming one record number are both kept), no index.
QByteArray lenient(const QByteArray& line)
{
    if (line.startsWith("CREATE INDEX") || line.startsWith("CREATE UNIQUE INDEX"))
        return {};
    if (!line.startsWith("CREATE TABLE"))
        return line;
    static const QRegularExpression rules(
        QStringLiteral("\\s+(NOT NULL|PRIMARY KEY( AUTOINCREMENT)?|UNIQUE|DEFAULT\\s+('(?:[^']|'')*'|[^,)\\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return QString::fromUtf8(line).remove(rules).toUtf8();
}

// The .recover output of `source`, replayed into `scratch` by a second shell.
Result<void> recoverInto(const QString& source, const QString& scratch, QStringList& detail, QDeadlineTimer deadline)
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
        while (fine && writer.bytesToWrite() > 0 && !deadline.hasExpired())
            fine = writer.waitForBytesWritten(1000) || writer.state() == QProcess::Running;
    };
    while (fine && reader.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        reader.waitForReadyRead(1000);
        pump();
    }
    pump();
    if (!pending.isEmpty())
        writer.write(lenient(pending) + '\n');
    writer.closeWriteChannel();
    auto finish = [&](QProcess& p) {
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
            p.waitForFinished(1000);
        if (p.state() == QProcess::NotRunning)
            return true;
        p.kill();
        p.waitForFinished(10000);
        return false;
    };
    const bool read = finish(reader);
    const bool written = finish(writer);
    detail << logLines(readerLog) << logLines(writerLog);
    if (deadline.hasExpired() && (!read || !written))
        return makeError(ErrorKind::Io, QStringLiteral("Il recupero delle righe ha superato il tempo concesso."));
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
    // A fresh name for each connection, since addDatabase replaces an existing connection of the
    // same name.
    return QStringLiteral("brivo-recover-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A raw connection for the span of `work`.
template <typename F> auto withConnection(const QString& file, bool readOnly, F&& work)
{
    const QString name = connectionName();
    // The inner lambda destroys the database handle before removeDatabase is called. For the same
    // reason `work` has to return plain values, not a query or the handle.
    auto result = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // `work` is called even when the file did not open, and has to check `opened` before it
        // queries.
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
    // An empty result is no error: recover() then assigns the lost rows by their number of fields
    // alone.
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

quint32 bigEndian(const uchar* p, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

qint64 varint(const uchar* p, const uchar* end, int& used)
{
    qint64 v = 0;
    for (used = 1; used <= 9 && p + used <= end; ++used) {
        const uchar b = p[used - 1];
        if (used == 9)
            return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return v;
    }
    used = 0;
    return 0;
}

// The page size the header of a file of `bytes` (at least 100) gives; 0 when it is no valid size.
qint64 pageSizeOf(const uchar* bytes)
{
    qint64 pageSize = bigEndian(bytes + 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    return pageSize < 512 || (pageSize & (pageSize - 1)) != 0 ? 0 : pageSize;
}

// Which table each leaf page belongs to, from the roots down through the interior pages;
// `treePages`, when given, receives every page the walk went through.
QHash<int, QString> leafPages(const uchar* bytes,
    qint64 pageSize,
    qint64 pages,
    const QHash<int, QString>& roots,
    QSet<int>* treePages = nullptr)
{
    QHash<int, QString> leafOf;
    QSet<int> seen;
    std::function<void(int, const QString&, int)> walk = [&](int page, const QString& table, int depth) {
        if (page < 1 || page > pages || depth > 20 || seen.contains(page))
            return;
        seen.insert(page);
        const uchar* p = bytes + (qint64(page) - 1) * pageSize;
        const int h = page == 1 ? 100 : 0;
        if (p[h] == 0x0D) {
            leafOf.insert(page, table);
            return;
        }
        if (p[h] != 0x05)
            return;
        const int n = int(bigEndian(p + h + 3, 2));
        for (int c = 0; c < n && h + 12 + 2 * c + 2 <= pageSize; ++c) {
            const int at = int(bigEndian(p + h + 12 + 2 * c, 2));
            if (at > 0 && at + 4 <= pageSize)
                walk(int(bigEndian(p + at, 4)), table, depth + 1);
        }
        walk(int(bigEndian(p + h + 8, 4)), table, depth + 1);
    };
    for (auto it = roots.cbegin(); it != roots.cend(); ++it)
        walk(it.key(), it.value(), 0);
    if (treePages)
        *treePages = seen;
    return leafOf;
}

// A whole file read for walking its pages; pageSize 0 when it is no SQLite file one can walk.
struct FilePages
{
    QByteArray data;
    qint64 pageSize = 0;
    const uchar* bytes() const { return reinterpret_cast<const uchar*>(data.constData()); }

    static FilePages read(const QString& path)
    {
        FilePages out;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        out.data = f.readAll();
        if (out.data.size() >= 100)
            out.pageSize = pageSizeOf(out.bytes());
        return out;
    }
};

// The rows of the cells SQLite's integrity check names as damaged (a record cut short, an overflow
// chain broken), by table and record number, with their page: the recovery gives such a row back
// with what it could read and makes the rest up (blank texts, zeros), so its contents are damage.
QHash<QString, QHash<qint64, int>>
damagedCells(const QString& file, const QHash<int, QString>& roots, QSet<int>& mentioned)
{
    QHash<QString, QHash<qint64, int>> out;
    QMultiHash<int, int> cells; // page, cell
    withConnection(file, true, [&](QSqlDatabase& db, bool opened) {
        if (!opened)
            return 0;
        static const QRegularExpression cell(QStringLiteral("page (\\d+) cell (\\d+)"));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("PRAGMA integrity_check(1000)"))) {
            while (q.next()) {
                // Only what speaks of the cell's own record: its overflow chain, its bytes past the
                // page. A number out of order is said of the cell after a damaged one.
                const QString message = q.value(0).toString();
                static const QRegularExpression page(QStringLiteral("[Pp]age (?:number )?(\\d+)"));
                // A page never used is an orphan (its tree lost above it), not damage of its own.
                for (auto it = page.globalMatch(message);
                     it.hasNext() && !message.contains(QLatin1String("never used"));)
                    mentioned.insert(it.next().captured(1).toInt());
                const auto m = cell.match(message);
                if (m.hasMatch() && !message.contains(QLatin1String("out of order"))
                    && !message.contains(QLatin1String("depth differs")))
                    cells.insert(m.captured(1).toInt(), m.captured(2).toInt());
            }
        }
        q.finish();
        return 0;
    });
    if (cells.isEmpty())
        return out;
    const FilePages onDisk = FilePages::read(file);
    if (onDisk.pageSize == 0)
        return out;
    const auto* bytes = onDisk.bytes();
    const qint64 pageSize = onDisk.pageSize;
    const QByteArray& data = onDisk.data;
    const qint64 pages = data.size() / pageSize;
    auto pageAt = [&](qint64 n) { return bytes + (n - 1) * pageSize; };
    const QHash<int, QString> leafOf = leafPages(bytes, pageSize, pages, roots);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const auto leaf = leafOf.constFind(it.key());
        if (leaf == leafOf.cend())
            continue;
        const uchar* p = pageAt(it.key());
        const uchar* end = p + pageSize;
        const int h = it.key() == 1 ? 100 : 0;
        const int pointer = h + 8 + 2 * it.value();
        if (pointer + 2 > pageSize)
            continue;
        const int at = int(bigEndian(p + pointer, 2));
        if (at <= 0 || at >= pageSize)
            continue;
        int used = 0;
        varint(p + at, end, used);
        if (used == 0)
            continue;
        int idUsed = 0;
        const qint64 id = varint(p + at + used, end, idUsed);
        if (idUsed > 0)
            out[leaf.value()].insert(id, it.key());
    }
    return out;
}

// A copy whose first page lost its header gets one again, so that the recovery can read the other
// pages: the earlier copy's (its page size and text encoding are the base's own), else SQLite's
// defaults as the program creates its files. A first page that is no b-tree page any more becomes an
// empty schema: every table's rows are then placed by their root pages, as the earlier copy names them.
void restoreHeader(const QString& copy, const QString& knownCopy)
{
    QFile f(copy);
    if (!f.open(QIODevice::ReadWrite))
        return;
    QByteArray header = f.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || header.startsWith(magic))
        return;
    QByteArray sane(100, '\0');
    sane.replace(0, 16, magic);
    const char defaults[] = { 0x10, 0x00, 0x01, 0x01, 0x00, 0x40, 0x20, 0x20 }; // 4096 bytes a page
    sane.replace(16, 8, QByteArray(defaults, 8));
    sane[27] = 1; // change counter
    sane[43] = 1; // schema cookie
    sane[47] = 4; // schema format
    sane[59] = 1; // UTF-8
    QFile earlier(knownCopy);
    if (!knownCopy.isEmpty() && earlier.open(QIODevice::ReadOnly)) {
        const QByteArray k = earlier.read(100);
        if (k.size() == 100 && k.startsWith(magic)) {
            sane.replace(16, 8, k.mid(16, 8));
            sane.replace(56, 4, k.mid(56, 4));
        }
    }
    const int pageSize = sane.at(16) == 0 && sane.at(17) == 1 ? 65536 : (uchar(sane.at(16)) << 8) | uchar(sane.at(17));
    f.seek(0);
    f.write(sane);
    const QByteArray type = f.read(1);
    if (type.isEmpty() || (type.at(0) != 0x0D && type.at(0) != 0x05)) {
        QByteArray empty(8, '\0');
        empty[0] = 0x0D;
        empty[5] = char((pageSize >> 8) & 0xff); // content starts at the page's end
        empty[6] = char(pageSize & 0xff);
        f.seek(100);
        f.write(empty);
    }
}

// The rows of the tables' leaf pages read cell by cell. SQLite's recovery gives up the rest of a
// page at its first damaged cell; here every cell whose record holds together (its sizes agree, its
// overflow chain stays in the file) is read, so that the rows of the intact cells of that page are
// not lost. A cell that does not hold together is left out: SQLite's own reading has it, or nobody.
struct CellRow
{
    QString table;
    int page = 0;
    qint64 id = 0;
    QVariantList values; // the record's fields, the first (NULL for the id) included
};

// `suspect` receives the rows whose overflow chain is cut short, runs through a page the integrity
// check names, or shares a page with another chain: their records may have come back from other
// rows' pages, or cut.
QVector<CellRow> readCells(const QString& file,
    const QHash<int, QString>& roots,
    int maxFields,
    const QSet<int>& mentioned,
    QHash<QString, QHash<qint64, int>>& suspect)
{
    struct Chain
    {
        QString table;
        qint64 id;
        int page;
        QVector<qint64> pages;
        bool whole;
        bool held = false; // its record read back whole
    };
    QVector<Chain> chains;
    QHash<qint64, int> uses;
    QVector<CellRow> out;
    const FilePages onDisk = FilePages::read(file);
    if (onDisk.pageSize == 0)
        return out;
    const auto* bytes = onDisk.bytes();
    const qint64 pageSize = onDisk.pageSize;
    const QByteArray& data = onDisk.data;
    const qint64 usable = pageSize - bytes[20];
    const qint64 pages = data.size() / pageSize;
    auto pageAt = [&](qint64 n) { return bytes + (n - 1) * pageSize; };
    QSet<int> seen;
    const QHash<int, QString> leafOf = leafPages(bytes, pageSize, pages, roots, &seen);
    const qint64 maxLocal = usable - 35;
    const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
    for (auto leaf = leafOf.cbegin(); leaf != leafOf.cend(); ++leaf) {
        const uchar* p = pageAt(leaf.key());
        const uchar* end = p + pageSize;
        const int h = leaf.key() == 1 ? 100 : 0;
        const int cells = int(bigEndian(p + h + 3, 2));
        for (int c = 0; c < cells && h + 8 + 2 * c + 2 <= pageSize; ++c) {
            const qint64 at = bigEndian(p + h + 8 + 2 * c, 2);
            if (at < h + 8 || at >= pageSize)
                continue;
            int used = 0;
            const qint64 payload = varint(p + at, end, used);
            int idUsed = 0;
            const qint64 id = used ? varint(p + at + used, end, idUsed) : 0;
            if (!used || !idUsed || payload <= 0 || payload > (qint64(1) << 26) || id <= 0)
                continue;
            // The payload: its local part, then the overflow chain.
            const qint64 start = at + used + idUsed;
            qint64 local = payload;
            if (payload > maxLocal) {
                const qint64 k = minLocal + (payload - minLocal) % (usable - 4);
                local = k <= maxLocal ? k : minLocal;
            }
            if (start + local + (local < payload ? 4 : 0) > pageSize)
                continue;
            QByteArray record(reinterpret_cast<const char*>(p + start), int(local));
            int chainOf = -1;
            if (local < payload) {
                qint64 next = bigEndian(p + start + local, 4);
                QSet<qint64> chain;
                Chain c { leaf.value(), id, leaf.key(), {}, false };
                while (record.size() < payload && next >= 1 && next <= pages && !chain.contains(next)) {
                    chain.insert(next);
                    c.pages << next;
                    uses[next] += 1;
                    const uchar* o = pageAt(next);
                    const qint64 take = std::min<qint64>(usable - 4, payload - record.size());
                    record.append(reinterpret_cast<const char*>(o + 4), int(take));
                    next = bigEndian(o, 4);
                }
                c.whole = record.size() == payload;
                chainOf = int(chains.size());
                chains << c;
                if (record.size() != payload)
                    continue;
            }
            // The record: a header of serial types whose sizes must add up to the payload exactly.
            const auto* r = reinterpret_cast<const uchar*>(record.constData());
            const uchar* rend = r + record.size();
            int hu = 0;
            const qint64 headerSize = varint(r, rend, hu);
            if (!hu || headerSize < hu || headerSize > record.size())
                continue;
            QVector<qint64> types;
            for (qint64 pos = hu; pos < headerSize;) {
                int tu = 0;
                const qint64 t = varint(r + pos, r + headerSize, tu);
                // A type no record can hold: the header is damaged, and the cell is left out.
                if (!tu || t < 0 || t == 10 || t == 11 || t > 2 * qint64(record.size()) + 13) {
                    types.clear();
                    break;
                }
                types << t;
                pos += tu;
            }
            auto sizeOf = [](qint64 t) -> qint64 {
                static const int fixed[] = { 0, 1, 2, 3, 4, 6, 8, 8, 0, 0 };
                return t < 10 ? fixed[t] : (t - (t % 2 ? 13 : 12)) / 2;
            };
            qint64 body = 0;
            for (qint64 t : std::as_const(types))
                body += sizeOf(t);
            if (types.isEmpty() || types.size() > maxFields || headerSize + body != record.size())
                continue;
            CellRow row { leaf.value(), leaf.key(), id, {} };
            qint64 pos = headerSize;
            for (qint64 t : std::as_const(types)) {
                const qint64 n = sizeOf(t);
                const uchar* v = r + pos;
                if (t == 0) {
                    row.values << QVariant();
                } else if (t >= 1 && t <= 6) {
                    qint64 x = (v[0] & 0x80) ? -1 : 0;
                    for (qint64 i = 0; i < n; ++i)
                        x = qint64((quint64(x) << 8) | v[i]);
                    row.values << x;
                } else if (t == 7) {
                    quint64 bits = 0;
                    for (int i = 0; i < 8; ++i)
                        bits = (bits << 8) | v[i];
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    row.values << d;
                } else if (t == 8 || t == 9) {
                    row.values << qint64(t - 8);
                } else if (t % 2 == 0) {
                    row.values << QByteArray(reinterpret_cast<const char*>(v), int(n));
                } else {
                    row.values << QString::fromUtf8(reinterpret_cast<const char*>(v), int(n));
                }
                pos += n;
            }
            out << row;
            if (chainOf >= 0)
                chains[chainOf].held = true;
        }
    }
    QSet<QPair<QString, qint64>> held;
    for (const CellRow& row : std::as_const(out))
        held.insert({ row.table, row.id });
    for (const Chain& c : std::as_const(chains)) {
        // A damaged cell can read as another row's number: that row, whole in its own cell, is not it.
        if (!c.held && held.contains({ c.table, c.id }))
            continue;
        bool bad = !c.whole;
        // A chain that runs into a page of a tree has left its own pages.
        for (qint64 page : c.pages)
            bad = bad || mentioned.contains(int(page)) || uses.value(page) > 1 || seen.contains(int(page));
        if (bad)
            suspect[c.table].insert(c.id, c.page);
    }
    return out;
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
            if (q.exec(
                    QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(Database::quoted(t->name())).arg(Field::id))) {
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
    if (column == Field::rowversion)
        return QStringLiteral("1");
    if (column == Field::deleted || column == Field::id)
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
    QVector<Column> cols { { Field::id, {} }, { Field::rowversion, {} }, { Field::deleted, {} } };
    for (const FieldDef& f : def.fields())
        cols.push_back({ f.name, {} });
    for (Column& c : cols)
        c.fallback = c.name == Field::id ? QString() : defaultLiteral(c.name, def);
    return cols;
}

// The storage classes a table keeps in a field.
QString kindsOf(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("'text'");
    case FieldType::Int:
        return QStringLiteral("'integer'");
    case FieldType::Num:
        return QStringLiteral("'integer', 'real'");
    }
    return QStringLiteral("'text'");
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
        fit << QStringLiteral("typeof(l.%1) IN (%2, 'null')").arg(lc, kindsOf(def.fields().at(i).type));
    }
    return fit.isEmpty() ? QStringLiteral("1") : fit.join(QStringLiteral(" AND "));
}

// How well a piece fits the table, for the choice between two pieces that claim one record number:
// one point for each value of the kind the table stores there (a day text of a card: of its length
// too). A damaged cell rarely keeps its values' kinds.
QString fitScore(const TableDef& def, const QStringList& raw)
{
    QStringList terms;
    for (int i = 1; i < raw.size(); ++i) {
        const QString& r = raw.at(i);
        if (i < 3) {
            terms << QStringLiteral("(typeof(%1) = 'integer')").arg(r);
            continue;
        }
        const FieldDef& f = def.field(i - 3);
        QString fits = QStringLiteral("typeof(%1) IN (%2)").arg(r, kindsOf(f.type));
        if (f.type == FieldType::Date || f.type == FieldType::DateTime)
            fits = QStringLiteral("(%1 OR %2 IS NULL)").arg(fits, r);
        static const QRegularExpression day(QStringLiteral("^[gk](0[1-9]|[12][0-9]|3[01])$"));
        if (def.name() == Table::monthcrd && day.match(f.name).hasMatch())
            fits = QStringLiteral("(%1 AND length(%2) IN (0, 254))").arg(fits, r);
        terms << QStringLiteral("(%1)").arg(fits);
    }
    return terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" + "));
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

    // A table that does not exist gives an empty list, which recover() uses to see whether the
    // table was recovered at all. The name is the second column of table_info.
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
        if (q.exec(QStringLiteral("SELECT %2 FROM main.%1 ORDER BY %2").arg(Database::quoted(table)).arg(Field::id))) {
            while (q.next())
                out << q.value(0).toLongLong();
        }
        q.finish();
        return out;
    }

    // Gives 0 when the table has no entry (max over no rows is NULL) or when the scratch database
    // has no sqlite_sequence.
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

// Counts rows, not values: a row with three defaults counts once.
qint64 Outcome::defaulted() const
{
    qint64 n = 0;
    for (const TableOutcome& t : tables)
        n += t.defaulted;
    return n;
}

qint64 Outcome::discarded() const
{
    qint64 n = 0;
    for (const TableOutcome& t : tables)
        n += t.discarded;
    return n;
}

// The first call does the search for the shell and may have to wait for its probe; later calls
// read the kept result.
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
    const QString& knownCopy,
    QDeadlineTimer deadline)
{
    Outcome out;
    const QString scratch = QDir(workFolder).filePath(QStringLiteral("recuperato.sqlite"));
    QFile::remove(scratch);
    restoreHeader(damagedCopy, knownCopy);
    if (auto r = recoverInto(damagedCopy, scratch, out.detail, deadline); !r)
        return r.error();
    QHash<int, QString> roots = rootPages(damagedCopy);
    // Schema pages lost: the earlier copy, made by the rebuild that laid the tables out as they
    // stand, names the same root pages.
    if (!knownCopy.isEmpty() && QFileInfo::exists(knownCopy)) {
        const QHash<int, QString> earlier = rootPages(knownCopy);
        const QList<QString> named = roots.values();
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
            if (!roots.contains(it.key()) && !named.contains(it.value()))
                roots.insert(it.key(), it.value());
        }
    }
    const auto known = knownIds(knownCopy, tables);
    QSet<int> mentioned;
    auto cut = damagedCells(damagedCopy, roots, mentioned);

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
    // The rows read cell by cell, into a table of their own beside the recovery's.
    int widest = 0;
    for (const TableDef* t : tables)
        widest = std::max(widest, int(columnsOf(*t).size()));
    bool haveCells = false;
    {
        QHash<int, QString> ours;
        for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
            for (const TableDef* t : tables) {
                if (t->name() == it.value())
                    ours.insert(it.key(), it.value());
            }
        }
        const QVector<CellRow> cells = readCells(damagedCopy, ours, widest, mentioned, cut);
        QStringList defs { QStringLiteral("tbl TEXT"), QStringLiteral("id INTEGER"), QStringLiteral("nfield INTEGER") };
        QStringList names { QStringLiteral("tbl"), QStringLiteral("id"), QStringLiteral("nfield") };
        QStringList marks { QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?") };
        for (int i = 0; i < widest; ++i) {
            defs << QStringLiteral("c%1").arg(i);
            names << QStringLiteral("c%1").arg(i);
            marks << QStringLiteral("?");
        }
        if (auto r = c.run(QStringLiteral("CREATE TEMP TABLE brivo_cells (%1)").arg(defs.join(QStringLiteral(", "))));
            !r)
            return r.error();
        QSqlQuery insert(db.sql());
        insert.prepare(QStringLiteral("INSERT INTO temp.brivo_cells (%1) VALUES (%2)")
                           .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        logIfFailed(c.run(QStringLiteral("BEGIN")), lcShell());
        for (const CellRow& cell : cells) {
            insert.bindValue(0, cell.table);
            insert.bindValue(1, cell.id);
            insert.bindValue(2, cell.values.size());
            for (int i = 0; i < widest; ++i)
                insert.bindValue(3 + i, i < cell.values.size() ? cell.values.at(i) : QVariant());
            if (insert.exec())
                haveCells = true;
        }
        insert.finish();
        logIfFailed(c.run(QStringLiteral("COMMIT")), lcShell());
    }
    const bool haveLost = !lostColumns.isEmpty();
    QStringList knownRoots;
    for (auto it = roots.cbegin(); it != roots.cend(); ++it)
        knownRoots << QString::number(it.key());

    // The earlier copy, to tell a row written before a field was added (its record is shorter,
    // and the copy holds it just so) from a row cut by the damage.
    bool haveKnown = false;
    if (!knownCopy.isEmpty() && QFileInfo::exists(knownCopy)) {
        QSqlQuery attach(db.sql());
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS known"));
        attach.addBindValue(knownCopy);
        haveKnown = attach.exec();
    }

    if (auto r = c.run(QStringLiteral("BEGIN")); !r)
        return r.error();
    constexpr int kNamed = 50;
    QStringList attributed; // the conditions that gave rows of the lost pages to one of our tables
    for (const TableDef* t : tables) {
        if (deadline.hasExpired()) {
            logIfFailed(c.run(QStringLiteral("ROLLBACK")), lcShell());
            return makeError(ErrorKind::Io, QStringLiteral("Il recupero delle righe ha superato il tempo concesso."));
        }
        TableOutcome to;
        to.table = t->name();
        const QVector<Column> cols = columnsOf(*t);
        QStringList targetCols;
        for (const Column& col : cols)
            targetCols << Database::quoted(col.name);
        const QString table = Database::quoted(t->name());

        // Every piece that may be a row of the table, as found: those the recovery put back in their
        // own table, and those of pages it could not place (a lost interior or schema page above
        // them), theirs by the root page when it is known, otherwise by the number and kinds of
        // their fields, which differ table by table.
        QStringList pieces;
        auto piece = [&](int source, const QString& alias, const QStringList& raw, const QString& from) {
            QStringList nulls;
            QStringList values;
            for (int i = 0; i < cols.size(); ++i) {
                values << QStringLiteral("%1 AS v%2").arg(raw.at(i)).arg(i);
                if (!cols.at(i).fallback.isEmpty())
                    nulls << QStringLiteral("CASE WHEN %1 IS NULL THEN ' %2' ELSE '' END")
                                 .arg(raw.at(i), cols.at(i).name);
            }
            pieces << QStringLiteral(
                "SELECT %1 AS cid, %2 AS src, %3.rowid AS ord, %4 AS score, ltrim(%5) AS nulls, %6%7")
                          .arg(raw.at(0))
                          .arg(source)
                          .arg(alias,
                              fitScore(*t, raw),
                              nulls.isEmpty() ? QStringLiteral("''") : nulls.join(QStringLiteral(" || ")),
                              values.join(QStringLiteral(", ")),
                              from);
        };
        const QStringList have = c.scratchColumns(t->name());
        if (have.contains(Field::id)) {
            QStringList raw;
            for (const Column& col : cols)
                raw << (have.contains(col.name) ? QStringLiteral("s.") + Database::quoted(col.name)
                                                : QStringLiteral("NULL"));
            piece(0,
                QStringLiteral("s"),
                raw,
                QStringLiteral(" FROM scratch.%1 s WHERE s.%2 IS NOT NULL").arg(table).arg(Field::id));
        }
        if (haveLost) {
            QStringList byRoot;
            for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
                if (it.value() == t->name())
                    byRoot << QString::number(it.key());
            }
            // A record of ours stores NULL for the record number (the id column is the rowid itself):
            // rows of the schema or of another program's table, whose first field holds a value, are not.
            QString mine = QStringLiteral("l.nfield = %1 AND l.c0 IS NULL").arg(cols.size());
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
                mine = QStringLiteral("(l.rootpgno IN (%1) AND l.nfield <= %2 AND l.c0 IS NULL) OR %3")
                           .arg(byRoot.join(QLatin1Char(',')))
                           .arg(cols.size())
                           .arg(mine);
            attributed << QStringLiteral("(%1)").arg(mine);
            QStringList raw;
            for (int i = 0; i < cols.size(); ++i) {
                const QString lc = QStringLiteral("c%1").arg(i);
                raw << (i == 0                     ? QStringLiteral("l.id")
                        : lostColumns.contains(lc) ? QStringLiteral("l.") + lc
                                                   : QStringLiteral("NULL"));
            }
            piece(1,
                QStringLiteral("l"),
                raw,
                QStringLiteral(" FROM scratch.%1 l WHERE l.%3 IS NOT NULL AND (%2)")
                    .arg(kLostTable, mine)
                    .arg(Field::id));
        }
        if (haveCells) {
            QStringList raw;
            for (int i = 0; i < cols.size(); ++i)
                raw << (i == 0 ? QStringLiteral("k.id") : QStringLiteral("k.c%1").arg(i));
            piece(2,
                QStringLiteral("k"),
                raw,
                QStringLiteral(" FROM temp.brivo_cells k WHERE k.tbl = '%1' AND k.nfield = %2 AND k.c0 IS NULL")
                    .arg(t->name())
                    .arg(cols.size()));
        }
        if (auto r = c.run(QStringLiteral("DROP TABLE IF EXISTS temp.brivo_piece")); !r)
            return r.error();
        if (pieces.isEmpty())
            pieces << QStringLiteral("SELECT NULL AS cid, 0 AS src, 0 AS ord, 0 AS score, '' AS nulls WHERE 0");
        // Where two pieces claim one number, the one that fits the table best is the row; the recovery's
        // own placement and its order decide between equals.
        if (auto r = c.run(QStringLiteral("CREATE TABLE temp.brivo_piece AS SELECT *, row_number() OVER "
                                          "(PARTITION BY cid ORDER BY score DESC, src, ord) AS rk FROM (%1)")
                               .arg(pieces.join(QStringLiteral(" UNION ALL "))));
            !r)
            return r.error();
        if (auto r = c.run(QStringLiteral("CREATE INDEX temp.brivo_piece_cid ON brivo_piece (cid, rk)")); !r)
            return r.error();
        const bool anyPiece = have.contains(Field::id) || haveLost || haveCells;

        // The table's known range: numbers far beyond it are damaged bytes, not rows.
        const auto knownIt = known.constFind(t->name());
        const QVector<qint64>* earlier = knownIt != known.cend() ? &knownIt.value() : nullptr;
        const qint64 knownTop = earlier && !earlier->isEmpty() ? earlier->last() : 0;
        QVector<qint64> numbers;
        if (anyPiece) {
            QSqlQuery q(db.sql());
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT DISTINCT cid FROM temp.brivo_piece WHERE typeof(cid) = 'integer' "
                                      "AND cid > 0 ORDER BY cid"))) {
                while (q.next())
                    numbers << q.value(0).toLongLong();
            }
            q.finish();
        }
        const qint64 top = plausibleTop(numbers, knownTop);
        const QString rowPiece
            = QStringLiteral("typeof(p.cid) = 'integer' AND p.cid BETWEEN 1 AND %1 AND p.rk = 1").arg(top);
        QStringList chosen;
        for (int i = 0; i < cols.size(); ++i)
            chosen << (cols.at(i).fallback.isEmpty()
                    ? QStringLiteral("p.v%1").arg(i)
                    : QStringLiteral("coalesce(p.v%1, %2)").arg(i).arg(cols.at(i).fallback));
        if (anyPiece) {
            if (auto r = c.run(
                    QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM temp.brivo_piece p WHERE %4")
                        .arg(
                            table, targetCols.join(QStringLiteral(", ")), chosen.join(QStringLiteral(", ")), rowPiece));
                !r)
                return r.error();
        }
        QSet<qint64> named;
        auto name = [&](const QString& why, qint64 id) {
            if (to.damagedRows.size() < kNamed)
                to.damagedRows << QStringLiteral("%1 n. %2: %3").arg(t->name()).arg(id).arg(why);
        };
        if (anyPiece) {
            // A row that took defaults for values its record lacked, unless the earlier copy holds it
            // just so (a field added after the row was last written).
            QString asKnown = QStringLiteral("0");
            if (haveKnown) {
                QStringList knownCols;
                QSqlQuery q(db.sql());
                if (q.exec(QStringLiteral("PRAGMA known.table_info(%1)").arg(table))) {
                    while (q.next())
                        knownCols << q.value(1).toString();
                }
                q.finish();
                QStringList same;
                for (int i = 0; i < cols.size(); ++i) {
                    if (knownCols.contains(cols.at(i).name))
                        same << QStringLiteral("k.%1 IS %2").arg(Database::quoted(cols.at(i).name), chosen.at(i));
                }
                if (knownCols.contains(Field::id))
                    asKnown = QStringLiteral("EXISTS (SELECT 1 FROM known.%1 k WHERE %2)")
                                  .arg(table, same.join(QStringLiteral(" AND ")));
            }
            QSqlQuery q(db.sql());
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT p.cid, p.nulls FROM temp.brivo_piece p WHERE %1 AND p.nulls <> '' "
                                      "AND NOT %2 ORDER BY p.cid")
                           .arg(rowPiece, asKnown))) {
                while (q.next()) {
                    ++to.defaulted;
                    named.insert(q.value(0).toLongLong());
                    QStringList fields = q.value(1).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (fields.size() > 4)
                        fields = fields.mid(0, 3) << QStringLiteral("altri %1").arg(fields.size() - 3);
                    name(QStringLiteral("valori mancanti completati con i predefiniti (%1)")
                             .arg(fields.join(QStringLiteral(", "))),
                        q.value(0).toLongLong());
                }
            }
            q.finish();
            // Rows of the cells the integrity check names: what the recovery could not read it made up.
            const QHash<qint64, int> cutHere = cut.value(t->name());
            for (auto it = cutHere.cbegin(); it != cutHere.cend(); ++it) {
                if (named.contains(it.key()))
                    continue;
                q.prepare(QStringLiteral("SELECT 1 FROM main.%1 WHERE %2 = ?").arg(table).arg(Field::id));
                q.addBindValue(it.key());
                if (q.exec() && q.next()) {
                    ++to.defaulted;
                    named.insert(it.key());
                    name(QStringLiteral("record danneggiato (pagina %1): i valori illeggibili sono stati completati "
                                        "con i predefiniti")
                             .arg(it.value()),
                        it.key());
                }
                q.finish();
            }
            // The pieces that are no row: beyond the range, or the worse of two with one number
            // (unless both say the same).
            QStringList sameValues;
            for (int i = 1; i < cols.size(); ++i)
                sameValues << QStringLiteral("w.v%1 IS p.v%1").arg(i);
            if (q.exec(QStringLiteral("SELECT p.cid, p.rk = 1 FROM temp.brivo_piece p WHERE NOT (%1) AND NOT EXISTS "
                                      "(SELECT 1 FROM temp.brivo_piece w WHERE w.cid = p.cid AND w.rk = 1 AND "
                                      "typeof(p.cid) = 'integer' AND p.cid BETWEEN 1 AND %2 AND %3) ORDER BY p.cid")
                           .arg(rowPiece)
                           .arg(top)
                           .arg(sameValues.join(QStringLiteral(" AND "))))) {
                while (q.next()) {
                    ++to.discarded;
                    name(q.value(1).toBool()
                            ? QStringLiteral("numero di registrazione fuori dall'intervallo noto (1-%1): dati "
                                             "danneggiati scartati")
                                  .arg(top)
                            : QStringLiteral("seconda riga con lo stesso numero, danneggiata: scartata"),
                        q.value(0).toLongLong());
                }
            }
            q.finish();
        }
        logIfFailed(c.run(QStringLiteral("DROP TABLE IF EXISTS temp.brivo_piece")), lcShell());

        const QVector<qint64> present = c.ids(t->name());
        to.recovered = present.size();
        const qint64 seq = c.scratchSequence(t->name());
        // The sequence of the damaged file counts only as far as it is plausible itself.
        to.highest = std::max({ seq > top && plausibleTop({ seq }, top) == seq ? seq : 0, top, knownTop });
        to.lost = countLost(present, to.highest, earlier);
        // New rows never take the number of a lost one: a station still holding it would write over
        // another record.
        if (to.highest > 0) {
            const QString name = t->name();
            QSqlQuery seqQuery(db.sql());
            seqQuery.prepare(QStringLiteral("UPDATE main.sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"));
            seqQuery.addBindValue(to.highest);
            seqQuery.addBindValue(name);
            seqQuery.addBindValue(to.highest);
            seqQuery.exec();
            seqQuery.prepare(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?, ? "
                                            "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?)"));
            seqQuery.addBindValue(name);
            seqQuery.addBindValue(to.highest);
            seqQuery.addBindValue(name);
            seqQuery.exec();
            seqQuery.finish();
        }
        out.tables.push_back(to);
    }
    if (haveLost) {
        QString rest
            = QStringLiteral("SELECT count(*) FROM scratch.%1 l WHERE l.%2 IS NOT NULL").arg(kLostTable).arg(Field::id);
        if (!attributed.isEmpty())
            rest += QStringLiteral(" AND NOT (%1)").arg(attributed.join(QStringLiteral(" OR ")));
        if (auto n = c.count(rest); n)
            out.unattributed = n.value();
    }
    if (auto r = c.run(QStringLiteral("COMMIT")); !r) {
        logIfFailed(c.run(QStringLiteral("ROLLBACK")), lcShell());
        return r.error();
    }
    logIfFailed(c.run(QStringLiteral("DETACH DATABASE scratch")), lcShell());
    if (haveKnown)
        logIfFailed(c.run(QStringLiteral("DETACH DATABASE known")), lcShell());
    return out;
}

qint64 countLost(const QVector<qint64>& present, qint64 highest, const QVector<qint64>* known)
{
    if (highest <= 0)
        return 0;
    const qint64 knownTop = known && !known->isEmpty() ? known->last() : 0;
    auto upTo = [](const QVector<qint64>& ids, qint64 limit) {
        return qint64(std::upper_bound(ids.cbegin(), ids.cend(), limit) - ids.cbegin());
    };
    const qint64 presentAll = upTo(present, highest);
    // Up to the copy's top only the copy's numbers existed; above it every number did.
    const qint64 presentLow = upTo(present, std::min(knownTop, highest));
    qint64 lost = (highest - std::min(knownTop, highest)) - (presentAll - presentLow);
    if (known && knownTop > 0) {
        qint64 missing = 0;
        auto p = present.cbegin();
        for (qint64 id : *known) {
            if (id > highest)
                break;
            p = std::lower_bound(p, present.cend(), id);
            if (p == present.cend() || *p != id)
                ++missing;
        }
        lost += missing;
    } else {
        lost = highest - presentAll;
    }
    return std::max<qint64>(lost, 0);
}

qint64 plausibleTop(const QVector<qint64>& sortedIds, qint64 knownTop)
{
    // Record numbers are given one after the other; only a rebuild's purge (which the earlier copy
    // shows) or rows lost leave gaps, never one wider than the rows the table holds plus a margin.
    constexpr qint64 kMargin = 1000;
    qint64 top = std::max<qint64>(knownTop, 0);
    qint64 taken = 0;
    for (qint64 id : sortedIds) {
        if (id <= 0)
            continue;
        if (id > top + kMargin + taken)
            break;
        top = std::max(top, id);
        ++taken;
    }
    return top;
}

} // namespace SqliteRecovery

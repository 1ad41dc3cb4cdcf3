// Figures of trust, measured on the real backends with real processes: stations committing the
// same and distinct cards, stations and copies killed at random moments. A short run is part of
// every test run; BRIVO_RELIABILITY_ROUNDS sets a longer one (make reliability), and
// BRIVO_RELIABILITY_SEED repeats the random moments of an earlier run. The table at the end:
//   lost          what a writer was told was done and is not there afterwards
//   torn          half a commit, or a copy or file found half made
//   false alarms  damage reported where there is none, or a commit refused without any conflict
//   repair lost   rows on intact pages that a repair did not bring back whole
//   unnamed       rows of the damaged bytes that came back altered without the repair naming them,
//                 or lost without the repair counting them (a repair that says all is well counts)
//   refused       repairs that did not run, and commits refused right after a kill, for another
//                 station at work (a killed one's transaction not yet undone): kept out of the rest
#include "../shell/ShellFixture.h"
#include "common/PageDamage.h"
#include "common/CliRun.h"
#include "common/TestInfoBase.h"

#include "infobase/Database.h"
#include "shell/EndWork.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Mirroring.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace {

struct Figures
{
    QString scenario;
    qint64 runs = 0;
    qint64 lost = 0;
    qint64 torn = 0;
    qint64 falseAlarms = 0;
    qint64 repairLost = 0;
    qint64 unnamed = 0;
    qint64 refused = 0;
};

QString helper() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("helper_station")); }

// A day text as the cards store them (blanks between the slots), the number in its first slot.
QString dayText(qint64 n)
{
    QString text(254, QLatin1Char(' '));
    text.replace(0, 20, QString::number(n).rightJustified(20, QLatin1Char('0')));
    return text;
}

// Cards of their own for the stations, each starting at 0.
QVector<qint64> addCards(Database& db, int n)
{
    QVector<qint64> ids;
    for (int i = 0; i < n; ++i) {
        Record r(&Schema::monthcrd());
        r.setValue(QStringLiteral("anno"), 2100 + i);
        r.setValue(QStringLiteral("mese"), 1);
        r.setValue(QStringLiteral("howmany"), 0);
        r.setValue(QStringLiteral("g01"), dayText(0));
        r.setValue(QStringLiteral("k31"), dayText(0));
        auto id = db.insert(r);
        if (!id)
            return {};
        ids << id.value();
    }
    return ids;
}

// One station process and what it said.
struct Station
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray pending;
    qint64 lastOk = 0;
    qint64 oks = 0;
    qint64 refusals = 0;
    QStringList copies;

    void read()
    {
        pending += process->readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.startsWith("OK ")) {
                lastOk = qMax(lastOk, line.mid(3).toLongLong());
                ++oks;
            } else if (line == "RIF") {
                ++refusals;
            } else if (line.startsWith("COPIA ")) {
                copies << QString::fromUtf8(line.mid(6));
            }
        }
    }
};

// Starts the stations, kills each at its own moment (never when killAfterMs is empty), and waits
// for all of them, reading what they say.
void runStations(std::vector<Station>& stations,
    const QList<QStringList>& args,
    const QList<int>& killAfterMs,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    stations.clear();
    stations.resize(args.size());
    for (int i = 0; i < args.size(); ++i) {
        stations[i].process->setProcessEnvironment(env);
        stations[i].process->start(helper(), args.at(i));
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool running = false;
        for (int i = 0; i < int(stations.size()); ++i) {
            QProcess& p = *stations[i].process;
            if (p.state() == QProcess::NotRunning)
                continue;
            running = true;
            p.waitForReadyRead(5);
            stations[i].read();
            if (!killAfterMs.isEmpty() && clock.elapsed() >= killAfterMs.at(i)) {
                p.kill();
                p.waitForFinished(10000);
            }
        }
        if (!running || clock.elapsed() > 300000)
            break;
    }
    for (Station& s : stations) {
        s.process->waitForFinished(10000);
        s.read();
    }
}

// What a card holds now: its counter, and whether its two day texts agree with it.
struct CardState
{
    qint64 value = -1;
    bool whole = false;
};

CardState readCard(Database& db, qint64 id)
{
    CardState s;
    auto r = db.readRow(Schema::monthcrd(), id);
    if (!r)
        return s;
    s.value = r->integer(QStringLiteral("howmany"));
    s.whole = r->value(QStringLiteral("g01")).toString() == dayText(s.value)
        && r->value(QStringLiteral("k31")).toString() == dayText(s.value);
    return s;
}

// Which rows depend on which page of a SQLite file: the rows of a table's leaf page, and the row
// whose overflow chain runs through a page. Interior pages hold no rows: the rows below a damaged
// interior page are still on disk, and a repair must bring them back.
struct PageMap
{
    int pageSize = 0;
    std::map<int, std::vector<std::pair<QString, qint64>>> rows; // page -> (table, id)
    std::set<int> treePages; // pages of the tables and indexes
};

quint32 be(const uchar* p, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

qint64 varint(const uchar* p, int& used)
{
    qint64 v = 0;
    for (used = 1; used <= 9; ++used) {
        const uchar b = p[used - 1];
        if (used == 9)
            return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return v;
    }
    return v;
}

PageMap mapPages(const QString& file)
{
    PageMap map;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return map;
    const QByteArray data = f.readAll();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    map.pageSize = int(be(bytes + 16, 2));
    if (map.pageSize == 1)
        map.pageSize = 65536;
    const int usable = map.pageSize - bytes[20];
    const int pages = int(data.size() / map.pageSize);
    std::vector<std::tuple<QString, int, bool>> roots;
    {
        const QString name = QStringLiteral("pages-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(
                        QStringLiteral("SELECT type, name, tbl_name, rootpage FROM sqlite_master WHERE rootpage > 0")))
                    while (q.next())
                        roots.emplace_back(
                            q.value(2).toString(), q.value(3).toInt(), q.value(0).toString() == QLatin1String("table"));
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    std::set<int> seen;
    std::function<void(int, const QString&, bool)> walk = [&](int page, const QString& table, bool isTable) {
        if (page < 1 || page > pages || !seen.insert(page).second)
            return;
        map.treePages.insert(page);
        const uchar* p = bytes + qint64(page - 1) * map.pageSize;
        const int h = page == 1 ? 100 : 0;
        const int type = p[h];
        const int cells = int(be(p + h + 3, 2));
        const bool interior = type == 0x05 || type == 0x02;
        const int pointers = h + (interior ? 12 : 8);
        for (int c = 0; c < cells; ++c) {
            const int at = int(be(p + pointers + 2 * c, 2));
            if (at <= 0 || at >= map.pageSize)
                continue;
            if (interior) {
                walk(int(be(p + at, 4)), table, isTable);
                continue;
            }
            if (type != 0x0D)
                continue; // an index leaf: no rows of its own
            int used = 0;
            const qint64 payload = varint(p + at, used);
            int used2 = 0;
            const qint64 id = varint(p + at + used, used2);
            map.rows[page].push_back({ table, id });
            const int maxLocal = usable - 35;
            if (payload <= maxLocal)
                continue;
            const int minLocal = (usable - 12) * 32 / 255 - 23;
            const int k = int(minLocal + (payload - minLocal) % (usable - 4));
            const int local = k <= maxLocal ? k : minLocal;
            int overflow = int(be(p + at + used + used2 + local, 4));
            std::set<int> chain;
            while (overflow >= 1 && overflow <= pages && chain.insert(overflow).second) {
                map.rows[overflow].push_back({ table, id });
                map.treePages.insert(overflow);
                overflow = int(be(bytes + qint64(overflow - 1) * map.pageSize, 4));
            }
        }
        if (interior)
            walk(int(be(p + h + 8, 4)), table, isTable);
    };
    for (const auto& [table, root, isTable] : roots)
        walk(root, table, isTable);
    return map;
}

// Every row of the five tables as stored, by table and id.
using Rows = std::map<QString, std::map<qint64, QVariantList>>;
Rows allRows(const QString& file)
{
    Rows rows;
    for (const TableDef* t : Schema::infoBaseTables())
        rows[t->name()] = ShellFixture::rawRows(file, *t);
    return rows;
}

// Overwrites one page, picked at random among those of the tables (and indexes) but the first,
// with random bytes; returns the rows that lived on it. `only` keeps the choice to one table.
std::set<std::pair<QString, qint64>> damagePage(const QString& file, QRandomGenerator& random, const QString& only = {})
{
    const PageMap map = mapPages(file);
    std::vector<int> candidates;
    for (int page : map.treePages) {
        if (page == 1)
            continue;
        if (!only.isEmpty()) {
            const auto it = map.rows.find(page);
            if (it == map.rows.end() || it->second.empty() || it->second.front().first != only)
                continue;
        }
        candidates.push_back(page);
    }
    std::set<std::pair<QString, qint64>> onPage;
    if (candidates.empty())
        return onPage;
    const int page = candidates.at(random.bounded(int(candidates.size())));
    if (qEnvironmentVariableIsSet("BRIVO_RELIABILITY_VERBOSE")) {
        const auto it = map.rows.find(page);
        std::printf("damaged page %d (%s)\n",
            page,
            it == map.rows.end() ? "no rows"
                                 : qPrintable(QStringLiteral("%1 rows, first %2 n. %3")
                                                  .arg(it->second.size())
                                                  .arg(it->second.front().first)
                                                  .arg(it->second.front().second)));
    }
    if (const auto it = map.rows.find(page); it != map.rows.end())
        onPage.insert(it->second.begin(), it->second.end());
    QByteArray noise(map.pageSize, Qt::Uninitialized);
    for (char& c : noise)
        c = char(random.bounded(256));
    QFile f(file);
    if (f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * map.pageSize))
        f.write(noise);
    return onPage;
}

// Overwrites 64 bytes with random ones, starting inside one cell picked at random among the cells
// of the tables' leaf pages; returns the rows whose cells the bytes reach.
std::set<std::pair<QString, qint64>> damageCell(const QString& file, QRandomGenerator& random)
{
    std::set<std::pair<QString, qint64>> hit;
    const PageMap map = mapPages(file);
    std::vector<std::pair<QString, qint64>> rows;
    for (const auto& [page, onPage] : map.rows) {
        for (const auto& row : onPage)
            rows.push_back(row);
    }
    if (rows.empty())
        return hit;
    const auto [table, id] = rows.at(random.bounded(int(rows.size())));
    const PageDamage::Cell cell = PageDamage::cellOf(file, table, id);
    if (cell.start < 0)
        return hit;
    QByteArray noise(64, Qt::Uninitialized);
    for (char& c : noise)
        c = char(random.bounded(256));
    // Inside the page: the bytes stay within the cells of one page.
    const qint64 page = cell.start / map.pageSize + 1;
    const qint64 from = std::min(cell.start + random.bounded(32), page * map.pageSize - noise.size());
    std::vector<std::pair<qint64, std::pair<QString, qint64>>> starts;
    for (const auto& row : map.rows.at(int(page))) {
        const PageDamage::Cell c = PageDamage::cellOf(file, row.first, row.second);
        if (c.start >= 0 && c.start / map.pageSize + 1 == page)
            starts.push_back({ c.start, row });
    }
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < starts.size(); ++i) {
        const qint64 end = i + 1 < starts.size() ? starts[i + 1].first : page * map.pageSize;
        if (starts[i].first < from + noise.size() && end > from)
            hit.insert(starts[i].second);
    }
    hit.insert({ table, id });
    PageDamage::writeAt(file, from, noise);
    return hit;
}

// Overwrites a page of the schema with random bytes: page 1 (the header with it) or one of its leaves.
void damageSchemaPage(const QString& file, QRandomGenerator& random)
{
    const QList<int> pages = PageDamage::pagesOf(file, QStringLiteral("sqlite_schema"));
    const int size = PageDamage::pageSize(PageDamage::readAll(file));
    const int page = pages.isEmpty() ? 1 : pages.at(random.bounded(int(pages.size())));
    QByteArray noise(size, Qt::Uninitialized);
    for (char& c : noise)
        c = char(random.bounded(256));
    PageDamage::writeAt(file, qint64(page - 1) * size, noise);
}

// What a repair said of the rows it could not bring back whole.
struct RepairSaid
{
    bool ran = false;
    bool success = false; // exit 0: nothing lost, nothing altered
    qint64 lost = 0;
    qint64 altered = 0;
    std::set<std::pair<QString, qint64>> named; // the altered rows it named ("TABLE n. ID")
};

RepairSaid said(const InfoBaseCheck::Report& report)
{
    RepairSaid r;
    r.ran = report.repaired;
    r.lost = report.lost();
    r.altered = report.altered();
    r.success = report.ok() && r.lost == 0 && r.altered == 0;
    static const QRegularExpression name(QStringLiteral("^(\\w+) n\\. (\\d+):"));
    // A file whose pages are sound but whose rows are not is not repaired: the check lists the rows.
    static const QRegularExpression listed(QStringLiteral("^\\s+(\\w+) n\\. (\\d+):"));
    for (const QString& line : report.repaired ? QStringList() : report.lines) {
        const auto m = listed.match(line);
        if (m.hasMatch() && !line.contains(QStringLiteral("scartat")))
            r.named.insert({ m.captured(1), m.captured(2).toLongLong() });
    }
    for (const auto& repair : report.repairs) {
        for (const QString& line : repair.alteredRows) {
            const auto m = name.match(line);
            // A piece discarded is no row of the table: a line that says only that names no row.
            static const QRegularExpression discarded(QStringLiteral(
                "numero di registrazione fuori dall'intervallo noto \\(1-\\d+\\): dati danneggiati scartati|seconda "
                "riga con lo stesso numero, danneggiata: scartata|[ ,]"));
            if (m.hasMatch() && !line.mid(m.capturedEnd()).remove(discarded).isEmpty())
                r.named.insert({ m.captured(1), m.captured(2).toLongLong() });
        }
    }
    return r;
}

// The same from what brivo-cli check printed and its exit code (only the first names are shown).
RepairSaid said(const QString& out, int code)
{
    RepairSaid r;
    r.ran = out.contains(QStringLiteral("INFOBASE riparato"));
    r.success = code == 0;
    static const QRegularExpression perse(QStringLiteral("INFOBASE riparato: \\d+ righe recuperate, (\\d+) perse"));
    static const QRegularExpression alterate(QStringLiteral("(\\d+) righe recuperate con contenuto alterato"));
    static const QRegularExpression name(
        QStringLiteral("^\\s+(\\w+) n\\. (\\d+):"), QRegularExpression::MultilineOption);
    if (const auto m = perse.match(out); m.hasMatch())
        r.lost = m.captured(1).toLongLong();
    if (const auto m = alterate.match(out); m.hasMatch())
        r.altered = m.captured(1).toLongLong();
    for (auto it = name.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        if (!out.mid(m.capturedStart(), out.indexOf(QLatin1Char('\n'), m.capturedStart()) - m.capturedStart())
                 .contains(QStringLiteral("scartat")))
            r.named.insert({ m.captured(1), m.captured(2).toLongLong() });
    }
    return r;
}

// The repair's word against the damage done: every row of the damaged bytes that came back altered
// is named (or, where only the first names are shown, counted), every one missing is counted lost,
// a repair that says all is well has lost and altered nothing, and no row named altered is one the
// damage never reached (a row whose damaged cell still gave its values back whole is rightly named:
// the repair cannot tell).
void judge(Figures& f,
    const Rows& before,
    const Rows& after,
    const std::set<std::pair<QString, qint64>>& damaged,
    const RepairSaid& r,
    bool namesAll)
{
    qint64 missing = 0;
    qint64 altered = 0;
    for (const auto& [table, id] : damaged) {
        if (!before.count(table))
            continue; // a table of the program's own bookkeeping
        const auto& was = before.at(table);
        const auto old = was.find(id);
        if (old == was.end())
            continue;
        const auto& now = after.at(table);
        const auto it = now.find(id);
        if (it == now.end()) {
            ++missing;
        } else if (it->second != old->second) {
            ++altered;
            if (namesAll && !r.named.count({ table, id })) {
                ++f.unnamed;
                int column = 0;
                while (column < old->second.size() && old->second.at(column) == it->second.value(column))
                    ++column;
                std::printf("altered and not named (%s): %s n. %lld, from column %d on: %s instead of %s\n",
                    qPrintable(f.scenario),
                    qPrintable(table),
                    id,
                    column,
                    qPrintable(QStringLiteral("[%1 chars, from char %2] ")
                                   .arg(it->second.value(column).toString().size())
                                   .arg([&] {
                                       const QString a = it->second.value(column).toString();
                                       const QString b = old->second.value(column).toString();
                                       int k = 0;
                                       while (k < a.size() && k < b.size() && a.at(k) == b.at(k))
                                           ++k;
                                       return k;
                                   }())
                        + it->second.value(column).toString().right(30).toHtmlEscaped()),
                    qPrintable(old->second.value(column).toString().right(30)));
            }
        }
    }
    if (missing > r.lost || (!namesAll && altered > r.altered) || (r.success && missing + altered > 0)) {
        ++f.unnamed;
        std::printf("not said (%s): %lld missing (%lld said lost), %lld altered (%lld said), exit %s\n",
            qPrintable(f.scenario),
            missing,
            r.lost,
            altered,
            r.altered,
            r.success ? "0" : "1");
    }
    for (const auto& [table, id] : r.named) {
        if (!before.count(table))
            continue;
        const auto& was = before.at(table);
        const auto& now = after.at(table);
        const auto old = was.find(id);
        const auto it = now.find(id);
        if (old != was.end() && it != now.end() && it->second == old->second && !damaged.count({ table, id })) {
            ++f.falseAlarms;
            std::printf("named altered but whole (%s): %s n. %lld\n", qPrintable(f.scenario), qPrintable(table), id);
        }
    }
    std::fflush(stdout);
}

// Rows that did not live on the damaged page and are missing or changed now.
qint64 rowsLostByRepair(const Rows& before,
    const Rows& after,
    const std::set<std::pair<QString, qint64>>& onPage,
    qint64* alteredOnPage = nullptr)
{
    qint64 lost = 0;
    for (const auto& [table, rows] : before) {
        const auto& now = after.at(table);
        for (const auto& [id, row] : rows) {
            const auto it = now.find(id);
            const bool same = it != now.end() && it->second == row;
            if (onPage.count({ table, id })) {
                if (alteredOnPage && it != now.end() && !same) {
                    ++*alteredOnPage;
                    int column = 0;
                    while (column < row.size() && column < it->second.size() && row.at(column) == it->second.at(column))
                        ++column;
                    std::printf("recovered altered from the damaged page: %s n. %lld, from column %d on\n",
                        qPrintable(table),
                        id,
                        column);
                }
                continue;
            }
            if (!same) {
                ++lost;
                std::printf("not brought back whole: %s n. %lld (%s)\n",
                    qPrintable(table),
                    id,
                    it == now.end() ? "missing" : "changed");
            }
        }
    }
    return lost;
}

// A command past its time is said with a code of its own (runCliAt gives -1 for a crash too).
CliRun cli(const QString& home, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BRIVO_CLI_PATH), QStringList { QStringLiteral("--home"), home } + args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(10000);
        return { -2, QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()), {} };
    }
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()), {} };
}

// A station with a base made by brivo-cli init and filled; the administrator's password file.
struct CliBase
{
    QTemporaryDir home;
    QString passwordFile;
    QString file;
    QStringList login;

    bool make(int employees, int cards)
    {
        passwordFile = home.filePath(QStringLiteral("pw.txt"));
        QFile pw(passwordFile);
        if (!pw.open(QIODevice::WriteOnly))
            return false;
        pw.write("SEGRETA1\n");
        pw.close();
        login = QStringList {
            QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), passwordFile
        };
        const QString ib = home.filePath(QStringLiteral("ib"));
        if (runCliAt(home.path(),
                { QStringLiteral("init"),
                    QStringLiteral("--infobase"),
                    ib,
                    QStringLiteral("--admin-password-file"),
                    passwordFile })
                .code
            != 0)
            return false;
        auto loc = Location::fromIbpath(ib, home.path());
        file = loc->file;
        auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("fill"));
        return db && ShellFixture::fill(*db.value(), employees, cards);
    }
};
} // namespace

// Counts a half-made thing and says what it was, so a long run tells where to look.
void tear(Figures& f, const QString& what)
{
    ++f.torn;
    std::printf("torn (%s): %s\n", qPrintable(f.scenario), qPrintable(what));
    std::fflush(stdout);
}

class TestReliability : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void concurrentCommits_data();
    void concurrentCommits();
    void killedCommits_data();
    void killedCommits();
    void killedBackups();
    void damagedPageThenRepair_data();
    void damagedPageThenRepair();
    void killedRepair();
    void repairWhileStationsAddRows();
    void cleanupTestCase();

private:
    int rounds() const { return m_rounds; }
    int randomMs(int from, int to) { return int(m_random.bounded(from, to)); }
    Figures& figures(const QString& scenario);

    int m_rounds = 1;
    QRandomGenerator m_random;
    std::vector<Figures> m_figures;
};

void TestReliability::initTestCase()
{
    m_rounds = qMax(1, qEnvironmentVariableIntValue("BRIVO_RELIABILITY_ROUNDS"));
    quint32 seed = quint32(qEnvironmentVariableIntValue("BRIVO_RELIABILITY_SEED"));
    if (seed == 0)
        seed = QRandomGenerator::system()->generate();
    m_random.seed(seed);
    std::printf("reliability: %d rounds, seed %u (BRIVO_RELIABILITY_SEED=%u repeats them)\n", m_rounds, seed, seed);
    QVERIFY(QFileInfo::exists(helper()));
}

Figures& TestReliability::figures(const QString& scenario)
{
    for (Figures& f : m_figures) {
        if (f.scenario == scenario)
            return f;
    }
    m_figures.push_back({ scenario });
    return m_figures.back();
}

void TestReliability::concurrentCommits_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("sameCard");
    for (const QString& b : TestInfoBase::backends()) {
        QTest::newRow(qPrintable(b + QStringLiteral(": four stations on one card"))) << b << true;
        QTest::newRow(qPrintable(b + QStringLiteral(": four stations on a card each"))) << b << false;
    }
}

void TestReliability::concurrentCommits()
{
    QFETCH(QString, backend);
    QFETCH(bool, sameCard);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    constexpr int kStations = 4;
    const QVector<qint64> cards = addCards(*db, sameCard ? 1 : kStations);
    QVERIFY(!cards.isEmpty());
    const int commits = 25 * rounds();
    QList<QStringList> args;
    for (int i = 0; i < kStations; ++i)
        args << QStringList { QStringLiteral("commit"),
            ib->ibpath(),
            QString::number(cards.at(sameCard ? 0 : i)),
            QString::number(commits) };
    std::vector<Station> stations;
    runStations(stations, args, {});

    Figures& f = figures(sameCard ? QStringLiteral("%1: 4 stations commit one card").arg(backend)
                                  : QStringLiteral("%1: 4 stations commit a card each").arg(backend));
    f.runs += kStations * commits;
    qint64 acknowledged = 0;
    for (int i = 0; i < kStations; ++i) {
        QCOMPARE(stations[i].process->exitCode(), 0);
        acknowledged += stations[i].oks;
        if (!sameCard) {
            // Nobody else touches this card: every refusal is a false alarm, every commit must show.
            f.falseAlarms += stations[i].refusals;
            const CardState s = readCard(*db, cards.at(i));
            f.lost += qAbs(s.value - stations[i].oks);
            f.torn += s.whole ? 0 : 1;
        }
    }
    if (sameCard) {
        const CardState s = readCard(*db, cards.first());
        f.lost += qAbs(s.value - acknowledged);
        f.torn += s.whole ? 0 : 1;
    }
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.torn, 0);
    QCOMPARE(f.falseAlarms, 0);
}

void TestReliability::killedCommits_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestReliability::killedCommits()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    constexpr int kStations = 3;
    QVector<qint64> cards;
    {
        auto db = ib->connect();
        cards = addCards(*db, kStations + 1);
        QVERIFY(!cards.isEmpty());
    }
    Figures& f = figures(QStringLiteral("%1: kill -9 during commits").arg(backend));
    qint64 checkAlarms = 0;
    QVector<qint64> before(kStations, 0);
    for (int round = 0; round < 4 * rounds(); ++round) {
        QList<QStringList> args;
        QList<int> killAt;
        for (int i = 0; i < kStations; ++i) {
            args << QStringList {
                QStringLiteral("commit"), ib->ibpath(), QString::number(cards.at(i)), QStringLiteral("100000")
            };
            killAt << randomMs(80, 700);
        }
        std::vector<Station> stations;
        runStations(stations, args, killAt);
        f.runs += kStations;
        // A killed station's commit may still be under way on the server: the figures are read once
        // the server has ended every session of the killed stations, as it does on its own.
        if (backend == QLatin1String("postgres")) {
            auto watcher = ib->connect(QStringLiteral("watcher"));
            QVERIFY(watcher);
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 60000) {
                auto others = watcher->scalar(QStringLiteral(
                    "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                    "pg_backend_pid() AND state IN ('active', 'idle in transaction', 'idle in transaction "
                    "(aborted)')"));
                QVERIFY(others);
                if (others.value().toInt() == 0)
                    break;
                QThread::msleep(20);
            }
        }
        // The check must not take an interrupted write for damage.
        if (backend == QLatin1String("sqlite")) {
            InfoBaseCheck::Options verify;
            verify.verifyOnly = true;
            const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), verify);
            if (report.damaged) {
                ++f.falseAlarms;
                ++checkAlarms;
                std::printf("false alarm (%s): %s\n",
                    qPrintable(f.scenario),
                    qPrintable(report.lines.join(QStringLiteral(" | "))));
            }
        }
        // A fresh station opens the base as the next one would (a hot journal is rolled back here).
        auto db = ib->connect();
        QVERIFY(db);
        for (int i = 0; i < kStations; ++i) {
            const CardState s = readCard(*db, cards.at(i));
            const qint64 acked = qMax(before.at(i), stations[i].lastOk);
            // The one commit in flight may or may not have made it; nothing before it may be missing.
            if (s.value < acked)
                f.lost += acked - s.value;
            if (s.value > acked + 1 || !s.whole)
                tear(f,
                    QStringLiteral("card %1 holds %2 (%3), last acknowledged %4")
                        .arg(cards.at(i))
                        .arg(s.value)
                        .arg(s.whole ? QStringLiteral("whole") : QStringLiteral("day texts disagree"))
                        .arg(acked));
            before[i] = s.value;
            // A refusal right after a kill is another station at work (the killed one's transaction
            // not yet undone by the server): counted apart; the check's verdict must never be wrong.
            f.refused += stations[i].refusals;
        }
        // The card nobody wrote stays as it was.
        const CardState untouched = readCard(*db, cards.last());
        if (untouched.value != 0 || !untouched.whole)
            tear(f, QStringLiteral("the card nobody wrote holds %1").arg(untouched.value));
    }
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.torn, 0);
    QCOMPARE(checkAlarms, 0);
    QCOMPARE(f.falseAlarms, 0);
}

void TestReliability::killedBackups()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 40));
    }
    QTemporaryDir home;
    QTemporaryDir systemTemp;
    const QString backup = QDir(home.path()).filePath(QStringLiteral("riserva"));
    {
        Session s(home.path());
        QVERIFY(s.openStation());
        s.memory().setValue(QStringLiteral("ibpath"), ib->ibpath());
        QVERIFY(s.memory().commit());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), systemTemp.path());
    Figures& f = figures(QStringLiteral("sqlite: kill -9 during the end-of-work copy"));
    QString newestComplete;
    auto usable = [](const QString& folder, const QString& table) {
        return InfoBaseCheck::checkFile(QDir(folder).filePath(table + QStringLiteral(".sqlite"))).consistent;
    };
    const QStringList tables = QStringLiteral(
        "USERS gmemory lmh monthcrd employee absence rotation card_history lmh_year lmh_every card_sequence "
        "worker_limit card_lock wish card_version worker_token")
                                   .split(u' ');
    for (int round = 0; round < 4 * rounds(); ++round) {
        std::vector<Station> stations;
        runStations(stations,
            { { QStringLiteral("backup"), home.path(), backup, QStringLiteral("1000") } },
            { randomMs(30, 900) },
            env);
        ++f.runs;
        if (!stations[0].copies.isEmpty())
            newestComplete = stations[0].copies.last();
        // Every file that stands in the backup folder is whole, and so is every generation.
        for (const QString& t : tables) {
            if (QFileInfo::exists(QDir(backup).filePath(t + QStringLiteral(".sqlite"))) && !usable(backup, t))
                tear(f, QStringLiteral("%1.sqlite in the backup folder").arg(t));
        }
        for (const QString& g : Mirroring::generations(backup)) {
            for (const QString& t : tables) {
                if (!usable(g, t))
                    tear(f, QStringLiteral("%1.sqlite in %2").arg(t, g));
            }
        }
        // The newest copy that was reported complete is still there, or a newer one is.
        if (!newestComplete.isEmpty()) {
            const QStringList kept = Mirroring::generations(backup);
            if (kept.isEmpty() || (!kept.contains(newestComplete) && kept.first() < newestComplete))
                ++f.lost;
        }
        if (!QDir(systemTemp.path()).isEmpty())
            tear(f,
                QStringLiteral("files in the system's temporary folder: %1")
                    .arg(QDir(systemTemp.path())
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                             .join(u' ')));
    }
    // The next copy clears whatever the killed ones left.
    {
        Session s(home.path());
        QVERIFY(s.openStation());
        s.computeInfoPath();
        QVERIFY(s.openInfoBase() && s.openAllTables());
        QVERIFY(EndWork::mirror(s).ok());
    }
    for (const QString& left :
        QDir(backup).entryList({ QStringLiteral(".brivo-lavoro-*") }, QDir::AllEntries | QDir::Hidden))
        tear(f, QStringLiteral("%1 left after the next copy").arg(left));
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.torn, 0);
}

void TestReliability::damagedPageThenRepair_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a random page") << QStringLiteral("page");
    QTest::newRow("64 bytes inside a random cell") << QStringLiteral("cell");
    QTest::newRow("a page of the schema, page 1 among them") << QStringLiteral("schema");
}

void TestReliability::damagedPageThenRepair()
{
    QFETCH(QString, damage);
    Figures& f = figures(damage == QLatin1String("page")
            ? QStringLiteral("sqlite: a random page damaged, then the repair")
            : damage == QLatin1String("cell") ? QStringLiteral("sqlite: 64 bytes of a cell damaged, then the repair")
                                              : QStringLiteral("sqlite: a schema page damaged, then the repair"));
    const int perRound = damage == QLatin1String("schema") ? 3 : 4;
    for (int round = 0; round < perRound * rounds(); ++round) {
        BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
        {
            auto db = ib->connect();
            QVERIFY(ShellFixture::fill(*db, 150, 24));
        }
        const QString file = ib->location().file;
        InfoBaseCheck::Options options;
        options.repairSeconds = 120;
        if (damage == QLatin1String("schema")) {
            // The schema is known from the copy a check leaves; a row written after it counts too.
            QVERIFY(InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), options).ok());
            auto db = ib->connect();
            QVERIFY(!addCards(*db, 1).isEmpty());
        }
        const Rows before = allRows(file);
        std::set<std::pair<QString, qint64>> damaged;
        if (damage == QLatin1String("page"))
            damaged = damagePage(file, m_random);
        else if (damage == QLatin1String("cell"))
            damaged = damageCell(file, m_random);
        else
            damageSchemaPage(file, m_random);
        const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), options);
        ++f.runs;
        if (report.lines.join(QLatin1Char('\n')).contains(QStringLiteral("tempo concesso")))
            tear(f, QStringLiteral("a repair past its time"));
        const Rows after = allRows(file);
        f.repairLost += rowsLostByRepair(before, after, damaged);
        const qint64 unnamedBefore = f.unnamed;
        judge(f, before, after, damaged, said(report), true);
        if (f.unnamed > unnamedBefore)
            std::printf("  what the check said: %s\n", qPrintable(report.lines.join(QStringLiteral(" | ")).left(1500)));
        if (!InfoBaseCheck::checkFile(file).consistent)
            tear(f,
                QStringLiteral("the base still damaged after the repair: %1")
                    .arg(report.lines.join(QStringLiteral(" | "))));
    }
    QCOMPARE(f.repairLost, 0);
    QCOMPARE(f.unnamed, 0);
    QCOMPARE(f.torn, 0);
    QCOMPARE(f.falseAlarms, 0);
}

void TestReliability::killedRepair()
{
    Figures& f = figures(QStringLiteral("sqlite: kill -9 during the repair, then again"));
    for (int round = 0; round < 2 * rounds(); ++round) {
        CliBase base;
        QVERIFY(base.make(150, 24));
        const Rows before = allRows(base.file);
        const auto onPage = damagePage(base.file, m_random);
        QTemporaryDir systemTemp;
        QProcess check;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), systemTemp.path());
        check.setProcessEnvironment(env);
        check.start(QStringLiteral(BRIVO_CLI_PATH),
            QStringList { QStringLiteral("--home"), base.home.path(), QStringLiteral("check") } + base.login);
        QVERIFY(check.waitForStarted());
        if (!check.waitForFinished(randomMs(20, 700))) {
            check.kill();
            check.waitForFinished(10000);
        }
        ++f.runs;
        if (!QDir(systemTemp.path()).isEmpty())
            tear(f, QStringLiteral("files in the system's temporary folder"));
        CliRun again = cli(base.home.path(), QStringList { QStringLiteral("check") } + base.login);
        // Users unreadable and no copy yet (the first check was killed before it made one): the
        // administrator repairs with --force, as the message says.
        if (again.out.contains(QStringLiteral("check --force")))
            again = cli(base.home.path(), { QStringLiteral("check"), QStringLiteral("--force") });
        const Rows after = allRows(base.file);
        f.repairLost += rowsLostByRepair(before, after, onPage);
        // The second check finds the base repaired by the first, or repairs it itself: what it says
        // is judged only when it repaired.
        if (again.out.contains(QStringLiteral("INFOBASE riparato")))
            judge(f, before, after, onPage, said(again.out, again.code), false);
        if (again.code == -2)
            tear(f, QStringLiteral("a repair past its time"));
        if (!InfoBaseCheck::checkFile(base.file).consistent)
            tear(f, QStringLiteral("the base still damaged after the second check: %1").arg(again.out));
    }
    QCOMPARE(f.repairLost, 0);
    QCOMPARE(f.unnamed, 0);
    QCOMPARE(f.torn, 0);
    QCOMPARE(f.falseAlarms, 0);
}

void TestReliability::repairWhileStationsAddRows()
{
    Figures& f = figures(QStringLiteral("sqlite: a repair while 4 stations add holidays"));
    for (int round = 0; round < rounds(); ++round) {
        CliBase base;
        QVERIFY(base.make(150, 24));
        const Rows before = allRows(base.file);
        const auto onPage = damagePage(base.file, m_random, QStringLiteral("monthcrd"));
        // Four stations adding holidays one command after the other, each on days of its own year.
        constexpr int kStations = 4;
        std::vector<std::unique_ptr<QProcess>> adders(kStations);
        std::vector<int> next(kStations, 0);
        std::vector<QDate> pending(kStations);
        std::vector<QDate> done;
        auto startNext = [&](int i) {
            pending[i] = QDate(2040 + i, 1, 1).addDays(next[i]++);
            adders[i] = std::make_unique<QProcess>();
            adders[i]->start(QStringLiteral(BRIVO_CLI_PATH),
                QStringList { QStringLiteral("--home"),
                    base.home.path(),
                    QStringLiteral("holiday"),
                    QStringLiteral("add"),
                    pending[i].toString(QStringLiteral("dd-MM-yyyy")),
                    QStringLiteral("Prova") }
                    + base.login);
        };
        // The repair first; the stations start adding once it holds the base (its notice stands beside
        // the file), so that it runs under their load instead of being refused for their sessions.
        QProcess repair;
        repair.setProcessChannelMode(QProcess::MergedChannels);
        constexpr qint64 kRepairMs = 60000;
        repair.start(QStringLiteral(BRIVO_CLI_PATH),
            QStringList { QStringLiteral("--home"), base.home.path(), QStringLiteral("check") } + base.login);
        QVERIFY(repair.waitForStarted());
        const QString notice = Database::repairNoticeFile(base.file);
        bool adding = false;
        qint64 roundRuns = 0;
        QByteArray repairOut;
        QElapsedTimer clock;
        clock.start();
        qint64 repairEnded = -1;
        while (repairEnded < 0 || clock.elapsed() < repairEnded + 1500) {
            if (repairEnded < 0) {
                repair.waitForFinished(2);
                repairOut += repair.readAll();
                if (repair.state() == QProcess::NotRunning)
                    repairEnded = clock.elapsed();
            }
            // A repair that does not end within its time counts as a failure of its own.
            if (repairEnded < 0 && clock.elapsed() > kRepairMs) {
                repair.kill();
                repair.waitForFinished(10000);
                tear(f, QStringLiteral("a repair past its time"));
                repairEnded = clock.elapsed();
            }
            if (!adding && (QFileInfo::exists(notice) || repairEnded >= 0)) {
                adding = true;
                for (int i = 0; i < kStations; ++i)
                    startNext(i);
            }
            if (!adding)
                continue;
            for (int i = 0; i < kStations; ++i) {
                if (adders[i]->state() != QProcess::NotRunning) {
                    adders[i]->waitForFinished(5);
                    continue;
                }
                ++roundRuns;
                if (adders[i]->exitStatus() == QProcess::NormalExit && adders[i]->exitCode() == 0)
                    done.push_back(pending[i]);
                startNext(i);
            }
        }
        repairOut += repair.readAll();
        for (auto& a : adders) {
            if (a)
                a->waitForFinished(30000);
        }
        for (int i = 0; i < kStations; ++i) {
            if (!adders[i])
                continue;
            ++roundRuns;
            if (adders[i]->exitCode() == 0)
                done.push_back(pending[i]);
        }
        // Only the rounds where the repair ran count; a refused one is said apart.
        const QString out = QString::fromUtf8(repairOut);
        const RepairSaid repaired = said(out, repair.exitCode());
        if (repaired.ran) {
            f.runs += roundRuns;
        } else {
            ++f.refused;
            std::printf("repair refused (%s): %s\n", qPrintable(f.scenario), qPrintable(out.simplified().right(300)));
        }
        // A refused repair is run again once the stations are done, as an administrator would; then
        // every holiday a station was told it added is there.
        const CliRun again = cli(base.home.path(), QStringList { QStringLiteral("check") } + base.login);
        std::set<QDate> present;
        {
            auto loc = Location::fromIbpath(QFileInfo(base.file).path(), base.home.path());
            auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("count"));
            QVERIFY(db);
            auto rows = db.value()->selectAll(QStringLiteral("lmh"));
            QVERIFY(rows);
            for (const Record& r : rows.value())
                present.insert(r.value(QStringLiteral("hdate")).toDate());
        }
        for (const QDate& d : done)
            f.lost += present.count(d) ? 0 : 1;
        const Rows after = allRows(base.file);
        f.repairLost += rowsLostByRepair(before, after, onPage);
        if (repaired.ran)
            judge(f, before, after, onPage, repaired, false);
        else if (again.out.contains(QStringLiteral("INFOBASE riparato")))
            judge(f, before, after, onPage, said(again.out, again.code), false);
        if (!InfoBaseCheck::checkFile(base.file).consistent)
            tear(f, QStringLiteral("the base still damaged after the repairs"));
    }
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.repairLost, 0);
    QCOMPARE(f.unnamed, 0);
    QCOMPARE(f.torn, 0);
    QCOMPARE(f.falseAlarms, 0);
}

void TestReliability::cleanupTestCase()
{
    std::printf("\n%-58s %7s %6s %6s %13s %12s %8s %8s\n",
        "scenario",
        "runs",
        "lost",
        "torn",
        "false alarms",
        "repair lost",
        "unnamed",
        "refused");
    for (const Figures& f : m_figures)
        std::printf("%-58s %7lld %6lld %6lld %13lld %12lld %8lld %8lld\n",
            qPrintable(f.scenario),
            f.runs,
            f.lost,
            f.torn,
            f.falseAlarms,
            f.repairLost,
            f.unnamed,
            f.refused);
    std::fflush(stdout);
}

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"

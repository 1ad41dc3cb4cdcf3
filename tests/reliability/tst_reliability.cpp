// Figures of trust, measured on the real backends with real processes: stations committing the
// same and distinct cards, stations and copies killed at random moments. A short run is part of
// every test run; BRIVO_RELIABILITY_ROUNDS sets a longer one (make reliability), and
// BRIVO_RELIABILITY_SEED repeats the random moments of an earlier run. The table at the end:
//   lost          what a writer was told was done and is not there afterwards
//   torn          half a commit, or a copy or file found half made
//   false alarms  damage reported where there is none, or a commit refused without any conflict
//   repair lost   rows on intact pages that a repair did not bring back whole
#include "../shell/ShellFixture.h"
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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
                ++f.torn;
            before[i] = s.value;
            // A refusal right after a kill (the killed station's transaction not yet undone by the
            // server) is counted, but only the check's verdict must never be wrong.
            f.falseAlarms += stations[i].refusals;
        }
        // The card nobody wrote stays as it was.
        const CardState untouched = readCard(*db, cards.last());
        f.torn += untouched.value == 0 && untouched.whole ? 0 : 1;
    }
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.torn, 0);
    QCOMPARE(checkAlarms, 0);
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
        "USERS gmemory lmh monthcrd employee absence rotation card_history lmh_year lmh_every card_sequence")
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

void TestReliability::damagedPageThenRepair()
{
    Figures& f = figures(QStringLiteral("sqlite: a random page damaged, then the repair"));
    for (int round = 0; round < 4 * rounds(); ++round) {
        BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
        {
            auto db = ib->connect();
            QVERIFY(ShellFixture::fill(*db, 150, 24));
        }
        const QString file = ib->location().file;
        const Rows before = allRows(file);
        const auto onPage = damagePage(file, m_random);
        InfoBaseCheck::Options options;
        (void)InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), options);
        ++f.runs;
        f.repairLost += rowsLostByRepair(before, allRows(file), onPage, &f.torn);
    }
    // Rows recovered altered from the damaged page itself are counted as torn and not held
    // against the repair: SQLite's recovery keeps what it can of such a row.
    QCOMPARE(f.repairLost, 0);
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
        f.torn += QDir(systemTemp.path()).isEmpty() ? 0 : 1;
        const CliRun again = runCliAt(base.home.path(), QStringList { QStringLiteral("check") } + base.login);
        f.repairLost += rowsLostByRepair(before, allRows(base.file), onPage, &f.torn);
        if (again.code != 0 && !InfoBaseCheck::checkFile(base.file).consistent)
            ++f.torn;
    }
    // Rows recovered altered from the damaged page itself are counted as torn and not held
    // against the repair: SQLite's recovery keeps what it can of such a row.
    QCOMPARE(f.repairLost, 0);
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
        for (int i = 0; i < kStations; ++i)
            startNext(i);
        QProcess repair;
        constexpr qint64 kRepairMs = 30000;
        bool repairStarted = false;
        QElapsedTimer clock;
        clock.start();
        qint64 repairEnded = -1;
        while (repairEnded < 0 || clock.elapsed() < repairEnded + 1500) {
            if (!repairStarted && clock.elapsed() > 400) {
                repair.start(QStringLiteral(BRIVO_CLI_PATH),
                    QStringList { QStringLiteral("--home"), base.home.path(), QStringLiteral("check") } + base.login);
                repairStarted = true;
            }
            if (repairStarted && repairEnded < 0)
                repair.waitForFinished(1);
            if (repairStarted && repairEnded < 0 && repair.state() == QProcess::NotRunning)
                repairEnded = clock.elapsed();
            // A repair that does not end within its time counts as a failure of its own.
            if (repairStarted && repairEnded < 0 && clock.elapsed() > kRepairMs) {
                repair.kill();
                repair.waitForFinished(10000);
                ++f.torn;
                repairEnded = clock.elapsed();
            }
            for (int i = 0; i < kStations; ++i) {
                if (adders[i]->state() != QProcess::NotRunning) {
                    adders[i]->waitForFinished(5);
                    continue;
                }
                ++f.runs;
                if (adders[i]->exitStatus() == QProcess::NormalExit && adders[i]->exitCode() == 0)
                    done.push_back(pending[i]);
                startNext(i);
            }
        }
        for (auto& a : adders)
            a->waitForFinished(30000);
        for (int i = 0; i < kStations; ++i) {
            ++f.runs;
            if (adders[i]->exitCode() == 0)
                done.push_back(pending[i]);
        }
        // A repair refused while the stations worked is run again once they are done, as an
        // administrator would; then every holiday a station was told it added is there.
        (void)runCliAt(base.home.path(), QStringList { QStringLiteral("check") } + base.login);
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
        f.repairLost += rowsLostByRepair(before, allRows(base.file), onPage);
    }
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.repairLost, 0);
}

void TestReliability::cleanupTestCase()
{
    std::printf("\n%-58s %7s %6s %6s %13s %12s\n", "scenario", "runs", "lost", "torn", "false alarms", "repair lost");
    for (const Figures& f : m_figures)
        std::printf("%-58s %7lld %6lld %6lld %13lld %12lld\n",
            qPrintable(f.scenario),
            f.runs,
            f.lost,
            f.torn,
            f.falseAlarms,
            f.repairLost);
    std::fflush(stdout);
}

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"

// Figures of trust, measured on the real backends with real processes: stations committing the
// same and distinct cards, stations and copies killed at random moments. A short run is part of
// every test run; BRIVO_RELIABILITY_ROUNDS sets a longer one (make reliability), and
// BRIVO_RELIABILITY_SEED repeats the random moments of an earlier run. The table at the end:
//   lost          what a writer was told was done and is not there afterwards
//   torn          half a commit, or a copy or file found half made
//   false alarms  damage reported where there is none, or a commit refused without any conflict
//   repair lost   rows on intact pages that a repair did not bring back whole
#include "../shell/ShellFixture.h"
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
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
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

QString dayText(qint64 n) { return QString::number(n).rightJustified(254, QLatin1Char('0')); }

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

} // namespace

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
            f.falseAlarms += report.damaged ? 1 : 0;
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
            f.falseAlarms += stations[i].refusals;
        }
        // The card nobody wrote stays as it was.
        const CardState untouched = readCard(*db, cards.last());
        f.torn += untouched.value == 0 && untouched.whole ? 0 : 1;
    }
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.torn, 0);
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
    const QStringList tables = QStringLiteral("USERS gmemory lmh monthcrd employee").split(u' ');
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
                ++f.torn;
        }
        for (const QString& g : Mirroring::generations(backup)) {
            for (const QString& t : tables)
                f.torn += usable(g, t) ? 0 : 1;
        }
        // The newest copy that was reported complete is still there, or a newer one is.
        if (!newestComplete.isEmpty()) {
            const QStringList kept = Mirroring::generations(backup);
            if (kept.isEmpty() || (!kept.contains(newestComplete) && kept.first() < newestComplete))
                ++f.lost;
        }
        f.torn += QDir(systemTemp.path()).isEmpty() ? 0 : 1;
    }
    // The next copy clears whatever the killed ones left.
    {
        Session s(home.path());
        QVERIFY(s.openStation());
        s.computeInfoPath();
        QVERIFY(s.openInfoBase() && s.openAllTables());
        QVERIFY(EndWork::mirror(s).ok());
    }
    f.torn += QDir(backup).entryList({ QStringLiteral(".brivo-lavoro-*") }, QDir::AllEntries | QDir::Hidden).size();
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.torn, 0);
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

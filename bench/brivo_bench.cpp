// `make bench`: builds the data set once, runs every benchmark program with its repetitions
// interleaved at random (each measure beside its baseline in the same program and run), times the
// two whole processes against their bare twins in alternating rounds, and prints one table of
// medians, ratios and goals. A missed goal is reported, never an error: benchmarks only measure.
#include "BenchData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Peak memory of a child is only known to whoever waits for it: the whole-process rounds spawn
// and reap their children themselves (this tool runs on the Linux build machines only).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

// POSIX leaves it to the program to declare this; spawnAndWait copies the entries into each
// child's environment.
extern char** environ;

namespace {

// Both counts are lowered by --quick in main before anything runs. runBenchProgram also compares
// its own argument with this one to choose the time per repetition.
int g_repetitions = 9;
int g_rounds = 15;

// One median with its unit. Only formatValue reads the flag, so a ratio makes sense only between
// two values of the same kind.
struct Value
{
    double v = 0;
    bool memory = false; // KiB, else nanoseconds
};
// Keys are benchmark run names or Command names, the latter also with "/peak" appended. kRows
// looks values up by these exact strings, and a key never inserted shows as "n/a".
QMap<QString, Value> g_values;

// Picks the unit from the size, so cells of one column may differ in unit: 1,500 ns gives "1.5 us"
// and 2,345,678 ns gives "2.35 ms".
QString formatValue(const Value& x)
{
    if (x.memory)
        return QStringLiteral("%1 MiB").arg(x.v / 1024.0, 0, 'f', 1);
    if (x.v >= 1e9)
        return QStringLiteral("%1 s").arg(x.v / 1e9, 0, 'f', 2);
    // Decimals shrink as the number grows, keeping about three digits: 12,345,678 ns gives "12.3
    // ms" and 123,456,789 ns gives "123 ms".
    if (x.v >= 1e6)
        return QStringLiteral("%1 ms").arg(x.v / 1e6, 0, 'f', x.v >= 1e8 ? 0 : (x.v >= 1e7 ? 1 : 2));
    return QStringLiteral("%1 us").arg(x.v / 1e3, 0, 'f', x.v >= 1e5 ? 0 : 1);
}

// Brings every benchmark to nanoseconds so that values reported in different units can be divided.
// Any unit not tested here, an empty one included, counts as seconds.
double toNs(double t, const QString& unit)
{
    if (unit == QLatin1String("ns"))
        return t;
    if (unit == QLatin1String("us"))
        return t * 1e3;
    if (unit == QLatin1String("ms"))
        return t * 1e6;
    return t * 1e9;
}

// Runs one benchmark program to its end and adds its medians to g_values. With repetitions at 0
// the global count applies. A failure stores nothing, so the rows that need this program print
// "n/a".
bool runBenchProgram(const QString& program,
    const QProcessEnvironment& env,
    const QStringList& extra = {},
    int repetitions = 0)
{
    std::fprintf(stderr, "running %s ...\n", qPrintable(QFileInfo(program).fileName()));
    QProcess p;
    p.setProcessEnvironment(env);
    // Progress and errors go straight to the terminal, which leaves standard output holding the
    // JSON report alone.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // More repetitions than the global count get a shorter minimum time each, so the total stays
    // similar: 27 x 0.04 s is 1.08 s, against 9 x 0.1 s, which is 0.9 s.
    p.start(program,
        QStringList { QStringLiteral("--benchmark_format=json"),
            QStringLiteral("--benchmark_repetitions=%1").arg(repetitions > 0 ? repetitions : g_repetitions),
            QStringLiteral("--benchmark_enable_random_interleaving=true"),
            QStringLiteral("--benchmark_min_time=%1").arg(repetitions > g_repetitions ? 0.04 : 0.1),
            QStringLiteral("--benchmark_report_aggregates_only=true") }
            + extra);
    // The wait also returns false when the program could not be started or is still running after
    // ten minutes. The exit code means something only after a normal exit, hence the order of the
    // tests.
    if (!p.waitForFinished(10 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    const QJsonArray list = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(u"benchmarks").toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject b = v.toObject();
        // With aggregates only, each benchmark appears once per statistic (mean, median, standard
        // deviation and so on). Just the median is kept, and a benchmark that reported an error is
        // left out of the table.
        if (b.value(u"aggregate_name").toString() != QLatin1String("median") || b.contains(u"error_occurred"))
            continue;
        // Fixed iteration counts show in the name ("argon2idVerify/iterations:5").
        const QString name = b.value(u"run_name").toString().section(QStringLiteral("/iterations:"), 0, 0);
        // The time is expressed in the unit named by the same entry, so both must be read
        // together. The run name is the key because, unlike the entry's name, it has no "_median"
        // at its end.
        g_values.insert(name, { toNs(b.value(u"real_time").toDouble(), b.value(u"time_unit").toString()), false });
    }
    return true;
}

// The times and memory are also filled in for a child that exits with an error, so a caller must
// look at ok before using them.
struct ProcessRun
{
    double wallNs = 0;
    double peakKiB = 0;
    bool ok = false;
};

// Starts the program with the inherited environment plus extraEnv, sends its output to logFile and
// blocks until it ends. There is no time limit, so the command must finish by itself.
ProcessRun
spawnAndWait(const QString& program, const QStringList& args, const QStringList& extraEnv, const QString& logFile)
{
    // Owns every argument and environment string for the call. It must be complete before pointers
    // into it are taken, because a growing vector moves its strings and would leave those pointers
    // dangling.
    std::vector<std::string> store;
    store.push_back(program.toStdString());
    for (const QString& a : args)
        store.push_back(a.toStdString());
    // Taken between the arguments and the environment, this count marks where one ends and the
    // other begins in store.
    const size_t argc = store.size();
    for (char** e = environ; *e; ++e)
        store.emplace_back(*e);
    for (const QString& e : extraEnv)
        store.push_back(e.toStdString());
    std::vector<char*> argv, envp;
    // With a program and two arguments argc is 3: entries 0 to 2 go to argv and the rest to envp.
    for (size_t i = 0; i < store.size(); ++i)
        (i < argc ? argv : envp).push_back(store[i].data());
    // posix_spawn finds the end of both arrays by a null pointer, as it receives no counts.
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = logFile.toStdString();
    // The actions run in the child in the order added. Standard output must be opened on the log
    // first, so that the duplicate made next sends standard error there too.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ProcessRun run;
    timespec t0 {}, t1 {};
    // Read after the strings and file actions are ready, so the measured time covers creating the
    // process, its run and its reaping, and none of this preparation.
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. No child exists then, so there is nothing to
    // wait for, and the run goes back with ok still false.
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    // Reaps this very child and gets its own usage. getrusage with RUSAGE_CHILDREN would give the
    // largest peak among all children reaped so far, which would hide the smaller ones.
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    run.wallNs = double(t1.tv_sec - t0.tv_sec) * 1e9 + double(t1.tv_nsec - t0.tv_nsec);
    // Linux reports ru_maxrss in KiB, the unit Value expects for memory.
    run.peakKiB = double(usage.ru_maxrss);
    // A child ended by a signal has no exit status, so WIFEXITED must be tested first.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Takes its own copy because it sorts. An even count gives the mean of the middle two: 1, 3, 5, 9
// gives 4.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One process to time. The args leave out the program, which spawnAndWait puts first, and env
// holds "NAME=value" strings.
struct Command
{
    QString name; // key prefix in the table
    QString program;
    QStringList args;
    QStringList env;
};

// Brivo's process and its bare twin in alternating order, round after round.
bool compareProcesses(const Command& brivo, const Command& bare, const QString& logDir)
{
    std::fprintf(stderr, "timing %s and %s, %d rounds ...\n", qPrintable(brivo.name), qPrintable(bare.name), g_rounds);
    // Index 0 is Brivo and index 1 its twin, here and in both, whatever order a round runs them
    // in.
    std::vector<double> wall[2], peak[2];
    const Command* both[2] = { &brivo, &bare };
    for (int round = 0; round < g_rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs 0 then 1, round 1 runs 1 then 0. Neither is constantly the one to go
            // first, so warm caches and slow drift of the machine weigh on both alike.
            const int which = (round + k) % 2;
            const Command& c = *both[which];
            // The log is truncated at each start, so after a failure it holds the output of the
            // failed run only.
            const QString log = QDir(logDir).filePath(c.name + QStringLiteral(".log"));
            const ProcessRun r = spawnAndWait(c.program, c.args, c.env, log);
            if (!r.ok) {
                QFile f(log);
                f.open(QIODevice::ReadOnly);
                std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(c.name), f.readAll().constData());
                // One failed run ends the comparison before any median is stored, so no row is
                // computed from a partial series.
                return false;
            }
            wall[which].push_back(r.wallNs);
            peak[which].push_back(r.peakKiB);
        }
    }
    for (int which = 0; which < 2; ++which) {
        g_values.insert(both[which]->name, { median(wall[which]), false });
        g_values.insert(both[which]->name + QStringLiteral("/peak"), { median(peak[which]), true });
    }
    return true;
}

// How a row is judged: Ratio limits Brivo divided by its baseline, AboveMs the extra time over the
// baseline, PeakMiB Brivo's own memory without regard to the baseline. None shows values with no
// verdict.
enum class Goal { None, Ratio, AboveMs, PeakMiB };

// The unit of limit follows goal: a factor, milliseconds or MiB. It is not read for Goal::None.
struct Row
{
    const char* measure;
    const char* brivo;
    const char* baseline; // empty: for information, no baseline
    Goal goal;
    double limit;
};

// The second and third columns must match the keys of g_values letter for letter, or the cell
// becomes "n/a". Baselines may be shared, and the card list is measured against its own smaller
// size.
const Row kRows[] = {
    { "layer commit of a card, SQLite", "BM_LayerCommit/sqlite", "BM_RawUpdate/sqlite", Goal::Ratio, 1.2 },
    { "layer commit of a card, PostgreSQL", "BM_LayerCommit/postgresql", "BM_RawUpdate/postgresql", Goal::Ratio, 1.2 },
    { "confirm of a card, SQLite", "BM_Confirm/sqlite", "BM_RawUpdate/sqlite", Goal::Ratio, 1.2 },
    { "confirm of a card, PostgreSQL", "BM_Confirm/postgresql", "BM_RawUpdate/postgresql", Goal::Ratio, 1.2 },
    { "move to another card / bare 31x7 refill", "BM_MoveToCard", "BM_BareRefill", Goal::Ratio, 1.2 },
    { "whole-staff generation / plain loops", "BM_GenerateMonth", "BM_BareGenerate", Goal::None, 0 },
    { "statistics of a card / plain count", "BM_Statistics", "BM_BareCount", Goal::None, 0 },
    { "worksheet PDF in process / bare PDF", "BM_WorksheetPdf", "BM_BarePdf", Goal::None, 0 },
    { "opening the roster form / bare form", "BM_OpenForm", "BM_BareForm", Goal::None, 0 },
    { "card list, 360 cards / 12 cards", "BM_CardList/360", "BM_CardList/12", Goal::Ratio, 1.5 },
    { "brivo start to first window / bare window", "start", "bare-window", Goal::Ratio, 1.2 },
    { "brivo start, peak memory / bare window", "start/peak", "bare-window/peak", Goal::Ratio, 1.5 },
    { "print worksheet, whole process / bare PDF", "print", "bare-pdf", Goal::AboveMs, 60 },
    { "print worksheet, peak memory / bare PDF", "print/peak", "bare-pdf/peak", Goal::PeakMiB, 40 },
    { "login password check (Argon2id), info", "argon2idVerify", "", Goal::None, 0 },
    { "synopsis opening with TLSTATUS, info", "BM_StatusTableOpening", "", Goal::None, 0 },
};

// Turns every row into text first, since the column widths are known only once all cells exist,
// then prints them in the order of kRows.
void printTable()
{
    const QStringList heading { QStringLiteral("measure"),
        QStringLiteral("Brivo"),
        QStringLiteral("baseline"),
        QStringLiteral("ratio"),
        QStringLiteral("goal"),
        QStringLiteral("met") };
    QVector<QStringList> lines { heading };
    for (const Row& row : kRows) {
        const QString brivo = QString::fromLatin1(row.brivo);
        const QString baseline = QString::fromLatin1(row.baseline);
        // value() returns a zero Value for a missing key, so these flags are what tells "not
        // measured" from a measured number.
        const bool hasB = g_values.contains(brivo);
        const bool hasBase = !baseline.isEmpty() && g_values.contains(baseline);
        const Value b = g_values.value(brivo);
        const Value base = g_values.value(baseline);
        QString ratio = QStringLiteral("-"), goal = QStringLiteral("-"), met = QStringLiteral("-");
        if (hasB && hasBase && base.v > 0)
            ratio = QStringLiteral("%1x").arg(b.v / base.v, 0, 'f', 2);
        switch (row.goal) {
        case Goal::None:
            break;
        case Goal::Ratio:
            goal = QStringLiteral("<= %1x").arg(row.limit, 0, 'f', 1);
            // Judged on the exact quotient, not on the two decimals shown: 1.204 prints as "1.20x"
            // yet misses a limit of 1.2.
            if (hasB && hasBase)
                met = b.v / base.v <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            break;
        case Goal::AboveMs:
            goal = QStringLiteral("<= +%1 ms").arg(row.limit);
            if (hasB && hasBase) {
                // Nanoseconds to milliseconds. With Brivo at 145 ms and the baseline at 100 ms the
                // cell reads "1.45x (+45.0 ms)", which meets a limit of 60.
                const double above = (b.v - base.v) / 1e6;
                // Only the plus sign is added by hand, as a negative number prints its own minus.
                ratio += QStringLiteral(" (%1%2 ms)")
                             .arg(above >= 0 ? QStringLiteral("+") : QString())
                             .arg(above, 0, 'f', 1);
                met = above <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            }
            break;
        case Goal::PeakMiB:
            goal = QStringLiteral("<= %1 MiB").arg(row.limit);
            // No baseline is needed for this verdict. The value is in KiB, so a limit of 40 MiB is
            // reached at 40,960.
            if (hasB)
                met = b.v / 1024.0 <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            break;
        }
        lines.push_back({ QString::fromLatin1(row.measure),
            hasB ? formatValue(b) : QStringLiteral("n/a"),
            baseline.isEmpty() ? QStringLiteral("-") : (hasBase ? formatValue(base) : QStringLiteral("n/a")),
            ratio,
            goal,
            met });
    }
    QVector<int> widths(heading.size(), 0);
    for (const QStringList& l : lines)
        for (int i = 0; i < l.size(); ++i)
            widths[i] = std::max(widths[i], int(l.at(i).size()));
    // The first column is aligned left and the numbers right, with two spaces between columns.
    // trimmed() removes the gap after the last one.
    auto print = [&](const QStringList& l) {
        QString text;
        for (int i = 0; i < l.size(); ++i)
            text += i == 0 ? l.at(i).leftJustified(widths[i] + 2)
                           : l.at(i).rightJustified(widths[i]) + QStringLiteral("  ");
        std::printf("%s\n", qPrintable(text.trimmed()));
    };
    std::printf("\nMedians of %d interleaved repetitions (storage: %d; whole processes: %d alternating rounds).\n",
        g_repetitions,
        g_repetitions * 3,
        g_rounds);
    print(lines.first());
    int total = 0;
    // Each column counts with its gap, and the last gap is taken off again below: widths 10 and 5
    // give 12 + 7 - 2 = 17 dashes.
    for (int w : widths)
        total += w + 2;
    std::printf("%s\n", std::string(size_t(total - 2), '-').c_str());
    for (int i = 1; i < lines.size(); ++i)
        print(lines.at(i));
}

} // namespace

// Works in two roles: started with --build-data it only builds one data set and exits, otherwise
// it runs the whole bench and starts itself in the first role for each data set.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The order is home directory, information base and number of cards, as buildInChild passes
    // them. A "-" stands for no information base path.
    if (args.size() == 5 && args.at(1) == QLatin1String("--build-data")) {
        const QString ibpath = args.at(3) == QLatin1String("-") ? QString() : args.at(3);
        if (auto r = BenchData::build(args.at(2), ibpath, args.at(4).toInt()); !r) {
            std::fprintf(stderr, "data set not built: %s %s\n", qPrintable(r.message()), qPrintable(r.error().cause));
            return 1;
        }
        return 0;
    }
    // Must come before the first use of the counts. The storage program's three-fold count falls
    // with them, from 27 to 9.
    if (args.contains(QStringLiteral("--quick"))) {
        g_repetitions = 3;
        g_rounds = 5;
    }
    // Holds the data sets, the password file, the logs and the PDFs, and deletes them all when
    // main returns. It must therefore outlive every child.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QElapsedTimer timer;
    timer.start();

    // The data set, once for the whole run, made by a child: the password hashing of the set-up
    // would otherwise stay in this process's peak memory, which every child it starts inherits as
    // its own starting peak.
    const QString big = dir.filePath(QStringLiteral("home360"));
    const QString small = dir.filePath(QStringLiteral("home12"));
    const QString pgAdmin = qEnvironmentVariable("BRIVO_TEST_PGURI");
    // An empty pgHome is the mark that PostgreSQL is left out, whether no server was given, the
    // database could not be created or its data set failed.
    QString pgName, pgHome;
    if (!pgAdmin.isEmpty()) {
        const QString uri = BenchData::createPgDatabase(pgAdmin, &pgName);
        if (!uri.isEmpty())
            pgHome = dir.filePath(QStringLiteral("home360pg"));
    } else {
        std::fprintf(stderr, "BRIVO_TEST_PGURI not set: the PostgreSQL measures are left out\n");
    }
    std::fprintf(stderr,
        "building the data set (%d workers, %d holidays, %d cards) ...\n",
        BenchData::kWorkers,
        BenchData::kHolidays,
        BenchData::kYears * 12);
    // Runs this same executable in its builder role and waits up to ten minutes. Its output goes
    // to the terminal, as nothing here needs to read it.
    auto buildInChild = [&](const QString& home, const QString& ibpath, int cards) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--build-data"),
                home,
                ibpath.isEmpty() ? QStringLiteral("-") : ibpath,
                QString::number(cards) });
        return p.waitForFinished(10 * 60 * 1000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // Every later program needs the first two data sets, so a failure here ends the run. A
    // PostgreSQL failure further down only drops its own measures.
    if (!buildInChild(big, QString(), BenchData::kYears * 12) || !buildInChild(small, QString(), 12))
        return 1;
    if (!pgHome.isEmpty()) {
        QUrl url(pgAdmin);
        // Only the path of the administration address is replaced, so host, user and options stay
        // and the connection goes to the new database.
        url.setPath(QLatin1Char('/') + pgName);
        if (!buildInChild(pgHome, url.toString(), BenchData::kYears * 12)) {
            std::fprintf(stderr, "PostgreSQL data set not built: its measures are left out\n");
            pgHome.clear();
        }
    }
    const QString password = dir.filePath(QStringLiteral("password.txt"));
    {
        QFile f(password);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(BenchData::kPassword.toUtf8() + '\n');
    }
    std::fprintf(stderr, "data set built in %.1f s\n", double(timer.elapsed()) / 1000.0);

    // The benchmark programs learn where the data is from these variables alone. The whole-process
    // commands get it as arguments instead.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(BenchData::kHomeVariable), big);
    env.insert(QString::fromLatin1(BenchData::kSmallHomeVariable), small);
    // Without a PostgreSQL home the programs must not build one of their own.
    env.insert(QString::fromLatin1(BenchData::kPgHomeVariable), pgHome.isEmpty() ? QStringLiteral("-") : pgHome);
    env.insert(QString::fromLatin1(BenchData::kPasswordFileVariable), password);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Each call below stands before "&& ok", so it runs even after an earlier failure, and the
    // table still shows whatever could be measured.
    bool ok = true;
    // A commit's time is mostly the disk's flush, which other work on the machine makes vary by the
    // second: many short repetitions, interleaved, give steadier medians.
    ok = runBenchProgram(QString::fromLocal8Bit(BENCH_INFOBASE), env, {}, g_repetitions * 3) && ok;
    for (const char* program : { BENCH_ROSTER, BENCH_REPORTS, BENCH_CLI })
        ok = runBenchProgram(QString::fromLocal8Bit(program), env) && ok;
    // Only benchmarks with "Verify" in their name run here, which is enough for the argon2idVerify
    // row.
    ok = runBenchProgram(QString::fromLocal8Bit(BENCH_ACCESS), env, { QStringLiteral("--benchmark_filter=Verify") })
        && ok;

    const QStringList offscreen { QStringLiteral("QT_QPA_PLATFORM=offscreen") };
    // The names "start" and "bare-window" become keys of g_values, so renaming one means changing
    // kRows as well.
    ok = compareProcesses({ QStringLiteral("start"),
                              QString::fromLocal8Bit(BRIVO_EXE),
                              { QStringLiteral("--home"), big },
                              offscreen + QStringList { QStringLiteral("BRIVO_EXIT_AT_FIRST_SHOW=1") } },
             { QStringLiteral("bare-window"), QString::fromLocal8Bit(BARE_WINDOW_EXE), {}, offscreen },
             dir.path())
        && ok;
    // Both commands write to the same path in every round, so the directory does not fill up with
    // one PDF per run.
    ok = compareProcesses({ QStringLiteral("print"),
                              QString::fromLocal8Bit(BRIVO_CLI_EXE),
                              { QStringLiteral("--home"),
                                  big,
                                  QStringLiteral("print"),
                                  QStringLiteral("worksheet"),
                                  QStringLiteral("2019"),
                                  QStringLiteral("10"),
                                  QStringLiteral("--org"),
                                  QStringLiteral("A"),
                                  QStringLiteral("--output"),
                                  dir.filePath(QStringLiteral("foglio.pdf")),
                                  QStringLiteral("--user"),
                                  BenchData::kUser,
                                  QStringLiteral("--password-file"),
                                  password },
                              offscreen },
             { QStringLiteral("bare-pdf"),
                 QString::fromLocal8Bit(BARE_PDF_EXE),
                 { dir.filePath(QStringLiteral("nudo.pdf")) },
                 offscreen },
             dir.path())
        && ok;

    printTable();
    std::printf("(whole run %.0f s)\n", double(timer.elapsed()) / 1000.0);
    // The database lives outside the temporary directory and is not deleted with it. This comes
    // last, when all the children that used it have ended.
    BenchData::dropPgDatabase(pgAdmin, pgName);
    // Fails only when a program or a process comparison failed.
    return ok ? 0 : 1;
}

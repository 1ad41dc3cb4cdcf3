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
#include <cmath>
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

// Gathers timings, peak memory and call counts from child processes and prints them as one table
// or as growth curves. Measurements from the benchmark programs' JSON, from processes spawned and
// reaped here, from strace and from the GUI memory program meet in one map, g_values, under plain
// string keys. printTable later looks those keys up through kRows, so a key must be spelled alike
// where it is stored and where it is listed. main chooses between building one data set as a child
// of itself, the growth curves and the full run. In a full run the data sets come first, then the
// measurements, and the table last.
extern char** environ;

namespace {

// Repetitions inside a benchmark program, and rounds of whole processes. `--quick` lowers them to
// 3 and 5 before anything is measured, and main lowers g_rounds for a while around the sqlite3
// comparisons.
int g_repetitions = 9;
int g_rounds = 15;

// One measured number and its unit. With both flags false it is a time in nanoseconds, and at most
// one flag is set. The code fills it by position as { v, memory, count }, so the order of the
// fields matters.
struct Value
{
    double v = 0;
    bool memory = false; // KiB, else nanoseconds
    bool count = false; // a plain number
};
// Results by key. Inserting under an existing key replaces the old number, which runGrowth relies
// on when it times several sizes under one label. A key that was never inserted shows as "n/a" in
// the table.
QMap<QString, Value> g_values;

// Renders a value for the table. The flags are tested before the time thresholds, because v is in
// nanoseconds only when neither flag is set.
QString formatValue(const Value& x)
{
    if (x.count)
        return QString::number(x.v, 'f', 0);
    if (x.memory)
        return QStringLiteral("%1 MiB").arg(x.v / 1024.0, 0, 'f', 1);
    if (x.v >= 1e9)
        return QStringLiteral("%1 s").arg(x.v / 1e9, 0, 'f', 2);
    // The decimals shrink as the number grows, to keep about three digits: 1,230,000 ns gives
    // "1.23 ms", 45,600,000 ns gives "45.6 ms" and 250,000,000 ns gives "250 ms".
    if (x.v >= 1e6)
        return QStringLiteral("%1 ms").arg(x.v / 1e6, 0, 'f', x.v >= 1e8 ? 0 : (x.v >= 1e7 ? 1 : 2));
    // Everything under a millisecond is shown in microseconds, even below one: 400 ns gives "0.4
    // us".
    return QStringLiteral("%1 us").arg(x.v / 1e3, 0, 'f', x.v >= 1e5 ? 0 : 1);
}

// Converts a time with the unit name found in the benchmark JSON. A unit other than ns, us or ms
// is taken as seconds, so 2 with "s" gives 2e9.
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

// Runs one benchmark program to its end and stores its results in g_values. `repetitions` of 0
// means g_repetitions, and exactly 1 also changes which JSON entries are accepted below. Nothing
// is stored unless the program exits normally with code 0.
bool runBenchProgram(const QString& program,
    const QProcessEnvironment& env,
    const QStringList& extra = {},
    int repetitions = 0)
{
    std::fprintf(stderr, "running %s ...\n", qPrintable(QFileInfo(program).fileName()));
    QProcess p;
    p.setProcessEnvironment(env);
    // Only stderr goes through to the terminal. Stdout must stay captured and separate, because it
    // is parsed as JSON below.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs with more repetitions than usual get a shorter minimum time for each: 27 times 0.04 s
    // is about 1.1 s for a benchmark, close to the 0.9 s of 9 times 0.1 s. `extra` is appended
    // last and carries the filters.
    p.start(program,
        QStringList { QStringLiteral("--benchmark_format=json"),
            QStringLiteral("--benchmark_repetitions=%1").arg(repetitions > 0 ? repetitions : g_repetitions),
            QStringLiteral("--benchmark_enable_random_interleaving=true"),
            QStringLiteral("--benchmark_min_time=%1").arg(repetitions > g_repetitions ? 0.04 : 0.1),
            QStringLiteral("--benchmark_report_aggregates_only=true") }
            + extra);
    // The limit is ten minutes, in milliseconds. A program that could not be started also fails
    // here, since waitForFinished then returns false. The exit code means something only after a
    // normal exit, so that is tested first.
    if (!p.waitForFinished(10 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    const QJsonArray list = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(u"benchmarks").toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject b = v.toObject();
        // One repetition has no aggregates: its own run is the measure.
        const bool aggregate = b.value(u"run_type").toString() == QLatin1String("aggregate");
        // Of the aggregates only the median is kept, so mean and deviation do not overwrite it
        // under the same name. A plain run is accepted only when the caller asked for one
        // repetition.
        if (aggregate ? b.value(u"aggregate_name").toString() != QLatin1String("median") : repetitions != 1)
            continue;
        // A benchmark that ended through SkipWithError carries this key. It is left out, so its
        // row shows "n/a" instead of a meaningless time.
        if (b.contains(u"error_occurred"))
            continue;
        // Fixed iteration counts show in the name ("argon2idVerify/iterations:5").
        const QString name = b.value(u"run_name").toString().section(QStringLiteral("/iterations:"), 0, 0);
        // A measure of memory says so with its counter.
        if (b.contains(u"KiB"))
            g_values.insert(name, { b.value(u"KiB").toDouble(), true });
        else
            g_values.insert(name, { toNs(b.value(u"real_time").toDouble(), b.value(u"time_unit").toString()), false });
        // A time measure may bring the peak memory of its process along.
        if (b.contains(u"peak_KiB"))
            g_values.insert(name + QStringLiteral("/peak"), { b.value(u"peak_KiB").toDouble(), true });
    }
    return true;
}

// The outcome of one child process. `ok` stays false unless the child was started, was reaped and
// exited with code 0, and the two numbers may be used only when it is true.
struct ProcessRun
{
    double wallNs = 0;
    double peakKiB = 0;
    bool ok = false;
};

// Starts a program, waits for it and returns its wall time and peak memory. `program` must be a
// path, since posix_spawn does not search PATH. The child gets this process's environment plus the
// "NAME=value" entries of `extraEnv`. There is no time limit, so the program has to end by itself.
ProcessRun
spawnAndWait(const QString& program, const QStringList& args, const QStringList& extraEnv, const QString& logFile)
{
    std::vector<std::string> store;
    store.push_back(program.toStdString());
    for (const QString& a : args)
        store.push_back(a.toStdString());
    // The arguments and the environment share one vector, and argc marks the border. A program
    // with two arguments gives argc 3: entries 0 to 2 are arguments and everything from 3 on is
    // environment.
    const size_t argc = store.size();
    for (char** e = environ; *e; ++e)
        store.emplace_back(*e);
    for (const QString& e : extraEnv)
        store.push_back(e.toStdString());
    // The pointers are taken only now that `store` is complete. A later push_back could move the
    // strings and leave argv and envp pointing at freed memory.
    std::vector<char*> argv, envp;
    for (size_t i = 0; i < store.size(); ++i)
        (i < argc ? argv : envp).push_back(store[i].data());
    // posix_spawn finds the end of both arrays by a null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = logFile.toStdString();
    // The child's stdout goes to the log, which is emptied at each start. The actions run in the
    // order they are added, so the file must be opened as descriptor 1 before stderr is duplicated
    // from it.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ProcessRun run;
    timespec t0 {}, t1 {};
    // The monotonic clock is not moved by changes to the system time. It is read just before the
    // spawn, so the cost of starting the process is part of the measure.
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno, so any value but 0 means that
    // there is no child to wait for.
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    // wait4 reaps this one child and returns its own resource usage with it.
    // getrusage(RUSAGE_CHILDREN) would give the largest peak among the children reaped so far, not
    // the peak of this one.
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    // The nanosecond part may be negative and still add up: from 5 s 900,000,000 ns to 7 s
    // 100,000,000 ns is 2e9 - 0.8e9 = 1.2e9 ns.
    run.wallNs = double(t1.tv_sec - t0.tv_sec) * 1e9 + double(t1.tv_nsec - t0.tv_nsec);
    // Linux reports ru_maxrss in KiB, the unit that Value expects when `memory` is set.
    run.peakKiB = double(usage.ru_maxrss);
    // A child killed by a signal has no exit code, so WIFEXITED is tested before WEXITSTATUS.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Sorts its own copy, so the caller's order is kept. Fifteen values give the one at index 7, four
// give the mean of those at indexes 1 and 2, and an empty vector gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A command line to be measured. `program` needs a full path for the functions that use
// posix_spawn. `env` is honoured by compareProcesses and timeProcess only: parallelProcesses and
// countCalls run the command in this process's own environment.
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
    // Index 0 belongs to Brivo and index 1 to the bare twin, here and in `both`, so `which`
    // selects the command and its samples together.
    std::vector<double> wall[2], peak[2];
    const Command* both[2] = { &brivo, &bare };
    for (int round = 0; round < g_rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs Brivo and then the twin, round 1 the twin and then Brivo. Slow changes
            // of the machine and the effect of running second are thus spread over both.
            const int which = (round + k) % 2;
            const Command& c = *both[which];
            const QString log = QDir(logDir).filePath(c.name + QStringLiteral(".log"));
            const ProcessRun r = spawnAndWait(c.program, c.args, c.env, log);
            // One failed run ends the comparison. The medians are stored only after the last
            // round, so neither command leaves a number from a partial set. The log holds the
            // output of this run alone, since each start empties it.
            if (!r.ok) {
                QFile f(log);
                f.open(QIODevice::ReadOnly);
                std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(c.name), f.readAll().constData());
                return false;
            }
            wall[which].push_back(r.wallNs);
            peak[which].push_back(r.peakKiB);
        }
    }
    // Both commands store their wall time under their name and their peak under name + "/peak",
    // the form that the memory rows of kRows look up.
    for (int which = 0; which < 2; ++which) {
        g_values.insert(both[which]->name, { median(wall[which]), false });
        g_values.insert(both[which]->name + QStringLiteral("/peak"), { median(peak[which]), true });
    }
    return true;
}

// One command alone, `rounds` times: its median wall time and peak memory under `name`.
bool timeProcess(const Command& c, const QString& logDir, int rounds)
{
    std::vector<double> wall, peak;
    for (int round = 0; round < rounds; ++round) {
        // A slash in the name would point into a subfolder of logDir, so only the part before the
        // first one names the log: "a/b" would write to a.log.
        const QString log = QDir(logDir).filePath(c.name.section(QLatin1Char('/'), 0, 0) + QStringLiteral(".log"));
        const ProcessRun r = spawnAndWait(c.program, c.args, c.env, log);
        if (!r.ok) {
            QFile f(log);
            f.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(c.name), f.readAll().constData());
            return false;
        }
        wall.push_back(r.wallNs);
        peak.push_back(r.peakKiB);
    }
    // Stored only when every round succeeded. An earlier number under the same name is replaced,
    // so a caller that reuses a name must read the result before the next call.
    g_values.insert(c.name, { median(wall), false });
    g_values.insert(c.name + QStringLiteral("/peak"), { median(peak), true });
    return true;
}

// `count` copies of a command started at once, as that many stations reading together: the 90th
// percentile of their wall times over the rounds, under `name`.
bool parallelProcesses(const Command& c, int count, const QString& logDir)
{
    std::fprintf(stderr, "timing %d at once of %s ...\n", count, qPrintable(c.name));
    std::vector<double> walls;
    // A third of the usual rounds, but at least three: 15 rounds become 5, and the 5 of `--quick`
    // become 3. With 20 copies that gives 100 or 60 wall times.
    for (int round = 0; round < std::max(3, g_rounds / 3); ++round) {
        // The start time is kept beside each pid, because the copies end in an unknown order and
        // each needs its own start for its wall time.
        std::vector<std::pair<pid_t, timespec>> started;
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> store { c.program.toStdString() };
            for (const QString& a : c.args)
                store.push_back(a.toStdString());
            std::vector<char*> argv;
            for (std::string& x : store)
                argv.push_back(x.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Copies running together must not share a log, so the file is named by the copy's
            // index. The next round overwrites it.
            const std::string log = QDir(logDir).filePath(QStringLiteral("parallel%1.log").arg(i)).toStdString();
            posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
            timespec t0 {};
            clock_gettime(CLOCK_MONOTONIC, &t0);
            pid_t pid = 0;
            const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (spawned != 0)
                return false;
            started.push_back({ pid, t0 });
        }
        bool ok = true;
        // Takes the copies as they end. Waiting for them in starting order would give an early
        // finisher the later time at which its turn came. With -1 waitpid accepts any child of
        // this process, so no other child may be running here.
        for (size_t left = started.size(); left > 0; --left) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            timespec t1 {};
            clock_gettime(CLOCK_MONOTONIC, &t1);
            // A failure is remembered, but the loop goes on, so the remaining copies of the round
            // are still reaped before the function returns.
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            for (const auto& [p, t0] : started)
                if (p == pid)
                    walls.push_back(double(t1.tv_sec - t0.tv_sec) * 1e9 + double(t1.tv_nsec - t0.tv_nsec));
        }
        if (!ok) {
            std::fprintf(stderr, "%s failed when %d ran at once\n", qPrintable(c.name), count);
            return false;
        }
    }
    std::sort(walls.begin(), walls.end());
    // The index is rounded down: with 100 times 99 * 0.9 = 89.1 picks index 89, the 90th smallest,
    // and with 60 times 53.1 picks index 53.
    g_values.insert(c.name, { walls.at(size_t(double(walls.size() - 1) * 0.9)), false });
    return true;
}

// How many times a command calls the system calls named (strace's count), under `name`: flushes to
// disk, or messages to the database server.
void countCalls(const QString& name, const Command& c, const QString& calls, const QString& logDir)
{
    const QString out = QDir(logDir).filePath(QStringLiteral("strace.txt"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // `-f` follows threads and child processes too, `-c` asks for a summary table instead of a
    // trace, and `-o` keeps that table apart from the command's own output. `calls` is a
    // comma-separated list, used here as the filter and again below to recognise the lines.
    p.start(QStringLiteral("strace"),
        QStringList { QStringLiteral("-f"),
            QStringLiteral("-c"),
            QStringLiteral("-e"),
            QStringLiteral("trace=") + calls,
            QStringLiteral("-o"),
            out,
            c.program }
            + c.args);
    // strace passes on the exit code of the command, so this also catches a command that failed.
    // The run goes on without the number: the key stays absent and the row shows "n/a".
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "strace of %s did not run: %s\n", qPrintable(name), p.readAll().constData());
        return;
    }
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    // Starts at 0 because a call that never happened has no line in the summary. Zero is a real
    // result here, and the one the goal for flushes asks for.
    double total = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Columns are padded with runs of spaces, which simplified() reduces to one. The errors
        // column may be blank, so a line has five or six cells, but the count is at index 3 in
        // both cases and the name is last: "60.00 0.000120 40 3 fsync" adds 3. The heading and the
        // total line end in words that are not in `calls`.
        const QList<QByteArray> cells = line.simplified().split(' ');
        // % time, seconds, usecs/call, calls, [errors,] syscall
        if (cells.size() >= 5 && calls.split(QLatin1Char(',')).contains(QString::fromLatin1(cells.last())))
            total += cells.at(3).toDouble();
    }
    g_values.insert(name, { total, false, true });
}

// How a row is judged, and so the unit of its limit. Ratio compares Brivo's value divided by the
// baseline's, and AboveMs their difference in milliseconds. PeakMiB, AtMost and AtMostMs judge
// Brivo's value alone, in MiB, as a plain count and in milliseconds. None gives no verdict.
enum class Goal { None, Ratio, AboveMs, PeakMiB, AtMost, AtMostMs };

// One line of the table. `brivo` and `baseline` are keys of g_values, not texts to show, and
// `limit` is ignored when the goal is None.
struct Row
{
    const char* measure;
    const char* brivo;
    const char* baseline; // empty: for information, no baseline
    Goal goal;
    double limit;
};

// Printed in this order. The keys are the names of Google benchmarks without their iteration
// suffix, or the command names used in main, with "/peak" for memory. Nothing checks the spelling:
// an unknown key only shows "n/a". One key may serve several rows, as "show" does, being a measure
// in one and a baseline in another.
const Row kRows[] = {
    // Check and copy, whole processes on the 360-card SQLite base, beside the sqlite3 shell.
    { "check --verify-only / integrity_check", "verify", "sqlite3-verify", Goal::Ratio, 3.0 },
    { "check / integrity_check+REINDEX+VACUUM+copy", "check", "sqlite3-check", Goal::Ratio, 3.0 },
    { "backup / sqlite3 .backup", "backup", "sqlite3-backup", Goal::Ratio, 3.0 },
    { "check --verify-only, peak memory / sqlite3", "verify/peak", "sqlite3-verify/peak", Goal::None, 0 },
    // Opening independent of the base's size.
    { "card show, 100 MB base / 18 MB base", "show-big", "show", Goal::Ratio, 1.05 },
    // Read-only commands write nothing.
    { "card show, flushes to disk (fsync, fdatasync)", "show-flushes", "", Goal::AtMost, 0 },
    { "card show, PostgreSQL messages / bare client", "show-pg-sends", "bare-show-pg-sends", Goal::Ratio, 1.2 },
    { "20 card show at once, p90 / bare client", "show-x20", "bare-show-x20", Goal::Ratio, 1.2 },
    // Commands near a bare client doing the same login and the same query.
    { "card show / bare client, SQLite", "show", "bare-show", Goal::Ratio, 1.2 },
    { "stats / bare client, SQLite", "stats", "bare-stats", Goal::Ratio, 1.2 },
    { "ledger / bare client, SQLite", "ledger", "bare-ledger", Goal::Ratio, 1.2 },
    { "export ical / bare client, SQLite", "ical", "bare-ical", Goal::Ratio, 1.2 },
    { "card show --format xlsx / bare client, SQLite", "xlsx", "bare-xlsx", Goal::Ratio, 1.2 },
    { "card show / bare client, PostgreSQL", "show-pg", "bare-show-pg", Goal::Ratio, 1.2 },
    { "stats / bare client, PostgreSQL", "stats-pg", "bare-stats-pg", Goal::Ratio, 1.2 },
    { "ledger / bare client, PostgreSQL", "ledger-pg", "bare-ledger-pg", Goal::Ratio, 1.2 },
    { "export ical / bare client, PostgreSQL", "ical-pg", "bare-ical-pg", Goal::Ratio, 1.2 },
    { "card show --format xlsx / bare client, PostgreSQL", "xlsx-pg", "bare-xlsx-pg", Goal::Ratio, 1.2 },
    // Storing a card.
    { "layer commit of a card / raw UPDATE, SQLite", "BM_LayerCommit/sqlite", "BM_RawUpdate/sqlite", Goal::Ratio, 1.2 },
    { "layer commit of a card / raw UPDATE, PostgreSQL",
        "BM_LayerCommit/postgresql",
        "BM_RawUpdate/postgresql",
        Goal::Ratio,
        1.2 },
    { "confirm of a card / raw confirm, SQLite", "BM_Confirm/sqlite", "BM_RawConfirm/sqlite", Goal::Ratio, 1.2 },
    { "confirm of a card / raw confirm, PostgreSQL",
        "BM_Confirm/postgresql",
        "BM_RawConfirm/postgresql",
        Goal::Ratio,
        1.2 },
    // The headless job.
    { "print worksheet, whole process / bare PDF", "print", "bare-pdf", Goal::AboveMs, 60 },
    { "print worksheet, peak memory, SQLite", "print/peak", "bare-pdf/peak", Goal::PeakMiB, 40 },
    { "print worksheet, peak memory, PostgreSQL", "print-pg/peak", "bare-pdf/peak", Goal::PeakMiB, 40 },
    // The GUI.
    { "next card by its key / bare table by its key", "BM_NextCardKey", "BM_BareKeyRefill", Goal::Ratio, 1.2 },
    { "move to another card / bare 31x7 refill", "BM_MoveToCard", "BM_BareRefill", Goal::Ratio, 1.2 },
    { "brivo start to the session form / bare window", "start", "bare-window", Goal::Ratio, 1.2 },
    { "brivo start, peak memory / bare window", "start/peak", "bare-window/peak", Goal::Ratio, 1.5 },
    { "memory held with a card open / bare window", "gui-held", "bare-window/peak", Goal::Ratio, 1.5 },
    { "peak memory through the login / bare window + login", "gui-login-peak", "bare-login/peak", Goal::Ratio, 1.5 },
    { "opening the roster form / bare form", "BM_OpenForm", "BM_BareForm", Goal::None, 0 },
    // Growth.
    { "card list, 1,200 cards / 12 cards", "BM_CardList/1200", "BM_CardList/12", Goal::Ratio, 1.5 },
    { "card list, 360 cards / 12 cards", "BM_CardList/360", "BM_CardList/12", Goal::None, 0 },
    // For information.
    { "whole-staff generation / plain loops", "BM_GenerateMonth", "BM_BareGenerate", Goal::None, 0 },
    { "statistics of a card / plain count", "BM_Statistics", "BM_BareCount", Goal::None, 0 },
    { "worksheet PDF in process / bare PDF", "BM_WorksheetPdf", "BM_BarePdf", Goal::None, 0 },
    { "login password check (Argon2id), info", "argon2idVerify", "", Goal::None, 0 },
    { "synopsis opening with TLSTATUS, info", "BM_StatusTableOpening", "", Goal::None, 0 },
    // The planner, each in a process of its own so that its peak is its own.
    { "plan of a month, 30 workers, to the optimum", "BM_Plan30Optimum", "", Goal::AtMostMs, 1000 },
    { "plan of a month, 30 workers, peak memory", "BM_Plan30Optimum/peak", "", Goal::None, 0 },
    { "plan of a month, 200 workers, to a gap of 1 %", "BM_Plan200Gap1", "", Goal::AtMostMs, 10000 },
    { "plan of a month, 200 workers, peak memory", "BM_Plan200Gap1/peak", "", Goal::None, 0 },
};

// Turns the rows into text first and prints afterwards, because the width of a column is known
// only when its longest cell is.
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
        const bool hasB = g_values.contains(brivo);
        const bool hasBase = !baseline.isEmpty() && g_values.contains(baseline);
        // value() returns a zero Value for a missing key, which looks like a measured zero. hasB
        // and hasBase must therefore be asked before the numbers are shown or judged.
        const Value b = g_values.value(brivo);
        const Value base = g_values.value(baseline);
        QString ratio = QStringLiteral("-"), goal = QStringLiteral("-"), met = QStringLiteral("-");
        if (hasB && hasBase && base.v > 0)
            ratio = QStringLiteral("%1x").arg(b.v / base.v, 0, 'f', 2);
        switch (row.goal) {
        case Goal::None:
            break;
        case Goal::Ratio:
            // The limit gets one decimal unless it needs two: 1.2 * 10 is the whole number 12,
            // giving "<= 1.2x", while 1.05 * 10 is 10.5, giving "<= 1.05x".
            goal
                = QStringLiteral("<= %1x").arg(row.limit, 0, 'f', row.limit * 10 == std::floor(row.limit * 10) ? 1 : 2);
            if (hasB && hasBase)
                met = b.v / base.v <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            break;
        case Goal::AboveMs:
            goal = QStringLiteral("<= +%1 ms").arg(row.limit);
            if (hasB && hasBase) {
                // The extra time over the baseline, from nanoseconds to milliseconds. With 100 ms
                // against 50 ms the cell reads "2.00x (+50.0 ms)", and a limit of 60 is met. A
                // faster Brivo gives a negative number, which brings its own sign.
                const double above = (b.v - base.v) / 1e6;
                ratio += QStringLiteral(" (%1%2 ms)")
                             .arg(above >= 0 ? QStringLiteral("+") : QString())
                             .arg(above, 0, 'f', 1);
                met = above <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            }
            break;
        // The verdict looks at Brivo's peak alone, converted from KiB. The baseline of such a row
        // only feeds its own column and the ratio.
        case Goal::PeakMiB:
            goal = QStringLiteral("<= %1 MiB").arg(row.limit);
            if (hasB)
                met = b.v / 1024.0 <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            break;
        case Goal::AtMostMs:
            goal = QStringLiteral("<= %1 ms").arg(row.limit);
            if (hasB)
                met = b.v / 1e6 <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            break;
        // Compares the raw number without conversion. A limit of 0 is met only by a count of
        // exactly 0.
        case Goal::AtMost:
            goal = QStringLiteral("<= %1").arg(row.limit);
            if (hasB)
                met = b.v <= row.limit ? QStringLiteral("yes") : QStringLiteral("no");
            break;
        }
        // "-" means that the row has no baseline by design, "n/a" that a value was expected but
        // not measured.
        lines.push_back({ QString::fromLatin1(row.measure),
            hasB ? formatValue(b) : QStringLiteral("n/a"),
            baseline.isEmpty() ? QStringLiteral("-") : (hasBase ? formatValue(base) : QStringLiteral("n/a")),
            ratio,
            goal,
            met });
    }
    // The heading is one of the lines, so its words count towards the widths too. Each line has as
    // many cells as the heading, which keeps the index within `widths`.
    QVector<int> widths(heading.size(), 0);
    for (const QStringList& l : lines)
        for (int i = 0; i < l.size(); ++i)
            widths[i] = std::max(widths[i], int(l.at(i).size()));
    // The first column is text and is aligned left, the others are aligned right. trimmed() then
    // drops the blanks at the end of the line.
    auto print = [&](const QStringList& l) {
        QString text;
        for (int i = 0; i < l.size(); ++i)
            text += i == 0 ? l.at(i).leftJustified(widths[i] + 2)
                           : l.at(i).rightJustified(widths[i]) + QStringLiteral("  ");
        std::printf("%s\n", qPrintable(text.trimmed()));
    };
    // The storage figure repeats the factor 3 that main passes for BENCH_INFOBASE, so the two must
    // be changed together. A default run prints 9, 27 and 15.
    std::printf("\nMedians of %d interleaved repetitions (storage: %d; whole processes: %d alternating rounds).\n",
        g_repetitions,
        g_repetitions * 3,
        g_rounds);
    print(lines.first());
    int total = 0;
    // Each column takes its width plus two blanks. The rule is two shorter, because nothing
    // follows the last column.
    for (int w : widths)
        total += w + 2;
    std::printf("%s\n", std::string(size_t(total - 2), '-').c_str());
    for (int i = 1; i < lines.size(); ++i)
        print(lines.at(i));
}

// The folders of a run: made by children, since the password hashing of the set-up would otherwise
// stay in this process's peak memory, which every child it starts inherits as its own starting peak.
bool buildInChild(const QString& home,
    const QString& ibpath,
    int cards,
    int workers = BenchData::kWorkers,
    qint64 history = 0)
{
    std::fprintf(stderr,
        "building %s (%d cards, %d workers, %lld more history rows) ...\n",
        qPrintable(QFileInfo(home).fileName()),
        cards,
        workers,
        history);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same program again. With the program's own name these make the seven arguments
    // that main tests for, read there by position, so both lists must change together. "-" stands
    // for an empty ibpath, which main turns back into an empty string.
    p.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--build-data"),
            home,
            ibpath.isEmpty() ? QStringLiteral("-") : ibpath,
            QString::number(cards),
            QString::number(workers),
            QString::number(history) });
    // Allows half an hour, far more than a benchmark program gets. False covers a failed start, a
    // timeout, a crash and a non-zero exit code.
    return p.waitForFinished(30 * 60 * 1000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString g_password; // the password file of every bench base

// brivo-cli on a folder, logged in as the bench's administrator.
Command cli(const QString& name, const QString& home, const QStringList& args)
{
    // `env` is left empty, so a command that needs the offscreen platform has it set by the caller
    // afterwards. g_password is copied at this moment, so main must have set it before the first
    // call.
    return { name,
        QString::fromLocal8Bit(BRIVO_CLI_EXE),
        QStringList { QStringLiteral("--home"), home } + args
            + QStringList { QStringLiteral("--user"), BenchData::kUser, QStringLiteral("--password-file"), g_password },
        {} };
}

// The bare client on a base (the SQLite file or the PostgreSQL URI).
Command bare(const QString& name, const QString& base, const QStringList& args, bool xlsx = false)
{
    // The base, the user and the password file come before the reading and its arguments. A
    // spreadsheet is read by a separate program that takes the same arguments.
    return { name,
        QString::fromLocal8Bit(xlsx ? BARE_CLIENT_XLSX_EXE : BARE_CLIENT_EXE),
        QStringList { base, BenchData::kUser, g_password } + args,
        {} };
}

Command sqlite3(const QString& name, const QStringList& args)
{
    // The full path is required, since spawnAndWait does not search PATH.
    return { name, QStringLiteral("/usr/bin/sqlite3"), args, {} };
}

// Binary megabytes. Callers multiply by 1.048576, which is 1024 * 1024 / 1,000,000, to get decimal
// MB, so 100 MiB is reported as about 105 MB.
double fileMiB(const QString& home)
{
    return double(QFileInfo(BenchData::sqliteFile(home)).size()) / (1024.0 * 1024.0);
}

// --growth: each curve's points, and the exponent k of time ~ size^k from its first to its last.
int runGrowth(const QString& dirPath)
{
    // One built base and its place on the curve. `size` is in the unit of its curve and must be
    // above 0, because its logarithm is taken.
    struct Point
    {
        QString home;
        double size;
    };
    struct Curve
    {
        // One quantity that grows, the bases built for it and the commands timed on every one of
        // them. The points are filled in after the curve is created, from the smallest size to the
        // largest, and the exponent uses the first and the last.
        QString title;
        QString unit;
        QVector<Point> points;
        QVector<std::pair<QString, QStringList>> measures; // label, brivo-cli arguments
    };
    QDir dir(dirPath);
    const QStringList show {
        QStringLiteral("card"), QStringLiteral("show"), QStringLiteral("2024"), QStringLiteral("12")
    };
    QVector<Curve> curves;
    curves.push_back({ QStringLiteral("cards"),
        QStringLiteral("cards"),
        {},
        { { QStringLiteral("card list"), { QStringLiteral("card"), QStringLiteral("list") } },
            { QStringLiteral("card show"), show } } });
    // Only the number of cards changes here. The ends are a factor of 100 apart, so a time that
    // grew in step with the cards would show a ratio near 100 and an exponent near 1.
    for (int n : { 12, 120, 1200 }) {
        const QString home = dir.filePath(QStringLiteral("cards%1").arg(n));
        if (!buildInChild(home, {}, n))
            return 1;
        curves.back().points.push_back({ home, double(n) });
    }
    curves.push_back({ QStringLiteral("workers"),
        QStringLiteral("workers"),
        {},
        { { QStringLiteral("card show"), show },
            { QStringLiteral("employee list"), { QStringLiteral("employee"), QStringLiteral("list") } } } });
    // The cards stay at 12 while the staff grows, so a change in time comes from the number of
    // workers.
    for (int n : { 10, 200, 1000 }) {
        const QString home = dir.filePath(QStringLiteral("workers%1").arg(n));
        if (!buildInChild(home, {}, 12, n))
            return 1;
        curves.back().points.push_back({ home, double(n) });
    }
    curves.push_back({ QStringLiteral("history"),
        QStringLiteral("rows"),
        {},
        { { QStringLiteral("card history"),
              { QStringLiteral("card"), QStringLiteral("history"), QStringLiteral("2024"), QStringLiteral("12") } },
            { QStringLiteral("card show"), show } } });
    for (qint64 n : { 1000LL, 1000000LL }) {
        const QString home = dir.filePath(QStringLiteral("history%1").arg(n));
        if (!buildInChild(home, {}, 12, BenchData::kWorkers, n))
            return 1;
        curves.back().points.push_back({ home, double(n) });
    }
    curves.push_back({ QStringLiteral("base"),
        QStringLiteral("MB"),
        {},
        { { QStringLiteral("card show"), show },
            { QStringLiteral("check --verify-only"),
                { QStringLiteral("check"), QStringLiteral("--verify-only") } } } });
    // 360 cards alone make 18 MB; history rows of about 230 bytes bring it to 100 and to 500 MB.
    for (qint64 rows : { 0LL, 450000LL, 2500000LL }) {
        const QString home = dir.filePath(QStringLiteral("base%1").arg(rows));
        if (!buildInChild(home, {}, BenchData::kYears * 12, BenchData::kWorkers, rows))
            return 1;
        // The point is placed by the real size of the file, in decimal MB, not by the number of
        // rows asked for. The bases must therefore be built before their sizes are read.
        curves.back().points.push_back({ home, fileMiB(home) * 1.048576 });
    }

    std::printf("\nGrowth: medians of %d whole-process runs each (the check: 3).\n", g_rounds);
    // The bases of all four curves exist by now, so no data set is being built while a command is
    // timed.
    for (const Curve& c : std::as_const(curves)) {
        for (const auto& [label, args] : c.measures) {
            QStringList cells;
            std::vector<double> times;
            for (const Point& pt : c.points) {
                // The check reads the whole base: three rounds are enough for its seconds.
                const bool slow = label.startsWith(QLatin1String("check"));
                const Command cmd = cli(label, pt.home, args);
                if (!timeProcess(cmd, dirPath, slow ? 3 : g_rounds))
                    return 1;
                // The label is the same for every size, and the next point will overwrite it in
                // g_values, so the median is copied out at once.
                times.push_back(g_values.value(label).v);
                cells << QStringLiteral("%1 %2: %3")
                             .arg(pt.size, 0, 'f', 0)
                             .arg(c.unit, formatValue(g_values.value(label)));
            }
            // If time grows as size^k, then k = ln(time ratio) / ln(size ratio). From 20 ms at 12
            // cards to 40 ms at 1,200 it is 0.693 / 4.605, about 0.151. Near 0 the size hardly
            // matters, and 1 is linear growth. Points in between are printed but do not enter k.
            const double k
                = std::log(times.back() / times.front()) / std::log(c.points.back().size / c.points.front().size);
            std::printf("%-20s by %-8s %s   ratio %.2fx, exponent %.3f\n",
                qPrintable(label),
                qPrintable(c.title),
                qPrintable(cells.join(QStringLiteral("; "))),
                times.back() / times.front(),
                k);
            // A whole curve takes long, and stdout sent to a file or a pipe is buffered, so each
            // line is pushed out as soon as it is known.
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

// Has three modes: `--build-data`, used by buildInChild, makes one base and ends; `--growth` times
// the curves and ends; otherwise the full comparison runs. `--quick` applies to the last two. The
// exit code tells whether the programs ran, not whether goals were met.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Handled before anything else, so that the child makes no temporary folder and measures
    // nothing. It works in the folder named by its parent.
    if (args.size() == 7 && args.at(1) == QLatin1String("--build-data")) {
        const QString ibpath = args.at(3) == QLatin1String("-") ? QString() : args.at(3);
        if (auto r = BenchData::build(args.at(2), ibpath, args.at(4).toInt(), args.at(5).toInt()); !r) {
            std::fprintf(stderr, "data set not built: %s %s\n", qPrintable(r.message()), qPrintable(r.error().cause));
            return 1;
        }
        // The history is added to a base that is already built, and only when rows were asked for.
        if (const qint64 rows = args.at(6).toLongLong(); rows > 0) {
            if (auto r = BenchData::addHistory(args.at(2), ibpath, rows); !r) {
                std::fprintf(
                    stderr, "history not added: %s %s\n", qPrintable(r.message()), qPrintable(r.error().cause));
                return 1;
            }
        }
        return 0;
    }
    if (args.contains(QStringLiteral("--quick"))) {
        g_repetitions = 3;
        g_rounds = 5;
    }
    // Holds the bases, logs, password file and outputs of the run. It is removed with its contents
    // when main returns, so nothing in it outlives the run.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QElapsedTimer timer;
    timer.start();
    g_password = dir.filePath(QStringLiteral("password.txt"));
    {
        // The block ends the life of `f` and so closes the file. Without that the password could
        // still be in the buffer when the first child opens it.
        QFile f(g_password);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(BenchData::kPassword.toUtf8() + '\n');
    }
    if (args.contains(QStringLiteral("--growth"))) {
        const int rc = runGrowth(dir.path());
        std::printf("(whole run %.0f s)\n", double(timer.elapsed()) / 1000.0);
        return rc;
    }

    const QString big = dir.filePath(QStringLiteral("home360"));
    const QString small = dir.filePath(QStringLiteral("home12"));
    const QString large = dir.filePath(QStringLiteral("home1200"));
    const QString heavy = dir.filePath(QStringLiteral("home360big"));
    const QString pgAdmin = qEnvironmentVariable("BRIVO_TEST_PGURI");
    QString pgName, pgHome, pgUri;
    if (!pgAdmin.isEmpty()) {
        // An empty URI means that no database was made. From here on a non-empty pgHome is the one
        // sign that PostgreSQL is measured.
        pgUri = BenchData::createPgDatabase(pgAdmin, &pgName);
        if (!pgUri.isEmpty())
            pgHome = dir.filePath(QStringLiteral("home360pg"));
    } else {
        std::fprintf(stderr, "BRIVO_TEST_PGURI not set: the PostgreSQL measures are left out\n");
    }
    // The full run needs all four SQLite bases, so a failure ends it here, while a failed
    // PostgreSQL build below only drops its own measures.
    if (!buildInChild(big, QString(), BenchData::kYears * 12) || !buildInChild(small, QString(), 12)
        || !buildInChild(large, QString(), 1200)
        || !buildInChild(heavy, QString(), BenchData::kYears * 12, BenchData::kWorkers, 450000))
        return 1;
    if (!pgHome.isEmpty() && !buildInChild(pgHome, pgUri, BenchData::kYears * 12)) {
        std::fprintf(stderr, "PostgreSQL data set not built: its measures are left out\n");
        // Clearing the home switches off every later PostgreSQL step, including the one in the
        // environment passed to the benchmark programs. It must happen before `env` is filled.
        pgHome.clear();
    }
    std::fprintf(stderr,
        "data sets built in %.1f s (%.0f MB and %.0f MB)\n",
        double(timer.elapsed()) / 1000.0,
        fileMiB(big) * 1.048576,
        fileMiB(heavy) * 1.048576);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(BenchData::kHomeVariable), big);
    env.insert(QString::fromLatin1(BenchData::kSmallHomeVariable), small);
    env.insert(QString::fromLatin1(BenchData::kLargeHomeVariable), large);
    // Without a PostgreSQL home the programs must not build one of their own.
    env.insert(QString::fromLatin1(BenchData::kPgHomeVariable), pgHome.isEmpty() ? QStringLiteral("-") : pgHome);
    env.insert(QString::fromLatin1(BenchData::kPasswordFileVariable), g_password);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // The calls below stand to the left of `&& ok` on purpose of evaluation order: written the
    // other way round, the first failure would make && skip the later measurements, and their rows
    // would be empty.
    bool ok = true;
    // A commit's time is mostly the disk's flush, which other work on the machine makes vary by the
    // second: many short repetitions, interleaved, give steadier medians.
    ok = runBenchProgram(QString::fromLocal8Bit(BENCH_INFOBASE), env, {}, g_repetitions * 3) && ok;
    for (const char* program : { BENCH_ROSTER, BENCH_REPORTS, BENCH_CLI })
        ok = runBenchProgram(QString::fromLocal8Bit(program), env) && ok;
    // Runs only the benchmarks whose name contains "Verify", which include the password check
    // listed in kRows.
    ok = runBenchProgram(QString::fromLocal8Bit(BENCH_ACCESS), env, { QStringLiteral("--benchmark_filter=Verify") })
        && ok;
    // A filter with one plan starts a process for each. The final 1 asks for a single repetition,
    // and it also makes runBenchProgram accept the plain run, as no median is reported then.
    for (const char* plan : { "BM_Plan30Optimum", "BM_Plan200Gap1" })
        ok = runBenchProgram(QString::fromLocal8Bit(BENCH_PLANNER),
                 env,
                 { QStringLiteral("--benchmark_filter=%1").arg(QString::fromLatin1(plan)) },
                 1)
            && ok;

    // Needed apart from `env`, which only reaches children started through QProcess. Those started
    // by spawnAndWait get the variable through their Command.
    const QStringList offscreen { QStringLiteral("QT_QPA_PLATFORM=offscreen") };
    const QString logs = dir.path();
    ok = compareProcesses({ QStringLiteral("start"),
                              QString::fromLocal8Bit(BRIVO_EXE),
                              { QStringLiteral("--home"), big },
                              offscreen + QStringList { QStringLiteral("BRIVO_EXIT_AT_FIRST_SHOW=1") } },
             { QStringLiteral("bare-window"), QString::fromLocal8Bit(BARE_WINDOW_EXE), {}, offscreen },
             logs)
        && ok;
    // The desktop program's memory through the login and with a card open, beside the bare window
    // alone and with the same password check.
    {
        std::vector<double> held, peak;
        for (int round = 0; round < std::max(3, g_rounds / 3); ++round) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QString::fromLocal8Bit(GUI_MEMORY_EXE), {});
            // A failure stops the rounds but keeps the samples already taken, so a median of fewer
            // rounds may still be stored below.
            if (!p.waitForFinished(120000) || p.exitCode() != 0) {
                std::fprintf(stderr, "gui-memory failed: %s\n", p.readAllStandardError().constData());
                ok = false;
                break;
            }
            for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
                // The program prints lines such as "gui-held 51200", in KiB. The offsets 9 and 15
                // are the lengths of the two prefixes with their blank, and must follow any change
                // to them.
                if (line.startsWith("gui-held "))
                    held.push_back(line.mid(9).toDouble());
                else if (line.startsWith("gui-login-peak "))
                    peak.push_back(line.mid(15).toDouble());
            }
        }
        if (!held.empty() && !peak.empty()) {
            g_values.insert(QStringLiteral("gui-held"), { median(held), true });
            g_values.insert(QStringLiteral("gui-login-peak"), { median(peak), true });
        }
        // Only the "/peak" of this run appears in the table, as the baseline of the memory used
        // through the login.
        ok = timeProcess({ QStringLiteral("bare-login"),
                             QString::fromLocal8Bit(BARE_WINDOW_EXE),
                             { QStringLiteral("--login") },
                             offscreen },
                 logs,
                 std::max(3, g_rounds / 3))
            && ok;
    }
    const QStringList worksheet { QStringLiteral("print"),
        QStringLiteral("worksheet"),
        QStringLiteral("2019"),
        QStringLiteral("10"),
        QStringLiteral("--org"),
        QStringLiteral("A"),
        QStringLiteral("--output"),
        dir.filePath(QStringLiteral("foglio.pdf")) };
    Command print = cli(QStringLiteral("print"), big, worksheet);
    print.env = offscreen;
    ok = compareProcesses(print,
             { QStringLiteral("bare-pdf"),
                 QString::fromLocal8Bit(BARE_PDF_EXE),
                 { dir.filePath(QStringLiteral("nudo.pdf")) },
                 offscreen },
             logs)
        && ok;
    // Timed alone: its row in kRows uses the peak of bare-pdf, which the comparison above has just
    // stored.
    if (!pgHome.isEmpty()) {
        Command printPg = cli(QStringLiteral("print-pg"), pgHome, worksheet);
        printPg.env = offscreen;
        ok = timeProcess(printPg, logs, g_rounds) && ok;
    }

    // The reading commands beside the bare client, on both backends.
    const QString ics = dir.filePath(QStringLiteral("turni.ics"));
    const QString xlsx = dir.filePath(QStringLiteral("scheda.xlsx"));
    // One reading in two forms, the arguments for brivo-cli and those for the bare client. `xlsx`
    // selects the bare client that writes spreadsheets.
    struct Reading
    {
        QString name;
        QStringList brivo;
        QStringList bare;
        bool xlsx = false;
    };
    // The card reading must stay first, because reading.first() is used further down for the large
    // base, the call counts and the twenty copies at once.
    const QVector<Reading> reading {
        { QStringLiteral("show"),
            { QStringLiteral("card"), QStringLiteral("show"), QStringLiteral("2019"), QStringLiteral("10") },
            { QStringLiteral("show"), QStringLiteral("2019"), QStringLiteral("10") } },
        { QStringLiteral("stats"),
            { QStringLiteral("stats"), QStringLiteral("2019"), QStringLiteral("10") },
            { QStringLiteral("stats"), QStringLiteral("2019"), QStringLiteral("10") } },
        { QStringLiteral("ledger"),
            { QStringLiteral("ledger"), QStringLiteral("2019") },
            { QStringLiteral("ledger"), QStringLiteral("2019") } },
        { QStringLiteral("ical"),
            { QStringLiteral("export"),
                QStringLiteral("ical"),
                QStringLiteral("2019"),
                QStringLiteral("10"),
                QStringLiteral("--output"),
                ics },
            { QStringLiteral("ical"), QStringLiteral("2019"), QStringLiteral("10"), ics } },
        { QStringLiteral("xlsx"),
            { QStringLiteral("card"),
                QStringLiteral("show"),
                QStringLiteral("2019"),
                QStringLiteral("10"),
                QStringLiteral("--format"),
                QStringLiteral("xlsx"),
                QStringLiteral("--output"),
                xlsx },
            { QStringLiteral("xlsx"), QStringLiteral("2019"), QStringLiteral("10"), xlsx },
            true },
    };
    // The keys are put together here: "stats" gives "stats" and "bare-stats", and on PostgreSQL
    // "stats-pg" and "bare-stats-pg". A new reading needs matching rows in kRows to be seen.
    for (const Reading& r : reading) {
        ok = compareProcesses(cli(r.name, big, r.brivo),
                 bare(QStringLiteral("bare-") + r.name, BenchData::sqliteFile(big), r.bare, r.xlsx),
                 logs)
            && ok;
        if (!pgHome.isEmpty())
            ok = compareProcesses(cli(r.name + QStringLiteral("-pg"), pgHome, r.brivo),
                     bare(QStringLiteral("bare-") + r.name + QStringLiteral("-pg"), pgUri, r.bare, r.xlsx),
                     logs)
                && ok;
    }
    // Its baseline is the "show" stored by the loop above: the same command on a base with the
    // same cards but without the added history.
    ok = timeProcess(cli(QStringLiteral("show-big"), heavy, reading.first().brivo), logs, g_rounds) && ok;
    // The command's own name can be empty, as countCalls stores under its first argument. A
    // failure of strace does not touch `ok`.
    countCalls(
        QStringLiteral("show-flushes"), cli({}, big, reading.first().brivo), QStringLiteral("fsync,fdatasync"), logs);
    if (!pgHome.isEmpty()) {
        countCalls(
            QStringLiteral("show-pg-sends"), cli({}, pgHome, reading.first().brivo), QStringLiteral("sendto"), logs);
        countCalls(QStringLiteral("bare-show-pg-sends"),
            bare({}, pgUri, reading.first().bare),
            QStringLiteral("sendto"),
            logs);
    }
    // The 20 is also part of the key and of the row's label, so the three must be changed
    // together.
    ok = parallelProcesses(cli(QStringLiteral("show-x20"), big, reading.first().brivo), 20, logs) && ok;
    ok = parallelProcesses(
             bare(QStringLiteral("bare-show-x20"), BenchData::sqliteFile(big), reading.first().bare), 20, logs)
        && ok;

    // Check and copy beside the sqlite3 shell; a few rounds, each takes seconds.
    const QString ib = BenchData::sqliteFile(big);
    // compareProcesses reads the global, so it is lowered for these three comparisons, from 15 to
    // 5 or from 5 to 3, and put back before printTable prints the number of rounds.
    const int saved = g_rounds;
    g_rounds = std::max(3, g_rounds / 3);
    ok = compareProcesses(
             cli(QStringLiteral("verify"), big, { QStringLiteral("check"), QStringLiteral("--verify-only") }),
             sqlite3(QStringLiteral("sqlite3-verify"), { ib, QStringLiteral("PRAGMA integrity_check") }),
             logs)
        && ok;
    // The shell runs its arguments one after the other, so this process does the checking,
    // rebuilding and copying in one go. REINDEX and VACUUM rewrite the base that the readings
    // above were timed on, so moving this before them would change what they measure.
    ok = compareProcesses(cli(QStringLiteral("check"), big, { QStringLiteral("check") }),
             sqlite3(QStringLiteral("sqlite3-check"),
                 { ib,
                     QStringLiteral("PRAGMA integrity_check"),
                     QStringLiteral("REINDEX"),
                     QStringLiteral("VACUUM"),
                     QStringLiteral(".backup ") + dir.filePath(QStringLiteral("IBBK.sqlite")) }),
             logs)
        && ok;
    ok = compareProcesses(
             cli(QStringLiteral("backup"),
                 big,
                 { QStringLiteral("backup"), QStringLiteral("--to"), dir.filePath(QStringLiteral("copie")) }),
             sqlite3(QStringLiteral("sqlite3-backup"),
                 { ib, QStringLiteral(".backup ") + dir.filePath(QStringLiteral("copia.sqlite")) }),
             logs)
        && ok;
    g_rounds = saved;

    // Printed even after failures: what was measured is shown, and the rest appears as "n/a".
    printTable();
    std::printf("(whole run %.0f s)\n", double(timer.elapsed()) / 1000.0);
    BenchData::dropPgDatabase(pgAdmin, pgName);
    return ok ? 0 : 1;
}

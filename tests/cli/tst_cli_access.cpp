/*
 * Runs the command-line program in processes of its own and checks how it limits password guesses,
 * what reading commands write, which files an output may replace, where it loads code from and how
 * accounts of the system share a base. The tests keep no state in the class: each works in
 * temporary folders of its own. Some start from prepare(), which adds the user ROSSI to a test
 * base and points a program folder at it; the others let the program build the base with demo or
 * init. The outcome is then judged from outside, by exit code, messages, table rows, file
 * contents, permissions and the log.
 */
#include "access/Passwords.h"
#include "common/CliRun.h"
#include "common/TestInfoBase.h"
#include "infobase/Location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSysInfo>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <vector>

// The login as an intruder tries it: many guesses at once from separate processes, and what a
// clean reading command leaves behind.
class TestCliAccess : public QObject
{
    Q_OBJECT
private slots:
    void parallelWrongLoginsCheckAtMostFive_data();
    void parallelWrongLoginsCheckAtMostFive();
    void readingCommandLeavesTheFileUntouched();
    void readingCommandWritesNoRowOnPostgres();
    void outputNeverReplacesTheBase_data();
    void outputNeverReplacesTheBase();
    void installedProgramLoadsNoCodeFromTheBuild();
    void groupSharingWorksAsReadmeSays();
    void repairAndRestoreCountGuessesToo_data();
    void repairAndRestoreCountGuessesToo();

private:
    // A base with the user ROSSI (password "ROSSI1") and a program folder pointed at it.
    bool prepare(TestInfoBase& ib, const QString& home);
};

namespace {

// Replaces a file already there and writes the bytes as given, so the caller adds the line end.
// The path is returned even when the file could not be opened.
QString writeFile(const QString& folder, const QString& name, const QByteArray& content)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

// Arguments of a command that only reads but needs a login. That makes it both the probe for
// unwanted writes and the carrier of a password guess.
QStringList cardList(const QString& home, const QString& passwordFile)
{
    return { QStringLiteral("--home"),
        home,
        QStringLiteral("card"),
        QStringLiteral("list"),
        QStringLiteral("--user"),
        QStringLiteral("ROSSI"),
        QStringLiteral("--password-file"),
        passwordFile };
}

// Gives back the exit code; err, when given, receives the error channel only.
int runOnce(const QStringList& args, QString* err = nullptr)
{
    const CliRun r = runCliProgram(args);
    if (err)
        *err = r.err;
    return r.code;
}

} // namespace

// The user goes straight into the base, then the program itself records the base in its folder.
// False means that one of these steps failed, so callers verify the result.
bool TestCliAccess::prepare(TestInfoBase& ib, const QString& home)
{
    auto db = ib.connect();
    if (!db)
        return false;
    Record r(&Schema::users());
    // Dated three days before now rather than on a fixed day, so the password has the same age
    // whenever the test runs. The three parts of the stamp belong together and are all stored
    // below.
    const Passwords::Stamp s = Passwords::make(QStringLiteral("ROSSI1"), QDateTime::currentDateTime().addDays(-3));
    r.setValue(QStringLiteral("uname"), QStringLiteral("ROSSI"));
    r.setValue(QStringLiteral("uprofile"), QStringLiteral("UTENTE OPERATIVO"));
    // The first three places are insertion, modification and deletion. ROSSI holds all three, so a
    // reading command that writes nothing does not owe it to missing rights.
    r.setValue(QStringLiteral("urights"), QStringLiteral("111000           "));
    r.setValue(QStringLiteral("sigla"), QStringLiteral("MR"));
    r.setValue(QStringLiteral("val"), QDate(2999, 12, 31));
    r.setValue(QStringLiteral("upass"), s.upass);
    r.setValue(QStringLiteral("udata"), s.udata);
    r.setValue(QStringLiteral("utime"), s.utime);
    if (!db->insert(r))
        return false;
    // The station file this command leaves in the home folder is what the parallel test copies for
    // its stations.
    return runOnce(
               { QStringLiteral("--home"), home, QStringLiteral("station"), QStringLiteral("--infobase"), ib.ibpath() })
        == 0;
}

void TestCliAccess::parallelWrongLoginsCheckAtMostFive_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("together"); // processes running at the same time
    // The shared PostgreSQL server takes 100 connections in all: a quarter of them at once is the
    // most a test may take there.
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << 100;
    // Four times fewer at once but the same 100 guesses: a new one starts when an earlier one has
    // ended.
    QTest::newRow("postgres") << QStringLiteral("postgres") << 25;
}

void TestCliAccess::parallelWrongLoginsCheckAtMostFive()
{
    QFETCH(QString, backend);
    QFETCH(int, together);
    BRIVO_FETCH_INFOBASE(ib, backend);
    QTemporaryDir home;
    QVERIFY(prepare(*ib, home.path()));
    const QString wrong = writeFile(home.path(), QStringLiteral("wrong.txt"), "sbagliata\n");

    // 100 guesses, `together` of them running at once; a guess whose password was checked is told
    // "Errata", one held back is told to wait, and none may slip between the count and its update.
    constexpr int kGuesses = 100;
    // Each guess from a station of its own, as a script on many machines would make them.
    QStringList stations;
    // Each station is a folder with a copy of the same station file, so all of them lead to one
    // base and the count of failures has to be kept there, by user.
    for (int i = 0; i < kGuesses; ++i) {
        const QString station = home.filePath(QStringLiteral("stazione%1").arg(i));
        QVERIFY(QDir().mkpath(station));
        QVERIFY(QFile::copy(QDir(home.path()).filePath(QLatin1String(kStationFile)),
            QDir(station).filePath(QLatin1String(kStationFile))));
        stations << station;
    }
    // Every finished guess goes into checked, held, busy or other, and other must stay empty.
    int started = 0, checked = 0, held = 0, busy = 0;
    QStringList other;
    // Held by pointer because a QProcess can be neither copied nor moved, which a vector needs to
    // do with its elements.
    std::vector<std::unique_ptr<QProcess>> running;
    // Waits for one process and sorts it by its message. The three expected answers share exit
    // code 1, so only the text tells them apart; anything else, a successful login included, is
    // kept in full for the failure message.
    auto finish = [&](QProcess& p) {
        p.waitForFinished(120000);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (p.exitCode() == 1 && err.contains(QLatin1String("Chiave di Accesso Errata !!!")))
            ++checked;
        else if (p.exitCode() == 1 && err.contains(QLatin1String("Troppi tentativi errati")))
            ++held;
        else if (p.exitCode() == 1 && err.contains(QLatin1String("momentaneamente occupata")))
            ++busy; // refused unchecked: as safe as a hold
        else
            other << QStringLiteral("%1: %2").arg(p.exitCode()).arg(err);
    };
    // Fills up to `together` processes, waits for the oldest, then fills again. With 25, the 26th
    // starts once the first has ended; with 100, all are started before the first wait. When none
    // is left to start, the loop goes on until the list is empty.
    while (started < kGuesses || !running.empty()) {
        while (started < kGuesses && int(running.size()) < together) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(BRIVO_CLI_PATH), cardList(stations.at(started), wrong));
            // Closes the program's input, so it meets the end of input instead of waiting for
            // someone to type.
            p->closeWriteChannel();
            running.push_back(std::move(p));
            ++started;
        }
        // Must come before the removal: destroying a QProcess that still runs kills it, and its
        // answer would be lost.
        finish(*running.front());
        running.erase(running.begin());
    }
    qInfo("%d checked, %d held back, %d busy", checked, held, busy);
    // Tested before the counts, so an unexpected message is shown as it is and not as a sum that
    // fails.
    QVERIFY2(other.isEmpty(), qPrintable(other.join(QLatin1Char('\n'))));
    // At least one, or the test would have seen no password check at all. At most five, even when
    // many processes read the count together: two that both read 4 and both checked would make
    // six.
    QVERIFY2(checked >= 1 && checked <= 5, qPrintable(QStringLiteral("%1 passwords checked").arg(checked)));
    QCOMPARE(checked + held + busy, kGuesses);
    // Every checked password was counted.
    auto db = ib->connect(QStringLiteral("reader"));
    QVERIFY(db);
    // The stored count must equal the checked guesses, not all 100: those held back or met by a
    // busy base add nothing to it.
    auto failures
        = db->scalar(QStringLiteral("SELECT failures FROM login_attempt WHERE uname = ?"), { QStringLiteral("ROSSI") });
    QVERIFY(failures);
    QCOMPARE(failures.value().toInt(), checked);
}

void TestCliAccess::readingCommandLeavesTheFileUntouched()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    QTemporaryDir home;
    QVERIFY(prepare(*ib, home.path()));
    // In small letters, while the password was made from "ROSSI1": the login does not tell them
    // apart.
    const QString right = writeFile(home.path(), QStringLiteral("right.txt"), "rossi1\n");
    const QString wrong = writeFile(home.path(), QStringLiteral("wrong.txt"), "sbagliata\n");
    const QString file = ib->location().file;
    // Size and time of the last change together, so a write that leaves the length as it was still
    // shows.
    auto stamp = [&] {
        const QFileInfo fi(file);
        return std::pair { fi.size(), fi.fileTime(QFileDevice::FileModificationTime) };
    };
    // Taken after prepare(), whose new user and station command come before the commands under
    // test.
    const auto before = stamp();
    QString err;
    // Two different reading commands, each with a login that succeeds, so the login itself is
    // covered too.
    for (const QStringList& reading : { cardList(home.path(), right),
             QStringList { QStringLiteral("--home"),
                 home.path(),
                 QStringLiteral("holiday"),
                 QStringLiteral("list"),
                 QStringLiteral("--user"),
                 QStringLiteral("ROSSI"),
                 QStringLiteral("--password-file"),
                 right } }) {
        QVERIFY2(runOnce(reading, &err) == 0, qPrintable(err));
        QCOMPARE(stamp(), before);
        // SQLite keeps its rollback journal under this name during a write; one left behind would
        // mean a transaction not finished.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    }
    // A wrong password is written down, and the next right one clears it: both are writes.
    QCOMPARE(runOnce(cardList(home.path(), wrong)), 1);
    // Shows also that the stamp does notice a write, which gives the equal stamps above their
    // meaning.
    QVERIFY(stamp() != before);
    // The log names the code, the station and the reason, never the password typed.
    QFile log(home.filePath(QStringLiteral("brivo.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    QVERIFY2(logged.contains(QStringLiteral("Accesso rifiutato: utente \"ROSSI\", stazione %1, motivo: password errata")
                                 .arg(QSysInfo::machineHostName())),
        qPrintable(logged));
    // Compared without regard to case, so the word typed would be found in capitals as well.
    QVERIFY(!logged.contains(QLatin1String("sbagliata"), Qt::CaseInsensitive));
    QVERIFY2(runOnce(cardList(home.path(), right), &err) == 0, qPrintable(err));
    auto db = ib->connect(QStringLiteral("reader"));
    QVERIFY(db);
    // The right password removes the row of failures rather than setting its count to zero.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM login_attempt")).value().toInt(), 0);
    // The commands that have ended leave no session of theirs in the table.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM station_session")).value().toInt(), 0);
}

void TestCliAccess::readingCommandWritesNoRowOnPostgres()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("postgres"));
    QTemporaryDir home;
    QVERIFY(prepare(*ib, home.path()));
    const QString right = writeFile(home.path(), QStringLiteral("right.txt"), "rossi1\n");
    // This connection stays open while the command runs and does the counting; the query below
    // leaves it out by its own process id.
    auto db = ib->connect(QStringLiteral("watcher"));
    QVERIFY(db);
    // The rows written, inserted, changed or deleted in this database so far, as the server counts
    // them once the other sessions have ended.
    auto written = [&]() -> qint64 {
        QSqlQuery q(db->sql());
        // A server session may hand in its counts only when it ends, so a figure taken earlier
        // could miss the command's writes. The loop waits until no other session is on this
        // database.
        for (int tries = 0;; ++tries) {
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                                       "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                || !q.next())
                return -1;
            if (q.value(0).toInt() == 0)
                break;
            // About 3000 waits of 20 ms, so a minute.
            if (tries > 3000)
                return -1; // a session that never ends: no figure to compare
            QTest::qWait(20); // a command's server session ends a moment after the command
        }
        // Lets go of the result before the same query object runs the next statement.
        q.finish();
        // The server may keep the statistics it has already read; without this the second figure
        // could repeat the first.
        if (!q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()")))
            return -1;
        // The sum only grows, as insertions, changes and deletions are added: a row written and
        // then removed counts as two, where a count of rows would show nothing. COALESCE gives 0
        // when there is no table to sum.
        if (!q.exec(
                QStringLiteral("SELECT COALESCE(SUM(n_tup_ins + n_tup_upd + n_tup_del), 0) FROM pg_stat_user_tables"))
            || !q.next())
            return -1;
        const qint64 n = q.value(0).toLongLong();
        q.finish();
        return n;
    };
    // This first call also waits for any session left from prepare(), so its writes are in the
    // figure before the command.
    const qint64 before = written();
    QVERIFY(before >= 0);
    QString err;
    QVERIFY2(runOnce(cardList(home.path(), right), &err) == 0, qPrintable(err));
    QCOMPARE(written(), before);
}

void TestCliAccess::outputNeverReplacesTheBase_data()
{
    // "a -> b" means that a is made as a link to b and a is given as the output. The second column
    // tells whether the program must write the file.
    QTest::addColumn<QString>("target"); // {base}: the base's folder, {link}: a link to it, {home}: the program folder
    QTest::addColumn<bool>("written");
    QTest::newRow("the base itself") << "{base}/INFOBASE.sqlite" << false;
    // The same file by another path: comparing the names as typed would not recognise it.
    QTest::newRow("the base through a linked folder") << "{link}/INFOBASE.sqlite" << false;
    QTest::newRow("a link to the base") << "{home}/elenco.pdf -> {base}/INFOBASE.sqlite" << false;
    // Refused for its name, since there is no such file whose identity could be compared.
    QTest::newRow("its journal, not there yet") << "{link}/INFOBASE.sqlite-journal" << false;
    QTest::newRow("its WAL") << "{base}/INFOBASE.sqlite-wal" << false;
    QTest::newRow("the rebuild's copy") << "{link}/IBBK.sqlite" << false;
    QTest::newRow("the station table") << "{home}/MEMORY.sqlite" << false;
    QTest::newRow("the log") << "{home}/brivo.log" << false;
    QTest::newRow("inside the kept copies") << "{home}/DATADUPLEX/copie/elenco.pdf" << false;
    // The link does not touch the base, but following it would overwrite a file the user did not
    // name.
    QTest::newRow("a link that leads elsewhere") << "{home}/elenco.pdf -> {home}/altro.pdf" << false;
    // The one row that must succeed: the folder of the base is not closed as a whole, only certain
    // files in it.
    QTest::newRow("a new file beside the base") << "{link}/elenco.pdf" << true;
}

void TestCliAccess::outputNeverReplacesTheBase()
{
    QFETCH(QString, target);
    QFETCH(bool, written);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    QTemporaryDir home;
    QVERIFY(prepare(*ib, home.path()));
    const QString base = ib->location().folder;
    const QString link = home.filePath(QStringLiteral("collegamento"));
    QVERIFY(QFile::link(base, link));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("DATADUPLEX/copie"))));
    // Gives the link that leads elsewhere something to lose; the bytes are compared after the
    // command.
    writeFile(home.path(), QStringLiteral("altro.pdf"), "da non toccare");
    // Takes the text by value because replace changes it in place. "{link}/elenco.pdf" becomes the
    // path of elenco.pdf under "collegamento" in the program folder.
    const auto place = [&](QString t) {
        return t.replace(QLatin1String("{base}"), base)
            .replace(QLatin1String("{link}"), link)
            .replace(QLatin1String("{home}"), home.path());
    };
    // The part before the arrow, or the whole text when there is none.
    QString output = place(target.section(QStringLiteral(" -> "), 0, 0));
    // Only rows with an arrow make a link, and its target goes through the same replacement.
    if (target.contains(QLatin1String(" -> ")))
        QVERIFY(QFile::link(place(target.section(QStringLiteral(" -> "), 1)), output));
    writeFile(home.path(), QStringLiteral("right.txt"), "rossi1\n");
    const QFileInfo before(ib->location().file);
    // Read at once into memory, so the comparison after the command is with the bytes from before
    // it.
    const QByteArray other = [&] {
        QFile f(home.filePath(QStringLiteral("altro.pdf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    QString err;
    // Prints the workers to the chosen output. The login is valid in every row, so a refusal comes
    // from the output and not from the password.
    const int code = runOnce({ QStringLiteral("--home"),
                                 home.path(),
                                 QStringLiteral("print"),
                                 QStringLiteral("workers"),
                                 QStringLiteral("--output"),
                                 output,
                                 QStringLiteral("--user"),
                                 QStringLiteral("ROSSI"),
                                 QStringLiteral("--password-file"),
                                 home.filePath(QStringLiteral("right.txt")) },
        &err);
    const QFileInfo after(ib->location().file);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.fileTime(QFileDevice::FileModificationTime), before.fileTime(QFileDevice::FileModificationTime));
    QFile kept(home.filePath(QStringLiteral("altro.pdf")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Holds in every row and matters most for the link to altro.pdf, which the program must not
    // write through.
    QCOMPARE(kept.readAll(), other);
    if (written) {
        QVERIFY2(code == 0, qPrintable(err));
        // Success needs a file with something in it, not just an exit code of 0.
        QVERIFY(QFileInfo(output).size() > 0);
        return;
    }
    QCOMPARE(code, 1);
    // The message must name the path as the user gave it, in the system's own separators, not the
    // file a link leads to.
    QVERIFY2(err.contains(QDir::toNativeSeparators(output)), qPrintable(err));
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("DATADUPLEX/copie/elenco.pdf"))));
    // Only the row that points inside the kept copies goes on to try the backup command.
    if (target.contains(QLatin1String("copie"))) {
        // A backup pointed into the kept copies is refused as well.
        const QString into = QFileInfo(output).absolutePath();
        QCOMPARE(runOnce({ QStringLiteral("--home"),
                             home.path(),
                             QStringLiteral("backup"),
                             QStringLiteral("--to"),
                             into,
                             QStringLiteral("--user"),
                             QStringLiteral("ROSSI"),
                             QStringLiteral("--password-file"),
                             home.filePath(QStringLiteral("right.txt")) },
                     &err),
            1);
        QVERIFY2(err.contains(QStringLiteral("non può essere sovrascritto")), qPrintable(err));
        // A refused backup must not leave a part of itself in the folder.
        QVERIFY(QDir(into).isEmpty());
    }
}

void TestCliAccess::installedProgramLoadsNoCodeFromTheBuild()
{
#ifndef Q_OS_LINUX
    // Elsewhere the test is reported as skipped, not as passed.
    QSKIP("the page reader is loaded by Debian's sqlite3 shell");
#else
    // The program copied to a place of its own, as a package installs it, with no page reader beside
    // it: a repair that needs the reader must say it is missing, never take the build folder's.
    QTemporaryDir place;
    QVERIFY(QDir().mkpath(place.filePath(QStringLiteral("bin"))));
    const QString program = place.filePath(QStringLiteral("bin/brivo-cli"));
    QVERIFY(QFile::copy(QStringLiteral(BRIVO_CLI_PATH), program));
    // Sets the owner's right to execute outright, whatever rights the copy was given.
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString pw = writeFile(place.path(), QStringLiteral("pw.txt"), "segreta\n");
    const QString home = place.filePath(QStringLiteral("home"));
    const QString ib = place.filePath(QStringLiteral("ib"));
    // Starts the copied program, not the one in the build folder. Both channels go into out, the
    // results first and the messages after them, so a text is found in whichever it was printed.
    auto run = [&](const QStringList& args, QString* out) {
        QProcess p;
        p.start(program, QStringList { QStringLiteral("--home"), home } + args);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString said;
    // The password is chosen here instead of being read from the output, so the same file serves
    // the later login.
    QVERIFY2(
        run({ QStringLiteral("demo"), QStringLiteral("--infobase"), ib, QStringLiteral("--admin-password-file"), pw },
            &said)
            == 0,
        qPrintable(said));
    // A leaf of the cards' table overwritten: rows must be read past the damage.
    const QString file = QDir(ib).filePath(QStringLiteral("INFOBASE.sqlite"));
    int page = 0;
    {
        // SQLite's dbstat table tells which page belongs to which table. The block ends the query
        // and the connection object before the name is removed below, since Qt warns when a
        // connection is removed while in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // An aggregate gives a row even when nothing matches; its null then reads as page 0 and is
        // caught below.
        QVERIFY(q.exec(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = 'monthcrd'")) && q.next());
        page = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    // Page 1 holds the file header and the schema, so damage there would make the whole file
    // unreadable instead of one table.
    QVERIFY(page > 1);
    {
        QFile f(file);
        // Pages are counted from 1 and offsets from 0: page 7 begins at 6 * 4096 = 24576.
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * 4096));
        // Exactly one page is filled, so the pages beside it stay whole.
        QCOMPARE(f.write(QByteArray(4096, '\x5a')), qint64(4096));
    }
    const int code = run({ QStringLiteral("check"),
                             QStringLiteral("--user"),
                             QStringLiteral("AMMINISTRATORE"),
                             QStringLiteral("--password-file"),
                             pw },
        &said);
    QCOMPARE(code, 1);
    // The message has to name the reader, so the exit code 1 is known to come from its absence and
    // not from some other trouble.
    QVERIFY2(said.contains(QLatin1String("brivo_dbpage")), qPrintable(said));
#endif
}

namespace {

// Runs a command of the system, false when it fails.
bool system(const QString& program, const QStringList& args)
{
    // No shell is involved: the arguments reach the program as they are and need no quoting.
    QProcess p;
    p.start(program, args);
    p.closeWriteChannel();
    // A program that cannot be started, runs longer than a minute, crashes or returns another code
    // than 0 gives false.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Accounts and a group of the operating system for one test, removed at the end.
struct Accounts
{
    // Empty means that there is no group to remove.
    QString group;
    // Holds only the accounts really created, so no other is deleted at the end.
    QStringList users;
    // Being a destructor, it also runs when a failed check or a skip leaves the test early. The
    // accounts go first and the group they belong to last.
    ~Accounts()
    {
        for (const QString& u : std::as_const(users))
            system(QStringLiteral("userdel"), { u });
        if (!group.isEmpty())
            system(QStringLiteral("groupdel"), { group });
    }
    // For a member the group must exist and be named in `group` beforehand. A user is noted for
    // removal only once useradd has succeeded.
    bool add(const QString& user, bool inGroup)
    {
        // No home folder, no group of the account's own name, and a shell to run commands with.
        QStringList args {
            QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-s"), QStringLiteral("/bin/sh")
        };
        if (inGroup)
            args << QStringLiteral("-G") << group;
        if (!system(QStringLiteral("useradd"), args << user))
            return false;
        users << user;
        return true;
    }
};

} // namespace

void TestCliAccess::groupSharingWorksAsReadmeSays()
{
#ifndef Q_OS_LINUX
    QSKIP("the recipe is for a Linux file server");
#else
    // Without root the test is skipped, since it has to create accounts, change owners and run
    // commands as other users.
    if (::geteuid() != 0)
        QSKIP("accounts can be created only by root");
    // The process id keeps the names of two runs at the same time apart: process 4321 gets the
    // group brivot4321.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    Accounts accounts;
    accounts.group = QStringLiteral("brivot") + tag;
    if (!system(QStringLiteral("groupadd"), { accounts.group })) {
        // Cleared so that the destructor does not try to delete a group that was never made.
        accounts.group.clear();
        QSKIP("groupadd is not available here");
    }
    const QString anna = QStringLiteral("brivoa") + tag, marco = QStringLiteral("brivom") + tag,
                  ospite = QStringLiteral("brivoo") + tag;
    // Two accounts in the group and one outside it, which stands for everybody else on the server.
    QVERIFY(accounts.add(anna, true) && accounts.add(marco, true) && accounts.add(ospite, false));

    // The README's folder: the group's, setgid, 2770; each account its own program folder.
    QTemporaryDir top(QStringLiteral("/tmp/brivo-share-XXXXXX"));
    // A temporary folder is made for its owner alone. The accounts must be able to pass through it
    // to reach the shared folder, but not to write in it.
    QVERIFY(QFile::setPermissions(top.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther));
    const QString shared = top.filePath(QStringLiteral("brivo"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(system(QStringLiteral("chgrp"), { accounts.group, shared }));
    // The leading 2 makes new files take the folder's group instead of their creator's; 770 gives
    // owner and group everything and others nothing.
    QVERIFY(system(QStringLiteral("chmod"), { QStringLiteral("2770"), shared }));
    const QString pw = writeFile(top.path(), QStringLiteral("pw.txt"), "segreta\n");
    // The file belongs to root, so the accounts can read the password only through the right given
    // to others.
    QVERIFY(QFile::setPermissions(pw, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    // Runs the program as the given account, with a program folder named after it, and returns its
    // exit code. The umask needs a shell: 007 takes every right of others from new files and
    // leaves the group's. exec then puts the program in the shell's place.
    auto as = [&](const QString& user, const QStringList& args, QString* said = nullptr) {
        const QString home = top.filePath(user);
        QDir().mkpath(home);
        // The folder was made by root and has to be the account's before the program can write in
        // it.
        system(QStringLiteral("chown"), { user, home });
        QStringList quoted;
        // Each argument is put in single quotes for the shell, which holds as long as none
        // contains a single quote itself.
        for (const QString& a : QStringList { QStringLiteral(BRIVO_CLI_PATH), QStringLiteral("--home"), home } + args)
            quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
        QProcess p;
        p.start(QStringLiteral("runuser"),
            { QStringLiteral("-u"),
                user,
                QStringLiteral("--"),
                QStringLiteral("/bin/sh"),
                QStringLiteral("-c"),
                QStringLiteral("umask 007; exec ") + quoted.join(QLatin1Char(' ')) });
        p.closeWriteChannel();
        p.waitForFinished(120000);
        if (said)
            *said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    const QStringList login {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw
    };
    QString said;
    // Anna creates the base, so she owns the file, while its group comes from the folder.
    QVERIFY2(as(anna,
                 { QStringLiteral("init"),
                     QStringLiteral("--infobase"),
                     shared,
                     QStringLiteral("--admin-password-file"),
                     pw },
                 &said)
            == 0,
        qPrintable(said));
    const QString base = QDir(shared).filePath(QStringLiteral("INFOBASE.sqlite"));
    const QFileDevice::Permissions groupRw = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    // Both bits have to be there; testing for a value other than zero would accept reading alone.
    QVERIFY2((QFile::permissions(base) & groupRw) == groupRw, "the group writes the base");
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(!(QFile::permissions(base) & others));

    // A second account of the group opens the base and writes into it; an account outside it cannot.
    QVERIFY2(
        as(marco, { QStringLiteral("station"), QStringLiteral("--infobase"), shared }, &said) == 0, qPrintable(said));
    // Marco does not own the file, so he can write this holiday only by the group's right.
    QVERIFY2(as(marco,
                 QStringList { QStringLiteral("holiday"),
                     QStringLiteral("add"),
                     QStringLiteral("01-05-2030"),
                     QStringLiteral("PROVA") }
                     + login,
                 &said)
            == 0,
        qPrintable(said));
    // Anna removes what Marco added: his writing must not have left the base closed to her.
    QVERIFY2(
        as(anna,
            QStringList { QStringLiteral("holiday"), QStringLiteral("delete"), QStringLiteral("01-05-2030") } + login,
            &said)
            == 0,
        qPrintable(said));
    // The account outside the group cannot even enter the shared folder.
    QVERIFY(as(ospite, { QStringLiteral("station"), QStringLiteral("--infobase"), shared }, &said) != 0);

    // A base opened to everyone is closed again at its owner's next opening, and the log says so.
    QVERIFY(QFile::setPermissions(base, QFile::permissions(base) | QFileDevice::ReadOther | QFileDevice::WriteOther));
    // A mere list is enough to close the file again. It is run as Anna because only the owner, or
    // root, may change the rights of a file.
    QVERIFY2(
        as(anna, QStringList { QStringLiteral("card"), QStringLiteral("list") } + login, &said) == 0, qPrintable(said));
    QVERIFY(!(QFile::permissions(base) & others));
    QFile log(QDir(top.filePath(anna)).filePath(QStringLiteral("brivo.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QLatin1String("era aperto anche agli altri utenti")));
    // The log follows the same rule as the base: read and written by the group, closed to others.
    QVERIFY((log.permissions() & groupRw) == groupRw && !(log.permissions() & others));
#endif
}

void TestCliAccess::repairAndRestoreCountGuessesToo_data()
{
    QTest::addColumn<QString>("command");
    // The values are the program's own commands, and the test chooses its preparation by them.
    QTest::newRow("the repair of a damaged base") << "check";
    QTest::newRow("the restore of an end-of-work copy") << "restore";
}

void TestCliAccess::repairAndRestoreCountGuessesToo()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString ib = dir.filePath(QStringLiteral("ib"));
    const QString right = writeFile(dir.path(), QStringLiteral("right.txt"), "segreta\n");
    const QString wrong = writeFile(dir.path(), QStringLiteral("wrong.txt"), "sbagliata\n");
    const QStringList base { QStringLiteral("--home"), home };
    QString said;
    // Builds the demo base with a known administrator password, so the right one can be tried
    // after the wrong ones.
    QVERIFY2(runOnce(base
                     + QStringList { QStringLiteral("demo"),
                         QStringLiteral("--infobase"),
                         ib,
                         QStringLiteral("--admin-password-file"),
                         right },
                 &said)
            == 0,
        qPrintable(said));
    QStringList attempt;
    const QString file = QDir(ib).filePath(QStringLiteral("INFOBASE.sqlite"));
    if (command == QLatin1String("check")) {
        QFile f(file); // a page in the middle of the file overwritten
        // The whole division rounds down to the start of a page: with 99 pages, 405504 / 2 / 4096
        // is 49, and the writing begins at 200704.
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() / 2 / 4096 * 4096));
        QCOMPARE(f.write(QByteArray(4096, '\x5a')), qint64(4096));
        attempt = base + QStringList { QStringLiteral("check") };
    } else {
        // The restore needs a copy to start from, so a backup is made first, with the right
        // password, into the program folder.
        QVERIFY2(runOnce(base
                         + QStringList { QStringLiteral("backup"),
                             QStringLiteral("--user"),
                             QStringLiteral("AMMINISTRATORE"),
                             QStringLiteral("--password-file"),
                             right },
                     &said)
                == 0,
            qPrintable(said));
        // The restore goes to a new folder, so whether it has begun can be seen by whether a base
        // appears there.
        attempt = base
            + QStringList { QStringLiteral("restore"),
                  QStringLiteral("--from"),
                  QDir(home).filePath(QStringLiteral("DATADUPLEX")),
                  QStringLiteral("--infobase"),
                  dir.filePath(QStringLiteral("nuova")) };
    }
    // Left open at the end: each try adds only the file with the password.
    attempt << QStringLiteral("--user") << QStringLiteral("AMMINISTRATORE") << QStringLiteral("--password-file");
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    // Taken after the damage or the backup, so any later difference comes from the tries.
    const QByteArray before = damaged.readAll();
    damaged.close();
    // Five guesses are checked; from the sixth on even the right password waits.
    for (int i = 0; i < 5; ++i) {
        // Each try is a process of its own, so the count has to outlast the program that made it.
        QCOMPARE(runOnce(attempt + QStringList { wrong }, &said), 1);
        QVERIFY2(said.contains(QLatin1String("Chiave di Accesso Errata !!!")), qPrintable(said));
    }
    // The very password that is valid is refused here, so the answer comes from the count and not
    // from the comparison.
    QCOMPARE(runOnce(attempt + QStringList { right }, &said), 1);
    QVERIFY2(said.contains(QLatin1String("Troppi tentativi errati")), qPrintable(said));
    // No restored base exists, neither from the wrong guesses nor from the right password that was
    // held back.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nuova/INFOBASE.sqlite"))));
    // The damaged base is left exactly as it was found.
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    // All bytes are compared. Five failures were counted and yet the file is the same, so for
    // these commands the count is kept outside this base.
    QVERIFY(damaged.readAll() == before);
}

// The tests start other processes and need no display, so a main without a graphical application
// is enough.
QTEST_GUILESS_MAIN(TestCliAccess)
#include "tst_cli_access.moc"

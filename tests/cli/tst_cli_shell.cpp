/*
 * Drives the command line program against throwaway stations and checks exit codes, Italian
 * messages and the files left on disk when a base is checked, repaired, backed up or restored. A
 * test first calls prepare() for a station with a filled base, then spoils chosen bytes, pages or
 * rows, runs commands through runCliAt() and judges the result, often by comparing file contents
 * before and after. Exit code 0 stands for success, 1 for a refusal, damage or loss, 2 for wrong
 * usage. Tests share no state, since each has its own temporary folder; only the concurrency test
 * adds a thread and several live processes.
 */
#include "../shell/ShellFixture.h"

#include "common/CliRun.h"
#include "infobase/Location.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Mirroring.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// Gives the whole content, so that a snapshot taken before a command can be compared with one
// taken after it. A file that cannot be opened reads as empty.
QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A station with a fresh information base holding some rows; returns the base's file.
QString prepare(const QTemporaryDir& dir, QString* passwordFile)
{
    *passwordFile = dir.filePath(QStringLiteral("pw.txt"));
    // The administrator's password, for init here and for the logins of the tests, which get this
    // path back through passwordFile. A test that wants a refused login writes a second file and
    // leaves this one alone.
    QFile pw(*passwordFile);
    pw.open(QIODevice::WriteOnly);
    pw.write("SEGRETA1\n");
    pw.close();
    const QString ib = dir.filePath(QStringLiteral("ib"));
    // The base is made by the program itself, as a user would make it, and only the rows are then
    // written directly through Database. If either step fails the result is an empty string, which
    // callers test before going on.
    if (runCliAt(dir.path(),
            { QStringLiteral("init"),
                QStringLiteral("--infobase"),
                ib,
                QStringLiteral("--admin-password-file"),
                *passwordFile })
            .code
        != 0)
        return {};
    auto loc = Location::fromIbpath(ib, dir.path());
    auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("fill"));
    if (!db || !ShellFixture::fill(*db.value(), 200, 12))
        return {};
    return loc->file;
}

// Overwrites one whole 4096-byte block in the middle of the file and leaves its size as it was.
// Which table or index owns that block depends on how the file is laid out, so tests that use this
// cannot count on a given loss.
void damage(const QString& file)
{
    // ReadWrite matters here: QFile opened with WriteOnly alone would truncate the file, and the
    // test would then see an empty base instead of a damaged one.
    QFile f(file);
    f.open(QIODevice::ReadWrite);
    // The integer divisions round down to the start of a block: a file of 1000000 bytes gives
    // 500000 / 4096 = 122, so writing starts at 122 * 4096 = 499712. Without the rounding the
    // write would straddle two blocks.
    f.seek(f.size() / 2 / 4096 * 4096);
    f.write(QByteArray(4096, '\x5a'));
}

// Must name the same folder that prepare() passes to init; tests use it when they need the folder
// and not the file inside it.
QString ibFolder(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("ib")); }

// Page numbers of one b-tree of a SQLite file.
QList<int> pagesOf(const QString& file, const QString& name)
{
    // Stays empty when the file cannot be opened or the query fails, so callers check for that
    // before they overwrite anything. Otherwise a test could go on with an undamaged file.
    QList<int> pages;
    const QString conn = QStringLiteral("pages");
    {
        // The inner block makes the query and the database handle go away before removeDatabase()
        // below; Qt warns and leaves a removed connection unusable if a handle still refers to it.
        // The removal is needed because the next call adds a connection under the same name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        QSqlQuery q(db);
        // dbstat is SQLite's virtual table of page usage, with one row per page. Overflow pages
        // are listed under the table that owns them, so overwriting all the pages returned leaves
        // none of that table's rows readable. An index has a name of its own and is not included.
        q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? ORDER BY pageno"));
        q.addBindValue(name);
        q.exec();
        while (q.next())
            pages << q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return pages;
}

// Replaces one page, numbered from 1 as SQLite does: page 3 starts at byte 2 * 4096 = 8192. Page 0
// is refused, which also catches a lookup that found nothing. The base must use pages of 4096
// bytes for the offset to be right.
bool overwritePage(const QString& file, int page)
{
    QFile f(file);
    return page > 0 && f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * 4096)
        && f.write(QByteArray(4096, '\x5a')) == 4096;
}

// A write cut short: the journal of a transaction whose pages already reached the file, left beside
// a copy of the file as if the writer had been killed.
bool makeHotJournal(const QString& file)
{
    // The transaction runs on a second copy, because the one under test must end up with no
    // process holding it open: a journal counts as left behind only when no live writer holds its
    // lock.
    const QString live = file + QStringLiteral(".live");
    if (!QFile::copy(file, live))
        return false;
    bool ok = false;
    const QString conn = QStringLiteral("hot");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(live);
        ok = db.open();
        QSqlQuery q(db);
        // A cache of one page forces SQLite to write changed pages to the file before any commit,
        // after saving their old content in the journal. With the usual cache the update could
        // stay in memory and the file would show no trace of it. DELETE mode gives the rollback
        // journal that the copy below relies on.
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.exec(QStringLiteral("PRAGMA cache_size=1"))
            && q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("UPDATE employee SET tnome = 'TAGLIATO'"));
        // The transaction is open and its pages have spilled into the file: copy both as they stand.
        ok = ok && QFile::remove(file) && QFile::copy(live, file)
            && QFile::copy(live + QStringLiteral("-journal"), file + QStringLiteral("-journal"));
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
        db.close();
    }
    // By now the handles are gone, so the connection name is free again and the working copy can
    // be deleted with nothing holding it.
    QSqlDatabase::removeDatabase(conn);
    QFile::remove(live);
    return ok;
}
} // namespace

// Qt Test runs the private slots in the order declared and feeds each one the rows of the slot
// with the same name plus _data, if there is one. A failed QVERIFY or QCOMPARE returns from the
// slot at once, so later steps may rely on the earlier ones having held.
class TestCliShell : public QObject
{
    Q_OBJECT
private slots:
    void checkFindsRepairsAndConfirms();
    void aCountFileLeftEmptyStillCounts();
    void repairNeedsTheAdministrator_data();
    void repairNeedsTheAdministrator();
    void backupCopiesOrSaysWhyNot();
    void madeFilesStayClosedToOthers();
    void restoreChecksTheCopyAndMakesANewBase();
    void verifyOnlyTellsDamageFromAnInterruptedWrite_data();
    void verifyOnlyTellsDamageFromAnInterruptedWrite();
    void checkWithoutABaseCreatesNothing();
    void unreadableUsersFallsBackToACopyOrToForce_data();
    void unreadableUsersFallsBackToACopyOrToForce();
    void damagedStationFileIsNamedAndRepaired_data();
    void damagedStationFileIsNamedAndRepaired();
    void repairWhileStationsAddLosesNoAddition();
    void aReaderThatStopsEarlyLeavesNoLiveStation();
};

void TestCliShell::checkFindsRepairsAndConfirms()
{
    QTemporaryDir dir;
    QString pw;
    const QString file = prepare(dir, &pw);
    QVERIFY(!file.isEmpty());
    damage(file);
    // Taken after the damage: a verification must report what it finds and still leave the damaged
    // file identical, byte for byte.
    const QByteArray damaged = bytes(file);

    const CliRun verify = runCliAt(
        dir.path(), { QStringLiteral("check"), QStringLiteral("--verify-only"), QStringLiteral("--verbose") });
    QCOMPARE(verify.code, 1);
    QVERIFY2(verify.out.contains(QStringLiteral("Dettagli di SQLite:")), qPrintable(verify.out));
    QVERIFY2(verify.err.contains(QStringLiteral("danneggiata")), qPrintable(verify.err));
    QVERIFY(verify.out.contains(QStringLiteral("DANNEGGIATO")));
    QCOMPARE(bytes(file), damaged);

    const CliRun repair = runCliAt(dir.path(),
        { QStringLiteral("check"),
            QStringLiteral("--user"),
            QStringLiteral("AMMINISTRATORE"),
            QStringLiteral("--password-file"),
            pw });
    // The overwritten page held rows: the repair says how many it recovered and lost, and fails.
    QVERIFY2(repair.out.contains(QStringLiteral("conservato in")), qPrintable(repair.out));
    QVERIFY2(repair.out.contains(QStringLiteral("righe recuperate")), qPrintable(repair.out));
    // Either outcome passes as long as the exit code and the words agree: 1 goes with a loss of
    // data told on the error stream, 0 with the statement that no row was lost. Which one occurs
    // depends on what the middle page held.
    if (repair.code != 0) {
        QCOMPARE(repair.code, 1);
        QVERIFY2(repair.err.contains(QStringLiteral("perdita di dati")), qPrintable(repair.err));
    } else {
        QVERIFY2(repair.out.contains(QStringLiteral("nessuna persa")), qPrintable(repair.out));
    }
    QVERIFY2(!repair.out.contains(QStringLiteral("Tree ")), "SQLite's own messages only with --verbose");

    // A separate run judges the repaired file afresh, so the repair is not taken at its own word.
    // Here 0 is required even if rows were lost before: what remains must be sound.
    const CliRun again = runCliAt(dir.path(), { QStringLiteral("check"), QStringLiteral("--verify-only") });
    QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
    QVERIFY(again.out.contains(QStringLiteral("integra")));
}

// A login killed as it made the file that counts the attempts on a damaged base left it empty: the
// next login makes it anew instead of refusing itself for good, and the attempts are counted.
void TestCliShell::aCountFileLeftEmptyStillCounts()
{
    QTemporaryDir dir;
    QString pw;
    const QString file = prepare(dir, &pw);
    QVERIFY(!file.isEmpty());
    damage(file);
    // The file of counts lies in the base's own folder, next to INFOBASE.sqlite.
    const QString counts = QFileInfo(file).dir().filePath(QStringLiteral("ACCESSI.sqlite"));
    QFile empty(counts);
    // Opening for writing and closing at once leaves a file of zero bytes, the state being tested.
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const CliRun repair = runCliAt(dir.path(),
        { QStringLiteral("check"),
            QStringLiteral("--user"),
            QStringLiteral("AMMINISTRATORE"),
            QStringLiteral("--password-file"),
            pw });
    // The exit code is not looked at, since the damaged page may cost rows. What counts is that
    // the login got through and the repair went ahead.
    QVERIFY2(!repair.err.contains(QStringLiteral("non possono essere contati")), qPrintable(repair.err));
    QVERIFY2(repair.out.contains(QStringLiteral("conservato in")), qPrintable(repair.out + repair.err));
    // The file must have gained content, and no file with the "nuovo-" name may remain beside it:
    // the new one has to take the old one's place completely.
    QVERIFY(QFileInfo(counts).size() > 0);
    QVERIFY(QDir(QFileInfo(file).path()).entryList({ QStringLiteral("ACCESSI.sqlite.nuovo-*") }).isEmpty());
}

void TestCliShell::repairNeedsTheAdministrator_data()
{
    // Columns: the arguments added to "check", a text the error must contain, and the exit code.
    // An empty message asks only that something is written on the error stream.
    QTest::addColumn<QStringList>("login");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::newRow("without a user the repair is wrong usage") << QStringList() << QStringLiteral("--user") << 2;
    // "@wrong" stands for a path that does not exist yet: the temporary folder is made when the
    // test runs, and the test then puts the real file name in its place.
    QTest::newRow("a wrong password is refused") << QStringList { QStringLiteral("--user"),
        QStringLiteral("AMMINISTRATORE"),
        QStringLiteral("--password-file"),
        QStringLiteral("@wrong") } << QString() << 1;
    QTest::newRow("an ordinary user is refused") << QStringList {
        QStringLiteral("--user"), QStringLiteral("UTENTE1"), QStringLiteral("--password-file"), QStringLiteral("@wrong")
    } << QString() << 1;
}

void TestCliShell::repairNeedsTheAdministrator()
{
    QFETCH(QStringList, login);
    QFETCH(QString, message);
    QFETCH(int, code);
    QTemporaryDir dir;
    QString pw;
    const QString file = prepare(dir, &pw);
    QVERIFY(!file.isEmpty());
    damage(file);
    const QByteArray damaged = bytes(file);
    const QString wrong = dir.filePath(QStringLiteral("wrong.txt"));
    QFile w(wrong);
    w.open(QIODevice::WriteOnly);
    w.write("SBAGLIATA\n");
    w.close();
    // Replaces the marker in the fetched arguments; a row without it, such as the one with no
    // login, passes through unchanged.
    login.replaceInStrings(QStringLiteral("@wrong"), wrong);
    const CliRun r = runCliAt(dir.path(), QStringList { QStringLiteral("check") } + login);
    QCOMPARE(r.code, code);
    QVERIFY(!r.err.trimmed().isEmpty());
    if (!message.isEmpty())
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refusal has to come before any repair work, so the damaged base must still be identical.
    QCOMPARE(bytes(file), damaged);
}

void TestCliShell::backupCopiesOrSaysWhyNot()
{
    QTemporaryDir dir;
    QString pw;
    QVERIFY(!prepare(dir, &pw).isEmpty());
    const QStringList login {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw
    };
    const QString to = dir.filePath(QStringLiteral("copia"));
    const CliRun done
        = runCliAt(dir.path(), QStringList { QStringLiteral("backup"), QStringLiteral("--to"), to } + login);
    QVERIFY2(done.code == 0, qPrintable(done.out + done.err));
    // Each table is copied to a file of its own. Exit code 0 alone would not show that the copies
    // can be read, so these five are opened and checked as databases.
    for (const char* t : { "USERS", "gmemory", "lmh", "monthcrd", "employee" })
        QVERIFY(InfoBaseCheck::checkFile(QDir(to).filePath(QLatin1String(t) + QStringLiteral(".sqlite"))).consistent);

    // A folder under a plain file can never be made.
    QFile plain(dir.filePath(QStringLiteral("file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const CliRun failed = runCliAt(dir.path(),
        QStringList { QStringLiteral("backup"), QStringLiteral("--to"), dir.filePath(QStringLiteral("file/copia")) }
            + login);
    QCOMPARE(failed.code, 1);
    QVERIFY2(failed.err.contains(QStringLiteral("Copia incompleta")), qPrintable(failed.err));

    const CliRun noLogin = runCliAt(dir.path(), { QStringLiteral("backup"), QStringLiteral("--to"), to });
    QCOMPARE(noLogin.code, 2); // a missing --user is wrong usage
}

void TestCliShell::madeFilesStayClosedToOthers()
{
#ifndef Q_OS_UNIX
    QSKIP("mode bits are Unix only");
#else
    // The usual desktop umask lets everyone read new files; the programs must not rely on it.
    const mode_t before = ::umask(022);
    QTemporaryDir dir;
    QString pw;
    QVERIFY(!prepare(dir, &pw).isEmpty());
    const QStringList login {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw
    };
    const CliRun check = runCliAt(dir.path(), QStringList { QStringLiteral("check") } + login);
    QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
    // No --to is given here, so the copy goes where the program puts it by default, inside the
    // station's folder and within reach of the walk below.
    const CliRun backup = runCliAt(dir.path(), QStringList { QStringLiteral("backup") } + login);
    QVERIFY2(backup.code == 0, qPrintable(backup.out + backup.err));
    ::umask(before);

    QStringList seen;
    // Hidden entries and folders are included, so a temporary file or a folder open to others
    // fails the test just as a base would. The temporary folder itself is not visited.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == pw)
            continue; // written by this test
        seen << QDir(dir.path()).relativeFilePath(path);
        const QFileDevice::Permissions others
            = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY2(!(QFileInfo(path).permissions() & others), qPrintable(path));
    }
    // Guards against a walk that passes because it met nothing: these four files must be among
    // those whose mode was examined.
    for (const char* made : { "ib/INFOBASE.sqlite", "ib/IBBK.sqlite", "MEMORY.sqlite", "DATADUPLEX/USERS.sqlite" })
        QVERIFY2(seen.contains(QLatin1String(made)), qPrintable(seen.join(QLatin1Char(' '))));
#endif
}

void TestCliShell::restoreChecksTheCopyAndMakesANewBase()
{
    QTemporaryDir dir;
    QString pw;
    const QString base = prepare(dir, &pw);
    QVERIFY(!base.isEmpty());
    const QStringList login {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw
    };
    const QString copy = dir.filePath(QStringLiteral("copia"));
    QCOMPARE(
        runCliAt(dir.path(), QStringList { QStringLiteral("backup"), QStringLiteral("--to"), copy } + login).code, 0);
    // One backup leaves one generation, a complete set of table files in a folder of its own. It
    // is used further down, when the copy beside it has been damaged.
    const QStringList generations = Mirroring::generations(copy);
    QCOMPARE(generations.size(), 1);
    // Runs restore with a source, a destination and a login, so that the cases below differ only
    // in these three.
    auto restore = [&](const QString& from, const QString& to, const QStringList& who) {
        return runCliAt(dir.path(),
            QStringList { QStringLiteral("restore"), QStringLiteral("--from"), from, QStringLiteral("--infobase"), to }
                + who);
    };

    const QString fresh = dir.filePath(QStringLiteral("nuova"));
    const CliRun done = restore(copy, fresh, login);
    QVERIFY2(done.code == 0, qPrintable(done.out + done.err));
    const QString restored = QDir(fresh).filePath(QStringLiteral("INFOBASE.sqlite"));
    QVERIFY(InfoBaseCheck::checkFile(restored).consistent);
    // Compares the stored rows of every table of the schema, since a restored file can be
    // consistent and still lack data.
    for (const TableDef* t : Schema::infoBaseTables())
        QVERIFY2(ShellFixture::rawRows(restored, *t) == ShellFixture::rawRows(base, *t), qPrintable(t->name()));
    // The new folder may hold the base and nothing else: no journal, work file or hidden leftover.
    QCOMPARE(QDir(fresh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("INFOBASE.sqlite") });
    // The restored base works as any other: its administrator logs in and reads it.
    QCOMPARE(runCliAt(dir.path(), { QStringLiteral("station"), QStringLiteral("--infobase"), fresh }).code, 0);
    const CliRun listed
        = runCliAt(dir.path(), QStringList { QStringLiteral("employee"), QStringLiteral("list") } + login);
    QVERIFY2(
        listed.code == 0 && listed.out.contains(QStringLiteral("Cognome200")), qPrintable(listed.out + listed.err));

    // Never over a base, the one in use included.
    const QByteArray live = bytes(base);
    for (const QString& occupied : { fresh, QFileInfo(base).path() }) {
        const CliRun refused = restore(copy, occupied, login);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("c'è già una base di informazioni")), qPrintable(refused.err));
    }
    QCOMPARE(bytes(base), live);

    // The copy's own administrator, with the right password.
    QFile wrong(dir.filePath(QStringLiteral("sbagliata.txt")));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    wrong.write("SBAGLIATA\n");
    wrong.close();
    // This destination serves three restores in a row. The first two must fail and leave no base
    // in it, or the third would be refused because the place is taken.
    const QString other = dir.filePath(QStringLiteral("altra"));
    QCOMPARE(restore(copy,
                 other,
                 { QStringLiteral("--user"),
                     QStringLiteral("AMMINISTRATORE"),
                     QStringLiteral("--password-file"),
                     wrong.fileName() })
                 .code,
        1);
    QVERIFY(!QFileInfo::exists(QDir(other).filePath(QStringLiteral("INFOBASE.sqlite"))));

    // A damaged copy is refused and the complete generation is named; that one restores.
    damage(QDir(copy).filePath(QStringLiteral("employee.sqlite")));
    const CliRun damaged = restore(copy, other, login);
    QCOMPARE(damaged.code, 1);
    QVERIFY2(damaged.err.contains(QStringLiteral("employee: file danneggiato")), qPrintable(damaged.err));
    // The message shows the path in the platform's own form, so the expected text is converted the
    // same way before it is searched for.
    QVERIFY2(damaged.err.contains(QDir::toNativeSeparators(generations.first())), qPrintable(damaged.err));
    QVERIFY(!QFileInfo::exists(QDir(other).filePath(QStringLiteral("INFOBASE.sqlite"))));
    const CliRun fromGeneration = restore(generations.first(), other, login);
    QVERIFY2(fromGeneration.code == 0, qPrintable(fromGeneration.out + fromGeneration.err));
    QVERIFY(ShellFixture::rawRows(QDir(other).filePath(QStringLiteral("INFOBASE.sqlite")), Schema::employee())
        == ShellFixture::rawRows(base, Schema::employee()));

    // A copy made before the absences and rotations had tables restores, with those tables empty.
    for (const TableDef* t : Schema::infoBaseTables()) {
        if (Schema::addedLater(*t))
            QVERIFY(QFile::remove(QDir(generations.first()).filePath(t->name() + QStringLiteral(".sqlite"))));
    }
    const QString older = dir.filePath(QStringLiteral("precedente"));
    const CliRun fromOlder = restore(generations.first(), older, login);
    QVERIFY2(fromOlder.code == 0, qPrintable(fromOlder.out + fromOlder.err));
    QVERIFY(ShellFixture::rawRows(QDir(older).filePath(QStringLiteral("INFOBASE.sqlite")), Schema::employee())
        == ShellFixture::rawRows(base, Schema::employee()));
}

void TestCliShell::verifyOnlyTellsDamageFromAnInterruptedWrite_data()
{
    // "fault" selects how the test spoils the base, "code" is the expected exit code and "said" a
    // text expected on standard output. The last two rows expect the message to name table, row
    // and column, as in "monthcrd n. 2: g05".
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("a journal left by a killed commit is an interrupted write, not damage")
        << QStringLiteral("hot journal") << 0 << QStringLiteral("scrittura interrotta");
    QTest::newRow("an empty INFOBASE.sqlite is damage") << QStringLiteral("empty") << 1 << QStringLiteral("file vuoto");
    QTest::newRow("a file that is not SQLite's is damage")
        << QStringLiteral("foreign") << 1 << QStringLiteral("file estraneo");
    QTest::newRow("a day text altered inside its row is listed as a bad row")
        << QStringLiteral("day text") << 1 << QStringLiteral("monthcrd n. 2: g05");
    QTest::newRow("a byte of a day text that breaks its UTF-8 is listed, though SQLite reads it as a character")
        << QStringLiteral("broken byte") << 1 << QStringLiteral("monthcrd n. 3: g05 contiene caratteri non validi");
}

void TestCliShell::verifyOnlyTellsDamageFromAnInterruptedWrite()
{
    QFETCH(QString, fault);
    QFETCH(int, code);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QString pw;
    const QString file = prepare(dir, &pw);
    QVERIFY(!file.isEmpty());
    if (fault == QLatin1String("hot journal")) {
        QVERIFY(makeHotJournal(file));
    } else if (fault == QLatin1String("empty")) {
        QFile f(file);
        // SQLite itself opens a file of zero bytes as a valid database with no tables, so the
        // check has to notice the size by itself.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else if (fault == QLatin1String("foreign")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 32 bytes repeated 300 times make 9600, more than two pages of 4096: the file is not
        // rejected for being short, but because it does not begin with SQLite's header.
        f.write(QByteArray("Elenco dei turni, non una base.\n").repeated(300));
    } else {
        auto db = Database::openInfoBase(
            Location::fromIbpath(ibFolder(dir), dir.path()).value(), Database::Open::Existing, QStringLiteral("alter"));
        QVERIFY(db.ok());
        // Both updates go through SQLite, so the pages stay well formed and only a check of the
        // content can find the fault. The first keeps characters 1 to 100, puts a tab in place of
        // character 101 and goes on from 102, so the length does not change. The second puts in
        // the byte A2, which in UTF-8 may only continue a character; the casts to BLOB join the
        // pieces as raw bytes, and the last cast makes them text again without converting them.
        const QString sql = fault == QLatin1String("day text")
            ? QStringLiteral("UPDATE monthcrd SET g05 = substr(g05, 1, 100) || '\t' || substr(g05, 102) WHERE id = 2")
            : QStringLiteral("UPDATE monthcrd SET g05 = CAST(CAST(substr(g05, 1, 100) AS BLOB) || x'A2' || "
                             "CAST(substr(g05, 102) AS BLOB) AS TEXT) WHERE id = 3");
        QVERIFY(db.value()->exec(sql).ok());
    }
    // Taken once the fault is in place. For the hot journal this is the main proof: opening the
    // base in the ordinary way would play the journal back and change the file.
    const QByteArray before = bytes(file);
    // The options of the usage line are accepted, though a verification needs no login.
    const CliRun r = runCliAt(dir.path(),
        { QStringLiteral("check"),
            QStringLiteral("--verify-only"),
            QStringLiteral("--user"),
            QStringLiteral("AMMINISTRATORE"),
            QStringLiteral("--password-file"),
            pw });
    QVERIFY2(r.code == code, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(said), qPrintable(r.out));
    QCOMPARE(bytes(file), before);
}

void TestCliShell::checkWithoutABaseCreatesNothing()
{
    QTemporaryDir dir;
    QString pw;
    QVERIFY(!prepare(dir, &pw).isEmpty());
    const QString ib = ibFolder(dir);
    // Only the base goes; the station's own files stay, so the station still knows where its base
    // should be and has to report it missing.
    QVERIFY(QFile::remove(QDir(ib).filePath(QStringLiteral("INFOBASE.sqlite"))));
    for (const QStringList& args : { QStringList { QStringLiteral("check"), QStringLiteral("--verify-only") },
             QStringList { QStringLiteral("check"),
                 QStringLiteral("--user"),
                 QStringLiteral("AMMINISTRATORE"),
                 QStringLiteral("--password-file"),
                 pw } }) {
        const CliRun r = runCliAt(dir.path(), args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Nessuna base di informazioni")), qPrintable(r.err));
        // SQLite creates a missing file when it opens one for writing, and an empty base made that
        // way would hide the loss. The folder is examined after each run, so either form of the
        // command would be caught.
        QVERIFY(QDir(ib).entryList(QDir::Files).isEmpty());
    }
    // A program folder that never had a station: no MEMORY.sqlite appears either.
    QTemporaryDir bare;
    const CliRun r = runCliAt(bare.path(), { QStringLiteral("check"), QStringLiteral("--verify-only") });
    QCOMPARE(r.code, 1);
    QVERIFY(QDir(bare.path()).entryList(QDir::Files).isEmpty());
}

void TestCliShell::unreadableUsersFallsBackToACopyOrToForce_data()
{
    // The command to run while the base is still sound, so that it leaves a copy of the users
    // behind; empty means that no copy exists when the damage comes.
    QTest::addColumn<QString>("copyFirst");
    QTest::newRow("the administrator is recognised with IBBK.sqlite of the last rebuild") << QStringLiteral("check");
    QTest::newRow("the administrator is recognised with the end-of-work copy") << QStringLiteral("backup");
    QTest::newRow("without any copy only --force repairs") << QString();
}

void TestCliShell::unreadableUsersFallsBackToACopyOrToForce()
{
    QFETCH(QString, copyFirst);
    QTemporaryDir dir;
    QString pw;
    const QString file = prepare(dir, &pw);
    QVERIFY(!file.isEmpty());
    // The whole command line of a repair. Other commands reuse the login through mid(1), which
    // drops the leading "check".
    const QStringList login { QStringLiteral("check"),
        QStringLiteral("--user"),
        QStringLiteral("AMMINISTRATORE"),
        QStringLiteral("--password-file"),
        pw };
    if (copyFirst == QLatin1String("check"))
        QCOMPARE(runCliAt(dir.path(), login).code, 0); // a rebuild leaves IBBK.sqlite
    if (copyFirst == QLatin1String("backup"))
        QCOMPARE(runCliAt(dir.path(), QStringList { QStringLiteral("backup") } + login.mid(1)).code, 0);
    // All the pages of USERS are overwritten, not just one, so no user can be read from the base
    // and the login has to be checked against something else. The other tables keep their pages.
    const QList<int> pages = pagesOf(file, QStringLiteral("USERS"));
    QVERIFY(!pages.isEmpty());
    for (int p : pages)
        QVERIFY(overwritePage(file, p));

    const CliRun r = runCliAt(dir.path(), login);
    if (!copyFirst.isEmpty()) {
        QVERIFY2(r.out.contains(QStringLiteral("amministratore riconosciuto con la copia")), qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("INFOBASE riparato")), qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("USERS: 0 recuperate")), qPrintable(r.out));
        QCOMPARE(r.code, 1); // the users' rows are lost, and said so
        // The copy that recognised the administrator gives the users back, dated, and they log in.
        const QString dated = QStringLiteral("ripresi dalla copia del %1")
                                  .arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        QVERIFY2(r.out.contains(dated), qPrintable(r.out));
        // Logging in with the same password shows that the restored users are usable, not merely
        // present.
        const CliRun after
            = runCliAt(dir.path(), QStringList { QStringLiteral("holiday"), QStringLiteral("list") } + login.mid(1));
        QVERIFY2(after.code == 0, qPrintable(after.out + after.err));
        return;
    }
    // With no copy there is nothing to recognise the administrator by: the normal repair stops and
    // points to --force, which then runs without any login.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
    const CliRun forced = runCliAt(dir.path(), { QStringLiteral("check"), QStringLiteral("--force") });
    QVERIFY2(forced.out.contains(QStringLiteral("INFOBASE riparato")), qPrintable(forced.out + forced.err));
    QVERIFY(InfoBaseCheck::checkFile(file).consistent);
}

void TestCliShell::damagedStationFileIsNamedAndRepaired_data()
{
    QTest::addColumn<QString>("page"); // the b-tree whose page is overwritten
    QTest::addColumn<bool>("settingsLost");
    QTest::newRow("the settings can still be read") << QStringLiteral("schema_version") << false;
    QTest::newRow("the settings' own page is lost") << QStringLiteral("MEMORY") << true;
}

// The station's base lies in a folder of its own, as on every station of a shared set-up.
void TestCliShell::damagedStationFileIsNamedAndRepaired()
{
    QFETCH(QString, page);
    QFETCH(bool, settingsLost);
    QTemporaryDir dir;
    QString pw;
    QVERIFY(!prepare(dir, &pw).isEmpty());
    const QString station = QDir(dir.path()).filePath(QStringLiteral("MEMORY.sqlite"));
    // The row's text names a b-tree inside MEMORY.sqlite, and only its first page is overwritten.
    const QList<int> pages = pagesOf(station, page);
    QVERIFY(!pages.isEmpty());
    QVERIFY(overwritePage(station, pages.first()));
    const QStringList login {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw
    };

    // A command other than check must not work on a damaged station file: it stops with an error
    // that names both the file and the command that repairs it.
    const CliRun other
        = runCliAt(dir.path(), QStringList { QStringLiteral("holiday"), QStringLiteral("list") } + login);
    QCOMPARE(other.code, 1);
    QVERIFY2(other.err.contains(QStringLiteral("MEMORY.sqlite danneggiato: eseguire brivo-cli check")),
        qPrintable(other.err));

    if (settingsLost) {
        // Where the base lies is asked for, nothing is touched meanwhile.
        const QByteArray damaged = bytes(station);
        const CliRun asked = runCliAt(dir.path(), QStringList { QStringLiteral("check") } + login);
        QCOMPARE(asked.code, 1);
        QVERIFY2(asked.err.contains(QStringLiteral("brivo-cli check --infobase")), qPrintable(asked.err));
        QCOMPARE(bytes(station), damaged);
        // Once told where the base lies, check rebuilds the station file and also examines the
        // base, which was never touched and must be reported as sound.
        const CliRun check = runCliAt(
            dir.path(), QStringList { QStringLiteral("check"), QStringLiteral("--infobase"), ibFolder(dir) } + login);
        QVERIFY2(check.out.contains(QStringLiteral("MEMORY riparato")), qPrintable(check.out));
        QVERIFY2(check.out.contains(QStringLiteral("INFOBASE: integro")), qPrintable(check.out));
        // The record itself was lost: said, with the exit code of a loss.
        QCOMPARE(check.code, 1);
    } else {
        // The settings survive in this case, so check finds the base without --infobase, and as
        // nothing is lost it ends with 0.
        const CliRun check = runCliAt(dir.path(), QStringList { QStringLiteral("check") } + login);
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
        QVERIFY2(check.out.contains(QStringLiteral("MEMORY riparato")), qPrintable(check.out));
    }
    // The station finds its base again, with no further check.
    const CliRun after
        = runCliAt(dir.path(), QStringList { QStringLiteral("holiday"), QStringLiteral("list") } + login);
    QVERIFY2(after.code == 0, qPrintable(after.out + after.err));
}

void TestCliShell::repairWhileStationsAddLosesNoAddition()
{
    QTemporaryDir dir;
    QString pw;
    const QString file = prepare(dir, &pw);
    QVERIFY(!file.isEmpty());
    // The last card's last overflow page: the additions never read it, the check finds it.
    int page = 0;
    {
        const QString conn = QStringLiteral("overflow");
        {
            // Like pagesOf(), but it needs a condition on the kind of page. If nothing is found
            // page stays 0, which overwritePage() refuses, and the test stops there.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'monthcrd' AND pagetype = 'overflow' "
                                      "ORDER BY path DESC LIMIT 1"))
                && q.next())
                page = q.value(0).toInt();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    QVERIFY(overwritePage(file, page));
    QVERIFY(!InfoBaseCheck::checkFile(file).consistent);

    // Four stations add holidays one command after another while the check repairs the base.
    struct Addition
    {
        QDate date;
        QString desc;
        int code = -1;
        qint64 startedAt = 0;
        qint64 endedAt = 0;
    };
    QElapsedTimer clock;
    clock.start();
    // Atomics carry what passes between the repair thread and this one while both run. The list of
    // additions and the counters per station belong to this thread alone; attempts and lastLines
    // are written by the other thread and read only after join().
    std::atomic<qint64> repairBegan { 0 };
    std::atomic<qint64> repairEnded { 0 };
    constexpr int kStations = 4;
    std::atomic<bool> repaired { false };
    std::atomic<bool> stop { false };
    std::atomic<bool> started { false };
    QVector<QVector<Addition>> done(kStations);
    QVector<int> afterRepair(kStations, 0);
    int running = kStations;
    std::vector<std::unique_ptr<QProcess>> procs;
    // Starts the next command of station w or retires the station. A station stops after 120
    // additions, or earlier once it has finished five since the repair, so that some work also
    // falls on the repaired base.
    std::function<void(int)> next = [&](int w) {
        const int n = int(done[w].size());
        if (stop || n >= 120 || (repaired && afterRepair[w] >= 5)) {
            --running;
            return;
        }
        // Every addition has its own date and text. Stations are 200 days apart and make at most
        // 120 additions, so the ranges cannot meet: station 0 uses days 0 to 119 from 1 January
        // 2031, station 1 days 200 to 319, station 3 days 600 to 719.
        Addition a { QDate(2031, 1, 1).addDays(w * 200 + n),
            QStringLiteral("STAZIONE %1 N %2").arg(w).arg(n),
            -1,
            clock.elapsed(),
            0 };
        done[w].push_back(a);
        auto* p = procs[w].get();
        p->start(QStringLiteral(BRIVO_CLI_PATH),
            { QStringLiteral("--home"),
                dir.path(),
                QStringLiteral("holiday"),
                QStringLiteral("add"),
                a.date.toString(Qt::ISODate),
                a.desc,
                QStringLiteral("--user"),
                QStringLiteral("AMMINISTRATORE"),
                QStringLiteral("--password-file"),
                pw });
        // Closes the command's standard input, so that it meets the end of input at once instead
        // of waiting for an answer.
        p->closeWriteChannel();
    };
    for (int w = 0; w < kStations; ++w) {
        // One process object per station, used again for each command. That works because next()
        // is called for a station only after its previous command has finished; the pointers keep
        // the objects in place while the vector grows.
        procs.push_back(std::make_unique<QProcess>());
        connect(procs.back().get(), &QProcess::finished, this, [&, w](int code, QProcess::ExitStatus status) {
            // A station has one command at a time, so the last entry is the one that has just
            // ended.
            done[w].last().code = status == QProcess::NormalExit ? code : -1;
            done[w].last().endedAt = clock.elapsed();
            if (repaired)
                ++afterRepair[w];
            // Two entries mean that the station's first command has ended and its second was
            // started. The repair waits until this holds for all four, or it might be over before
            // some station had begun.
            bool allAtWork = true;
            for (const auto& station : std::as_const(done))
                allAtWork = allAtWork && station.size() >= 2;
            if (allAtWork)
                started = true;
            // A short pause now and then: moments with no station at work, when a repair may start.
            QTimer::singleShot(QRandomGenerator::global()->bounded(60), this, [&, w] { next(w); });
        });
    }
    int attempts = 0;
    QStringList lastLines;
    // The check blocks while it runs, so it has a thread of its own: the main thread must keep its
    // event loop turning for the stations to go on.
    std::thread repairer([&] {
        // The repair begins once every station is at work.
        while (!stop && !started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // An attempt that could not repair is tried again after 20 ms. The stop flag ends the loop
        // if all the stations retire before any attempt succeeds.
        while (!stop && !repaired) {
            ++attempts;
            const qint64 began = clock.elapsed();
            const auto report = InfoBaseCheck::run(dir.path(), ibFolder(dir), {});
            lastLines = report.lines;
            if (report.repaired) {
                // Both times are stored before the flag that announces the repair. They belong to
                // the successful attempt alone; earlier ones do not widen the interval used for
                // the overlap.
                repairBegan = began;
                repairEnded = clock.elapsed();
                repaired = true;
            } else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (int w = 0; w < kStations; ++w)
        next(w);
    // The wait itself runs the event loop that delivers the finished signals and timers, for up to
    // four minutes. When running reaches 0 no station has a process or a timer left, so no
    // callback can touch the local variables any more.
    QTRY_VERIFY_WITH_TIMEOUT(running == 0, 240000);
    stop = true;
    repairer.join();
    QVERIFY2(repaired,
        qPrintable(QStringLiteral("%1 attempts; last:\n%2").arg(attempts).arg(lastLines.join(QLatin1Char('\n')))));

    // Every addition reported as done is in the base.
    auto db = Database::openInfoBase(
        Location::fromIbpath(ibFolder(dir), dir.path()).value(), Database::Open::Existing, QStringLiteral("after"));
    QVERIFY(db.ok());
    auto rows = db.value()->selectAll(QStringLiteral("lmh"));
    QVERIFY(rows.ok());
    QSet<QString> stored;
    for (const Record& r : rows.value())
        stored.insert(r.trimmed(QStringLiteral("hdesc")));
    int reported = 0;
    for (const auto& station : std::as_const(done)) {
        for (const Addition& a : station) {
            // A command that failed promised nothing, so its holiday may be missing. A loss is
            // only a holiday whose command ended with 0 and is not in the base.
            if (a.code != 0)
                continue;
            ++reported;
            QVERIFY2(stored.contains(a.desc),
                qPrintable(a.desc + QStringLiteral(" reported as done, not in the base\n")
                    + lastLines.join(QLatin1Char('\n'))));
        }
    }
    // Without at least one successful addition the loop above would have proved nothing.
    QVERIFY(reported > 0);
    int overlapping = 0; // additions under way while the repair ran
    for (const auto& station : std::as_const(done)) {
        for (const Addition& a : station)
            overlapping += a.startedAt < repairEnded && a.endedAt > repairBegan ? 1 : 0;
    }
    QVERIFY2(overlapping > 0, "the stations must have been at work while the repair ran");
    qInfo() << "additions reported done:" << reported << "under way during the repair:" << overlapping
            << "repair attempts:" << attempts;
}

void TestCliShell::aReaderThatStopsEarlyLeavesNoLiveStation()
{
    QTemporaryDir dir;
    QString pw;
    QVERIFY(!prepare(dir, &pw).isEmpty());
    const QStringList login {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw
    };
    // As `brivo-cli employee list | head -1` does: the reader is gone before the list is written.
    QProcess list;
    // After bash -c the first argument becomes $0 and the rest $@, so paths and login reach the
    // program without being quoted into the script. A pipeline's own status is that of its last
    // command, here true, hence PIPESTATUS[0] to pass on the program's.
    list.start(QStringLiteral("bash"),
        QStringList { QStringLiteral("-c"),
            QStringLiteral("\"$0\" \"$@\" | true; exit ${PIPESTATUS[0]}"),
            QStringLiteral(BRIVO_CLI_PATH),
            QStringLiteral("--home"),
            dir.path(),
            QStringLiteral("employee"),
            QStringLiteral("list") }
            + login);
    QVERIFY(list.waitForFinished(60000));
    QCOMPARE(list.exitStatus(), QProcess::NormalExit);
    // Exactly 1 means that the program noticed the failed write and ended by itself; a process
    // killed by SIGPIPE would appear here as 128 + 13 = 141.
    QCOMPARE(list.exitCode(), 1); // the list did not reach its reader
    // Its session ended with it: a repair right after is not held back by a station that is gone.
    const CliRun check = runCliAt(dir.path(), QStringList { QStringLiteral("check") } + login);
    QVERIFY2(!check.out.contains(QStringLiteral("in uso da stazione")), qPrintable(check.out));
    QCOMPARE(check.code, 0);
}

// Runs the tests with a QCoreApplication, so no display is needed, while the processes and timers
// still have the event loop they depend on. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliShell)
#include "tst_cli_shell.moc"

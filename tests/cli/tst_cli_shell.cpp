#include "../shell/ShellFixture.h"

#include "infobase/Location.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Mirroring.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
struct Run
{
    int code;
    QString out;
    QString err;
};

Run cli(const QString& home, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BRIVO_CLI_PATH), QStringList{QStringLiteral("--home"), home} + args);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A station with a fresh information base holding some rows; returns the base's file.
QString prepare(const QTemporaryDir& dir, QString* passwordFile)
{
    *passwordFile = dir.filePath(QStringLiteral("pw.txt"));
    QFile pw(*passwordFile);
    pw.open(QIODevice::WriteOnly);
    pw.write("SEGRETA1\n");
    pw.close();
    const QString ib = dir.filePath(QStringLiteral("ib"));
    if (cli(dir.path(), {QStringLiteral("init"), QStringLiteral("--infobase"), ib, QStringLiteral("--admin-password-file"),
                         *passwordFile})
            .code
        != 0)
        return {};
    auto loc = Location::fromIbpath(ib, dir.path());
    auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("fill"));
    if (!db || !ShellFixture::fill(*db.value(), 200, 12))
        return {};
    return loc->file;
}

void damage(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadWrite);
    f.seek(f.size() / 2 / 4096 * 4096);
    f.write(QByteArray(4096, '\x5a'));
}
} // namespace

class TestCliShell : public QObject
{
    Q_OBJECT
private slots:
    void checkFindsRepairsAndConfirms();
    void repairNeedsTheAdministrator_data();
    void repairNeedsTheAdministrator();
    void backupCopiesOrSaysWhyNot();
    void madeFilesStayClosedToOthers();
    void restoreChecksTheCopyAndMakesANewBase();
};

void TestCliShell::checkFindsRepairsAndConfirms()
{
    QTemporaryDir dir;
    QString pw;
    const QString file = prepare(dir, &pw);
    QVERIFY(!file.isEmpty());
    damage(file);
    const QByteArray damaged = bytes(file);

    const Run verify = cli(dir.path(), {QStringLiteral("check"), QStringLiteral("--verify-only")});
    QCOMPARE(verify.code, 1);
    QVERIFY2(verify.err.contains(QStringLiteral("danneggiata")), qPrintable(verify.err));
    QVERIFY(verify.out.contains(QStringLiteral("DANNEGGIATO")));
    QCOMPARE(bytes(file), damaged);

    const Run repair = cli(dir.path(), {QStringLiteral("check"), QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"),
                                        QStringLiteral("--password-file"), pw});
    QVERIFY2(repair.code == 0, qPrintable(repair.out + repair.err));
    QVERIFY(repair.out.contains(QStringLiteral("conservato in")));
    QVERIFY(repair.out.contains(QStringLiteral("riparata")));

    const Run again = cli(dir.path(), {QStringLiteral("check"), QStringLiteral("--verify-only")});
    QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
    QVERIFY(again.out.contains(QStringLiteral("integra")));
}

void TestCliShell::repairNeedsTheAdministrator_data()
{
    QTest::addColumn<QStringList>("login");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::newRow("without a user the repair is wrong usage") << QStringList() << QStringLiteral("--user") << 2;
    QTest::newRow("a wrong password is refused")
        << QStringList{QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"),
                       QStringLiteral("@wrong")}
        << QString() << 1;
    QTest::newRow("an ordinary user is refused")
        << QStringList{QStringLiteral("--user"), QStringLiteral("UTENTE1"), QStringLiteral("--password-file"), QStringLiteral("@wrong")}
        << QString() << 1;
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
    login.replaceInStrings(QStringLiteral("@wrong"), wrong);
    const Run r = cli(dir.path(), QStringList{QStringLiteral("check")} + login);
    QCOMPARE(r.code, code);
    QVERIFY(!r.err.trimmed().isEmpty());
    if (!message.isEmpty())
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(bytes(file), damaged);
}

void TestCliShell::backupCopiesOrSaysWhyNot()
{
    QTemporaryDir dir;
    QString pw;
    QVERIFY(!prepare(dir, &pw).isEmpty());
    const QStringList login{QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw};
    const QString to = dir.filePath(QStringLiteral("copia"));
    const Run done = cli(dir.path(), QStringList{QStringLiteral("backup"), QStringLiteral("--to"), to} + login);
    QVERIFY2(done.code == 0, qPrintable(done.out + done.err));
    for (const char* t : {"USERS", "gmemory", "lmh", "monthcrd", "employee"})
        QVERIFY(InfoBaseCheck::checkFile(QDir(to).filePath(QLatin1String(t) + QStringLiteral(".sqlite"))).consistent);

    // A folder under a plain file can never be made.
    QFile plain(dir.filePath(QStringLiteral("file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const Run failed = cli(dir.path(), QStringList{QStringLiteral("backup"), QStringLiteral("--to"),
                                                   dir.filePath(QStringLiteral("file/copia"))} + login);
    QCOMPARE(failed.code, 1);
    QVERIFY2(failed.err.contains(QStringLiteral("Copia incompleta")), qPrintable(failed.err));

    const Run noLogin = cli(dir.path(), {QStringLiteral("backup"), QStringLiteral("--to"), to});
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
    const QStringList login{QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw};
    const Run check = cli(dir.path(), QStringList{QStringLiteral("check")} + login);
    QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
    const Run backup = cli(dir.path(), QStringList{QStringLiteral("backup")} + login);
    QVERIFY2(backup.code == 0, qPrintable(backup.out + backup.err));
    ::umask(before);

    QStringList seen;
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == pw)
            continue; // written by this test
        seen << QDir(dir.path()).relativeFilePath(path);
        const QFileDevice::Permissions others =
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY2(!(QFileInfo(path).permissions() & others), qPrintable(path));
    }
    for (const char* made : {"ib/INFOBASE.sqlite", "ib/IBBK.sqlite", "MEMORY.sqlite", "DATADUPLEX/USERS.sqlite"})
        QVERIFY2(seen.contains(QLatin1String(made)), qPrintable(seen.join(QLatin1Char(' '))));
#endif
}

void TestCliShell::restoreChecksTheCopyAndMakesANewBase()
{
    QTemporaryDir dir;
    QString pw;
    const QString base = prepare(dir, &pw);
    QVERIFY(!base.isEmpty());
    const QStringList login{QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw};
    const QString copy = dir.filePath(QStringLiteral("copia"));
    QCOMPARE(cli(dir.path(), QStringList{QStringLiteral("backup"), QStringLiteral("--to"), copy} + login).code, 0);
    const QStringList generations = Mirroring::generations(copy);
    QCOMPARE(generations.size(), 1);
    auto restore = [&](const QString& from, const QString& to, const QStringList& who) {
        return cli(dir.path(), QStringList{QStringLiteral("restore"), QStringLiteral("--from"), from,
                                           QStringLiteral("--infobase"), to} + who);
    };

    const QString fresh = dir.filePath(QStringLiteral("nuova"));
    const Run done = restore(copy, fresh, login);
    QVERIFY2(done.code == 0, qPrintable(done.out + done.err));
    const QString restored = QDir(fresh).filePath(QStringLiteral("INFOBASE.sqlite"));
    QVERIFY(InfoBaseCheck::checkFile(restored).consistent);
    for (const TableDef* t : Schema::infoBaseTables())
        QVERIFY2(ShellFixture::rawRows(restored, *t) == ShellFixture::rawRows(base, *t), qPrintable(t->name()));
    QCOMPARE(QDir(fresh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("INFOBASE.sqlite")});
    // The restored base works as any other: its administrator logs in and reads it.
    QCOMPARE(cli(dir.path(), {QStringLiteral("station"), QStringLiteral("--infobase"), fresh}).code, 0);
    const Run listed = cli(dir.path(), QStringList{QStringLiteral("employee"), QStringLiteral("list")} + login);
    QVERIFY2(listed.code == 0 && listed.out.contains(QStringLiteral("Cognome200")), qPrintable(listed.out + listed.err));

    // Never over a base, the one in use included.
    const QByteArray live = bytes(base);
    for (const QString& occupied : {fresh, QFileInfo(base).path()}) {
        const Run refused = restore(copy, occupied, login);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("c'è già una base di informazioni")), qPrintable(refused.err));
    }
    QCOMPARE(bytes(base), live);

    // The copy's own administrator, with the right password.
    QFile wrong(dir.filePath(QStringLiteral("sbagliata.txt")));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    wrong.write("SBAGLIATA\n");
    wrong.close();
    const QString other = dir.filePath(QStringLiteral("altra"));
    QCOMPARE(restore(copy, other, {QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"),
                                   wrong.fileName()})
                 .code,
             1);
    QVERIFY(!QFileInfo::exists(QDir(other).filePath(QStringLiteral("INFOBASE.sqlite"))));

    // A damaged copy is refused and the complete generation is named; that one restores.
    damage(QDir(copy).filePath(QStringLiteral("employee.sqlite")));
    const Run damaged = restore(copy, other, login);
    QCOMPARE(damaged.code, 1);
    QVERIFY2(damaged.err.contains(QStringLiteral("employee: file danneggiato")), qPrintable(damaged.err));
    QVERIFY2(damaged.err.contains(QDir::toNativeSeparators(generations.first())), qPrintable(damaged.err));
    QVERIFY(!QFileInfo::exists(QDir(other).filePath(QStringLiteral("INFOBASE.sqlite"))));
    const Run fromGeneration = restore(generations.first(), other, login);
    QVERIFY2(fromGeneration.code == 0, qPrintable(fromGeneration.out + fromGeneration.err));
    QVERIFY(ShellFixture::rawRows(QDir(other).filePath(QStringLiteral("INFOBASE.sqlite")), Schema::employee())
            == ShellFixture::rawRows(base, Schema::employee()));
}

QTEST_GUILESS_MAIN(TestCliShell)
#include "tst_cli_shell.moc"

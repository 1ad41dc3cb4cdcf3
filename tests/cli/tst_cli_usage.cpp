/*
 * Runs the command-line program as a real child process, once for each row of a table, and checks
 * its exit code, its two output streams and what it left in the information base. One base is made
 * before the first row and shared by all of them, so a row must find the lmh table empty and
 * empties it again at its end. The table rows hold a compact text for the command line, which the
 * test expands into separate arguments before the start. After the process has ended the test
 * opens the base itself and compares the stored holiday descriptions with the expected ones.
 */
#include "infobase/Database.h"
#include "infobase/Location.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Every command line the checker must refuse before any login (exit 2, the reason and the usage on
// stderr, nothing stored), next to a few it must let through.
class TestCliUsage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first row; the rows then share the base it makes.
    void initTestCase();
    void commandLines_data();
    void commandLines();

private:
    QTemporaryDir m_home;
    // The path of the password file, not the password itself.
    QString m_password;
};

void TestCliUsage::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_password = m_home.filePath(QStringLiteral("admin.pw"));
    QFile pw(m_password);
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write("segreta\n");
    pw.close();
    QProcess p;
    p.start(QStringLiteral(BRIVO_CLI_PATH),
        { QStringLiteral("--home"),
            m_home.path(),
            QStringLiteral("init"),
            QStringLiteral("--infobase"),
            m_home.filePath(QStringLiteral("ib")),
            QStringLiteral("--admin-password-file"),
            m_password });
    // False when the program could not be started or runs longer than 60 s, so the exit code below
    // is read only from a finished process.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

void TestCliUsage::commandLines_data()
{
    // Words split at blanks; {login} is a valid login, {pw} its password file, {nl} a line break.
    QTest::addColumn<QString>("line");
    // Empty in all rows but one; a value here makes the test start the program through a shell.
    QTest::addColumn<QByteArray>("raw"); // bytes of one more word, passed as they are
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err"); // a part of stderr
    QTest::addColumn<QString>("stored"); // the holiday description stored afterwards, "" for none

    // The parameters put the seldom used ones last, so the values are streamed in another order:
    // they must follow the columns added above, line, raw, code, err, stored.
    auto row = [](const char* sentence,
                   const char* line,
                   int code,
                   const char* err,
                   const char* stored = "",
                   const QByteArray& raw = {}) {
        QTest::newRow(sentence) << QString::fromUtf8(line) << raw << code << QString::fromUtf8(err)
                                << QString::fromUtf8(stored);
    };
    row("an option the action does not know is not taken into the description",
        "holiday add 01-03-2027 DESC --org A {login}",
        2,
        "Opzione non riconosciuta: --org");
    row("a missing --user is wrong usage", "holiday list", 2, "Indicare l'utente con --user CODICE.");
    // The word --user= carries an empty value, which must count as no user at all.
    row("a blank --user is wrong usage", "card list --user= --password-file x", 2, "Indicare l'utente");
    row("a missing --user of the repair is wrong usage", "check", 2, "--user CODICE");
    row("a backup without a user is wrong usage", "backup --to copia", 2, "--user CODICE");
    row("an extra word is wrong usage", "card list extra {login}", 2, "Argomento non riconosciuto: extra");
    row("an extra word after a delete is wrong usage",
        "holiday delete 01-03-2027 ancora {login}",
        2,
        "Argomento non riconosciuto: ancora");
    // card show does take --org, so the message names the action it does not suit; holiday add, in
    // the first row, calls the same option unrecognised.
    row("an option of another action is wrong usage",
        "card list --org A {login}",
        2,
        "L'opzione --org non vale per card list.");
    row("an unknown action is wrong usage", "holiday purge {login}", 2, "Operazione sconosciuta: purge");
    row("a command without its action is wrong usage", "user {login}", 2, "Uso: brivo-cli user list");
    row("a line break in a text is refused", "holiday add 01-03-2027 riga{nl}seconda {login}", 2, "a capo");
    // The byte 0xE9 opens a three-byte UTF-8 sequence, and as the last byte of the word it has no
    // continuation, so the word cannot be decoded.
    row("a text that is not UTF-8 is refused",
        "holiday add 01-03-2027 {login}",
        2,
        "non UTF-8",
        "",
        QByteArray("caf\xe9"));
    row("a thirteenth month is wrong usage", "card show 2019 13 {login}", 2, "Indicare anno e mese");
    row("year 0 is wrong usage", "card new 0 5 {login}", 2, "Indicare anno e mese");
    row("a missing month is wrong usage", "stats 2019 {login}", 2, "Indicare anno e mese");
    row("a date the calendar does not have is wrong usage", "holiday delete 31-02-2024 {login}", 2, "Data non valida");
    row("a flag given a value is wrong usage",
        "card new 2019 3 --generate=si {login}",
        2,
        "L'opzione --generate non vuole un valore.");
    // --output stands after the login so that no word follows it that could be taken as its value.
    row("an option without its value is wrong usage",
        "stats 2024 3 {login} --output",
        2,
        "Manca il valore dell'opzione --output FILE");
    row("an option given twice is wrong usage",
        "card show 2019 3 --org A --org B {login}",
        2,
        "L'opzione --org è indicata più volte.");
    row("a value outside the choices is wrong usage",
        "card show 2019 3 --format xml {login}",
        2,
        "Valore non valido per --format: xml");
    row("a required option missing is wrong usage", "print workers {login}", 2, "--output FILE.pdf");
    row("a worksheet without organisation is wrong usage",
        "print worksheet 2024 3 --output a.pdf {login}",
        2,
        "Manca l'opzione --org A|B.");
    row("init without a place is wrong usage", "init --admin-only", 2, "--infobase CARTELLA|URI");
    row("init given nothing says what it needs",
        "init",
        2,
        "la password dell'utente AMMINISTRATORE: chiesta due volte, o la prima riga di");
    row("init takes no login", "init --infobase altro {login}", 2, "Opzione non riconosciuta: --user");
    row("an unknown command is wrong usage", "purge {login}", 2, "Comando sconosciuto: purge");
    // Exit 1, not 2: the upper-case CSV passes the check of the choices and the command fails
    // later, because the new base holds no work card.
    row("a choice is taken without case", "stats 2024 3 --format=CSV {login}", 1, "Nessuna scheda di lavoro");
    row("options may come before the words", "card --user AMMINISTRATORE --password-file {pw} list", 0, "");
    // The login stands before the -- because after it --user and the rest would count as words
    // too. The description is expected in upper case.
    row("words after -- may begin with dashes", "holiday add 02-03-2027 {login} -- --festa", 0, "", "--FESTA");
    row("a description of several words is joined", "holiday add 03-03-2027 san rocco {login}", 0, "", "SAN ROCCO");
}

void TestCliUsage::commandLines()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, raw);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(QString, stored);

    // --home keeps the program inside the temporary folder.
    QStringList args { QStringLiteral("--home"), m_home.path() };
    // Each word is a copy, as the placeholders are replaced in place. Replacing after the split
    // keeps a path with blanks in one argument.
    for (QString w : line.split(QLatin1Char(' '))) {
        if (w == QLatin1String("{login}")) {
            args << QStringLiteral("--user") << QStringLiteral("AMMINISTRATORE") << QStringLiteral("--password-file")
                 << m_password;
            continue;
        }
        args << w.replace(QLatin1String("{nl}"), QLatin1String("\n")).replace(QLatin1String("{pw}"), m_password);
    }
    QProcess p;
    QString program = QStringLiteral(BRIVO_CLI_PATH);
    // The script runs its own arguments plus one more word, the content of the file named by RAW.
    // exec puts the program in the place of the shell, so exit code and output are the program's
    // own.
    if (!raw.isEmpty()) {
        // Bytes that are not UTF-8 cannot travel in a QString: the shell adds them to the command line.
        QFile bytes(m_home.filePath(QStringLiteral("raw.bin")));
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write(raw);
        bytes.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RAW"), bytes.fileName());
        p.setProcessEnvironment(env);
        args.prepend(program);
        // The word sh after the script fills $0; without it the program's path would land there
        // and be missing from "$@".
        args = QStringList {
            QStringLiteral("-c"), QStringLiteral("exec \"$@\" \"$(cat \"$RAW\")\""), QStringLiteral("sh")
        } + args;
        program = QStringLiteral("/bin/sh");
    }
    // A command that asks for a password reads the end of input at once instead of waiting for
    // someone to type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString errText = QString::fromUtf8(p.readAllStandardError());
    // The two texts go into one arg call, so a %1 or %2 inside the program's output is not taken
    // for a placeholder.
    QVERIFY2(p.exitCode() == code, qPrintable(QStringLiteral("exit %1\n%2%3").arg(p.exitCode()).arg(out, errText)));
    // An empty err is contained in any text, so the rows that succeed check nothing here.
    QVERIFY2(errText.contains(err), qPrintable(errText));
    if (code == 2) {
        QVERIFY2(errText.contains(QLatin1String("Uso: brivo-cli")), qPrintable(errText));
        QVERIFY(out.isEmpty());
    }

    auto loc = Location::fromIbpath(m_home.filePath(QStringLiteral("ib")), m_home.path());
    QVERIFY(loc);
    auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("usage"));
    QVERIFY(db);
    auto rows = db.value()->selectAll(QStringLiteral("lmh"));
    QVERIFY(rows);
    QStringList descriptions;
    for (const Record& r : rows.value())
        descriptions << r.trimmed(QStringLiteral("hdesc"));
    // Compares the whole list: a refused row must leave no record, a storing row exactly one.
    QCOMPARE(descriptions, stored.isEmpty() ? QStringList() : QStringList { stored });
    // Without this the next row would find --FESTA beside its own SAN ROCCO.
    QVERIFY(db.value()->exec(QStringLiteral("DELETE FROM lmh")));
}

// Needs no display, as it creates a QCoreApplication only. The moc output is included below
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cli_usage.moc"

/*
 * Runs headless-run.sh with bash over one home folder and checks its exit code and what it prints.
 * The first run, without a password, creates the demo base there, and its printed password is kept
 * for the rows that follow. Those rows reuse the same home, so they meet a base that already
 * exists and PDFs already printed.
 */
#include "common/CliRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The run without a display: the main job through brivo-cli, stopping at the first step that fails.
class TestCliHeadless : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runs_data();
    void runs();

private:
    CliRun headless(const QByteArray& password);
    QTemporaryDir m_home;
    QString m_password; // the demo's administrator password
};

// An empty password means that BRIVO_PASSWORD_FILE is not set by this call; otherwise the password
// is written to a file and the script is given its path.
CliRun TestCliHeadless::headless(const QByteArray& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) {
        // f is closed at the end of this block, so the password is on disk before the script
        // starts.
        QFile f(m_home.filePath(QStringLiteral("pw.txt")));
        if (f.open(QIODevice::WriteOnly))
            f.write(password + '\n');
        env.insert(QStringLiteral("BRIVO_PASSWORD_FILE"), f.fileName());
    }
    const QString script = QDir::cleanPath(QStringLiteral(BRIVO_TEST_DATA "/../../scripts/headless-run.sh"));
    // The script wants the folder above the one that holds the program: for x/bin/brivo-cli it
    // gets x/bin/.. as the build folder.
    const QString build = QFileInfo(QStringLiteral(BRIVO_CLI_PATH)).dir().filePath(QStringLiteral(".."));
    return runProgram(QStringLiteral("bash"), { script, build, m_home.filePath(QStringLiteral("home")) }, {}, env);
}

void TestCliHeadless::initTestCase()
{
    // The first run makes the demo base and prints everything.
    const CliRun first = headless({});
    QVERIFY2(first.code == 0, qPrintable(first.out + first.err));
    // Exactly ten capitals or digits are taken, so a change in the form of the demo's password
    // shows up here and not as a failed login later.
    const QRegularExpression re(QStringLiteral("Password: ([A-Z0-9]{10})"));
    const auto m = re.match(first.out);
    QVERIFY2(m.hasMatch(), qPrintable(first.out));
    m_password = m.captured(1);
    QVERIFY(first.out.contains(QLatin1String("turnisti.pdf")));
    QCOMPARE(QDir(m_home.filePath(QStringLiteral("home/stampe"))).entryList(QDir::Files).size(), 4);
}

void TestCliHeadless::runs_data()
{
    QTest::addColumn<QByteArray>("password"); // "" for none: no terminal to type it at
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("message");
    QTest::newRow("a wrong password stops the run")
        << QByteArray("SBAGLIATA") << false << QStringLiteral("Chiave di Accesso Errata !!!");
    QTest::newRow("without a terminal or a password file the run stops")
        << QByteArray() << false << QStringLiteral("BRIVO_PASSWORD_FILE");
    QTest::newRow("the right password prints again") << QByteArray("{demo}") << true << QStringLiteral("sinossi-");
}

void TestCliHeadless::runs()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, succeeds);
    QFETCH(QString, message);
    if (password == "{demo}")
        password = m_password.toUtf8();
    const CliRun r = headless(password);
    if (succeeds) {
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(message), qPrintable(r.out));
        return;
    }
    QVERIFY2(r.code != 0, qPrintable(r.out + r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A failed run must also print the script's own error mark, besides the message of the step
    // that stopped it.
    QVERIFY2(r.err.contains(QLatin1String("ERRORE:")), qPrintable(r.err));
    // The PDFs of the first run are not offered as this run's.
    QVERIFY2(!r.out.contains(QLatin1String("Stampe PDF")), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TestCliHeadless)
#include "tst_cli_headless.moc"

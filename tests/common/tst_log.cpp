/*
 * Sends failures through the log into a temporary program folder and reads the file back to see
 * what reached it. Each test opens the log on a folder of its own, and cleanup closes it, because
 * the open log is shared by the whole process. Between them the tests cover the content of a line,
 * the turning over of full files, the removal of password hashes and the cases where no file may
 * appear.
 */
#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// brivo.log: the cause of a failure written down, the file kept small, never a password hash.
class TestLog : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this after each test function and each data row, failed ones included, so a log
    // left open does not carry over into the next.
    void cleanup() { Log::close(); }
    void aFailureLeavesItsCause();
    void theFileTurnsOverAtItsLimit();
    void hashesAreScrubbed_data();
    void hashesAreScrubbed();
    void aMissingFolderIsNoLog();
};

namespace {
// A file that cannot be opened reads as an empty text: a check that something is contained then
// fails, but a check that something is absent passes.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

void TestLog::aFailureLeavesItsCause()
{
    QTemporaryDir home;
    QVERIFY(Log::open(home.path()));
    logFailure(makeError(ErrorKind::Conflict,
                   QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
                   QStringLiteral("UPDATE employee: 0 rows at rowversion 4")),
        lcRoster());
    // This goes through Qt's message output and not through logFailure, and must still land in the
    // same file.
    qWarning("a message of Qt's own");
    const QString text = readAll(Log::fileName(home.path()));
    QVERIFY2(text.contains(QStringLiteral("brivo.roster")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[conflict] Registrazione modifiche momentaneamente non possibile.")));
    QVERIFY(text.contains(QStringLiteral("UPDATE employee: 0 rows at rowversion 4")));
    QVERIFY(text.contains(QStringLiteral("a message of Qt's own")));
#ifdef Q_OS_UNIX
    // Only the three bits for other users are compared; the masking leaves owner and group bits
    // out of the check.
    const QFile::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile(Log::fileName(home.path())).permissions() & others, QFile::Permissions());
#endif
}

void TestLog::theFileTurnsOverAtItsLimit()
{
    QTemporaryDir home;
    QVERIFY(Log::open(home.path()));
    // The cause alone is 2000 characters, so the count below, worked out from it, writes somewhat
    // more than the limit times kGenerations + 2. With 3 generations and a limit of 1,000,000
    // bytes, say, that would be 5 * 1,000,000 / 2000 = 2500 lines.
    const QString cause(2000, QLatin1Char('x'));
    // Enough for more generations than are kept.
    const qint64 lines = (Log::kGenerations + 2) * Log::kFileLimit / cause.size();
    for (qint64 i = 0; i < lines; ++i)
        logFailure(makeError(ErrorKind::Database, QStringLiteral("riga %1").arg(i), cause), lcShell());
    const QString path = Log::fileName(home.path());
    QVERIFY(QFile::exists(path));
    // Older files are numbered from 1 and the current one has no number, so at most kGenerations +
    // 1 files exist together.
    for (int n = 1; n <= Log::kGenerations; ++n) {
        const QString older = path + QLatin1Char('.') + QString::number(n);
        QVERIFY2(QFile::exists(older), qPrintable(older));
        QVERIFY(QFileInfo(older).size() <= Log::kFileLimit);
    }
    QVERIFY(!QFile::exists(path + QLatin1Char('.') + QString::number(Log::kGenerations + 1)));
    QVERIFY(QFileInfo(path).size() <= Log::kFileLimit);
    // The newest line is in brivo.log itself.
    QVERIFY(readAll(path).contains(QStringLiteral("riga %1 ").arg(lines - 1)));
}

void TestLog::hashesAreScrubbed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("secret");
    // The secret is the last part of the string. A scrub that stopped at a comma or a dollar sign
    // would leave it in the file.
    QTest::newRow("an Argon2id string in a database message")
        << QStringLiteral("value '$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g' too long")
        << QStringLiteral("aGFzaGhhc2g");
    QTest::newRow("an Argon2id string at the end")
        << QStringLiteral("upass=$argon2id$v=19$m=19456,t=2,p=1$abc$def") << QStringLiteral("$def");
}

void TestLog::hashesAreScrubbed()
{
    QFETCH(QString, text);
    QFETCH(QString, secret);
    QTemporaryDir home;
    QVERIFY(Log::open(home.path()));
    logFailure(
        makeError(ErrorKind::Database, QStringLiteral("Errore della base di informazioni."), text), lcInfobase());
    const QString written = readAll(Log::fileName(home.path()));
    // This shows that the line was written at all; on an empty text the two checks for absence
    // below would pass.
    QVERIFY(written.contains(QStringLiteral("<hash>")));
    QVERIFY2(!written.contains(secret), qPrintable(written));
    QVERIFY(!written.contains(QStringLiteral("$argon2")));
}

void TestLog::aMissingFolderIsNoLog()
{
    QTemporaryDir home;
    const QString missing = QDir(home.path()).filePath(QStringLiteral("nessuna"));
    QVERIFY(!Log::open(missing));
    QVERIFY(!QFileInfo::exists(missing));
    // A folder without its station file is not a program folder yet: nothing is made in it.
    QVERIFY(Log::open(home.path(), QStringLiteral("MEMORY.sqlite")));
    // The log is open but the station file is not there yet, so this failure is dropped and not
    // held back for later: the final check finds only the second one.
    logFailure(makeError(ErrorKind::NotFound, QStringLiteral("prima")), lcShell());
    QVERIFY(QDir(home.path()).entryList(QDir::Files).isEmpty());
    // Once the station file exists, even empty, the next failure is written without a second call
    // to open.
    QFile station(QDir(home.path()).filePath(QStringLiteral("MEMORY.sqlite")));
    QVERIFY(station.open(QIODevice::WriteOnly));
    station.close();
    logFailure(makeError(ErrorKind::NotFound, QStringLiteral("dopo")), lcShell());
    const QString text = readAll(Log::fileName(home.path()));
    QVERIFY(text.contains(QStringLiteral("dopo")) && !text.contains(QStringLiteral("prima")));
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"

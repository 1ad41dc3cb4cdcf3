/*
 * Makes a demo base with room to spare, then runs brivo-cli through FullDisk::run, which is given
 * a folder, the bytes left free there and a second folder where the remains are looked at
 * afterwards. The tests read the exit code and the message, then examine those remains: outputs,
 * the base file or an earlier backup. Where the small disk cannot be set up, a test is skipped
 * with the reason given and does not fail. Folders are named after the data row, because the rows
 * share one temporary directory.
 */
#include "common/CliRun.h"
#include "common/FullDisk.h"

#include "shell/InfoBaseCheck.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// A command that meets a full disk says so, naming the file, exits 1 and leaves every file whole
// or absent: an output, the information base and its journal.
class TestCliFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void outputIsWholeOrAbsent_data();
    void outputIsWholeOrAbsent();
    void writeToABaseOnAFullDisk_data();
    void writeToABaseOnAFullDisk();
    void backupOnAFullDiskKeepsTheEarlierCopy();
    void outputToAFileOnAFullDiskIsSaid();

private:
    // The password file is the one that initTestCase writes and hands to demo, so it must exist
    // before any command that uses this.
    QStringList login() const
    {
        return { u"--user"_s, u"AMMINISTRATORE"_s, u"--password-file"_s, m_dir.filePath(u"admin.pw"_s) };
    }
    QTemporaryDir m_dir;
    QString m_home;
    // Kept outside the home, so that the disk can be full under the base while the station's own
    // folder still has room.
    QString m_base;
};

namespace {
// Gives the exit code; stderr is copied out when the caller passes a place for it.
int cli(const QString& home, const QStringList& args, QString* err = nullptr)
{
    const CliRun r = runCliAt(home, args);
    if (err)
        *err = r.err;
    return r.code;
}

QString year() { return QString::number(QDate::currentDate().year()); }
} // namespace

void TestCliFullDisk::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_home = m_dir.filePath(u"home"_s);
    m_base = m_dir.filePath(u"base"_s);
    QVERIFY(QDir().mkpath(m_home));
    {
        // The braces close the file, and so write it out, before demo reads the password from it.
        QFile pw(m_dir.filePath(u"admin.pw"_s));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("chiave1\n");
    }
    QString err;
    QCOMPARE(cli(m_home,
                 { u"demo"_s, u"--infobase"_s, m_base, u"--admin-password-file"_s, m_dir.filePath(u"admin.pw"_s) },
                 &err),
        0);
}

void TestCliFullDisk::outputIsWholeOrAbsent_data()
{
    QTest::addColumn<QStringList>("command"); // the output file's name follows --output
    QTest::addColumn<QString>("file");
    QTest::newRow("ledger as PDF") << QStringList { u"print"_s, u"ledger"_s, year() } << u"registro.pdf"_s;
    QTest::newRow("workers as PDF") << QStringList { u"print"_s, u"workers"_s } << u"turnisti.pdf"_s;
    QTest::newRow("ledger as CSV") << QStringList { u"ledger"_s, year(), u"--format"_s, u"csv"_s } << u"registro.csv"_s;
    QTest::newRow("ledger as workbook") << QStringList { u"ledger"_s, year(), u"--format"_s, u"xlsx"_s }
                                        << u"registro.xlsx"_s;
    QTest::newRow("month as iCalendar") << QStringList {
        u"export"_s, u"ical"_s, year(), QString::number(QDate::currentDate().month())
    } << u"mese.ics"_s;
}

void TestCliFullDisk::outputIsWholeOrAbsent()
{
    QFETCH(QStringList, command);
    QFETCH(QString, file);
    // Its size on a disk with room.
    const QString roomy = m_dir.filePath(u"largo/"_s + file);
    QDir().mkpath(QFileInfo(roomy).path());
    QString err;
    QCOMPARE(cli(m_home, command + QStringList { u"--output"_s, roomy } + login(), &err), 0);
    const qint64 size = QFileInfo(roomy).size();
    QVERIFY(size > 0);

    // Spaces become underscores: "ledger as PDF" gives the folder pieno-ledger_as_PDF.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const QString folder = m_dir.filePath(u"pieno-"_s + tag);
    const QString after = m_dir.filePath(u"dopo-"_s + tag);
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(file);
    // Room for half of it: the disk fills in the middle of the writing.
    const auto r = FullDisk::run(folder,
        size / 2,
        after,
        QStringLiteral(BRIVO_CLI_PATH),
        QStringList { u"--home"_s, m_home } + command + QStringList { u"--output"_s, target } + login());
    if (!r.ran)
        QSKIP(qPrintable(r.why));
    QCOMPARE(r.exitCode, 1);
    // The message must name the path given to --output, not that of a temporary file.
    QVERIFY2(r.err.contains(u"Spazio su disco esaurito: "_s + QDir::toNativeSeparators(target)), qPrintable(r.err));
    // Without QDir::Hidden the list leaves out names that begin with a dot; the failure text
    // includes them, to show what else was there.
    QVERIFY2(QDir(after).entryList({ u"*"_s }, QDir::Files).isEmpty(),
        qPrintable(QDir(after).entryList({ u"*"_s }, QDir::Files | QDir::Hidden).join(u' ')));
}

void TestCliFullDisk::writeToABaseOnAFullDisk_data()
{
    // With 0 bytes the first write already fails; with 4096 a write can begin and then run out.
    QTest::addColumn<qint64>("free");
    QTest::newRow("no room at all") << qint64(0);
    QTest::newRow("room for a page") << qint64(4096);
}

// The base on a full disk: the write is refused whole, the base stays sound and as it was.
void TestCliFullDisk::writeToABaseOnAFullDisk()
{
    QFETCH(qint64, free);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const QString after = m_dir.filePath(u"base-dopo-"_s + tag);
    // Here the small disk holds the base itself, so both the base file and its journal compete for
    // the same free bytes.
    const auto r = FullDisk::run(m_base,
        free,
        after,
        QStringLiteral(BRIVO_CLI_PATH),
        QStringList { u"--home"_s, m_home, u"holiday"_s, u"add"_s, u"15-08-2031"_s, u"Ferragosto"_s, u"--every-year"_s }
            + login());
    if (!r.ran)
        QSKIP(qPrintable(r.why));
    QCOMPARE(r.exitCode, 1);
    // The message carries the path the command knew, under m_base, while the file examined next is
    // the one left in the other folder.
    const QString file = QDir(m_base).filePath(u"INFOBASE.sqlite"_s);
    QVERIFY2(r.err.contains(u"Spazio su disco esaurito: "_s + QDir::toNativeSeparators(file)), qPrintable(r.err));
    const QString left = QDir(after).filePath(u"INFOBASE.sqlite"_s);
    // A journal left behind is a write the next opening undoes: the base checks sound either way.
    const InfoBaseCheck::FileCheck fc = InfoBaseCheck::checkFile(left, Schema::infoBaseTables());
    QVERIFY2(fc.consistent, qPrintable(fc.finding));
    QString err;
    // A new station for each row points at the remains, so m_home goes on using m_base.
    const QString station = m_dir.filePath(u"stazione-"_s + tag);
    QVERIFY(QDir().mkpath(station));
    QCOMPARE(cli(station, { u"station"_s, u"--infobase"_s, after }, &err), 0);
    QProcess list;
    // Started directly because cli() does not hand back stdout, which is where the holiday would
    // appear.
    list.start(QStringLiteral(BRIVO_CLI_PATH),
        QStringList { u"--home"_s, station, u"holiday"_s, u"list"_s, u"--year"_s, u"2031"_s } + login());
    QVERIFY(list.waitForFinished(60000));
    QCOMPARE(list.exitCode(), 0);
    QVERIFY2(!QString::fromUtf8(list.readAllStandardOutput()).contains(u"Ferragosto"_s), "the holiday was stored");
}

void TestCliFullDisk::backupOnAFullDiskKeepsTheEarlierCopy()
{
    const QString folder = m_dir.filePath(u"riserva"_s);
    QString err;
    // The first backup has room and becomes the copy that the failed one must not touch.
    QCOMPARE(cli(m_home, QStringList { u"backup"_s, u"--to"_s, folder } + login(), &err), 0);
    const QDir copies(QDir(folder).filePath(u"copie"_s));
    const QStringList generations = copies.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(generations.size(), 1);
    QFile users(QDir(folder).filePath(u"monthcrd.sqlite"_s));
    QVERIFY(users.open(QIODevice::ReadOnly));
    // Kept in memory as bytes, so that the comparison after the failure does not depend on the
    // folder.
    const QByteArray earlier = users.readAll();

    const QString after = m_dir.filePath(u"riserva-dopo"_s);
    const auto r = FullDisk::run(folder,
        8192,
        after,
        QStringLiteral(BRIVO_CLI_PATH),
        QStringList { u"--home"_s, m_home, u"backup"_s, u"--to"_s, folder } + login());
    if (!r.ran)
        QSKIP(qPrintable(r.why));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Spazio su disco esaurito: "_s + QDir::toNativeSeparators(folder)), qPrintable(r.err));
    // The user is told the folder asked for; the name of the working folder inside it must not
    // show.
    QVERIFY2(!r.err.contains(u".brivo-lavoro"_s), qPrintable(r.err));
    // The earlier copy stands whole, and the work of the failed one is gone.
    QFile left(QDir(after).filePath(u"monthcrd.sqlite"_s));
    QVERIFY(left.open(QIODevice::ReadOnly));
    QCOMPARE(left.readAll(), earlier);
    // The same names as before: no generation was added for the failed backup and the old one was
    // not removed to make room.
    QCOMPARE(QDir(QDir(after).filePath(u"copie"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), generations);
    // The working folder's name begins with a dot, so without QDir::Hidden this list would be
    // empty in any case.
    QCOMPARE(QDir(after).entryList({ u".brivo-lavoro-*"_s }, QDir::AllEntries | QDir::Hidden), QStringList());
}

// The command's own output sent to a file there: cut, so said, and the exit code a failure's.
void TestCliFullDisk::outputToAFileOnAFullDiskIsSaid()
{
    const QStringList command { u"ledger"_s, year(), u"--format"_s, u"csv"_s };
    QProcess whole;
    whole.start(QStringLiteral(BRIVO_CLI_PATH), QStringList { u"--home"_s, m_home } + command + login());
    QVERIFY(whole.waitForFinished(60000));
    QCOMPARE(whole.exitCode(), 0);
    const qint64 size = whole.readAllStandardOutput().size();
    // Keeps the cut meaningful: even the smallest size accepted, 201, leaves room for 100 bytes
    // and no more.
    QVERIFY(size > 200);
    const QString folder = m_dir.filePath(u"uscita"_s);
    QVERIFY(QDir().mkpath(folder));
    const auto r = FullDisk::run(folder,
        size / 2,
        m_dir.filePath(u"uscita-dopo"_s),
        u"sh"_s,
        QStringList { u"-c"_s,
            u"exec \"$0\" \"$@\" > %1"_s.arg(QDir(folder).filePath(u"registro.csv"_s)),
            QStringLiteral(BRIVO_CLI_PATH),
            u"--home"_s,
            m_home }
            + command + login());
    if (!r.ran)
        QSKIP(qPrintable(r.why));
    QCOMPARE(r.exitCode, 1);
    // The command was given no file name, so the start of the message is all that is compared.
    QVERIFY2(r.err.contains(u"Spazio su disco esaurito: "_s), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCliFullDisk)
#include "tst_cli_full_disk.moc"

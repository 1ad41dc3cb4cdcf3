#include "common/SavedFile.h"
#include "reports/CalendarExport.h"
#include "reports/Report.h"
#include "reports/ReportPainter.h"
#include "shell/SqliteFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// A file written for the user is whole or not there: a disk that fills while the last bytes go out
// is a failure, and the file that was there before stays as it was.
class TestSavedFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aFullDiskLeavesNoCutFile_data();
    void aFullDiskLeavesNoCutFile();

private:
    QTemporaryDir m_dir;
};

namespace {
using Writer = std::function<bool(const QString& path)>;

#ifdef Q_OS_UNIX
// While it lives, no file of this process may grow past `bytes`: as a disk that is full there.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    bool set() const { return m_set; }

private:
    rlimit m_old {};
    bool m_set = false;
};
#endif

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void TestSavedFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef Q_OS_UNIX
    // A write past the limit is then an error the writer sees, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void TestSavedFile::aFullDiskLeavesNoCutFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("bytes still in the buffer when the file is committed") << Writer([](const QString& path) {
        QSaveFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(6000, 'x')) == 6000 && SavedFile::commit(f);
    });
    QTest::newRow("an iCalendar export") << Writer([](const QString& path) {
        CalendarExport::Calendar calendar;
        calendar.ics = QByteArray("BEGIN:VCALENDAR\r\n") + QByteArray(9000, 'x') + QByteArray("\r\nEND:VCALENDAR\r\n");
        return bool(CalendarExport::save(calendar, path));
    });
    QTest::newRow("a printed report as PDF") << Writer([](const QString& path) {
        Report report;
        report.title = QStringLiteral("Elenco dei Turnisti");
        report.columns = { ReportColumn(QStringLiteral("Codice")), ReportColumn(QStringLiteral("Cognome e nome")) };
        for (int i = 1; i <= 60; ++i)
            report.rows.push_back(ReportRow({ QString::number(i), QStringLiteral("ROSSI MARIO %1").arg(i) }));
        return bool(ReportPainter::writePdf(report, path));
    });
    QTest::newRow("a table file copied over another") << Writer([this](const QString& path) {
        // One whole chunk written at once, the rest of the file left in the buffer.
        const QString source = m_dir.filePath(QStringLiteral("source.sqlite"));
        if (!QFileInfo::exists(source)) {
            QFile f(source);
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(64 * 1024 + 8192, 's')) < 0)
                return false;
        }
        return bool(SqliteFiles::replaceWith(source, path));
    });
}

void TestSavedFile::aFullDiskLeavesNoCutFile()
{
#ifndef Q_OS_UNIX
    QSKIP("the disk is filled with a file size limit, which this system does not have");
#else
    QFETCH(Writer, writer);
    const QString tag
        = QString::fromLatin1(QTest::currentDataTag()).left(12).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString whole = m_dir.filePath(tag + QStringLiteral("-whole"));
    QVERIFY(writer(whole));
    const qint64 size = QFileInfo(whole).size();
    QVERIFY(size > 1);

    // A file that was there before, the one byte short of room for the new one.
    const QString target = m_dir.filePath(tag + QStringLiteral("-target"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    bool written = true;
    {
        FileSizeLimit limit(rlim_t(size - 1));
        QVERIFY(limit.set());
        written = writer(target);
    }
    QVERIFY2(!written, "a file cut by the full disk was reported as written");
    QCOMPARE(bytesOf(target), QByteArray("earlier"));

    // No file before: none after either.
    const QString fresh = m_dir.filePath(tag + QStringLiteral("-fresh"));
    {
        FileSizeLimit limit(rlim_t(size - 1));
        written = writer(fresh);
    }
    QVERIFY(!written);
    QVERIFY(!QFileInfo::exists(fresh));
#endif
}

QTEST_MAIN(TestSavedFile)
#include "tst_saved_file.moc"

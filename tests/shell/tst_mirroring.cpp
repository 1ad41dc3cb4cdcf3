/*
 * Backs up small bases in scratch folders and checks the copies left on disk. A test fills a base,
 * opens a session whose settings name a backup folder, runs EndWork::mirror or Mirroring::copy,
 * then opens the resulting SQLite files again and counts or compares their rows. A run leaves one
 * file per table in the backup folder itself and a generation folder holding the same moment, and
 * both places are checked. The interrupted cases either kill a real helper process or lay out by
 * hand what a kill leaves, then run a normal copy over it. Base and backup path must be in place
 * before the session opens.
 */
#include "ShellFixture.h"
#include "common/TestInfoBase.h"

#include "shell/EndWork.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Mirroring.h"
#include "shell/Session.h"
#include "shell/Setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>

namespace {
// Gives a session ready for mirroring, or null at the first step that fails, so callers check it
// before use. The order matters: the station's memory must be open before the two paths can be
// stored, and they are committed before computeInfoPath and openInfoBase run.
std::unique_ptr<Session> openSession(const TestInfoBase& ib, const QString& backup)
{
    auto s = std::make_unique<Session>(ib.programFolder());
    if (!s->openStation())
        return nullptr;
    s->memory().setValue(QStringLiteral("ibpath"), ib.ibpath());
    s->memory().setValue(QStringLiteral("ibbackup"), backup);
    if (!s->memory().commit())
        return nullptr;
    s->computeInfoPath();
    if (!s->openInfoBase() || !s->openAllTables())
        return nullptr;
    return s;
}

// The rows of a copy, opened the way the program opens a container of that one table.
qint64 rowsInCopy(const QString& folder, const QString& table)
{
    const QString file = QDir(folder).filePath(table + QStringLiteral(".sqlite"));
    // A damaged file gives -1 here, before it is opened as a container. COUNT(*) cannot be
    // negative, so -1 never passes for a real count, not even for an empty table.
    if (!InfoBaseCheck::checkFile(file).consistent)
        return -1;
    Location loc;
    loc.folder = folder;
    loc.file = file;
    loc.display = file;
    auto db = Database::open(loc, { Schema::find(table) }, Database::Open::Existing, QStringLiteral("copy"));
    if (!db)
        return -1;
    auto n = db.value()->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quoted(table)));
    return n ? n.value().toLongLong() : -1;
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder that nobody may write into, root included; lifted again at the end of the test.
class Unwritable
{
public:
    explicit Unwritable(const QString& folder)
        : m_folder(folder)
    {
        // Taking the write bits away is enough for an ordinary user. Root ignores them, so the
        // probe below decides whether the immutable flag is needed too.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // QProcess::execute gives 0 only when chattr ran and succeeded; a missing tool or a file
        // system without the flag leaves m_immutable false, and the caller finds out by asking
        // writable() again.
        if (writable())
            m_immutable = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), folder }) == 0;
    }
    ~Unwritable()
    {
        // The flag has to go first: while a folder is immutable its permissions cannot be changed,
        // and the scratch folder could not be deleted afterwards.
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_folder });
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Tries to create a file instead of reading the permission bits, which say nothing about root.
    // The probe is removed again, so the folder's content stays as it was.
    bool writable() const
    {
        QFile probe(QDir(m_folder).filePath(QStringLiteral("probe")));
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok) {
            probe.close();
            probe.remove();
        }
        return ok;
    }

private:
    QString m_folder;
    // True only after a successful chattr +i, so the destructor undoes just what was done.
    bool m_immutable = false;
};
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and a
// slot without one just once.
class TestMirroring : public QObject
{
    Q_OBJECT
private slots:
    void everyTableIsCopiedWithoutDeletedRows_data();
    void everyTableIsCopiedWithoutDeletedRows();
    void aGenerationIsTheBaseAtOneMoment_data();
    void aGenerationIsTheBaseAtOneMoment();
    void pruningKilledHalfWayLeavesNoHalfGeneration();
    void oneTableFailingLeavesTheOthersCopied();
    void copyNeverReplacesTheStationFile();
    void unwritableDestinationKeepsTheEarlierBackup();
    void killedCopyLeavesThePreviousBackupUsable();
    void lockLeftEmptyByAKilledCopy_data();
    void lockLeftEmptyByAKilledCopy();
    void newestGenerationsAreKept_data();
    void newestGenerationsAreKept();
};

void TestMirroring::everyTableIsCopiedWithoutDeletedRows_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(
            QStringLiteral("from %1 each table becomes its own file, a second copy replaces the first").arg(b)))
            << b;
}

void TestMirroring::everyTableIsCopiedWithoutDeletedRows()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    {
        auto db = ib->connect();
        // Ten employees and three month cards; employee 4 is then marked deleted, so a right copy
        // holds 9 employees.
        QVERIFY(ShellFixture::fill(*db, 10, 3));
        QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("employee"), { 4 }));
    }
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    auto s = openSession(*ib, backup);
    QVERIFY(s);
    // A stray file in the backup folder is none of the copy's business.
    QDir().mkpath(backup);
    auto report = EndWork::mirror(*s);
    QVERIFY2(report.ok(), qPrintable(report.failed.join(QLatin1Char('\n'))));
    // The lists are compared in order, so this pins the sequence in which tables are copied as
    // well as which ones. A table added to the base has to be added here too.
    QCOMPARE(report.copied,
        QStringLiteral(
            "USERS gmemory lmh monthcrd employee absence rotation card_history lmh_year lmh_every card_sequence "
            "worker_limit card_lock wish card_version worker_token")
            .split(QLatin1Char(' ')));
    QCOMPARE(rowsInCopy(backup, QStringLiteral("employee")), 9);
    QCOMPARE(rowsInCopy(backup, QStringLiteral("monthcrd")), 3);
    QCOMPARE(rowsInCopy(backup, QStringLiteral("USERS")), 3);
    // The station's own MEMORY table is not part of this copy, yet the time of the backup is
    // recorded in it.
    QVERIFY(!QFileInfo::exists(QDir(backup).filePath(QStringLiteral("MEMORY.sqlite"))));
    QVERIFY(s->memory().record().dateTime(QStringLiteral("ibbktime")).isValid());

    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("employee"), { 5, 6 }));
    }
    // The second run goes into the same folder. With 5 and 6 marked as well, 9 - 2 = 7 rows must
    // remain; a copy that added to the old file instead of replacing it would hold more.
    report = EndWork::mirror(*s);
    QVERIFY(report.ok());
    QCOMPARE(rowsInCopy(backup, QStringLiteral("employee")), 7);
}

void TestMirroring::aGenerationIsTheBaseAtOneMoment_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Rows written by another station while the copy runs are either in every table of the generation
// or in none: a holiday never without its every-year mark. What is copied is the base's rows as stored.
void TestMirroring::aGenerationIsTheBaseAtOneMoment()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 4));
        QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("employee"), { 4, 7 }));
    }
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    auto s = openSession(*ib, backup);
    QVERIFY(s);

    // Without other writers: every table of the generation holds exactly the base's rows not deleted.
    auto report = Mirroring::copy(Mirroring::plan(*s, backup, Mirroring::tablesToCopy(*s)));
    // The generation's path is checked here because the file names below are built on it; an empty
    // one would make QDir look in the current folder.
    QVERIFY2(report.ok() && !report.generation.isEmpty(), qPrintable(report.failed.join(QLatin1Char('\n'))));
    auto reader = ib->connect(QStringLiteral("reader"));
    for (const TableDef* def : Schema::infoBaseTables()) {
        const auto copied
            = ShellFixture::rawRows(QDir(report.generation).filePath(def->name() + QStringLiteral(".sqlite")), *def);
        auto stored = reader->selectAll(def->name());
        QVERIFY(stored);
        // Equal counts, together with each stored id being found in the copy, mean that no row is
        // missing and none is extra.
        QCOMPARE(qint64(copied.size()), qint64(stored.value().size()));
        for (const Record& r : stored.value()) {
            // Checked before at(), which throws for an id that is not there and would end the test
            // without naming the table.
            QVERIFY2(copied.count(r.id()), qPrintable(def->name()));
            const QVariantList& row = copied.at(r.id());
            // In a raw row the version stands at index 1 and the table's fields start at index 3,
            // so field 0 is at 3 and field 1 at 4. fromStorage turns the stored form back into the
            // field's type before the comparison.
            QCOMPARE(row.at(1).toLongLong(), r.rowVersion());
            for (int i = 0; i < def->fields().size(); ++i)
                QCOMPARE(Database::fromStorage(def->field(i).type, row.at(3 + i)), r.value(i));
        }
    }

    // Another station stores, in one write, a holiday with its every-year mark and a card's number,
    // at every step of the copy; a write that has to wait for the copy gives up soon.
    auto other = ib->connect(QStringLiteral("other"));
    // In milliseconds. The writes are made from the copy's own step callback, so a long wait for a
    // lock the copy holds would only hold up the copy itself.
    if (backend == QLatin1String("sqlite"))
        QVERIFY(other->exec(QStringLiteral("PRAGMA busy_timeout = 300")).ok());
    int added = 0;
    // The day advances even when the write cannot begin, so no date is tried twice and a given up
    // write leaves a gap. The three rows share one transaction: if one insert or the commit fails,
    // all are rolled back.
    auto addPair = [&] {
        const QDate day = QDate(2040, 1, 1).addDays(added++);
        if (!other->beginWrite())
            return;
        Record h(&Schema::lmh());
        h.setValue(QStringLiteral("hdate"), day);
        h.setValue(QStringLiteral("hdesc"), QStringLiteral("Ogni anno"));
        Record e(&Schema::everyYearHolidays());
        e.setValue(QStringLiteral("hdate"), day);
        Record n(&Schema::cardSequence());
        n.setValue(QStringLiteral("anno"), 2040);
        // The day of the year goes into this field so that the number can be matched with the two
        // holiday tables. The third call, for instance, writes 2040-01-03 to both of them and 3
        // here.
        n.setValue(QStringLiteral("mese"), day.dayOfYear());
        if (!other->insertRow(h) || !other->insertRow(e) || !other->insertRow(n) || !other->commitWrite())
            other->rollbackWrite();
    };
    report = Mirroring::copy(
        Mirroring::plan(*s, backup, Mirroring::tablesToCopy(*s)), [&](const Mirroring::Step&) { addPair(); });
    QVERIFY2(report.ok(), qPrintable(report.failed.join(QLatin1Char('\n'))));
    // Counts attempts, not successful writes: the callback must have come at several points of the
    // copy for the comparison to mean something.
    QVERIFY(added > 2);
    // Gives the days of the year that addPair's rows have in one table of the generation. Index 3
    // is the first field, the date or the year, and index 4 the second. An unreadable date has
    // year 0 and is left out.
    auto stored = [&](const TableDef& def) {
        QSet<int> out;
        for (const auto& [id, row] :
            ShellFixture::rawRows(QDir(report.generation).filePath(def.name() + QStringLiteral(".sqlite")), def)) {
            if (&def == &Schema::cardSequence()) {
                if (row.at(3).toInt() == 2040)
                    out.insert(row.at(4).toInt());
            } else if (const QDate d = QDate::fromString(row.at(3).toString(), Qt::ISODate); d.year() >= 2040) {
                out.insert(d.dayOfYear());
            }
        }
        return out;
    };
    // Were the tables read at different moments, a write between them would show up as, say, {1,
    // 2} in one set and {1, 2, 3} in the other.
    QCOMPARE(stored(Schema::lmh()), stored(Schema::everyYearHolidays()));
    QCOMPARE(stored(Schema::lmh()), stored(Schema::cardSequence()));
}

// A copy killed while it removes an old generation leaves it renamed aside, never half of it under
// its name; the next copy clears it away.
void TestMirroring::pruningKilledHalfWayLeavesNoHalfGeneration()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    auto s = openSession(*ib, backup);
    QVERIFY(s);
    QVERIFY(EndWork::mirror(*s).ok());
    // What the kill leaves: the generation renamed to a work folder, half of its files removed.
    const QString copies = Mirroring::generationsFolder(backup);
    const QString aside = QDir(copies).filePath(QStringLiteral(".brivo-lavoro-interrotta"));
    // The first run made a single generation, so first() is that one, and after the rename none is
    // left under its own name.
    QVERIFY(QDir().rename(Mirroring::generations(backup).first(), aside));
    QVERIFY(QFile::remove(QDir(aside).filePath(QStringLiteral("USERS.sqlite"))));
    QVERIFY(EndWork::mirror(*s).ok());
    QVERIFY(!QFileInfo::exists(aside));
    // Only the generation just made counts; the one set aside neither came back nor was listed.
    QCOMPARE(Mirroring::generations(backup).size(), 1);
}

void TestMirroring::oneTableFailingLeavesTheOthersCopied()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 5, 1));
    }
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    // A folder where the copy of lmh should go: that one file cannot be written.
    QVERIFY(QDir().mkpath(QDir(backup).filePath(QStringLiteral("lmh.sqlite/occupato"))));
    auto s = openSession(*ib, backup);
    QVERIFY(s);
    // The folder standing at lmh.sqlite is not empty, so a file cannot be renamed over it.
    const auto report = EndWork::mirror(*s);
    // The full list without lmh, in the same order: the tables after the failing one are still
    // copied.
    QCOMPARE(report.copied,
        QStringLiteral("USERS gmemory monthcrd employee absence rotation card_history lmh_year lmh_every card_sequence "
                       "worker_limit card_lock wish card_version worker_token")
            .split(QLatin1Char(' ')));
    QCOMPARE(report.failed.size(), 1);
    QVERIFY(report.failed.first().startsWith(QLatin1String("lmh: ")));
    // The caller sees the failure twice, in the report and in the session's error record, both
    // starting with the table's name.
    QVERIFY(s->em_number != 0);
    QVERIFY(s->em_msg.startsWith(QLatin1String("lmh: ")));
    QCOMPARE(rowsInCopy(backup, QStringLiteral("employee")), 5);
}

void TestMirroring::copyNeverReplacesTheStationFile()
{
    // The base in the program folder and the backup folder set to that same folder by hand.
    QTemporaryDir home;
    InitOptions o;
    o.adminPassword = QStringLiteral("PROVA");
    QVERIFY(Setup::initInfoBase(home.path(), o));
    Session s(home.path());
    QVERIFY(s.openStation());
    s.memory().setValue(QStringLiteral("ibbackup"), home.path());
    QVERIFY(s.memory().commit());
    QVERIFY(s.openInfoBase() && s.openAllTables());
    // Read after the commit and after the tables are open, so that what those steps write is
    // already in it and a later difference can only come from the copy.
    const QByteArray before = bytes(QDir(home.path()).filePath(QStringLiteral("MEMORY.sqlite")));
    const auto report = EndWork::mirror(s);
    QVERIFY(!report.copied.contains(QStringLiteral("MEMORY")));
    QVERIFY(report.copied.contains(QStringLiteral("USERS")));
    // Refusing the station file is reported as a failure of its own and does not stop the other
    // tables.
    QCOMPARE(report.failed.size(), 1);
    QVERIFY(report.failed.first().startsWith(QLatin1String("MEMORY: ")));
    QCOMPARE(bytes(QDir(home.path()).filePath(QStringLiteral("MEMORY.sqlite"))), before);
}

void TestMirroring::unwritableDestinationKeepsTheEarlierBackup()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 6, 2));
    }
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    auto s = openSession(*ib, backup);
    QVERIFY(s);
    QVERIFY(EndWork::mirror(*s).ok());
    const QByteArray earlier = bytes(QDir(backup).filePath(QStringLiteral("employee.sqlite")));
    {
        auto db = ib->connect();
        // Makes the base differ from the earlier backup: a copy that got through would hold 3
        // employees instead of 6.
        QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("employee"), { 1, 2, 3 }));
    }
    // Leaves an unsaved edit and an open transaction behind, so that commitOpenWork has something
    // to finish.
    s->table(QStringLiteral("employee"))->last();
    s->table(QStringLiteral("employee"))->setValue(QStringLiteral("tnome"), QStringLiteral("In sospeso"));
    s->infoBase()->beginTransaction();

    // Placed after the first mirror, which still has to write here. Being declared last it is also
    // destroyed first, so the folder is writable again before the session and the base go.
    Unwritable lock(backup);
    if (lock.writable())
        QSKIP("no way to make a folder unwritable here");
    // Open work must be saved even though the backup that follows cannot be made.
    QVERIFY(EndWork::commitOpenWork(*s).ok());
    QCOMPARE(s->transactionLevel(), 0);
    QVERIFY(!s->table(QStringLiteral("employee"))->isModified());
    const auto report = EndWork::mirror(*s);
    QCOMPARE(report.copied, QStringList());
    QCOMPARE(report.failed.size(), Schema::infoBaseTables().size());
    // The failure is recorded: in the session's error record and in the log of the program folder.
    QVERIFY(s->em_number != 0);
    QVERIFY(bytes(Mirroring::logFile(*s)).contains("NON COPIATA"));
    // A locked folder stops files from being created, renamed or removed in it, but not from being
    // rewritten in place; comparing the bytes covers that as well.
    QCOMPARE(bytes(QDir(backup).filePath(QStringLiteral("employee.sqlite"))), earlier);
    QCOMPARE(rowsInCopy(backup, QStringLiteral("employee")), 6);
}

void TestMirroring::killedCopyLeavesThePreviousBackupUsable()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 8, 40));
    }
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    {
        auto s = openSession(*ib, backup);
        QVERIFY(s);
        QVERIFY(EndWork::mirror(*s).ok());
    }
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("monthcrd"), { 1, 2, 3, 4, 5 }));
    }
    QProcess other;
    QTemporaryDir ownTemp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt takes the temporary folder from TMPDIR, so whatever the helper puts there lands in a
    // folder of its own that can be checked for emptiness.
    env.insert(QStringLiteral("TMPDIR"), ownTemp.path());
    other.setProcessEnvironment(env);
    other.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("helper_mirror")));
    other.setArguments({ ib->programFolder(), backup, QStringLiteral("monthcrd") });
    other.start();
    QVERIFY(other.waitForStarted());
    QByteArray said;
    // Waits at most 100 times 200 ms, about 20 seconds, for the helper to announce the table.
    // Output is gathered because it may arrive in pieces.
    for (int i = 0; i < 100 && !said.contains("SCRITTURA"); ++i) {
        other.waitForReadyRead(200);
        said += other.readAllStandardOutput();
    }
    QVERIFY2(said.contains("SCRITTURA monthcrd"), said.constData());
    // On Unix this is SIGKILL, so the helper cannot tidy up. Waiting for its end makes sure that
    // nothing writes any more when the folder is examined.
    other.kill();
    QVERIFY(other.waitForFinished());

    QCOMPARE(rowsInCopy(backup, QStringLiteral("monthcrd")), 40); // the previous copy, whole
    QCOMPARE(rowsInCopy(backup, QStringLiteral("employee")), 8);
    QCOMPARE(rowsInCopy(backup, QStringLiteral("USERS")), 3);
    // The generation being written when the helper died is not listed.
    QCOMPARE(Mirroring::generations(backup).size(), 1);
    // Its work files stayed in the backup folder, none in the system's temporary folder, and the
    // next copy clears them away.
    QVERIFY(QDir(ownTemp.path()).isEmpty());
    // Reads the folder anew at each call. The names start with a dot, so without QDir::Hidden the
    // list would be empty whatever was there.
    const auto work = [&] {
        return QDir(backup).entryList({ QStringLiteral(".brivo-lavoro-*") }, QDir::AllEntries | QDir::Hidden);
    };
    // Without leftovers at this point the check after the next copy would prove nothing.
    QVERIFY(!work().isEmpty());
    {
        auto s = openSession(*ib, backup);
        QVERIFY(s);
        QVERIFY(EndWork::mirror(*s).ok());
    }
    QCOMPARE(work(), QStringList());
    // 40 cards less the 5 marked deleted; only now does the newer state replace the older one.
    QCOMPARE(rowsInCopy(backup, QStringLiteral("monthcrd")), 35);
    QCOMPARE(Mirroring::generations(backup).size(), 2);
}

void TestMirroring::lockLeftEmptyByAKilledCopy_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("killed before writing its lock: the next copy clears it") << false << true;
    QTest::newRow("a run taking its lock right now is left alone") << true << false;
}

void TestMirroring::lockLeftEmptyByAKilledCopy()
{
    QFETCH(bool, held);
    QFETCH(bool, cleared);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 2, 2));
    }
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    QVERIFY(QDir().mkpath(backup));
    // What a copy killed between making its lock file and writing its owner into it leaves.
    const QString left = QDir(backup).filePath(QStringLiteral(".brivo-lavoro-0b5e1c1e-killed"));
    QVERIFY(QDir().mkpath(left));
    QFile part(QDir(left).filePath(QStringLiteral("monthcrd.sqlite")));
    QVERIFY(part.open(QIODevice::WriteOnly) && part.write("parte") == 5);
    part.close();
    // The file object lives to the end of the test, and with it the lock taken below. A flock
    // belongs to one opening of the file, so it also stands against another opening within this
    // same process.
    QFile lock(left + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // A live run holds the native lock before it writes its owner in.
    if (held)
        QCOMPARE(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    else
        lock.close();
    {
        auto s = openSession(*ib, backup);
        QVERIFY(s);
        QVERIFY(EndWork::mirror(*s).ok());
    }
    // The folder and its lock file go together or stay together.
    QCOMPARE(QFileInfo::exists(left), !cleared);
    QCOMPARE(QFileInfo::exists(lock.fileName()), !cleared);
    // In both cases the new copy succeeds, and the leftover is not taken for a generation.
    QCOMPARE(Mirroring::generations(backup).size(), 1);
}

void TestMirroring::newestGenerationsAreKept_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("kept");
    // A setting of 0 stands for no setting. Both rows make two copies more than are kept, so
    // pruning has to happen.
    QTest::newRow("without a setting the newest seven copies are kept") << 0 << 9 << 7;
    QTest::newRow("a station asking for two keeps two") << 2 << 4 << 2;
}

void TestMirroring::newestGenerationsAreKept()
{
    QFETCH(int, setting);
    QFETCH(int, copies);
    QFETCH(int, kept);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    {
        auto db = ib->connect();
        // Each round marks one more employee before copying, so the last copy holds 2 and each
        // older one a row more. With nine copies the base starts with 11, and the first copy holds
        // 10.
        QVERIFY(ShellFixture::fill(*db, 2 + copies, 1));
    }
    const QString backup = QDir(ib->programFolder()).filePath(QStringLiteral("riserva"));
    auto s = openSession(*ib, backup);
    QVERIFY(s);
    s->memory().setValue(QStringLiteral("ibbkgen"), setting);
    QVERIFY(s->memory().commit());
    QStringList made;
    for (int i = 0; i < copies; ++i) {
        {
            auto db = ib->connect();
            QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("employee"), { i + 1 }));
        }
        const auto report = EndWork::mirror(*s);
        QVERIFY2(report.ok(), qPrintable(report.failed.join(QLatin1Char('\n'))));
        QVERIFY(!report.generation.isEmpty());
        // Prepended so that the newest comes first, the order in which generations() lists them.
        made.prepend(report.generation);
    }
    QCOMPARE(Mirroring::generations(backup), made.mid(0, kept));
    // Each generation is a whole copy of its moment; the newest also stands where it always stood.
    for (int i = 0; i < kept; ++i) {
        // Index 0 is the newest with 2 employees; of seven kept, the oldest has 8. The differing
        // counts show that each generation kept its own moment.
        QCOMPARE(rowsInCopy(made.at(i), QStringLiteral("employee")), 2 + i);
        QCOMPARE(rowsInCopy(made.at(i), QStringLiteral("USERS")), 3);
    }
    QCOMPARE(bytes(QDir(made.first()).filePath(QStringLiteral("employee.sqlite"))),
        bytes(QDir(backup).filePath(QStringLiteral("employee.sqlite"))));
}

// Needs no screen but still creates a QCoreApplication, which applicationDirPath relies on to find
// the helper.
QTEST_GUILESS_MAIN(TestMirroring)
#include "tst_mirroring.moc"

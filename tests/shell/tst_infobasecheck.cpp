/*
 * Exercises the check, repair and rebuild of an information base by filling one through
 * ShellFixture, spoiling it, and looking at what InfoBaseCheck leaves behind. The spoiling is done
 * either on bytes, at page or cell positions taken from the SQLite file, or on rows, through SQL
 * on a raw connection. What is then compared is the file itself: rows read raw before and after,
 * its exact bytes, the copies beside it, and the counts and texts of the report. Snapshots must be
 * taken before the damage, since afterwards the same reads may fail or give less. The last tests
 * turn to locks and live stations, where a repair or a write has to wait or be refused.
 */
#include "ShellFixture.h"
#include "common/PageDamage.h"
#include "common/TestInfoBase.h"

#include "common/Clock.h"
#include "infobase/Location.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Session.h"
#include "shell/SqliteWriteLock.h"
#include "shell/StationSessions.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <thread>

namespace {
// Gives an empty array when the file can't be opened, the same as for an empty file. Two missing
// files would therefore compare equal, which is why a caller comparing a copy over time first
// makes sure that the earlier bytes are not empty.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Page numbers of one b-tree (a table or an index) of a SQLite file.
QList<int> pagesOf(const QString& file, const QString& name, const QString& pageType)
{
    // Stays empty when the name is unknown or the query fails, as no error is reported from here.
    // Callers that index into the list rely on the b-tree having at least one page of the type
    // asked for.
    QList<int> pages;
    const QString conn = QStringLiteral("pages");
    {
        // The inner block makes the query and the connection object go out of scope before
        // removeDatabase. Qt warns and leaves queries unusable if a connection is removed while
        // objects still refer to it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // dbstat is SQLite's virtual table with one line per page. Its page types used here are
        // internal, leaf and overflow, and its page numbers count from 1, so callers subtract 1
        // before multiplying by the page size.
        q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno"));
        q.addBindValue(name);
        q.addBindValue(pageType);
        q.exec();
        while (q.next())
            pages << q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return pages;
}

// Fills a stretch of the file with the byte 0x5a, the letter Z, and is true only when all of it
// was written. ReadWrite matters: opening with WriteOnly alone would truncate the file and leave
// nothing around the damage. An offset plus length beyond the end would make the file grow.
bool overwrite(const QString& file, qint64 offset, int length)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset))
        return false;
    return f.write(QByteArray(length, '\x5a')) == length;
}

// Counts by SQL, with or without the rows marked deleted, so that rows a rebuild should have
// purged still show. A failed query gives -1, which no real count can equal.
qint64 rawCount(Database& db, const QString& table, bool deletedToo)
{
    auto v
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                        .arg(Database::quoted(table), deletedToo ? QString() : QStringLiteral(" WHERE deleted = 0")));
    return v ? v.value().toLongLong() : -1;
}

// Statements on a raw connection of the test's own.
bool rawExec(const QString& file, const QStringList& statements)
{
    bool ok = true;
    const QString conn = QStringLiteral("raw-exec");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements) {
            if (ok && !q.exec(s)) {
                qWarning() << s << q.lastError().text();
                ok = false;
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// Finds the page where the b-tree of a table starts, or 0 when the name isn't in the schema or the
// query fails. As pages count from 1, a root of 5 begins at byte 4 * 4096 = 16384.
int rootPage(const QString& file, const QString& table)
{
    int root = 0;
    const QString conn = QStringLiteral("root");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
        q.addBindValue(table);
        if (q.exec() && q.next())
            root = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return root;
}
} // namespace

// Qt Test runs each private slot as a test, once for every row added by the slot of the same name
// ending in _data. Each test fetches an information base of its own, so none depends on the order
// in which they run.
class TestInfoBaseCheck : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test row, even one that failed halfway, so that a time fixed by one test
    // doesn't reach the next. Without it the ages of station heartbeats would be reckoned from the
    // wrong moment.
    void cleanup() { Clock::setFixed({}); }
    void damagedFileIsRepairedKeepingEveryReadableRow_data();
    void damagedFileIsRepairedKeepingEveryReadableRow();
    void recoveryKeepsEveryRowOfIntactPages_data();
    void recoveryKeepsEveryRowOfIntactPages();
    void recoveredRowsWithAlteredContentsAreCounted();
    void rowsThatBreakTheSchemaLeaveTheEarlierCopyAsItWas();
    void aStationOpenDuringTheRepairWritesIntoTheRepairedBase();
    void startupCheckRecordsTheRepairWithItsCounts();
    void verifyOnlyReportsDamageAndChangesNothing();
    void verifyNamesEveryRowThatBreaksTheSchema_data();
    void verifyNamesEveryRowThatBreaksTheSchema();
    void unreadableFileIsLeftAsItIs();
    void rebuildPurgesDeletedRowsAndLeavesACopy_data();
    void rebuildPurgesDeletedRowsAndLeavesACopy();
    void tablesOfAnotherLiveStationAreSkipped_data();
    void tablesOfAnotherLiveStationAreSkipped();
    void aDamagedCellNeverStandsForARow_data();
    void aDamagedCellNeverStandsForARow();
    void aRowCutShortIsNamedAsAltered();
    void damagedSchemaPagesCostNoIntactRow_data();
    void damagedSchemaPagesCostNoIntactRow();
    void aRepairPastItsTimeLeavesTheBaseAsItWas();
    void aStationWaitingOnARepairIsToldSo_data();
    void aStationWaitingOnARepairIsToldSo();
    void aWriteOutlastsALockHeldLongerThanOneWait();
    void repairRefusedNamesEachLiveStationOnce();
};

// The three rows differ in what can be saved. Table pages hold the rows themselves, so some may be
// gone; an index holds only copies of columns already in the table, so losing one of its pages
// must cost no row.
void TestInfoBaseCheck::damagedFileIsRepairedKeepingEveryReadableRow_data()
{
    QTest::addColumn<QString>("btree"); // whose page is overwritten; empty: the middle of the file
    QTest::addColumn<QString>("pageType");
    QTest::addColumn<bool>("everyRowKept");
    QTest::newRow("a page in the middle of the file overwritten") << QString() << QString() << false;
    QTest::newRow("a data page of the workers overwritten")
        << QStringLiteral("employee") << QStringLiteral("leaf") << false;
    QTest::newRow("a page of an index overwritten keeps every row")
        << QStringLiteral("employee_v2") << QStringLiteral("leaf") << true;
}

// Compares the repair with an independent reading of the damage. The damaged file is copied first,
// and whatever rawRows can still read from that copy must be in the repaired file, with the same
// values. Rows it can't read are only required when the damage is confined to an index.
void TestInfoBaseCheck::damagedFileIsRepairedKeepingEveryReadableRow()
{
    QFETCH(QString, btree);
    QFETCH(QString, pageType);
    QFETCH(bool, everyRowKept);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    std::map<QString, std::map<qint64, QVariantList>> before;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 24));
    }
    for (const TableDef* t : Schema::infoBaseTables())
        before[t->name()] = ShellFixture::rawRows(file, *t);

    // The size is taken while the file is still sound; the halving below rounds down to the start
    // of a page. With 1,000,000 bytes, 500,000 / 4096 gives 122, and 122 * 4096 = 499,712 is where
    // page 123 begins.
    const qint64 size = QFileInfo(file).size();
    if (btree.isEmpty()) {
        QVERIFY(overwrite(file, size / 2 / 4096 * 4096, 4096));
    } else {
        QList<int> pages = pagesOf(file, btree, pageType);
        // Should the b-tree have no page of the wanted type, one of its internal pages is damaged
        // instead, so the test still has something to hit.
        if (pages.isEmpty())
            pages = pagesOf(file, btree, QStringLiteral("internal"));
        QVERIFY2(!pages.isEmpty(), qPrintable(btree));
        // Takes the middle page of the list and starts 100 bytes into it, leaving the page header
        // and the first cell pointers as they were. The 3000 bytes end at 3100, short of 4096, so
        // the neighbouring page isn't touched.
        QVERIFY(overwrite(file, qint64(pages.at(pages.size() / 2) - 1) * 4096 + 100, 3000));
    }
    const QByteArray damaged = readAll(file);
    const QString oracleFile = QDir(ib->programFolder()).filePath(QStringLiteral("oracle.sqlite"));
    QVERIFY(QFile::copy(file, oracleFile));

    // The check on its own must see the damage first; otherwise a repair that did nothing could
    // pass for a success.
    const auto found = InfoBaseCheck::checkFile(file);
    QVERIFY(found.exists);
    QVERIFY2(!found.consistent, "the check must report the damage");

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.damaged, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QVERIFY2(report.repaired, qPrintable(report.lines.join(QLatin1Char('\n'))));

    // The repaired file opens, passes the check and holds every row that could be read.
    QVERIFY(InfoBaseCheck::checkFile(file).consistent);
    // Opens the base by the same way the program does, not just by a raw connection, so a file
    // that SQLite accepts but the program would refuse fails here. The connection is dropped
    // before the raw reads below.
    auto reopened = Database::openInfoBase(ib->location(), Database::Open::Existing);
    QVERIFY2(reopened.ok(), qPrintable(reopened.message()));
    reopened.value().reset();
    for (const TableDef* t : Schema::infoBaseTables()) {
        // The map is ordered by row number, so its last key is the highest one the table had
        // before the damage; 0 stands for an empty table. It is handed to the raw read of the
        // damaged copy, where numbers beyond it can only come from spoiled bytes.
        const qint64 highest = before[t->name()].empty() ? 0 : before[t->name()].rbegin()->first;
        const auto readable = ShellFixture::rawRows(oracleFile, *t, true, highest);
        const auto after = ShellFixture::rawRows(file, *t);
        for (const auto& [id, row] : readable) {
            QVERIFY2(after.count(id) == 1, qPrintable(QStringLiteral("%1 row %2 lost").arg(t->name()).arg(id)));
            QCOMPARE(after.at(id), row);
        }
        if (everyRowKept)
            QCOMPARE(after.size(), before[t->name()].size());
    }
    // The damaged file is kept aside, exactly as it was found.
    const QStringList aside
        = QDir(ib->location().folder).entryList({ QStringLiteral("INFOBASE.danneggiato-*.sqlite") });
    // Exactly one copy is allowed, and its bytes must match those read before the repair. That
    // shows the copy was made ahead of any change to the file.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(QDir(ib->location().folder).filePath(aside.first())), damaged);
}

void TestInfoBaseCheck::recoveryKeepsEveryRowOfIntactPages_data()
{
    // The word chosen here steers the test twice: which table is filled and how, and then which
    // page, if any, is overwritten.
    QTest::addColumn<QString>("damage");
    QTest::newRow("an inner page of a table three levels deep overwritten: every row below it is recovered")
        << QStringLiteral("inner");
    QTest::newRow("a row with NULL where the schema admits none takes the default and is counted")
        << QStringLiteral("null");
    QTest::newRow("the root page of the card history overwritten: its rows go back there, not to the users")
        << QStringLiteral("root");
}

// Covers damage that hides rows without destroying them, so nothing may be lost: the pages holding
// the rows stay intact and only the way to them, or a rule of the schema, is broken. Each case
// first brings its table into the needed shape, then checks that shape before damaging it.
void TestInfoBaseCheck::recoveryKeepsEveryRowOfIntactPages()
{
    QFETCH(QString, damage);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 10, 2));
    }
    QString table;
    if (damage == QLatin1String("inner")) {
        // Long notes: two workers a page, so the table's b-tree has a root, inner pages and leaves.
        table = QStringLiteral("employee");
        // The series runs from 11 because fill has already written 10 workers, and ends at 4000.
        // At two rows a page that makes about 2,000 leaves, more than a single page of 4096 bytes
        // can point to, so SQLite has to put a level between root and leaves. The printf repeats
        // the x 1500 times.
        QVERIFY(rawExec(file,
            { QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 11 UNION ALL SELECT x + 1 FROM c WHERE x < 4000) "
                             "INSERT INTO employee (codice, tcognome, tnome, annota) "
                             "SELECT x, 'COGNOME' || x, 'NOME', printf('%.*c', 1500, 'x') FROM c") }));
    } else if (damage == QLatin1String("root")) {
        // As many fields as a user record, and enough rows for a root above its leaves.
        table = QStringLiteral("card_history");
        // Each of the 600 rows carries a text of 200 characters, at least 120,000 bytes in all,
        // which needs some 30 pages of 4096 bytes. The remainders keep the month in 1 to 12 and
        // the day in 1 to 28, so no row is refused or repaired for its own values.
        QVERIFY(rawExec(file,
            { QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 600) "
                             "INSERT INTO card_history (anno, mese, evento, orga, giorno, colonna, prima, dopo, "
                             "utente, stazione, quando) SELECT 2026, 1 + x % 12, 'Modifica', 'A', 1 + x % 28, 1, "
                             "'ROSSI Mario', printf('%.*c', 200, 'x'), 'AMMINISTRATORE', 'CASSA', "
                             "'2026-12-22T10:00:00' FROM c") }));
    } else {
        // SQLite refuses such a row, so the test writes it under a schema without the rule, then puts the rule back.
        table = QStringLiteral("lmh");
        // The column as the schema really declares it. It goes into an SQL text literal further
        // down, so its quotes are doubled there: DEFAULT '' is written as DEFAULT ''''.
        const QString strict = QStringLiteral("\"hdesc\" TEXT NOT NULL DEFAULT ''");
        QVERIFY(rawExec(file,
            { QStringLiteral("PRAGMA writable_schema=ON"),
                QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '%1', '\"hdesc\" TEXT') WHERE name = 'lmh'")
                    .arg(QString(strict).replace(QStringLiteral("'"), QStringLiteral("''"))) }));
        // A call of its own, hence a new connection, which reads the loosened schema. The
        // connection that made the change would go on using the definition it had already loaded,
        // and would refuse the NULL.
        QVERIFY(rawExec(file, { QStringLiteral("INSERT INTO lmh (hdate, hdesc) VALUES ('2011-05-05', NULL)") }));
        // Putting the rule back doesn't touch the rows: SQLite applies NOT NULL when a row is
        // written, not when the schema is read, so the NULL stays in the file and now breaks the
        // rule.
        QVERIFY(rawExec(file,
            { QStringLiteral("PRAGMA writable_schema=ON"),
                QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '\"hdesc\" TEXT', '%1') WHERE name = 'lmh'")
                    .arg(QString(strict).replace(QStringLiteral("'"), QStringLiteral("''"))) }));
    }
    const TableDef& def = *Schema::find(table);
    // Read after the extra rows are in and before any page is overwritten, so the counts further
    // down include both the rows from fill and those added above.
    const auto before = ShellFixture::rawRows(file, def);
    const auto usersBefore = ShellFixture::rawRows(file, Schema::users());
    if (damage == QLatin1String("inner")) {
        QList<int> inner = pagesOf(file, table, QStringLiteral("internal"));
        // The root is itself listed as an internal page. It is taken out so that the page hit is
        // one of the middle level, with the root above it and the leaves below it still whole.
        inner.removeAll(rootPage(file, table));
        QVERIFY2(!inner.isEmpty(), "the table must be three levels deep");
        QVERIFY(overwrite(file, qint64(inner.first() - 1) * 4096, 4096));
    } else if (damage == QLatin1String("root")) {
        const int root = rootPage(file, table);
        // If the table fitted in one page, its root would be a leaf and overwriting it would
        // destroy rows, not just the way to them. The expected loss of 0 holds only with the rows
        // further down.
        QVERIFY2(pagesOf(file, table, QStringLiteral("internal")).contains(root), "the root must be above leaves");
        QVERIFY(overwrite(file, qint64(root - 1) * 4096, 4096));
    }
    // The list of tables asks for the rows to be checked against the schema as well. The null case
    // needs it, since no page of that file is damaged and a look at the pages alone would find
    // nothing.
    QVERIFY(!InfoBaseCheck::checkFile(file, Schema::infoBaseTables()).consistent);

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.repaired, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.lost(), 0);
    const auto after = ShellFixture::rawRows(file, def);
    QCOMPARE(after.size(), before.size());
    for (const auto& [id, row] : before) {
        QVERIFY2(after.count(id) == 1, qPrintable(QStringLiteral("%1 row %2 lost").arg(table).arg(id)));
        // The row that held NULL has to come back changed, with the default in its place, so
        // values are compared only for the inner page; for the other cases the row numbers and
        // counts speak.
        if (damage == QLatin1String("inner"))
            QCOMPARE(after.at(id), row);
    }
    // Points into the report, which outlives it here. It stays null when the repair has no entry
    // for the table, and the check after the loop stops the test before the pointer is used.
    const SqliteRecovery::TableOutcome* outcome = nullptr;
    for (const auto& t : report.repairs.first().outcome.tables) {
        if (t.table == table)
            outcome = &t;
    }
    QVERIFY(outcome);
    QCOMPARE(outcome->recovered, qint64(before.size()));
    QVERIFY2(ShellFixture::rawRows(file, Schema::users()) == usersBefore, "the users are as they were");
    // One row was written with a NULL, so one default is expected in that case. In the others any
    // default filled in would mean that a sound field was taken for a missing one.
    QCOMPARE(outcome->defaulted, damage == QLatin1String("null") ? 1 : 0);
    QVERIFY(report.summary()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("%1: %2 recuperate").arg(table).arg(before.size())));
    QVERIFY2(
        InfoBaseCheck::checkFile(file, Schema::infoBaseTables()).consistent, "the repaired base passes every check");
}

// Sets up two kinds of damage in one file: one that only a look at the contents can reveal, and
// one that makes the repair run at all. The report must then speak of the first kind too, and name
// the card concerned.
void TestInfoBaseCheck::recoveredRowsWithAlteredContentsAreCounted()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 24));
    }
    // A card's day texts run on over overflow pages, which the integrity check does not read: one
    // of them overwritten comes back from the recovery with other letters where the blanks stood.
    const QList<int> overflow = pagesOf(file, QStringLiteral("monthcrd"), QStringLiteral("overflow"));
    QVERIFY(!overflow.isEmpty());
    // An overflow page starts with the four-byte number of the next one. Writing from byte 100 on
    // leaves that link whole, so the chain can still be followed to its end and only the text
    // along the way changes.
    QVERIFY(overwrite(file, qint64(overflow.first() - 1) * 4096 + 100, 3000));
    // And a page of the workers, which the integrity check does see, makes the file need a repair.
    const QList<int> workers = pagesOf(file, QStringLiteral("employee"), QStringLiteral("leaf"));
    QVERIFY(!workers.isEmpty());
    QVERIFY(overwrite(file, qint64(workers.at(workers.size() / 2) - 1) * 4096 + 100, 3000));

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.repaired, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QVERIFY2(report.altered() >= 1, qPrintable(report.summary().join(QLatin1Char('\n'))));
    const QString summary = report.summary().join(QLatin1Char('\n'));
    QVERIFY2(summary.contains(QStringLiteral("contenuto alterato")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("monthcrd n. ")), qPrintable(summary));
}

// Runs the check twice. The first run, on a sound base, leaves IBBK.sqlite; the second meets rows
// that the schema doesn't admit and must fail without writing over that copy, since a new one
// would carry the bad text in place of the good.
void TestInfoBaseCheck::rowsThatBreakTheSchemaLeaveTheEarlierCopyAsItWas()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 20, 3));
    }
    const auto first = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(first.ok(), qPrintable(first.lines.join(QLatin1Char('\n'))));
    const QString ibbk = QDir(ib->location().folder).filePath(QStringLiteral("IBBK.sqlite"));
    const QByteArray earlier = readAll(ibbk);
    // readAll gives an empty array for a missing file, so without this line the comparison at the
    // end would also hold if no copy had ever been made.
    QVERIFY(!earlier.isEmpty());

    // The pages are sound but a day text is not: the copy made before is the one that still holds it whole.
    QVERIFY(rawExec(file, { QStringLiteral("UPDATE monthcrd SET g01 = 'X'") }));
    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY(!report.ok());
    QCOMPARE(readAll(ibbk), earlier);
}

// The connection is opened before the damage and used again after the repair without reconnecting.
// Had the repaired file merely been put under the old name, an open connection could go on working
// with the former file and its write would be missing from the base.
void TestInfoBaseCheck::aStationOpenDuringTheRepairWritesIntoTheRepairedBase()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 4));
    }
    // A station at the login: the base open, no session registered.
    auto station = ib->connect(QStringLiteral("at-login"));
    // A query makes the connection really read the file, so it holds the schema and pages of the
    // time before the damage when the repair comes.
    QVERIFY(station->count(QStringLiteral("employee")).ok());
    QList<int> pages = pagesOf(file, QStringLiteral("employee"), QStringLiteral("leaf"));
    QVERIFY(overwrite(file, qint64(pages.at(pages.size() / 2) - 1) * 4096 + 100, 3000));

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.repaired, qPrintable(report.lines.join(QLatin1Char('\n'))));

    // The station reads the repaired base and its next write lands there, not in the file kept aside.
    auto before = station->count(QStringLiteral("employee"));
    QVERIFY2(before.ok(), qPrintable(before.message() + before.error().cause));
    Record holiday(&Schema::lmh());
    holiday.setValue(QStringLiteral("hdate"), QDate(2012, 8, 16));
    holiday.setValue(QStringLiteral("hdesc"), QStringLiteral("SAN ROCCO"));
    auto id = station->insert(holiday);
    QVERIFY2(id.ok(), qPrintable(id.message() + id.error().cause));
    // Closes the station's connection before the file is read raw, so what is found below is what
    // the insert left in the base, not what one connection sees.
    station.reset();
    const auto after = ShellFixture::rawRows(file, Schema::lmh());
    QVERIFY(after.count(id.value()) == 1);
    // Relies on hdesc being the last column of lmh in the order in which rawRows gives the values.
    QCOMPARE(after.at(id.value()).last().toString(), QStringLiteral("SAN ROCCO"));
    QVERIFY(InfoBaseCheck::checkFile(file, Schema::infoBaseTables()).consistent);
}

// Follows the order of a program start on a damaged base: station, path of the base, check, and
// only then the tables. The repair has to reach both the user, through checkSummary, and the error
// record, through em_number and em_msg.
void TestInfoBaseCheck::startupCheckRecordsTheRepairWithItsCounts()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 4));
    }
    QList<int> pages = pagesOf(file, QStringLiteral("employee"), QStringLiteral("leaf"));
    QVERIFY(overwrite(file, qint64(pages.at(pages.size() / 2) - 1) * 4096 + 100, 3000));

    Session session(ib->programFolder());
    QVERIFY(session.openStation().ok());
    session.gs_infopath = ib->ibpath();
    // Comes before openAllTables, so the tables are opened on the base as repaired, and their
    // counts can be compared with the message below.
    const auto report = InfoBaseCheck::runAtStartup(session);
    QVERIFY(session.openAllTables().ok());
    QVERIFY2(report.repaired, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QVERIFY(report.lost() > 0);
    // What the user is shown at the end, and what the error record keeps: the counts, never a bare "riparata".
    QCOMPARE(session.checkSummary, report.summary());
    QCOMPARE(session.em_number, InfoBaseCheck::errorNumber(ErrorKind::Database));
    // The number in the message must equal what the session itself counts in the repaired table. A
    // count taken from the recovery alone could differ from what really ended up in the base.
    QVERIFY2(session.em_msg.contains(
                 QStringLiteral("employee: %1 recuperate").arg(session.table(QStringLiteral("employee"))->count())),
        qPrintable(session.em_msg));
    QVERIFY(session.em_msg.contains(QStringLiteral("%1 perse").arg(report.lost())));
}

// Uses damage that an ordinary run would repair, and asks for a report only. Nothing may be
// different afterwards: the base has the same bytes, and neither a damaged copy nor a new
// IBBK.sqlite lies beside it.
void TestInfoBaseCheck::verifyOnlyReportsDamageAndChangesNothing()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 200, 12));
    }
    QVERIFY(overwrite(file, QFileInfo(file).size() / 2 / 4096 * 4096, 4096));
    const QByteArray damaged = readAll(file);
    InfoBaseCheck::Options options;
    options.verifyOnly = true;
    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), options);
    QVERIFY(report.damaged);
    QVERIFY(!report.repaired);
    QCOMPARE(readAll(file), damaged);
    QVERIFY(QDir(ib->location().folder).entryList({ QStringLiteral("*danneggiato*") }).isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(ib->location().folder).filePath(QStringLiteral("IBBK.sqlite"))));
}

// Bad values stand next to sound ones that look alike, so the check is held from both sides. A
// reason that is empty means the rows must pass; otherwise it is the exact text expected after the
// row number.
void TestInfoBaseCheck::verifyNamesEveryRowThatBreaksTheSchema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("assignment"); // SET clause applied to the first rows of the table
    QTest::addColumn<QString>("reason"); // as the verify names it; empty: the rows are sound
    QTest::newRow("impossible day") << "monthcrd"
                                    << "created = '2024-02-30T10:00:00'"
                                    << "created non è una data e ora valida";
    QTest::newRow("blank for T") << "monthcrd"
                                 << "created = '2024-01-01 10:00:00'"
                                 << "created non è una data e ora valida";
    QTest::newRow("hour 24") << "monthcrd"
                             << "modify = '2024-01-01T24:00:00'"
                             << "modify non è una data e ora valida";
    QTest::newRow("stamp as number") << "monthcrd"
                                     << "created = 20240101"
                                     << "created non è una data e ora valida";
    QTest::newRow("stamp with a fraction") << "monthcrd"
                                           << "created = '2024-01-01T10:00:00.5'"
                                           << "created non è una data e ora valida";
    // On 31 March 2024 Central European clocks go from 02:00 to 03:00, so 02:30 doesn't exist
    // there as local time. The stamp is still well formed and must pass; a check that converted it
    // to local time would find it invalid.
    QTest::newRow("hour the clocks skip") << "monthcrd"
                                          << "created = '2024-03-31T02:30:00'"
                                          << "";
    QTest::newRow("month 13") << "monthcrd"
                              << "mese = 13"
                              << "mese 13 fuori da 1-12";
    QTest::newRow("short day text") << "monthcrd"
                                    << "g01 = 'X'"
                                    << "g01 non è un testo del giorno di 254 caratteri";
    // Replaces the first character and keeps the rest, so the text still has its 254 characters
    // while the accented letter takes two bytes in UTF-8. A length counted in bytes would wrongly
    // refuse it.
    QTest::newRow("accented day text") << "monthcrd"
                                       << "g02 = 'è' || substr(g02, 2)"
                                       << "";
    // The bytes C2 85 are correct UTF-8 for U+0085, a control character, between an A and a B.
    // Decoding alone doesn't catch it; the characters have to be looked at as well.
    QTest::newRow("C1 control in a memo") << "monthcrd"
                                          << "annota = CAST(X'41C28542' AS TEXT)"
                                          << "annota contiene caratteri non validi";
    // Line ends are admitted in a memo, while the tab in a name further down is not, so the rule
    // depends on the kind of field.
    QTest::newRow("line ends in a memo") << "employee"
                                         << "annota = 'uno' || char(10) || 'due'"
                                         << "";
    // The byte FF occurs nowhere in UTF-8. The CAST is needed to store it as text, since the bare
    // literal would be a blob and be refused for its type instead.
    QTest::newRow("broken UTF-8") << "employee"
                                  << "tcognome = CAST(X'FF41' AS TEXT)"
                                  << "tcognome contiene caratteri non validi";
    QTest::newRow("tab in a name") << "employee"
                                   << "tnome = 'a' || char(9)"
                                   << "tnome contiene caratteri non validi";
    QTest::newRow("accented name") << "employee"
                                   << "tcognome = 'Nicolò'"
                                   << "";
    // The literal is a blob. SQLite stores blobs in a text column as they are, without the
    // conversion it applies to numbers, so the cell keeps a type that isn't text.
    QTest::newRow("number for text") << "employee"
                                     << "tnome = X'41'"
                                     << "tnome non è un testo";
    QTest::newRow("escludi 2") << "employee"
                               << "escludi = 2"
                               << "escludi vale 2 invece di 0 o 1";
    QTest::newRow("bad date") << "lmh"
                              << "hdate = '2024-13-01'"
                              << "hdate non è una data valida";
    QTest::newRow("deleted 5") << "lmh"
                               << "deleted = 5"
                               << "deleted non valido";
    QTest::newRow("short rights") << "USERS"
                                  << "urights = '1'"
                                  << "urights non è un testo dei diritti di 17 caratteri";
}

// Every bad row is named with its number and reason, and a sound value is never taken for one.
void TestInfoBaseCheck::verifyNamesEveryRowThatBreaksTheSchema()
{
    QFETCH(QString, table);
    QFETCH(QString, assignment);
    QFETCH(QString, reason);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 20, 6));
    }
    // Spoils the three rows with the lowest numbers. The table name fills both places marked %1,
    // and the table must have at least three rows for the count below to come out.
    QVERIFY(rawExec(file,
        { QStringLiteral("UPDATE %1 SET %2 WHERE id IN (SELECT id FROM %1 ORDER BY id LIMIT 3)")
                .arg(Database::quoted(table), assignment) }));
    // Calls the check of the file alone, not a run, so nothing is repaired before the bad rows are
    // listed.
    const InfoBaseCheck::FileCheck fc = InfoBaseCheck::checkFile(file, Schema::infoBaseTables());
    if (reason.isEmpty()) {
        QVERIFY2(fc.consistent, qPrintable(fc.badRows.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY(!fc.consistent);
    QCOMPARE(fc.badCount, 3);
    // The map is in order of row number, like the ORDER BY of the UPDATE, so its first three keys
    // are the rows that were spoiled. If the first of them is 1, the line expected for a bad date
    // is "lmh n. 1: hdate non è una data valida".
    const auto ids = ShellFixture::rawRows(file, *Schema::find(table));
    QStringList expected;
    for (auto it = ids.begin(); it != ids.end() && expected.size() < 3; ++it)
        expected << QStringLiteral("%1 n. %2: %3").arg(table).arg(it->first).arg(reason);
    QCOMPARE(fc.badRows, expected);
}

// Overwrites the file from its first byte to its last, keeping its size. The run must then report
// damage without claiming a repair, and both the base and its folder must be as before.
void TestInfoBaseCheck::unreadableFileIsLeftAsItIs()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 10, 2));
    }
    // Every page gone: nothing can be read, so nothing may replace the file.
    QVERIFY(overwrite(file, 0, int(QFileInfo(file).size())));
    const QByteArray damaged = readAll(file);
    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY(report.damaged);
    QVERIFY(!report.repaired);
    QVERIFY(!report.ok());
    QCOMPARE(readAll(file), damaged);
    // A repair that replaces nothing keeps no copy either: retries do not pile copies up beside the base.
    QVERIFY(QDir(ib->location().folder).entryList({ QStringLiteral("*danneggiato*") }).isEmpty());
}

void TestInfoBaseCheck::rebuildPurgesDeletedRowsAndLeavesACopy_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(
            qPrintable(QStringLiteral("on %1 the rows marked deleted are gone and IBBK holds the rest").arg(b)))
            << b;
}

// Marks rows as deleted, lets an ordinary run rebuild a sound base, and then looks for them in two
// places: they must be gone from the base, and IBBK.sqlite must hold as many rows as the base for
// every table.
void TestInfoBaseCheck::rebuildPurgesDeletedRowsAndLeavesACopy()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 20, 3));
        QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("employee"), { 2, 5, 7 }));
        QVERIFY(ShellFixture::markDeleted(*db, QStringLiteral("lmh"), { 1 }));
    }
    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.ok(), qPrintable(report.lines.join(QLatin1Char('\n'))));
    // The purge belongs to the rebuild of a base in good order; it must not be mistaken for damage
    // found.
    QVERIFY(!report.damaged);
    auto db = ib->connect();
    // Counting all rows and counting only those not marked deleted give the same number just when
    // no marked row is left.
    for (const TableDef* t : Schema::infoBaseTables())
        QCOMPARE(rawCount(*db, t->name(), true), rawCount(*db, t->name(), false));
    // 20 workers from fill less the three marked above. The fixed number also catches a rebuild
    // that dropped sound rows, which the comparison before it wouldn't notice.
    QCOMPARE(rawCount(*db, QStringLiteral("employee"), true), 17);

    // For SQLite the copy lies beside the base; for the other backends, whose base is not a file
    // in that folder, it lies in the program folder.
    const QString copy = QDir(backend == QLatin1String("sqlite") ? ib->location().folder : ib->programFolder())
                             .filePath(QStringLiteral("IBBK.sqlite"));
    Location loc;
    loc.folder = QFileInfo(copy).path();
    loc.file = copy;
    loc.display = copy;
    // Opened under a connection name of its own, because db is still open and both are read in
    // turn below.
    auto ibbk = Database::openInfoBase(loc, Database::Open::Existing, QStringLiteral("ibbk"));
    QVERIFY2(ibbk.ok(), qPrintable(ibbk.message()));
    for (const TableDef* t : Schema::infoBaseTables())
        QCOMPARE(ibbk.value()->count(t->name()).value(), db->count(t->name()).value());
}

void TestInfoBaseCheck::tablesOfAnotherLiveStationAreSkipped_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("heartbeatAgeSeconds");
    QTest::addColumn<bool>("skipped");
    // Every backend gets both ages, 10 and 3600 seconds, on either side of the limit past which a
    // silent station no longer counts as live.
    for (const QString& b : TestInfoBase::backends()) {
        QTest::newRow(qPrintable(QStringLiteral("on %1 a live station keeps its tables from the rebuild").arg(b)))
            << b << 10 << true;
        QTest::newRow(qPrintable(QStringLiteral("on %1 a station silent for an hour no longer counts").arg(b)))
            << b << 3600 << false;
    }
}

// Lets another station register itself in the past and then checks from the present, so a
// heartbeat can be an hour old without waiting for it. A live station must keep the tables from
// being rebuilt; a silent one must not hold the rebuild up, and its entry goes.
void TestInfoBaseCheck::tablesOfAnotherLiveStationAreSkipped()
{
    QFETCH(QString, backend);
    QFETCH(int, heartbeatAgeSeconds);
    QFETCH(bool, skipped);
    BRIVO_FETCH_INFOBASE(ib, backend);
    const QDateTime now(QDate(2011, 10, 21), QTime(9, 0));
    {
        auto other = ib->connect();
        QVERIFY(ShellFixture::fill(*other, 10, 2));
        QVERIFY(ShellFixture::markDeleted(*other, QStringLiteral("employee"), { 3 }));
        // The clock is set back only for the registration. With 3600 the heartbeat is stamped
        // 08:00 and with 10 it is 08:59:50, while the check below runs at 09:00.
        Clock::setFixed(now.addSecs(-heartbeatAgeSeconds));
        // The program and a command of that station, both at work.
        QVERIFY(StationSessions::registerSession(*other, QStringLiteral("7"), QStringLiteral("ALTRO")).ok());
        QVERIFY(StationSessions::registerSession(*other, QStringLiteral("7"), QStringLiteral("ALTRO")).ok());
    }
    Clock::setFixed(now);
    // The copy of an earlier rebuild, which a skipped rebuild must leave as it was.
    const QString ibbk = QDir(backend == QLatin1String("sqlite") ? ib->location().folder : ib->programFolder())
                             .filePath(QStringLiteral("IBBK.sqlite"));
    {
        // A short text is enough to stand for the copy, as only its bytes are compared. The block
        // closes the file, so the text is on disk before the check starts.
        QFile earlier(ibbk);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("copia precedente");
    }

    // The start-up check of a session on this station, with the error record of the session.
    Session session(ib->programFolder());
    QVERIFY(session.openStation().ok());
    session.gs_infopath = ib->ibpath();
    QVERIFY(session.openInfoBase().ok());
    const auto report = InfoBaseCheck::runAtStartup(session);
    QVERIFY(session.openAllTables().ok());

    auto db = ib->connect();
    // Counts marked rows too: with the rebuild skipped all 10 workers are still there, including
    // number 3 marked deleted; after a rebuild 9 remain.
    QCOMPARE(rawCount(*db, QStringLiteral("employee"), true), skipped ? 10 : 9);
    QCOMPARE(report.ok(), !skipped);
    if (skipped) {
        QCOMPARE(session.em_number, InfoBaseCheck::errorNumber(ErrorKind::Busy));
        QVERIFY2(session.em_msg.contains(QStringLiteral("stazione 7")), qPrintable(session.em_msg));
        // Each table skipped is named with the reason, and the earlier copy stays.
        QCOMPARE(report.skipped.size(), Schema::infoBaseTables().size());
        QVERIFY2(report.skipped.first().startsWith(QStringLiteral("USERS: in uso da stazione 7")),
            qPrintable(report.skipped.first()));
        // Station 7 is registered twice, yet the reason names it once: the list is of stations,
        // not of their sessions.
        QCOMPARE(report.skipped.first().count(QStringLiteral("stazione")), 1);
        QCOMPARE(readAll(ibbk), QByteArray("copia precedente"));
        QVERIFY(!report.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Copia della base ricostruita")));
    } else {
        QCOMPARE(session.em_number, 0);
        QVERIFY(readAll(ibbk) != QByteArray("copia precedente"));
        // The row of the station that stopped without ending is gone from the register.
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT COUNT(*) FROM station_session WHERE station = '7'")).value().toInt(), 0);
    }
    // The session works on after the check either way.
    QCOMPARE(session.table(QStringLiteral("employee"))->count(), 9);
}

// Each row gives 64 bytes to write over one cell and the number that cell then claims. They stand
// for three traps: a number no worker has, the number of another sound worker, and a record header
// whose field type has no sensible size.
void TestInfoBaseCheck::aDamagedCellNeverStandsForARow_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written over the cell from its record number on
    QTest::addColumn<qint64>("claimed"); // the record number the damaged cell then claims
    // SQLite stores a record number seven bits to a byte, the high bit telling that more follow.
    // The groups here are 2, 98, 80 and 64, so the number is 2 * 2097152 + 98 * 16384 + 80 * 128 +
    // 64 = 5,810,240.
    QByteArray far = QByteArray::fromHex("82e2d040"); // 5,810,240 as a record number
    far += QByteArray(64 - far.size(), '\x5a');
    QTest::newRow("a number far beyond the table's range is damage, not a row") << far << qint64(5810240);
    // 0x5a has its high bit clear, so it is a whole number in one byte: 90. With 300 workers there
    // is a sound row 90, which the damaged cell now competes with.
    QTest::newRow("a damaged cell claiming an intact row's number does not displace it")
        << QByteArray(64, '\x5a') << qint64(0x5a);
    // A number out of order, and a record header holding a field type of nine bytes (no size at all).
    QByteArray header = QByteArray::fromHex("400bc08080808080808000");
    // Of the 11 bytes above, the first is the record number 64, the second the length of the
    // header, and the other nine form a single field type. Padding to 64 bytes makes all three
    // rows spoil an equal stretch.
    header += QByteArray(64 - header.size(), '\x5a');
    QTest::newRow("a field type beyond any size in a cell's header") << header << qint64(0x40);
}

// Spoils the cell of worker 5 and holds the repair to a strict balance. Every other worker must
// come back unchanged, no number may appear that wasn't there before, and what happened to worker
// 5 and to the number claimed must be told in the report.
void TestInfoBaseCheck::aDamagedCellNeverStandsForARow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, claimed);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 4));
    }
    const auto before = ShellFixture::rawRows(file, Schema::employee());
    // Guards the test data: the number claimed must either belong to a sound row or lie beyond the
    // 300 workers, otherwise the case would prove nothing.
    QVERIFY(before.count(claimed) == 1 || claimed > 300);
    // A cell early in the table, so that the recovery meets it before the intact row it claims.
    constexpr qint64 kDamaged = 5;
    const PageDamage::Cell cell = PageDamage::cellOf(file, QStringLiteral("employee"), kDamaged);
    QVERIFY(cell.rowid > 0);
    // cell.rowid is a position in the file, not a row number. The length of the cell's contents is
    // stored ahead of it and stays as it was, so the cell still looks like one of the right size.
    QVERIFY(PageDamage::writeAt(file, cell.rowid, bytes));
    QVERIFY(!InfoBaseCheck::checkFile(file, Schema::infoBaseTables()).consistent);

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.repaired, qPrintable(report.lines.join(QLatin1Char('\n'))));
    const QString summary = report.summary().join(QLatin1Char('\n'));
    const auto after = ShellFixture::rawRows(file, Schema::employee());
    for (const auto& [id, row] : before) {
        if (id == kDamaged)
            continue;
        QVERIFY2(after.count(id) == 1, qPrintable(QStringLiteral("row %1 lost\n%2").arg(id).arg(summary)));
        QVERIFY2(after.at(id) == row, qPrintable(QStringLiteral("row %1 altered\n%2").arg(id).arg(summary)));
    }
    // The opposite direction of the loop above: that one finds rows missing, this one finds rows
    // made up from spoiled bytes, such as one numbered 5,810,240.
    for (const auto& [id, row] : after)
        QVERIFY2(before.count(id) == 1, qPrintable(QStringLiteral("row %1 made up\n%2").arg(id).arg(summary)));
    // The damaged row is lost and counted, or named if it came back; a piece that claimed another
    // number is named.
    if (after.count(kDamaged) == 0)
        QCOMPARE(report.lost(), 1);
    else
        QVERIFY2(summary.contains(QStringLiteral("employee n. %1: ").arg(kDamaged)), qPrintable(summary));
    if (claimed != kDamaged) {
        QVERIFY2(report.altered() >= 1, qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("employee n. %1: ").arg(claimed)), qPrintable(summary));
    }
    QVERIFY(InfoBaseCheck::checkFile(file, Schema::infoBaseTables()).consistent);
}

// Covers a loss that leaves a row looking sound. The card comes back under its own number with
// values the schema admits, so only a comparison of what the record should contain with what was
// read can tell that it is incomplete.
void TestInfoBaseCheck::aRowCutShortIsNamedAsAltered()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    qint64 card = 0;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 20, 4));
        // A card not yet filled in, with a long note that runs on over overflow pages.
        Record r(&Schema::monthcrd());
        r.setValue(QStringLiteral("anno"), 2030);
        r.setValue(QStringLiteral("mese"), 5);
        // Five characters 2000 times make 10,000, more than two pages of 4096 bytes, so most of
        // the note has to lie on overflow pages. The fields set after it, createdby and howmany,
        // are given values that differ from a blank and from 0, so that losing them is a real
        // change.
        r.setValue(QStringLiteral("annota"), QStringLiteral("nota ").repeated(2000));
        r.setValue(QStringLiteral("createdby"), QStringLiteral("ROSSI"));
        r.setValue(QStringLiteral("howmany"), 7);
        auto id = db->insert(r);
        QVERIFY(id.ok());
        card = id.value();
    }
    // Its chain cut after the first page: the recovery gives the card back with the note cut, the
    // later fields blank and howmany 0, which no row check can tell from a card just so.
    const PageDamage::Cell cell = PageDamage::cellOf(file, QStringLiteral("monthcrd"), card);
    QVERIFY(cell.overflowPointer > 0);
    // Overflow pages are linked by four-byte page numbers, and a 0 marks the end. Writing four
    // zero bytes over the link in the cell makes the record stop there, while the length stored in
    // the cell still announces the whole of it.
    QVERIFY(PageDamage::writeAt(file, cell.overflowPointer, QByteArray(4, '\0')));

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.repaired, qPrintable(report.lines.join(QLatin1Char('\n'))));
    const QString summary = report.summary().join(QLatin1Char('\n'));
    QCOMPARE(report.lost(), 0);
    // The card is counted once as altered and not as lost: it is there, but not with all its
    // contents.
    QCOMPARE(report.altered(), 1);
    QVERIFY2(summary.contains(QStringLiteral("monthcrd n. %1: ").arg(card)), qPrintable(summary));
}

void TestInfoBaseCheck::damagedSchemaPagesCostNoIntactRow_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a leaf of the schema overwritten") << QStringLiteral("schema leaf");
    QTest::newRow("page 1 overwritten, header and all") << QStringLiteral("page 1");
}

// Damages the pages that describe the tables, not those that hold rows, so every row must come
// back and none may be counted as lost. The order matters: a first check leaves the copy that
// knows the schema, then a row is added, then the damage is done.
void TestInfoBaseCheck::damagedSchemaPagesCostNoIntactRow()
{
    QFETCH(QString, damage);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 60, 6));
    }
    // A check leaves IBBK.sqlite, which knows the schema; rows written after it count as well.
    const auto first = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(first.ok(), qPrintable(first.lines.join(QLatin1Char('\n'))));
    {
        // This row is in the base but not in the copy, so it can come back only from the damaged
        // file. A repair that simply restored IBBK.sqlite would lose it and fail the comparison
        // below.
        auto db = ib->connect();
        Record holiday(&Schema::lmh());
        holiday.setValue(QStringLiteral("hdate"), QDate(2012, 8, 16));
        holiday.setValue(QStringLiteral("hdesc"), QStringLiteral("SAN ROCCO"));
        QVERIFY(db->insert(holiday).ok());
    }
    std::map<QString, std::map<qint64, QVariantList>> before;
    for (const TableDef* t : Schema::infoBaseTables())
        before[t->name()] = ShellFixture::rawRows(file, *t);
    // The page size is read from the bytes while page 1 is still whole, since SQLite keeps it in
    // the file header there, which one of the cases overwrites.
    const QByteArray data = PageDamage::readAll(file);
    const int size = PageDamage::pageSize(data);
    if (damage == QLatin1String("page 1")) {
        QVERIFY(PageDamage::writeAt(file, 0, QByteArray(size, '\x5a')));
    } else {
        const QList<int> leaves = PageDamage::pagesOf(file, QStringLiteral("sqlite_schema"), QStringLiteral("leaf"));
        // A schema that fits in page 1 has that page as its only leaf. Overwriting it would then
        // repeat the other case, so the schema must have leaves of its own further on.
        QVERIFY2(!leaves.isEmpty() && leaves.first() != 1, "the schema must reach beyond page 1");
        QVERIFY(PageDamage::writeAt(file, qint64(leaves.last() - 1) * size, QByteArray(size, '\x5a')));
    }

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    const QString said = report.lines.join(QLatin1Char('\n'));
    QVERIFY2(report.repaired, qPrintable(said));
    QVERIFY2(InfoBaseCheck::checkFile(file, Schema::infoBaseTables()).consistent, qPrintable(said));
    for (const TableDef* t : Schema::infoBaseTables()) {
        const auto after = ShellFixture::rawRows(file, *t);
        for (const auto& [id, row] : before[t->name()]) {
            QVERIFY2(
                after.count(id) == 1, qPrintable(QStringLiteral("%1 n. %2 lost\n%3").arg(t->name()).arg(id).arg(said)));
            QCOMPARE(after.at(id), row);
        }
    }
    QCOMPARE(report.lost(), 0);
}

// A limit of 0 seconds is over as soon as the repair starts, on a base that could otherwise be
// repaired. Giving up must leave no trace: same bytes, no copy kept aside, no notice.
void TestInfoBaseCheck::aRepairPastItsTimeLeavesTheBaseAsItWas()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto db = ib->connect();
        QVERIFY(ShellFixture::fill(*db, 300, 4));
    }
    const QList<int> pages = PageDamage::pagesOf(file, QStringLiteral("employee"), QStringLiteral("leaf"));
    QVERIFY(PageDamage::writeAt(file, qint64(pages.at(pages.size() / 2) - 1) * 4096 + 100, QByteArray(3000, 'Z')));
    const QByteArray damaged = PageDamage::readAll(file);
    InfoBaseCheck::Options options;
    options.repairSeconds = 0;
    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), options);
    QVERIFY(!report.repaired);
    QVERIFY2(report.lines.join(QLatin1Char('\n')).contains(QStringLiteral("tempo concesso")),
        qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(PageDamage::readAll(file), damaged);
    QVERIFY(QDir(ib->location().folder).entryList({ QStringLiteral("*danneggiato*") }).isEmpty());
    // A notice left behind would tell waiting stations that a repair is still going on, so it has
    // to go when the repair gives up as well as when it succeeds.
    QVERIFY(!QFileInfo::exists(Database::repairNoticeFile(file)));
}

// The number is added to the present time to give the end stated in the notice: 600 puts it ten
// minutes ahead, -600 ten minutes back, as if its repair had never come to remove it.
void TestInfoBaseCheck::aStationWaitingOnARepairIsToldSo_data()
{
    QTest::addColumn<int>("noticeSeconds"); // how long the notice says the repair may still take
    QTest::newRow("while the repair holds the base") << 600;
    QTest::newRow("a notice left by a killed repair is past its time") << -600;
}

// The lock is held in both cases until the test ends, so the insert can't go through and must fail
// as Busy. Only the message depends on the notice: it speaks of a repair while the time stated is
// still to come, and not once it is past.
void TestInfoBaseCheck::aStationWaitingOnARepairIsToldSo()
{
    QFETCH(int, noticeSeconds);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    auto station = ib->connect(QStringLiteral("waiting"));
    // The station has already worked on the base before the lock is taken, so the refusal below
    // comes from the write and not from opening the connection.
    QVERIFY(station->count(QStringLiteral("lmh")).ok());
    // The base held as a repair holds it, with its notice.
    auto lock = SqliteWriteLock::take(file);
    QVERIFY2(lock.ok(), qPrintable(lock.message()));
    const InfoBaseCheck::RepairNotice notice(file, QDateTime::currentDateTimeUtc().addSecs(noticeSeconds));
    Record holiday(&Schema::lmh());
    holiday.setValue(QStringLiteral("hdate"), QDate(2012, 8, 16));
    holiday.setValue(QStringLiteral("hdesc"), QStringLiteral("SAN ROCCO"));
    auto id = station->insert(holiday);
    QVERIFY(!id.ok());
    QCOMPARE(id.kind(), ErrorKind::Busy);
    // One comparison serves both rows: the message must be the one about the repair when the
    // seconds are positive, and must be a different one when they are negative.
    QCOMPARE(id.message() == Database::kRepairInProgress, noticeSeconds > 0);
}

void TestInfoBaseCheck::aWriteOutlastsALockHeldLongerThanOneWait()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    auto station = ib->connect(QStringLiteral("waiting"));
    auto lock = SqliteWriteLock::take(file);
    QVERIFY2(lock.ok(), qPrintable(lock.message()));
    // Another writer holds the base longer than one busy wait (5 s), as stations committing one after
    // another can: the station tries again and its write goes through once the lock is free.
    std::unique_ptr<SqliteWriteLock> held = std::move(lock.value());
    // The pointer is captured by reference, so the thread must end before held goes out of scope.
    // Seven seconds is more than one wait of five, so a single try would fail, while a second one
    // finds the lock free after about two more.
    std::thread release([&held] {
        std::this_thread::sleep_for(std::chrono::seconds(7));
        held.reset();
    });
    Record holiday(&Schema::lmh());
    holiday.setValue(QStringLiteral("hdate"), QDate(2012, 8, 16));
    holiday.setValue(QStringLiteral("hdesc"), QStringLiteral("SAN ROCCO"));
    auto id = station->insert(holiday);
    // Joined before the result is checked: QVERIFY returns from the function on failure, and
    // destroying a thread that hasn't been joined ends the whole program.
    release.join();
    QVERIFY2(id.ok(), qPrintable(id.message()));
}

// A damaged base with other stations at work must not be repaired. Station 7 is registered twice
// and 8 once, and the refusal must name each of them a single time.
void TestInfoBaseCheck::repairRefusedNamesEachLiveStationOnce()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    const QString file = ib->location().file;
    {
        auto other = ib->connect();
        QVERIFY(ShellFixture::fill(*other, 200, 4));
        for (const char* station : { "7", "7", "8" })
            QVERIFY(
                StationSessions::registerSession(*other, QString::fromLatin1(station), QStringLiteral("ALTRO")).ok());
    }
    const QList<int> workers = pagesOf(file, QStringLiteral("employee"), QStringLiteral("leaf"));
    QVERIFY(!workers.isEmpty());
    QVERIFY(overwrite(file, qint64(workers.at(workers.size() / 2) - 1) * 4096 + 100, 3000));
    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY(!report.repaired);
    QVERIFY(!report.ok());
    const QString refusal = report.errors.last().message;
    QVERIFY2(refusal.contains(QStringLiteral("riparazione non eseguita")), qPrintable(refusal));
    // The blank after the number is part of the text looked for, so that a longer number beginning
    // with 7 isn't counted as station 7.
    QCOMPARE(refusal.count(QStringLiteral("stazione 7 ")), 1);
    QCOMPARE(refusal.count(QStringLiteral("stazione 8 ")), 1);
}

// Gives the test program a QCoreApplication without any window system. The moc file is included
// after it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestInfoBaseCheck)
#include "tst_infobasecheck.moc"

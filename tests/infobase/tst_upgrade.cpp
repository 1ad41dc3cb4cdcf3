/*
 * Drives the upgrade of a version 1 base through Qt Test, for each backend TestInfoBase lists
 * where a test has data rows. A test loads the fixture into a base of its own, opens it so that
 * the pending steps run, then looks at the stored version, the tables and the copies left beside
 * the file. Steps of a later program are simulated with Migrations::setTestSteps(), which also
 * moves Schema::version() and is state shared by the whole process. Where separate processes
 * matter, the command line program or helper_upgrade is started on the same base.
 */
#include "common/TestInfoBase.h"

#include "archives/HolidayYears.h"
#include "infobase/BaseIdentity.h"
#include "infobase/Migrations.h"
#include "roster/CardStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// A base made by the first released schema (tests/data/v1, made by `brivo-cli demo` with the
// administrator's password PROVA17) meets this program and later ones.
class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row, also when a QVERIFY has returned
    // early. Without it a step set by one test would still count in Schema::version() for the
    // next, and its lambdas could refer to locals that no longer exist.
    void cleanup() { Migrations::setTestSteps({}); }
    void backends_data();
    // Qt Test pairs a test with its rows by the _data suffix, so each test that runs per backend
    // needs a forwarder like this one; without it QFETCH would find no "backend" column.
    void fixtureIsReadByEveryCommand_data() { backends_data(); }
    void fixtureIsReadByEveryCommand();
    void upgradedFixtureHasWhatANewBaseHas_data() { backends_data(); }
    void upgradedFixtureHasWhatANewBaseHas();
    void upgradeKeepsWhatTheSiteDid_data() { backends_data(); }
    void upgradeKeepsWhatTheSiteDid();
    void everyTableOfANewBaseTravelsWithIt_data() { backends_data(); }
    void everyTableOfANewBaseTravelsWithIt();
    void laterStepUpgradesOnceAndKeepsACopy_data() { backends_data(); }
    void laterStepUpgradesOnceAndKeepsACopy();
    void failedStepLeavesTheBaseAsItWas_data() { backends_data(); }
    void failedStepLeavesTheBaseAsItWas();
    void newerBaseIsRefused_data() { backends_data(); }
    void newerBaseIsRefused();
    void stationsOpeningTogetherUpgradeOnce_data() { backends_data(); }
    void stationsOpeningTogetherUpgradeOnce();
    // No _data slot: this one works on the base's file itself, so it runs once, on SQLite.
    void upgradeKilledWhileCopyingLeavesNoCutCopy();
};

namespace {

const QString kFixture = QStringLiteral(BRIVO_TEST_DATA "/v1/INFOBASE.sqlite");
const QString kStationFixture = QStringLiteral(BRIVO_TEST_DATA "/v1/MEMORY.sqlite");

// Result of one command line run. An exitCode still at -1 means the program did not finish in time
// or did not start, and both texts are then empty.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command line program to its end, with --home ahead of the command. The wait is two
// minutes at most; after that the default Run goes back, so a caller's check on the exit code
// fails rather than hangs.
Run cli(const QString& home, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BRIVO_CLI_PATH), QStringList { u"--home"_s, home } + args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// First value of a query, for checks on counts. An error becomes an invalid QVariant, whose
// toInt() is 0; a test that must tell a failed query from a zero asks db.scalar() itself.
QVariant scalar(Database& db, const QString& sql)
{
    auto v = db.scalar(sql);
    return v ? v.value() : QVariant();
}

// Files beside the base that an upgrade from version 1 kept.
QStringList upgradeCopies(const TestInfoBase& ib, const QString& stem = u"INFOBASE"_s)
{
    // The pattern asks for the final .sqlite, so a file still being written under a longer name is
    // not counted as a copy.
    return QDir(ib.location().folder).entryList({ stem + u".v1-*.sqlite"_s }, QDir::Files);
}

// A table no real schema has, so that finding it in a base proves a test step ran there. The
// static keeps the returned reference valid for the whole run.
const TableDef& probeTable()
{
    static const TableDef def(u"probe"_s, { { u"nota"_s, FieldType::Text, 0 } });
    return def;
}

// lmh as a later program could have it, with one more column.
const TableDef& widerHolidays()
{
    // The fields are taken from the real lmh and the table name stays the same, so ensureTable()
    // meets an existing table that lacks only "fonte". Deriving the list keeps this right when lmh
    // itself changes.
    static const TableDef def = [] {
        QVector<FieldDef> fields = Schema::lmh().fields();
        fields.push_back({ u"fonte"_s, FieldType::Text, 0 });
        return TableDef(u"lmh"_s, fields);
    }();
    return def;
}

// Every table.column of a base as stored, with its declared type (SQLite) or data type (PostgreSQL).
QStringList storedColumns(Database& db)
{
    QSqlQuery q(db.sql());
    const bool ok = db.isPostgres()
        ? q.exec(u"SELECT table_name, column_name, data_type FROM information_schema.columns "
                 "WHERE table_schema = current_schema()"_s)
        : q.exec(u"SELECT m.name, c.name, c.type FROM sqlite_master m, pragma_table_info(m.name) c "
                 "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'"_s);
    QStringList out;
    while (ok && q.next())
        out << q.value(0).toString() + u'.' + q.value(1).toString() + u' ' + q.value(2).toString();
    q.finish();
    // Sorted because a column added by a step stands last in its table while a new base may have
    // it elsewhere; the comparison is of what is there, not of its position.
    out.sort();
    return out;
}

// Every index of a base as stored: table, name and columns.
QStringList storedIndexes(Database& db)
{
    QSqlQuery q(db.sql());
    // PostgreSQL gives an index as a full CREATE INDEX statement, with the schema's name in it;
    // the regexp cuts everything up to the access method and leaves the column list. SQLite gives
    // one row per indexed column, which group_concat folds into one row per index. Indexes behind
    // primary keys are left out by their names.
    const bool ok = db.isPostgres()
        ? q.exec(u"SELECT tablename, indexname, regexp_replace(indexdef, '^.* USING [a-z]+ ', '') FROM pg_indexes "
                 "WHERE schemaname = current_schema() AND indexname NOT LIKE '%_pkey'"_s)
        : q.exec(
            u"SELECT m.tbl_name, m.name, group_concat(i.name, ',') FROM sqlite_master m, pragma_index_info(m.name) i "
            "WHERE m.type = 'index' AND m.name NOT LIKE 'sqlite_%' GROUP BY m.name"_s);
    QStringList out;
    while (ok && q.next())
        out << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
    q.finish();
    out.sort();
    return out;
}

} // namespace

// A macro and not a function, because QVERIFY2 returns from the function it is written in and a
// failed load must end the test itself. The inner braces keep whyLoad out of the test's scope,
// while var stays visible after them. The base is still at version 1 here: it is the first opening
// that upgrades it.
#define BRIVO_FETCH_FIXTURE(var, backend)                                                                              \
    BRIVO_FETCH_EMPTY_INFOBASE(var, backend);                                                                          \
    {                                                                                                                  \
        QString whyLoad;                                                                                               \
        QVERIFY2(var->loadFrom(kFixture, &whyLoad), qPrintable(whyLoad));                                              \
    }

void TestUpgrade::backends_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// A table left out of infoBaseTables() is not checked, repaired, backed up nor restored: the
// check's rebuild and a restore would give it back empty. Only the station's own bookkeeping may
// stay out.
void TestUpgrade::everyTableOfANewBaseTravelsWithIt()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db);
    QSet<QString> stored;
    // storedColumns() gives "table.column type", so the part before the first dot is the table;
    // the set folds the many columns of a table into one name.
    for (const QString& column : storedColumns(*db))
        stored << column.section(u'.', 0, 0);
    // The three tables allowed to stay out. A new table belongs in Schema::infoBaseTables() unless
    // losing its rows in a restore does no harm; only then is it added here.
    QSet<QString> travelling { u"schema_version"_s, u"login_attempt"_s, u"station_session"_s };
    for (const TableDef* t : Schema::infoBaseTables())
        travelling << t->name();
    for (const QString& table : std::as_const(stored))
        QVERIFY2(travelling.contains(table),
            qPrintable(u"%1 is made with a new base but is not in Schema::infoBaseTables()"_s.arg(table)));
}

void TestUpgrade::fixtureIsReadByEveryCommand()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_FIXTURE(ib, backend);
    // The station of the fixture, pointed at this test's base.
    const QString home = QDir(ib->programFolder()).filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QFile::copy(kStationFixture, QDir(home).filePath(u"MEMORY.sqlite"_s)));
    // QFile::copy carries the source's permissions over, so a read-only fixture would give a
    // station file that the UPDATE below could not write.
    QVERIFY(QFile::setPermissions(QDir(home).filePath(u"MEMORY.sqlite"_s), QFile::ReadOwner | QFile::WriteOwner));
    {
        // The block ends this opening of the station's file before the command line program opens
        // it from another process.
        auto station = Database::openStation(home);
        QVERIFY2(station, qPrintable(station.message()));
        QVERIFY(station.value()->exec(u"UPDATE \"MEMORY\" SET ibpath = ?"_s, { ib->ibpath() }).ok());
    }
    const QString pw = QDir(home).filePath(u"admin.pw"_s);
    {
        // The file is closed, and so written out, at the end of the block; the first command reads
        // it right after.
        QFile f(pw);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PROVA17\n");
    }
    const QStringList login { u"--user"_s, u"AMMINISTRATORE"_s, u"--password-file"_s, pw };
    const QString out = ib->programFolder();
    struct Case
    {
        QStringList args;
        QString shows; // a text of the fixture the command must print
    };
    // The cases run in this order on one base, and the last depends on the one before it: the
    // January 2027 card is shown only because "card new" has just made it. Where shows is {}, the
    // exit code alone decides.
    const std::vector<Case> cases {
        { { u"employee"_s, u"list"_s }, u"ROSSI"_s },
        { { u"holiday"_s, u"list"_s }, u"EPIFANIA"_s },
        { { u"card"_s, u"list"_s }, u"12 - 2026"_s },
        { { u"card"_s, u"show"_s, u"2026"_s, u"12"_s, u"--org"_s, u"B"_s, u"--format"_s, u"csv"_s },
            u"COLOMBO Francesca"_s },
        { { u"stats"_s, u"2026"_s, u"12"_s }, u"BIANCHI Laura"_s },
        { { u"user"_s, u"list"_s }, u"AMMINISTRATORE"_s },
        { { u"print"_s, u"worksheet"_s, u"2026"_s, u"12"_s, u"--org"_s, u"A"_s, u"--output"_s, out + u"/ws.pdf"_s },
            {} },
        { { u"print"_s, u"stats"_s, u"2026"_s, u"12"_s, u"--output"_s, out + u"/st.pdf"_s }, {} },
        { { u"print"_s, u"workers"_s, u"--output"_s, out + u"/wk.pdf"_s }, {} },
        { { u"print"_s, u"users"_s, u"--output"_s, out + u"/us.pdf"_s }, {} },
        { { u"backup"_s, u"--to"_s, out + u"/copia"_s }, u"copiata"_s },
        // and it takes new work: a card for the next month, filled from the workers
        { { u"card"_s, u"new"_s, u"2027"_s, u"1"_s, u"--generate"_s }, {} },
        { { u"card"_s, u"show"_s, u"2027"_s, u"1"_s }, u"ROSSI Mario"_s },
    };
    for (const Case& c : cases) {
        const Run r = cli(home, c.args + login);
        QVERIFY2(r.exitCode == 0, qPrintable(c.args.join(u' ') + u": "_s + r.err));
        QVERIFY2(r.out.contains(c.shows), qPrintable(c.args.join(u' ') + u": "_s + r.out));
    }
    // Comes after the cases so that it also covers the card they added, not just the upgraded
    // fixture. It is run without the login arguments.
    const Run check = cli(home, { u"check"_s, u"--verify-only"_s });
    QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));

    auto db = ib->connect();
    QVERIFY(db);
    QCOMPARE(db->readSchemaVersion().value(), Schema::version());
    // Every command above opened the base, yet one copy is expected: only the opening that
    // upgrades makes it. With the schema at version 1 there would be nothing to upgrade and no
    // copy.
    if (Schema::version() > 1 && backend == u"sqlite")
        QCOMPARE(upgradeCopies(*ib).size(), 1);
}

void TestUpgrade::upgradedFixtureHasWhatANewBaseHas()
{
    // A table or column added for new bases without a step to bring it to older ones fails here.
    QFETCH(QString, backend);
    // Both bases are on the same backend, since the type names and index texts being compared
    // differ between SQLite and PostgreSQL.
    BRIVO_FETCH_FIXTURE(ib, backend);
    BRIVO_FETCH_INFOBASE(fresh, backend);
    auto upgraded = ib->connect();
    auto made = fresh->connect();
    QVERIFY(upgraded && made);
    QCOMPARE(storedColumns(*upgraded), storedColumns(*made));
    QCOMPARE(storedIndexes(*upgraded), storedIndexes(*made));
}

void TestUpgrade::upgradeKeepsWhatTheSiteDid()
{
    // The fixture as a site left it: Liberation Day deleted by hand, a November card saved four
    // times and deleted.
    QFETCH(QString, backend);
    QTemporaryDir scratch;
    const QString file = scratch.filePath(u"INFOBASE.sqlite"_s);
    QVERIFY(QFile::copy(kFixture, file));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    {
        // Plain Qt SQL on a scratch copy, because opening it through Database would upgrade it
        // before the site's changes are in. The edits must be there at version 1 for the steps to
        // meet them.
        QSqlDatabase c = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"site"_s);
        c.setDatabaseName(file);
        QVERIFY(c.open());
        QSqlQuery q(c);
        QVERIFY(q.exec(u"UPDATE lmh SET deleted = 1 WHERE hdate = '2026-04-25'"_s));
        QVERIFY(q.exec(u"INSERT INTO monthcrd (anno, mese, howmany, deleted) VALUES (2026, 11, 4, 1)"_s));
        q.finish();
        c.close();
    }
    // Must come after the block: c and q have to be destroyed first, or Qt warns that the
    // connection is still in use and its queries stop working.
    QSqlDatabase::removeDatabase(u"site"_s);
    BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
    QString why;
    QVERIFY2(ib->loadFrom(file, &why), qPrintable(why));
    auto db = ib->connect();
    QVERIFY(db);

    // 2026 has a card: its holidays are the site's, and filling the year gives none back.
    QCOMPARE(HolidayYears::isFilled(*db, 2026).value(), true);
    // The zero is the number of holidays added. Had the upgrade not marked 2026 as filled, this
    // call could bring back the day the site deleted, which the count below would show.
    QCOMPARE(HolidayYears::fillYear(*db, 2026).value(), 0);
    // The date goes through toStorage() because the two backends need not hold dates alike; the
    // literal used above was for the SQLite file alone.
    auto liberation = db->scalar(u"SELECT COUNT(*) FROM lmh WHERE deleted = 0 AND hdate = ?"_s,
        { db->toStorage(FieldType::Date, QDate(2026, 4, 25)) });
    QCOMPARE(liberation.value().toInt(), 0);
    QCOMPARE(HolidayYears::isFilled(*db, 2027).value(), false);
    // A November card made again goes on from the deleted one's four saves.
    QCOMPARE(CardStore::sequence(*db, 2026, 11, 1).value(), 5);
    // December got no such row above, so November's four saves must not reach it.
    QCOMPARE(CardStore::sequence(*db, 2026, 12, 1).value(), 1);
    // The base has its own name, the same for every station.
    const QString id = BaseIdentity::of(*db).value();
    QCOMPARE(id.size(), 32);
    // A second connection must read the name stored in the base, not make another for itself.
    auto other = ib->connect(u"other"_s);
    QVERIFY(other);
    QCOMPARE(BaseIdentity::of(*other).value(), id);
}

void TestUpgrade::laterStepUpgradesOnceAndKeepsACopy()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_FIXTURE(ib, backend);
    // Read before setTestSteps(), which raises Schema::version() by one; read afterwards, from + 1
    // would name a version no step leads to.
    const int from = Schema::version();
    int infoBaseRuns = 0;
    int stationRuns = 0;
    // One step with two bodies, the first for the information base and the second for a station's
    // file. The counters are captured by reference, so the step must not outlive this function's
    // call; cleanup() drops it.
    Migrations::setTestSteps({ { from + 1,
        u"prova"_s,
        [&](Database& db) -> Result<void> {
            ++infoBaseRuns;
            if (auto r = db.ensureTable(probeTable()); !r)
                return r;
            return db.ensureTable(widerHolidays());
        },
        [&](Database&) -> Result<void> {
            ++stationRuns;
            return {};
        } } });
    QCOMPARE(Schema::version(), from + 1);
    {
        auto db = ib->connect();
        QVERIFY(db);
        QCOMPARE(db->readSchemaVersion().value(), from + 1);
        QCOMPARE(scalar(*db, u"SELECT COUNT(*) FROM probe"_s).toInt(), 0);
        // The new column is there for the rows already stored, with its default.
        QCOMPARE(scalar(*db, u"SELECT COUNT(*) FROM lmh WHERE fonte = ''"_s).toInt(), 18);
        QCOMPARE(db->count(u"employee"_s).value(), 12);
    }
    {
        // Opening again at the same version must run nothing: infoBaseRuns stays at 1.
        auto again = ib->connect();
        QVERIFY(again);
    }
    QCOMPARE(infoBaseRuns, 1);
    QCOMPARE(stationRuns, 0);

    if (backend == u"sqlite") {
        // The copy is the base as it was: version 1, every row.
        const QStringList copies = upgradeCopies(*ib);
        // One name is expected even if several versions lie between 1 and from + 1: the copy is
        // made once per upgrade, not once per step, and carries the version the base started from.
        QCOMPARE(copies, QStringList { u"INFOBASE.v1-%1.sqlite"_s.arg(QDate::currentDate().toString(Qt::ISODate)) });
        const QString copyFile = QDir(ib->location().folder).filePath(copies.first());
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"copy"_s);
            c.setDatabaseName(copyFile);
            QVERIFY(c.open());
            QSqlQuery q(c);
            QVERIFY(q.exec(u"SELECT version FROM schema_version"_s) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(q.exec(u"SELECT COUNT(*) FROM employee"_s) && q.next());
            QCOMPARE(q.value(0).toInt(), 12);
            // This query has to fail: a copy holding the probe table would have been taken after
            // the step had begun.
            QVERIFY(!q.exec(u"SELECT COUNT(*) FROM probe"_s));
            q.finish();
            c.close();
        }
        QSqlDatabase::removeDatabase(u"copy"_s);

        // A station's own file follows the same steps.
        const QString home = QDir(ib->programFolder()).filePath(u"station"_s);
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QFile::copy(kStationFixture, QDir(home).filePath(u"MEMORY.sqlite"_s)));
        QVERIFY(QFile::setPermissions(QDir(home).filePath(u"MEMORY.sqlite"_s), QFile::ReadOwner | QFile::WriteOwner));
        auto station = Database::openStation(home);
        QVERIFY2(station, qPrintable(station.message()));
        QCOMPARE(station.value()->readSchemaVersion().value(), from + 1);
        // Only opening a station's file runs the second body; until here stationRuns was 0, though
        // the information base had been opened twice.
        QCOMPARE(stationRuns, 1);
        QCOMPARE(QDir(home).entryList({ u"MEMORY.v1-*.sqlite"_s }, QDir::Files).size(), 1);
    }
}

void TestUpgrade::failedStepLeavesTheBaseAsItWas()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_FIXTURE(ib, backend);
    const int from = Schema::version();
    // The step creates its table and only then fails, so there is something to undo. A step
    // failing at once would not show whether the table is taken back.
    Migrations::setTestSteps({ { from + 1,
        u"tabella di prova"_s,
        [](Database& db) -> Result<void> {
            if (auto r = db.ensureTable(probeTable()); !r)
                return r;
            return makeError(ErrorKind::Database, u"guasto"_s);
        },
        {} } });
    {
        // Opened directly, to have the error's text: it must name the step that failed and say
        // that the base stays as it was.
        auto db = Database::openInfoBase(ib->location());
        QVERIFY(!db);
        QVERIFY2(db.message().contains(u"tabella di prova"_s), qPrintable(db.message()));
        QVERIFY2(db.message().contains(u"la base resta com'era"_s), qPrintable(db.message()));
    }
    // Without this the next opening would run the failing step again. With it the base must open
    // normally and stand at the program's own version.
    Migrations::setTestSteps({});
    auto db = ib->connect();
    QVERIFY(db);
    QCOMPARE(db->readSchemaVersion().value(), from);
    // A failed query is the expected outcome, since the table created before the failure must be
    // gone. The scalar() helper would turn that into a plain 0.
    QVERIFY(!db->scalar(u"SELECT COUNT(*) FROM probe"_s));
}

void TestUpgrade::newerBaseIsRefused()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_FIXTURE(ib, backend);
    {
        auto db = ib->connect();
        QVERIFY(db);
        // The first opening has brought the fixture to the current version; one more than that is
        // a version this program has no step for.
        QVERIFY(db->exec(u"UPDATE schema_version SET version = ?"_s, { Schema::version() + 1 }).ok());
    }
    const QStringList copies = upgradeCopies(*ib); // those of this program's own upgrade just now
    const QString refusal = u"La base di informazioni è di una versione più recente di questo programma."_s;
    auto db = Database::openInfoBase(ib->location());
    QVERIFY(!db);
    QCOMPARE(db.message(), refusal);
    QCOMPARE(db.kind(), ErrorKind::Refused); // the start-up then says to update the program

    // The command line says the same, and leaves the base alone.
    const QString home = QDir(ib->programFolder()).filePath(u"home"_s);
    {
        // The folder does not exist yet: opening the station creates it with a new MEMORY file,
        // and the password file below relies on the folder being there.
        auto station = Database::openStation(home);
        QVERIFY(station);
        QVERIFY(station.value()->exec(u"UPDATE \"MEMORY\" SET ibpath = ?"_s, { ib->ibpath() }).ok());
    }
    const QString pw = QDir(home).filePath(u"admin.pw"_s);
    {
        QFile f(pw);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PROVA17\n");
    }
    const Run r = cli(home, { u"holiday"_s, u"list"_s, u"--user"_s, u"AMMINISTRATORE"_s, u"--password-file"_s, pw });
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(refusal), qPrintable(r.err));
    if (backend == u"sqlite")
        QCOMPARE(upgradeCopies(*ib), copies);
}

void TestUpgrade::stationsOpeningTogetherUpgradeOnce()
{
    QFETCH(QString, backend);
    // The step in helper_upgrade lives in the other processes, so Schema::version() here does not
    // include it.
    const int next = Schema::version() + 1; // the helper's step follows the program's own
    BRIVO_FETCH_FIXTURE(ib, backend);
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath(u"helper_upgrade"_s);
    std::vector<std::unique_ptr<QProcess>> stations;
    // All four are started before any is waited for, so that their openings overlap; waiting
    // inside this loop would run them one after another.
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(helper, { ib->ibpath() });
        stations.push_back(std::move(p));
    }
    // Each must succeed and print the new version, also those that found the upgrade under way or
    // already done.
    for (auto& p : stations) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        QCOMPARE(p->readAllStandardOutput().trimmed(), QByteArray::number(next));
    }
    // Read as the later program would: one upgrade, one row, one copy.
    Migrations::setTestSteps({ { next, u"prova"_s, [](Database& db) { return db.ensureTable(probeTable()); }, {} } });
    auto db = ib->connect();
    QVERIFY(db);
    QCOMPARE(scalar(*db, u"SELECT COUNT(*) FROM probe"_s).toInt(), 1);
    if (backend == u"sqlite")
        QCOMPARE(upgradeCopies(*ib).size(), 1);
}

// A station killed while it copies the base before upgrading it leaves no cut file under the copy's
// name, and what it did leave is gone at the next opening, which upgrades and copies whole.
void TestUpgrade::upgradeKilledWhileCopyingLeavesNoCutCopy()
{
    BRIVO_FETCH_FIXTURE(ib, u"sqlite"_s);
    const QString folder = ib->location().folder;
    {
        // Weight, so that the copy takes long enough to be cut.
        const QString conn = u"weight"_s;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(u"QSQLITE"_s, conn);
            c.setDatabaseName(ib->location().file);
            QVERIFY(c.open());
            QSqlQuery q(c);
            QVERIFY(q.exec(u"CREATE TABLE zavorra (b BLOB)"_s));
            // 3000 rows of 40000 random bytes, about 120 MB. The recursion stops at i = 3000, the
            // number copiesAreWhole() expects to find.
            QVERIFY(q.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO zavorra SELECT randomblob(40000) FROM n"_s));
            q.finish();
            c.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    QProcess station;
    station.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"helper_upgrade"_s), { ib->ibpath() });
    QVERIFY(station.waitForStarted());
    // Killed as soon as the copy has begun to be written.
    const QStringList copyNames { u"INFOBASE.v1-*"_s };
    bool begun = false;
    for (int i = 0; i < 200000 && !begun && station.state() == QProcess::Running; ++i) {
        // A file of size 0 does not count, as nothing has been copied into it yet.
        for (const QFileInfo& fi : QDir(folder).entryInfoList(copyNames, QDir::Files))
            begun = begun || fi.size() > 0;
    }
    QVERIFY(begun);
    // A kill gives the process no chance to tidy up, so what stays on disk is what a crash at this
    // point would leave.
    station.kill();
    QVERIFY(station.waitForFinished());
    // Whatever stands under a copy's name is the whole base as it was.
    auto copiesAreWhole = [&] {
        for (const QString& name : upgradeCopies(*ib)) {
            bool whole = false;
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"left"_s);
                c.setDatabaseName(QDir(folder).filePath(name));
                QSqlQuery q(c);
                whole = c.open() && q.exec(u"PRAGMA integrity_check"_s) && q.next() && q.value(0).toString() == u"ok"_s
                    && q.exec(u"SELECT COUNT(*) FROM zavorra"_s) && q.next() && q.value(0).toInt() == 3000;
                q.finish();
                c.close();
            }
            QSqlDatabase::removeDatabase(u"left"_s);
            if (!whole) {
                qWarning() << "cut copy" << name;
                return false;
            }
        }
        return true;
    };
    QVERIFY(copiesAreWhole());
    {
        // This opening follows the killed one and has to finish the job: upgrade the base to this
        // program's version and leave a whole copy.
        auto db = ib->connect();
        QVERIFY(db);
        QCOMPARE(db->readSchemaVersion().value(), Schema::version());
    }
    QVERIFY(copiesAreWhole());
    // The wider pattern again, so that a leftover of the killed copy would be listed too; each
    // name must now end in .sqlite, and at least one must be there.
    const QStringList left = QDir(folder).entryList({ u"INFOBASE.v1-*"_s }, QDir::Files);
    QVERIFY(!left.isEmpty());
    for (const QString& name : left)
        QVERIFY2(name.endsWith(u".sqlite"_s), qPrintable(name));
}

// A QCoreApplication is enough here, and it is needed: applicationDirPath(), which finds
// helper_upgrade, depends on it.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"

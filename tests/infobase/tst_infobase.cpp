#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/EditScope.h"
#include "infobase/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

void addWorker(Cursor& c, qint64 code, const QString& surname, const QString& name)
{
    c.append();
    c.setValue(QStringLiteral("codice"), code);
    c.setValue(QStringLiteral("tcognome"), surname);
    c.setValue(QStringLiteral("tnome"), name);
}

QStringList codes(Cursor& c)
{
    QStringList out;
    for (c.first(); !c.eof(); c.skip())
        out << QString::number(c.record().integer(QStringLiteral("codice")));
    return out;
}

} // namespace

class TestInfoBaseLayer : public QObject
{
    Q_OBJECT
private slots:
    void backends_data();
    void cursorOrderAndStates_data() { backends_data(); }
    void cursorOrderAndStates();
    void seek_data() { backends_data(); }
    void seek();
    void commitRollbackAndSoftDelete_data() { backends_data(); }
    void commitRollbackAndSoftDelete();
    void optimisticConflict_data() { backends_data(); }
    void optimisticConflict();
    void editScopeClosesOnce_data() { backends_data(); }
    void editScopeClosesOnce();
    void codeAssignment_data() { backends_data(); }
    void codeAssignment();
    void aWriteWaitsForALockABoundedTime_data() { backends_data(); }
    void aWriteWaitsForALockABoundedTime();
    void storageConventions_data() { backends_data(); }
    void storageConventions();
    void namesNameColumns_data() { backends_data(); }
    void namesNameColumns();
    void dateTimesReadBackAcrossZones_data();
    void dateTimesReadBackAcrossZones();
    void serverLostIsSaidAsSuch();
    void badLocations_data();
    void badLocations();
    void aBaseHeldByAWriterOpensAsBusy();
    void olderStationFileGainsNewSettings();
    void addressesWithAPassword_data();
    void addressesWithAPassword();
    void uriParametersReachTheConnection();
    void aMisspeltFieldStopsATestRun_data();
    void aMisspeltFieldStopsATestRun();
};

void TestInfoBaseLayer::backends_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestInfoBaseLayer::cursorOrderAndStates()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db);
    Cursor c(*db, QStringLiteral("employee"));
    QVERIFY(c.open(QStringLiteral("v1")).ok());
    QVERIFY(c.bof() && c.eof());
    for (int code : { 9, 1, 10, 2 })
        addWorker(c, code, QStringLiteral("W%1").arg(code), QStringLiteral("X"));
    QVERIFY(c.commit().ok());
    QVERIFY(c.requery().ok());
    // Codes compare as text in v1: 10 comes between 1 and 2, before 9.
    QCOMPARE(codes(c),
        (QStringList { QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("9") }));
    QVERIFY(c.setOrder(QStringLiteral("codice")).ok());
    QCOMPARE(codes(c),
        (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10") }));
    QVERIFY(c.setOrder(QStringLiteral("codice"), true).ok());
    c.first();
    QCOMPARE(c.record().integer(QStringLiteral("codice")), 10);

    // Before the first: the first row stays current and bof is set; past the last: a blank record.
    QVERIFY(c.setOrder(QStringLiteral("v1")).ok());
    c.first();
    QVERIFY(!c.bof());
    c.skip(-1);
    QVERIFY(c.bof());
    QCOMPARE(c.record().integer(QStringLiteral("codice")), 1);
    c.last();
    c.skip();
    QVERIFY(c.eof());
    QCOMPARE(c.recno(), 0);
    QVERIFY(c.record().trimmed(QStringLiteral("tcognome")).isEmpty());
    // Past the last nothing takes a value, and the caller hears so.
    QVERIFY(!c.setValues({ { Field::tcognome, QStringLiteral("Z") } }));
    c.skip(-1);
    QCOMPARE(c.record().integer(QStringLiteral("codice")), 9);
    const qint64 id = c.recno();
    c.first();
    QVERIFY(c.goTo(id));
    QCOMPARE(c.position(), 4);
    QVERIFY(!c.goTo(987654));
    QCOMPARE(c.recno(), id);
    QVERIFY(c.setValues({ { Field::tcognome, QStringLiteral("Z") }, { Field::tnome, QStringLiteral("Y") } }));
    QCOMPARE(c.record().trimmed(Field::tcognome) + c.record().trimmed(Field::tnome), QStringLiteral("ZY"));
}

void TestInfoBaseLayer::seek()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor c(*db, QStringLiteral("employee"));
    QVERIFY(c.open(QStringLiteral("v2")).ok());
    addWorker(c, 1, QStringLiteral("rossi "), QStringLiteral("Mario"));
    addWorker(c, 2, QStringLiteral(" Bianchi"), QStringLiteral("Laura"));
    addWorker(c, 3, QStringLiteral("ROSSI"), QStringLiteral("Anna"));
    addWorker(c, 4, QStringLiteral("De Luca"), QStringLiteral("Ugo"));
    QVERIFY(c.commit().ok());
    QVERIFY(c.requery().ok());

    // v2 is surname and name trimmed and upper-cased, without a separator.
    QVERIFY(c.seek(QStringLiteral("ROSSI")));
    QCOMPARE(c.record().integer(QStringLiteral("codice")), 3); // ROSSIANNA before ROSSIMARIO
    QVERIFY(c.seek(QStringLiteral("ROSSIMARIO"), Cursor::Match::Exact));
    QCOMPARE(c.record().integer(QStringLiteral("codice")), 1);
    QVERIFY(!c.seek(QStringLiteral("ROSSIM"), Cursor::Match::Exact));
    QVERIFY(c.eof());
    QVERIFY(c.seek(QStringLiteral("DE L")));
    QCOMPARE(c.record().integer(QStringLiteral("codice")), 4);
    // A failed near seek stands on the first key after the text; without near, at end of table.
    QVERIFY(!c.seek(QStringLiteral("C"), Cursor::Match::Prefix, true));
    QCOMPARE(c.record().integer(QStringLiteral("codice")), 4);
    QVERIFY(!c.seek(QStringLiteral("Z"), Cursor::Match::Prefix, true));
    QVERIFY(c.eof());
}

void TestInfoBaseLayer::commitRollbackAndSoftDelete()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    Cursor ca(*a, QStringLiteral("lmh"));
    QVERIFY(ca.open(QStringLiteral("hdate")).ok());
    ca.append();
    ca.setValue(QStringLiteral("hdate"), QDate(2024, 4, 25));
    ca.setValue(QStringLiteral("hdesc"), QStringLiteral("LIBERAZIONE"));
    ca.append();
    ca.setValue(QStringLiteral("hdate"), QDate(2024, 1, 6));
    ca.setValue(QStringLiteral("hdesc"), QStringLiteral("EPIFANIA"));
    // Buffered rows are in order before they are stored, and invisible to other stations.
    ca.first();
    QCOMPARE(ca.trimmed(QStringLiteral("hdesc")), QStringLiteral("EPIFANIA"));
    QCOMPARE(b->count(QStringLiteral("lmh")).value(), 0);
    QVERIFY(ca.commit().ok());
    QCOMPARE(b->count(QStringLiteral("lmh")).value(), 2);

    // Rollback of the session discards edits and appended rows alike.
    a->beginTransaction();
    ca.first();
    ca.setValue(QStringLiteral("hdesc"), QStringLiteral("CAMBIATA"));
    ca.append();
    ca.setValue(QStringLiteral("hdate"), QDate(2024, 6, 2));
    QCOMPARE(a->transactionLevel(), 1);
    a->rollbackAll();
    QCOMPARE(a->transactionLevel(), 0);
    QVERIFY(!ca.isModified());
    QCOMPARE(ca.count(), 2);
    ca.first();
    QCOMPARE(ca.trimmed(QStringLiteral("hdesc")), QStringLiteral("EPIFANIA"));

    // A deleted row disappears from every reader but stays in the file until a rebuild.
    QVERIFY(ca.markDeleted());
    QCOMPARE(ca.trimmed(QStringLiteral("hdesc")), QStringLiteral("LIBERAZIONE"));
    QVERIFY(ca.commit().ok());
    Cursor cb(*b, QStringLiteral("lmh"));
    QVERIFY(cb.open(QStringLiteral("hdate")).ok());
    QCOMPARE(cb.count(), 1);
    QCOMPARE(b->selectAll(QStringLiteral("lmh")).value().size(), 1);
    QCOMPARE(b->scalar(QStringLiteral("SELECT COUNT(*) FROM lmh")).value().toInt(), 2);
}

void TestInfoBaseLayer::editScopeClosesOnce()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    Cursor holidays(*a, QStringLiteral("lmh"));
    Cursor workers(*a, QStringLiteral("employee"));
    QVERIFY(holidays.open(QStringLiteral("hdate")).ok());
    QVERIFY(workers.open(QStringLiteral("v1")).ok());

    // An edit left without a commit drops its own buffer only: the card under it keeps its work.
    EditScope card(workers);
    addWorker(workers, 1, QStringLiteral("ROSSI"), QStringLiteral("ANNA"));
    {
        EditScope dialog(holidays);
        holidays.append();
        holidays.setValue(QStringLiteral("hdate"), QDate(2024, 4, 25));
        QCOMPARE(a->transactionLevel(), 2);
    }
    QCOMPARE(a->transactionLevel(), 1);
    QVERIFY(!holidays.isModified());
    QVERIFY(workers.isModified());

    // A failed commit keeps the scope open with the edits, for another try or a cancel.
    QVERIFY(card.commit(QStringLiteral("codice")).ok());
    QVERIFY(!card.isOpen());
    QCOMPARE(a->transactionLevel(), 0);
    Cursor other(*b, QStringLiteral("employee"));
    QVERIFY(other.open(QStringLiteral("v1")).ok());
    other.first();
    workers.first();
    {
        EditScope mine(workers);
        QVERIFY(workers.setValue(QStringLiteral("tnome"), QStringLiteral("ANNA MARIA")));
        QVERIFY(other.setValue(QStringLiteral("tnome"), QStringLiteral("ANNALISA")));
        QVERIFY(other.commit().ok());
        QCOMPARE(mine.commit().kind(), ErrorKind::Conflict);
        QVERIFY(mine.isOpen());
        QVERIFY(workers.isModified());
        QCOMPARE(a->transactionLevel(), 1);
        mine.rollback();
        QVERIFY(!mine.isOpen());
        QVERIFY(!workers.isModified());
        QCOMPARE(a->transactionLevel(), 0);
        QVERIFY(!mine.commit().ok()); // closed: nothing more is written
    }
    QCOMPARE(a->transactionLevel(), 0); // and the destructor does not close it twice
}

void TestInfoBaseLayer::optimisticConflict()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    Record card(&Schema::monthcrd());
    card.setValue(QStringLiteral("anno"), 2024);
    card.setValue(QStringLiteral("mese"), 5);
    card.setValue(QStringLiteral("annota"), QStringLiteral("prima"));
    QVERIFY(a->insert(card).ok());

    Cursor ca(*a, QStringLiteral("monthcrd"));
    Cursor cb(*b, QStringLiteral("monthcrd"));
    QVERIFY(ca.open(QStringLiteral("v1")).ok());
    QVERIFY(cb.open(QStringLiteral("v1")).ok());
    ca.setValue(QStringLiteral("annota"), QStringLiteral("stazione A"));
    cb.setValue(QStringLiteral("annota"), QStringLiteral("stazione B"));
    cb.setValue(QStringLiteral("howmany"), 7);
    QVERIFY(ca.commit().ok());
    auto second = cb.commit();
    QVERIFY(!second.ok());
    QCOMPARE(second.kind(), ErrorKind::Conflict);
    // The failed commit keeps its buffer, so the user can annul or try again; nothing of it was written.
    QVERIFY(cb.isModified());
    QCOMPARE(cb.trimmed(QStringLiteral("annota")), QStringLiteral("stazione B"));
    Cursor check(*a, QStringLiteral("monthcrd"));
    QVERIFY(check.open().ok());
    QCOMPARE(check.trimmed(QStringLiteral("annota")), QStringLiteral("stazione A"));
    QCOMPARE(check.record().integer(QStringLiteral("howmany")), 0);

    // A row deleted meanwhile is a conflict too.
    cb.revert();
    QCOMPARE(cb.trimmed(QStringLiteral("annota")), QStringLiteral("stazione A"));
    check.markDeleted();
    QVERIFY(check.commit().ok());
    cb.setValue(QStringLiteral("annota"), QStringLiteral("troppo tardi"));
    QCOMPARE(cb.commit().kind(), ErrorKind::Conflict);
}

void TestInfoBaseLayer::codeAssignment()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor c(*db, QStringLiteral("employee"));
    QVERIFY(c.open(QStringLiteral("v1")).ok());
    auto store = [&](const QString& surname) {
        c.append();
        c.setValue(QStringLiteral("tcognome"), surname);
        auto r = c.commit(QStringLiteral("codice"));
        return r.ok() ? c.record().integer(QStringLiteral("codice")) : -1;
    };
    QCOMPARE(store(QStringLiteral("PRIMO")), 1);
    QCOMPARE(store(QStringLiteral("SECONDO")), 2);
    QCOMPARE(store(QStringLiteral("TERZO")), 3);
    QVERIFY(c.seek(QStringLiteral("3"), Cursor::Match::Exact));
    c.markDeleted();
    QVERIFY(c.commit().ok());
    // The highest code of a deleted worker is given again.
    QCOMPARE(store(QStringLiteral("QUARTO")), 3);
}

// A write begun waits for another station's lock a bounded time, and only that write does.
void TestInfoBaseLayer::aWriteWaitsForALockABoundedTime()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    const QString wait = db->isPostgres() ? QStringLiteral("SELECT current_setting('lock_timeout')")
                                          : QStringLiteral("PRAGMA busy_timeout");
    const auto waiting = [&] {
        auto v = db->scalar(wait);
        return v ? v.value().toString() : v.message();
    };
    const QString outside = waiting();
    QVERIFY(db->beginWrite({ QStringLiteral("employee") }));
    const QString inside = waiting();
    QVERIFY(db->commitWrite());
    if (db->isPostgres()) {
        QCOMPARE(inside, QStringLiteral("5s"));
        QCOMPARE(waiting(), outside);
        QVERIFY(outside != inside);
    } else {
        QVERIFY2(inside.toInt() > 0, qPrintable(inside));
    }
    // The next write starts clean after a rolled-back one.
    QVERIFY(db->beginWrite({ QStringLiteral("employee") }));
    db->rollbackWrite();
    QVERIFY(db->beginWrite());
    QCOMPARE(waiting(), inside);
    QVERIFY(db->commitWrite());
}

void TestInfoBaseLayer::storageConventions()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    // Every column has a default: a row with one field is valid.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO monthcrd (anno) VALUES (?)"), { 2030 }).ok());
    Cursor c(*db, QStringLiteral("monthcrd"));
    QVERIFY(c.open(QStringLiteral("v1")).ok());
    QCOMPARE(c.count(), 1);
    QCOMPARE(c.record().integer(QStringLiteral("mese")), 0);
    QVERIFY(c.record().text(QStringLiteral("g01")).isEmpty());
    QVERIFY(!c.record().dateTime(QStringLiteral("created")).isValid());

    c.setValue(QStringLiteral("created"), QDateTime(QDate(2030, 1, 2), QTime(13, 4, 5)));
    QVERIFY(c.commit().ok());
    QCOMPARE(db->scalar(QStringLiteral("SELECT created FROM monthcrd")).value().toString(),
        QStringLiteral("2030-01-02T13:04:05"));
    QVERIFY(db->scalar(QStringLiteral("SELECT modify FROM monthcrd")).value().isNull());

    Cursor h(*db, QStringLiteral("lmh"));
    QVERIFY(h.open().ok());
    h.append();
    h.setValue(QStringLiteral("hdate"), QDate(2030, 8, 15));
    QVERIFY(h.commit().ok());
    QCOMPARE(db->scalar(QStringLiteral("SELECT hdate FROM lmh")).value().toString(), QStringLiteral("2030-08-15"));
    QCOMPARE(db->scalar(QStringLiteral("SELECT hdesc FROM lmh")).value().toString(), QString(QLatin1String("")));
}

// Every name in the list of table and field names is spelt as it stands and names a table of a
// made base, or a column of one of them: the list is read from its header, so that a name added
// there is checked too.
void TestInfoBaseLayer::namesNameColumns()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QFile header(QStringLiteral(BRIVO_TEST_DATA "/../../src/infobase/SchemaNames.h"));
    QVERIFY2(header.open(QIODevice::ReadOnly), qPrintable(header.fileName()));
    const QString text = QString::fromUtf8(header.readAll());
    const QRegularExpression constant(QStringLiteral(R"re(inline const QString (\w+) = QStringLiteral\("(\w+)"\);)re"));
    // The names of one namespace of the header; a constant spelt otherwise than its name comes as "Space::name".
    auto names = [&](const QString& space) {
        const qsizetype from = text.indexOf(QStringLiteral("namespace %1 {").arg(space));
        const qsizetype to = text.indexOf(QStringLiteral("} // namespace %1").arg(space));
        QStringList out;
        auto it = constant.globalMatch(text.mid(from, to - from));
        while (it.hasNext()) {
            const auto m = it.next();
            out << (m.captured(1) == m.captured(2) ? m.captured(2) : space + QStringLiteral("::") + m.captured(1));
        }
        return out;
    };
    const QStringList tables = names(QStringLiteral("Table"));
    const QStringList fields = names(QStringLiteral("Field"));
    QVERIFY(tables.contains(QStringLiteral("monthcrd")));
    QVERIFY(fields.contains(QStringLiteral("anno")));
    for (const QString& name : tables + fields)
        QVERIFY2(!name.contains(QLatin1Char(':')), qPrintable(name + QStringLiteral(" is spelt otherwise")));

    QSet<QString> columns;
    for (const QString& table : tables) {
        QSqlQuery q(db->sql());
        q.prepare(db->isPostgres() ? QStringLiteral("SELECT column_name FROM information_schema.columns "
                                                    "WHERE table_schema = current_schema() AND table_name = ?")
                                   : QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(table);
        QVERIFY(q.exec());
        bool any = false;
        while (q.next()) {
            columns.insert(q.value(0).toString());
            any = true;
        }
        if (!any) {
            // The station's own table lives in the station's file, not in the base.
            const TableDef* def = Schema::find(table);
            QVERIFY2(def && Schema::stationTables().contains(def), qPrintable(table));
            for (const FieldDef& f : def->fields())
                columns.insert(f.name);
        }
    }
    for (const QString& field : fields)
        QVERIFY2(columns.contains(field), qPrintable(field));
}

void TestInfoBaseLayer::dateTimesReadBackAcrossZones_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("zone"); // empty: TZ unset
    for (const QString& b : TestInfoBase::backends()) {
        for (const QByteArray& zone : { QByteArray(),
                 QByteArray("Europe/Rome"),
                 QByteArray("America/New_York"),
                 QByteArray("UTC"),
                 QByteArray(":/etc/localtime") })
            QTest::newRow(qPrintable(
                b + QLatin1Char(' ') + (zone.isEmpty() ? QStringLiteral("unset") : QString::fromLatin1(zone))))
                << b << zone;
    }
}

// A stamp is the text stored, read back as that local date and time whatever the zone of the
// station that reads it: the night the clocks go forward and the hour they go back included.
void TestInfoBaseLayer::dateTimesReadBackAcrossZones()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, zone);
    BRIVO_FETCH_INFOBASE(ib, backend);
    const QByteArray before = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
    });
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    const QStringList stamps { QStringLiteral("2024-03-31T02:30:00"), // no such hour in Rome
        QStringLiteral("2024-10-27T02:30:00"), // twice in Rome
        QStringLiteral("2024-03-10T02:15:00"), // no such hour in New York
        QStringLiteral("1999-12-31T23:59:59"),
        QStringLiteral("2030-01-02T13:04:05") };
    auto db = ib->connect();
    for (const QString& s : stamps)
        QVERIFY(db->exec(QStringLiteral("INSERT INTO monthcrd (anno, mese, created) VALUES (2030, 1, ?)"), { s }).ok());
    Cursor c(*db, QStringLiteral("monthcrd"));
    QVERIFY(c.open().ok());
    QStringList read;
    for (c.first(); !c.eof(); c.skip())
        read << c.record().dateTime(QStringLiteral("created")).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QCOMPARE(read, stamps);
    // Written back unchanged.
    c.first();
    c.setValue(QStringLiteral("howmany"), 1);
    QVERIFY(c.commit().ok());
    QCOMPARE(db->scalar(QStringLiteral("SELECT created FROM monthcrd WHERE howmany = 1")).value().toString(),
        stamps.first());
}

// A connection the server dropped: every reading and writing says that the server cannot be
// reached, in Italian, whatever it was doing.
void TestInfoBaseLayer::serverLostIsSaidAsSuch()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("postgres"));
    auto db = ib->connect(QStringLiteral("dropped"));
    QVERIFY(db);
    const qint64 pid = db->scalar(QStringLiteral("SELECT pg_backend_pid()")).value().toLongLong();
    QVERIFY(pid > 0);
    {
        auto admin = ib->connect(QStringLiteral("admin"));
        QVERIFY(admin->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), { pid }).ok());
    }
    const QString expected
        = QStringLiteral("Connessione al server PostgreSQL non riuscita (%1).").arg(ib->location().display);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM employee")).message(), expected);
    QCOMPARE(db->selectAll(QStringLiteral("employee")).message(), expected);
    QCOMPARE(db->readRow(Schema::employee(), 1).message(), expected);
    QCOMPARE(db->exec(QStringLiteral("DELETE FROM lmh WHERE id = ?"), { 1 }).message(), expected);
    QCOMPARE(db->insert(Record(&Schema::lmh())).message(), expected);
    QCOMPARE(db->readSchemaVersion().message(), expected);
}

void TestInfoBaseLayer::badLocations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a missing folder") << QStringLiteral("missing");
    QTest::newRow("a folder without an information base") << QStringLiteral("empty");
    QTest::newRow("a file that is not SQLite") << QStringLiteral("garbage");
    QTest::newRow("a SQLite file of another program") << QStringLiteral("foreign");
    QTest::newRow("a PostgreSQL server that refuses the connection") << QStringLiteral("refused");
    QTest::newRow("a URI with a password in it") << QStringLiteral("password");
}

void TestInfoBaseLayer::badLocations()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString ibpath = dir.filePath(QStringLiteral("ib"));
    if (kind == QLatin1String("empty"))
        QDir().mkpath(ibpath);
    if (kind == QLatin1String("garbage") || kind == QLatin1String("foreign")) {
        QDir().mkpath(ibpath);
        QFile f(QDir(ibpath).filePath(QLatin1String(kInfoBaseFile)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        if (kind == QLatin1String("foreign")) {
            QFile::remove(f.fileName());
            auto other = Database::open(
                Location::fromIbpath(ibpath, dir.path()).value(), { &Schema::lmh() }, Database::Open::Create);
            QVERIFY(other.ok());
            QVERIFY(other.value()->exec(QStringLiteral("DROP TABLE schema_version")).ok());
        }
    }
    if (kind == QLatin1String("refused"))
        ibpath = QStringLiteral("postgresql://nobody@127.0.0.1:1/none");
    if (kind == QLatin1String("password"))
        ibpath = QStringLiteral("postgresql://u:secret@127.0.0.1:5432/none");

    const QByteArray before = QFile::exists(QDir(ibpath).filePath(QLatin1String(kInfoBaseFile)))
        ? [&] {
              QFile f(QDir(ibpath).filePath(QLatin1String(kInfoBaseFile)));
              f.open(QIODevice::ReadOnly);
              return f.readAll();
          }()
        : QByteArray();
    auto loc = Location::fromIbpath(ibpath, dir.path());
    QString message;
    if (!loc) {
        message = loc.message();
    } else {
        auto db = Database::openInfoBase(loc.value());
        QVERIFY(!db.ok());
        message = db.message();
    }
    QVERIFY(!message.isEmpty());
    QVERIFY2(!message.contains(QLatin1String("secret")), qPrintable(message));
    // Nothing was created or changed.
    if (kind == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(ibpath));
    if (kind == QLatin1String("empty"))
        QVERIFY(QDir(ibpath).isEmpty());
    if (!before.isEmpty()) {
        QFile f(QDir(ibpath).filePath(QLatin1String(kInfoBaseFile)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

// A station whose opening waits past its time on another station's write is told the base is
// busy, never that it is foreign, damaged or missing a table.
void TestInfoBaseLayer::aBaseHeldByAWriterOpensAsBusy()
{
    QTemporaryDir dir;
    const QString ibpath = dir.filePath(QStringLiteral("ib"));
    QDir().mkpath(ibpath);
    auto loc = Location::fromIbpath(ibpath, dir.path());
    QVERIFY(loc);
    QVERIFY(Database::openInfoBase(loc.value(), Database::Open::Create));
    const QString conn = QStringLiteral("writer");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        writer.setDatabaseName(loc->file);
        QVERIFY(writer.open());
        QSqlQuery q(writer);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        auto db = Database::openInfoBase(loc.value());
        QVERIFY(!db.ok());
        QCOMPARE(db.kind(), ErrorKind::Busy);
        QCOMPARE(db.message(), QStringLiteral("Base di informazioni momentaneamente occupata."));
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
        writer.close();
    }
    QSqlDatabase::removeDatabase(conn);
    QVERIFY(Database::openInfoBase(loc.value()));
}

void TestInfoBaseLayer::olderStationFileGainsNewSettings()
{
    QTemporaryDir home;
    {
        auto db = Database::openStation(home.path(), QStringLiteral("old-station"));
        QVERIFY(db);
        // A station file made before the number of backups to keep was a setting.
        QVERIFY(db.value()->exec(QStringLiteral("ALTER TABLE MEMORY DROP COLUMN ibbkgen")));
    }
    auto db = Database::openStation(home.path(), QStringLiteral("new-station"));
    QVERIFY2(db, qPrintable(db.message() + QLatin1Char(' ') + db.error().cause));
    auto rows = db.value()->selectAll(QStringLiteral("MEMORY"));
    QVERIFY(rows);
    QCOMPARE(rows.value().size(), 1);
    QCOMPARE(rows.value().first().integer(QStringLiteral("ibbkgen")), 0);
}

void TestInfoBaseLayer::addressesWithAPassword_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown"); // what may be shown of it
    QTest::newRow("user and password") << "postgresql://u:secret@db:5432/brivo"
                                       << "postgresql://u@db:5432/brivo";
    QTest::newRow("an empty user") << "postgres://:secret@db/brivo"
                                   << "postgres://@db/brivo";
    QTest::newRow("a password parameter") << "postgresql://u@db/brivo?sslmode=disable&password=secret"
                                          << "postgresql://u@db/brivo?sslmode=disable";
    QTest::newRow("in upper case") << "postgresql://u@db/brivo?PASSWORD=secret"
                                   << "postgresql://u@db/brivo";
    QTest::newRow("percent-encoded") << "postgresql://u@db/brivo?%70assword=secret"
                                     << "postgresql://u@db/brivo";
    QTest::newRow("the key's password") << "postgresql://u@db/brivo?sslmode=require&sslpassword=secret"
                                        << "postgresql://u@db/brivo?sslmode=require";
    QTest::newRow("a password file named in the address") << "postgresql://u@db/brivo?passfile=/srv/ib/secret"
                                                          << "postgresql://u@db/brivo";
    QTest::newRow("half typed") << "postgresql://u:secre"
                                << "";
}

void TestInfoBaseLayer::addressesWithAPassword()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    if (address.contains(QLatin1Char('@')) || address.contains(QLatin1Char('?'))) {
        QVERIFY(Location::containsPassword(address));
        auto loc = Location::fromIbpath(address, QString());
        QVERIFY(!loc.ok());
        QVERIFY2(loc.message().contains(QLatin1String(".pgpass")), qPrintable(loc.message()));
        QVERIFY(
            !loc.message().contains(QLatin1String("secret")) && !loc.error().cause.contains(QLatin1String("secret")));
    } else {
        // Not yet an address at all: refused, and nothing of it is shown.
        QVERIFY(!Location::fromIbpath(address, QString()).ok());
    }
    QCOMPARE(Location::shown(address), shown);
    QVERIFY(!Location::containsPassword(QStringLiteral("postgresql://u@db:5432/brivo?application_name=x")));
    QVERIFY(!Location::containsPassword(QStringLiteral("/srv/u:secret@x/")));
    // A fragment is no part of an address libpq reads: refused, never passed on.
    const auto fragment = Location::fromIbpath(QStringLiteral("postgresql://u@db/brivo#secret"), QString());
    QVERIFY(!fragment.ok());
    QVERIFY(!fragment.message().contains(QLatin1String("secret")));
}

void TestInfoBaseLayer::uriParametersReachTheConnection()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("postgres"));
    const QString name = QStringLiteral("brivo_uri_test");
    auto loc
        = Location::fromIbpath(ib->ibpath() + QStringLiteral("?sslmode=disable&application_name=") + name, QString());
    QVERIFY2(loc.ok(), qPrintable(loc.message()));
    auto db = Database::openInfoBase(loc.value());
    QVERIFY2(db.ok(), qPrintable(db.message() + db.error().cause));
    // Seen by the server as every other session sees it.
    auto seen = db.value()->scalar(
        QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
    QCOMPARE(seen.value().toString(), name);
    QVERIFY(!loc->display.contains(QLatin1String("password")));
    // A value libpq does not know makes the connection fail: the parameter did reach it.
    auto bogus = Location::fromIbpath(ib->ibpath() + QStringLiteral("?sslmode=bogus"), QString());
    QVERIFY(bogus.ok());
    auto refused = Database::openInfoBase(bogus.value());
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error().cause.contains(QLatin1String("sslmode")), qPrintable(refused.error().cause));
    // Texts that would break libpq's list of parameters never reach it.
    QVERIFY(!Location::fromIbpath(ib->ibpath() + QStringLiteral("?application_name=a%20b"), QString()).ok());
    QVERIFY(!Location::fromIbpath(ib->ibpath() + QStringLiteral("?sslmode=disable%3Bhost%3Dx"), QString()).ok());
}

void TestInfoBaseLayer::aMisspeltFieldStopsATestRun_data()
{
    QTest::addColumn<bool>("strict");
    QTest::newRow("where the names are checked") << true;
    QTest::newRow("in the product") << false;
}

void TestInfoBaseLayer::aMisspeltFieldStopsATestRun()
{
    QFETCH(bool, strict);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (strict)
        env.insert(QStringLiteral("BRIVO_STRICT_NAMES"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("BRIVO_STRICT_NAMES"));
    p.setProcessEnvironment(env);
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("helper_unknown_field")));
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QLatin1String("employee.ano")), qPrintable(err));
#ifdef QT_NO_DEBUG
    if (!strict) {
        // A build for the stations logs the slip and answers with nothing.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("null false"));
        return;
    }
#endif
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestInfoBaseLayer)
#include "tst_infobase.moc"

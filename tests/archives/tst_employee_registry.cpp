/*
 * Checks, on each backend that TestInfoBase offers, how EmployeeRegistry adds, edits, deletes,
 * browses and finds workers, and what reaches the database when a write fails. A Station bundles
 * one connection with its cursor and registry; a second Station or a fresh connection plays the
 * other user and sees just what was committed. Helpers store rows past the registry and plant
 * triggers that make chosen inserts fail. The tests follow a command through the registry's mode,
 * the transaction level of its connection and the stored rows. Codes and counts are compared with
 * fixed numbers, so each test relies on starting with an empty employee table.
 */
#include "common/TestInfoBase.h"

#include "archives/AbsenceArchive.h"
#include "archives/EmployeeRegistry.h"
#include "archives/WishArchive.h"
#include "archives/WorkerLimits.h"
#include "common/OpenWork.h"
#include "infobase/Cursor.h"
#include "infobase/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// One station: its own connection and employee cursor, in code order as the registry form opens it.
struct Station
{
    // The result of open() is dropped because a constructor cannot return it; a cursor that failed
    // to open shows up in the first check that needs a worker.
    explicit Station(std::unique_ptr<Database> database)
        : db(std::move(database))
        , employee(*db, QStringLiteral("employee"))
        , registry(employee)
    {
        (void)employee.open(QStringLiteral("v1"));
    }
    // Members are built in the order they are declared: the cursor needs *db and the registry
    // needs the cursor. Moving db below them would dereference a pointer not yet set. Destruction
    // runs backwards, so the connection goes last.
    std::unique_ptr<Database> db;
    Cursor employee;
    EmployeeRegistry registry;

    // Gives 0 when no worker is shown. The tests store codes from 1 up, so 0 cannot be mistaken
    // for one of them.
    qint64 shownCode() const { return registry.hasWorker() ? registry.worker().integer(QStringLiteral("codice")) : 0; }
};

// Inserts through the connection and not through a registry, so a test can choose the code, which
// setValue() refuses to take. A cursor opened earlier needs requery() before the test relies on
// the new row. The outcome is returned for the caller to check: a QVERIFY in here would leave just
// this helper and let the test run on.
bool storeWorker(Database& db, qint64 code, const QString& surname, const QString& name = {})
{
    Record r(&Schema::employee());
    r.setValue(QStringLiteral("codice"), code);
    r.setValue(QStringLiteral("tcognome"), surname);
    r.setValue(QStringLiteral("tnome"), name);
    return db.insert(r).ok();
}

// Reads the table with its own query, so the answer does not depend on what a cursor or an open
// edit holds. Passing a new connection shows what has been committed; passing the station's own
// also shows its pending changes. An unknown code gives the placeholder text, which no test stores
// as a surname.
QString storedSurname(Database& db, qint64 code)
{
    auto rows = db.selectAll(QStringLiteral("employee"), QStringLiteral("codice"));
    for (const Record& r : rows.value())
        if (r.integer(QStringLiteral("codice")) == code)
            return r.trimmed(QStringLiteral("tcognome"));
    return QStringLiteral("(nessuno)");
}

// The base itself refuses the rows of `table` that meet `when` (a trigger): a write that fails
// half-way, as a full disk or a broken connection would make it.
bool refuseInserts(Database& db, const QString& backend, const QString& table, const QString& when)
{
    // The name serves both the trigger and, on PostgreSQL, its function, so a second call for the
    // same table in one database fails on the duplicate name.
    const QString name = QStringLiteral("no_") + table;
    // PostgreSQL needs a function for the trigger to call, hence two statements; any other backend
    // name gets the SQLite form. `when` is pasted after "NEW.", so it must begin with a column
    // name: "settimana = 3" becomes NEW.settimana = 3. SQLite's ABORT undoes just the failing
    // statement and leaves the transaction open, so rows written before it remain until someone
    // rolls back. That is what the tests of partial writes depend on.
    const QStringList sql = backend == QLatin1String("postgres")
        ? QStringList { QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$ BEGIN RAISE EXCEPTION 'rifiutato'; END $$")
                            .arg(name),
              QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW WHEN (NEW.%3) EXECUTE FUNCTION %1()")
                  .arg(name, table, when) }
        : QStringList { QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN NEW.%3 "
                                       "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END")
                            .arg(name, table, when) };
    for (const QString& s : sql) {
        QSqlQuery q(db.sql());
        // The statements run in order, since the trigger names the function created before it. The
        // database's error is printed here because the caller gets a bare false.
        if (!q.exec(s)) {
            qWarning() << q.lastError().text();
            return false;
        }
    }
    return true;
}

// Shared by the _data slots that need no other column. The column name must match the variable in
// QFETCH(QString, backend), which looks it up by that text at run time.
void backends()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot named with _data first, to
// get the rows for the test of the same name. A new test therefore needs its _data partner, or
// QFETCH finds no backend. Each test fetches its own infobase, so none builds on rows left by
// another.
class TestEmployeeRegistry : public QObject
{
    Q_OBJECT
private slots:
    void addSaveAndBrowse_data() { backends(); }
    void addSaveAndBrowse();
    void browseFollowsTextOrder_data() { backends(); }
    void browseFollowsTextOrder();
    void cancelDrops_data() { backends(); }
    void cancelDrops();
    void deleteShowsTheWorkerBefore_data() { backends(); }
    void deleteShowsTheWorkerBefore();
    void failedSaveKeepsTheEdit_data() { backends(); }
    void failedSaveKeepsTheEdit();
    void rightsAndModesAreKept_data();
    void rightsAndModesAreKept();
    void finderSeeksByName_data() { backends(); }
    void finderSeeksByName();
    void endOfWorkSavesAnOpenWorker_data() { backends(); }
    void endOfWorkSavesAnOpenWorker();
    void rotationIsStoredWithTheWorker_data() { backends(); }
    void rotationIsStoredWithTheWorker();
    void deletedWorkerTakesItsAbsencesAndWeeks_data() { backends(); }
    void deletedWorkerTakesItsAbsencesAndWeeks();
    void limitsAreStoredInTheWorkersWrite_data() { backends(); }
    void limitsAreStoredInTheWorkersWrite();
    void aWeekTheBaseRefusesLeavesTheWorkerUnstored_data() { backends(); }
    void aWeekTheBaseRefusesLeavesTheWorkerUnstored();
    void addAllStoresEveryDraftOrNone_data() { backends(); }
    void addAllStoresEveryDraftOrNone();
};

// Takes one registry from empty to two workers, then back to the first to modify it.
void TestEmployeeRegistry::addSaveAndBrowse()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    EmployeeRegistry& reg = s.registry;
    // An empty registry: both browse commands say so.
    QCOMPARE(reg.previous(), EmployeeRegistry::Move::FirstWorker);
    QCOMPARE(reg.next(), EmployeeRegistry::Move::LastWorker);
    QVERIFY(!reg.hasWorker());
    QCOMPARE(reg.beginEditing().kind(), ErrorKind::NotFound);
    QCOMPARE(reg.beginEditing().message(), EmployeeRegistry::kNoWorker);
    QCOMPARE(reg.removeCurrent().message(), EmployeeRegistry::kNoWorker);

    QVERIFY(reg.beginAdding().ok());
    QCOMPARE(reg.mode(), EmployeeRegistry::Mode::Adding);
    QVERIFY(reg.hasUnsavedWork());
    // Adding opens a transaction that stays open until the save. Level 1 also shows that the
    // commands refused above left none behind.
    QCOMPARE(s.db->transactionLevel(), 1);
    QVERIFY(reg.setValue(QStringLiteral("tcognome"), QStringLiteral("Rossi")));
    // The value is 15 characters and five trailing blanks. It is read back below with text(), not
    // trimmed(), so the blanks must survive both this save and the later change of another field.
    QVERIFY(reg.setValue(QStringLiteral("wd01"), QStringLiteral("Mattino Guardia     ")));
    QVERIFY(!reg.setValue(QStringLiteral("codice"), 7)); // the code is given when stored
    QVERIFY(reg.save().ok());
    QCOMPARE(reg.mode(), EmployeeRegistry::Mode::Looking);
    QCOMPARE(s.db->transactionLevel(), 0);
    QCOMPARE(s.shownCode(), qint64(1));
    // Outside an edit a value must be refused and must not touch the cursor's record, or the
    // change could be written by a later move.
    QVERIFY(!reg.setValue(QStringLiteral("tnome"), QStringLiteral("fuori modifica")));
    QVERIFY(!s.employee.isModified());

    // A second worker gets the next code; browsing goes between the two.
    QVERIFY(reg.beginAdding().ok());
    QVERIFY(reg.setValue(QStringLiteral("tcognome"), QStringLiteral("Bianchi")));
    QVERIFY(reg.save().ok());
    QCOMPARE(s.shownCode(), qint64(2));
    QCOMPARE(reg.previous(), EmployeeRegistry::Move::Moved);
    QCOMPARE(s.shownCode(), qint64(1));
    QCOMPARE(reg.worker().text(QStringLiteral("wd01")), QStringLiteral("Mattino Guardia     "));
    QCOMPARE(reg.previous(), EmployeeRegistry::Move::Moved); // the first stays shown, the next press says so
    QCOMPARE(s.shownCode(), qint64(1));
    QCOMPARE(reg.previous(), EmployeeRegistry::Move::FirstWorker);

    // A modification is stored in place.
    QVERIFY(reg.beginEditing().ok());
    QCOMPARE(reg.mode(), EmployeeRegistry::Mode::Editing);
    QVERIFY(reg.setValue(QStringLiteral("tnome"), QStringLiteral("Maria Grazia")));
    QVERIFY(reg.save().ok());
    // A second connection sees just committed rows, so this proves that save() ended its
    // transaction and did not merely update the record on screen.
    auto other = ib->connect();
    auto rows = other->selectAll(QStringLiteral("employee"), QStringLiteral("codice"));
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->first().text(QStringLiteral("tnome")), QStringLiteral("Maria Grazia"));
    QCOMPARE(rows->first().text(QStringLiteral("wd01")), QStringLiteral("Mattino Guardia     "));
}

// Codes sort as text, so "10" comes before "2" and browsing 1, 2, 10 goes 1, 10, 2.
void TestEmployeeRegistry::browseFollowsTextOrder()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    for (qint64 code : { 2, 10, 1 })
        QVERIFY(storeWorker(*s.db, code, QStringLiteral("W%1").arg(code)));
    // The cursor was opened before these rows were stored, so it is refreshed before first()
    // places it.
    QVERIFY(s.employee.requery());
    s.employee.first();
    QList<qint64> visited { s.shownCode() };
    QList<EmployeeRegistry::Move> moves;
    for (int i = 0; i < 3; ++i) {
        moves << s.registry.next();
        visited << s.shownCode();
    }
    // Three presses from code 1 give 10, then 2, then 2 again with LastWorker. next() reports the
    // end on the press that finds nothing further, whereas previous() in addSaveAndBrowse answers
    // Moved once more at the first worker before it reports the edge.
    QCOMPARE(visited, (QList<qint64> { 1, 10, 2, 2 }));
    QCOMPARE(moves,
        (QList<EmployeeRegistry::Move> {
            EmployeeRegistry::Move::Moved, EmployeeRegistry::Move::Moved, EmployeeRegistry::Move::LastWorker }));
    // The finder leaves the table in name order; browsing back returns to code order.
    s.registry.findFrom(QStringLiteral("W2"));
    QCOMPARE(s.registry.previous(), EmployeeRegistry::Move::Moved);
    QCOMPARE(s.employee.order(), QStringLiteral("v1"));
}

// Abandons an insertion with cancel() and a modification with discard(); both must close the
// transaction and leave the stored rows as they were.
void TestEmployeeRegistry::cancelDrops()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(storeWorker(*s.db, 1, QStringLiteral("VERDI"), QStringLiteral("LUCA")));
    QVERIFY(storeWorker(*s.db, 2, QStringLiteral("NERI")));
    QVERIFY(s.employee.requery());
    s.employee.first();
    s.registry.next();
    // Standing on the second worker matters: a cancel that simply went to the first row would
    // otherwise pass the check that follows.
    QCOMPARE(s.shownCode(), qint64(2));

    QVERIFY(s.registry.beginAdding().ok());
    QVERIFY(s.registry.setValue(QStringLiteral("tcognome"), QStringLiteral("Gialli")));
    s.registry.cancel();
    QCOMPARE(s.registry.mode(), EmployeeRegistry::Mode::Looking);
    QCOMPARE(s.shownCode(), qint64(2)); // back on the worker shown before
    QCOMPARE(s.db->count(QStringLiteral("employee")).value(), qint64(2));

    QVERIFY(s.registry.beginEditing().ok());
    QVERIFY(s.registry.setValue(QStringLiteral("tcognome"), QStringLiteral("Gialli")));
    s.registry.discard();
    QCOMPARE(s.registry.worker().trimmed(QStringLiteral("tcognome")), QStringLiteral("NERI"));
    // The record on screen and the stored row are checked separately, since restoring one does not
    // prove the other.
    QCOMPARE(storedSurname(*ib->connect(), 2), QStringLiteral("NERI"));
    QCOMPARE(s.db->transactionLevel(), 0);
    QVERIFY(!s.employee.isModified());
}

// Deletes the middle one of three workers, then lets two stations delete the same one.
void TestEmployeeRegistry::deleteShowsTheWorkerBefore()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    for (qint64 code : { 1, 2, 3 })
        QVERIFY(storeWorker(*s.db, code, QStringLiteral("W%1").arg(code)));
    QVERIFY(s.employee.requery());
    s.employee.first();
    s.registry.next();
    QVERIFY(s.registry.removeCurrent().ok());
    QCOMPARE(s.db->count(QStringLiteral("employee")).value(), qint64(2));
    QCOMPARE(s.shownCode(), qint64(1)); // one back in code order
    QCOMPARE(s.db->transactionLevel(), 0);

    // Another station deleted the worker meanwhile: the deletion fails and the worker stays shown.
    s.registry.next();
    QCOMPARE(s.shownCode(), qint64(3));
    Station two(ib->connect());
    // The key of this order is text, so the code is sought as a string.
    QVERIFY(two.employee.seek(QStringLiteral("3"), Cursor::Match::Exact));
    QVERIFY(two.registry.removeCurrent().ok());
    // Station s still shows code 3 from its own cursor although the row is gone. The failed
    // deletion must also close the transaction it started, or the station's next command would
    // begin inside it.
    QVERIFY(!s.registry.removeCurrent().ok());
    QCOMPARE(s.db->transactionLevel(), 0);
    QVERIFY(!s.employee.isModified());
}

// Two stations edit the same worker at once. Opening an edit does not shut the other station out;
// the clash is found at save, where the first to store wins. Both stations are opened after the
// row exists, so they stand on it without requery() or first().
void TestEmployeeRegistry::failedSaveKeepsTheEdit()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    QVERIFY(storeWorker(*ib->connect(), 1, QStringLiteral("ROSSI")));
    Station one(ib->connect());
    Station two(ib->connect());
    QVERIFY(one.registry.beginEditing().ok());
    QVERIFY(one.registry.setValue(QStringLiteral("tnome"), QStringLiteral("ANNA")));
    QVERIFY(two.registry.beginEditing().ok());
    QVERIFY(two.registry.setValue(QStringLiteral("tnome"), QStringLiteral("BRUNA")));
    QVERIFY(two.registry.save().ok());

    auto r = one.registry.save();
    QCOMPARE(r.kind(), ErrorKind::Conflict);
    QCOMPARE(one.registry.mode(), EmployeeRegistry::Mode::Editing);
    // After a conflict the edit is still open, transaction included, and the typed ANNA is kept,
    // so the caller has to end it with cancel().
    QCOMPARE(one.db->transactionLevel(), 1);
    QCOMPARE(one.registry.worker().trimmed(QStringLiteral("tnome")), QStringLiteral("ANNA"));
    one.registry.cancel();
    QCOMPARE(one.db->transactionLevel(), 0);
    // Cancelling shows the row as it is now stored, with the other station's BRUNA, not the values
    // this station had read at the start.
    QCOMPARE(one.registry.worker().trimmed(QStringLiteral("tnome")), QStringLiteral("BRUNA"));
}

// Crosses the backends with the three commands, so two backends would give six rows.
void TestEmployeeRegistry::rightsAndModesAreKept_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("command");
    for (const QString& b : TestInfoBase::backends())
        for (const char* c : { "add", "modify", "delete" })
            QTest::addRow("%s: %s without the right", qPrintable(b), c) << b << QString::fromLatin1(c);
}

void TestEmployeeRegistry::rightsAndModesAreKept()
{
    QFETCH(QString, backend);
    QFETCH(QString, command);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(storeWorker(*s.db, 1, QStringLiteral("ROSSI")));
    QVERIFY(s.employee.requery());
    s.employee.first();
    EmployeeRegistry& reg = s.registry;
    // One right is withdrawn per row and the other two stay granted, so a refusal can come just
    // from the flag that belongs to the command.
    reg.mayNew = command != QLatin1String("add");
    reg.mayModify = command != QLatin1String("modify");
    reg.mayKill = command != QLatin1String("delete");
    // Runs the command under test; whatever is neither "add" nor "modify" falls through to the
    // deletion, so a new command name needs its own branch here.
    const auto run = [&] {
        return command == QLatin1String("add")   ? reg.beginAdding()
            : command == QLatin1String("modify") ? reg.beginEditing()
                                                 : reg.removeCurrent();
    };
    QCOMPARE(run().kind(), ErrorKind::Refused);
    QCOMPARE(reg.mode(), EmployeeRegistry::Mode::Looking);
    QCOMPARE(s.db->transactionLevel(), 0);
    QCOMPARE(s.db->count(QStringLiteral("employee")).value(), qint64(1));

    // One edit at a time: nothing else starts while a worker is open.
    reg.mayNew = reg.mayModify = reg.mayKill = true;
    QVERIFY(reg.beginEditing().ok());
    QCOMPARE(reg.beginAdding().message(), EmployeeRegistry::kBusy);
    QCOMPARE(reg.removeCurrent().message(), EmployeeRegistry::kBusy);
    QCOMPARE(s.db->transactionLevel(), 1);
    reg.cancel();
    // With the edit cancelled there is nothing to store, and save() must say so instead of
    // reporting success.
    QVERIFY(!reg.save().ok());
}

// Searches compare against a key made of surname and name in capitals with nothing between them.
// In that order the workers are BIANCHIANNA (2), VERDIALDO (3) and VERDILUCA (1).
void TestEmployeeRegistry::finderSeeksByName()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(storeWorker(*s.db, 1, QStringLiteral("Verdi"), QStringLiteral("Luca")));
    QVERIFY(storeWorker(*s.db, 2, QStringLiteral("Bianchi"), QStringLiteral("Anna")));
    QVERIFY(storeWorker(*s.db, 3, QStringLiteral("Verdi"), QStringLiteral("Aldo")));
    QVERIFY(s.employee.requery());
    EmployeeRegistry& reg = s.registry;

    // Blanks around the text and its case are ignored: " verdil " is sought as VERDIL, which
    // passes over VERDIALDO and matches VERDILUCA.
    reg.findFrom(QStringLiteral(" verdil "));
    QCOMPARE(s.shownCode(), qint64(1));
    QCOMPARE(reg.nameKey(), QStringLiteral("VERDILUCA"));
    reg.findFrom(QStringLiteral("ROSSI")); // no such worker: the first by name
    QCOMPARE(s.shownCode(), qint64(2));
    reg.findFrom(QString());
    QCOMPARE(s.shownCode(), qint64(2));
    // Unlike findFrom(), which falls back to the first worker by name, seekName() reports a miss
    // and leaves the position alone.
    QVERIFY(reg.seekName(QStringLiteral("VERDI")));
    QCOMPARE(s.shownCode(), qint64(3)); // name order: Aldo before Luca
    QVERIFY(!reg.seekName(QStringLiteral("VERDIZ")));
    QCOMPARE(s.shownCode(), qint64(3)); // the worker highlighted stays
}

// Ends the work through OpenWorkList instead of the registry's own save(), with an insertion still
// open.
void TestEmployeeRegistry::endOfWorkSavesAnOpenWorker()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    QVERIFY(storeWorker(*ib->connect(), 4, QStringLiteral("ROSSI")));
    Station s(ib->connect());
    OpenWorkList open;
    // Declared after the station and the list, the registration is destroyed before either of
    // them.
    const auto registration = open.add(s.registry);
    QVERIFY(s.registry.beginAdding().ok());
    QVERIFY(s.registry.setValue(QStringLiteral("tcognome"), QStringLiteral("NUOVO")));
    QVERIFY(open.hasUnsavedWork());
    QVERIFY(open.confirmAll().ok());
    QVERIFY(!open.hasUnsavedWork());
    QCOMPARE(s.db->transactionLevel(), 0);
    // The highest code stored is 4, so the new worker gets 5.
    QCOMPARE(storedSurname(*ib->connect(), 5), QStringLiteral("NUOVO")); // its code given as on save
}

// Follows a cycle of several weeks through an insertion and a later edit. Week 1 lives in the
// worker's own fields; the weeks after it are held in `later`.
void TestEmployeeRegistry::rotationIsStoredWithTheWorker()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(s.registry.beginAdding());
    QVERIFY(s.registry.setValue(QStringLiteral("tcognome"), QStringLiteral("ROSSI")));
    QVERIFY(s.registry.setValue(QStringLiteral("wd01"), QStringLiteral("Mattino Guardia")));
    QVERIFY(s.registry.setWeeks(3));
    // Weeks are numbered from 2 here but from 0 in `later`: week 2, slot 0 is read back as
    // later.at(0)[0], and week 3, slot 13 as later.at(1)[13].
    QVERIFY(s.registry.setLaterValue(2, 0, QStringLiteral("Notte Guardia")));
    QVERIFY(s.registry.setLaterValue(3, 13, QStringLiteral("Mattino Servizio")));
    QVERIFY(!s.registry.setLaterValue(4, 0, QStringLiteral("Notte Guardia"))); // the cycle has three
    // A cycle that does not begin on a Monday is refused before anything is stored.
    QVERIFY(s.registry.setCycleStart(QDate(2025, 1, 7)));
    // 7 January 2025 is a Tuesday. setCycleStart() accepts it and the refusal comes at save(),
    // which leaves the insertion open so that Monday the 6th can be set in the same edit.
    QCOMPARE(s.registry.save().kind(), ErrorKind::Invalid);
    QCOMPARE(s.registry.mode(), EmployeeRegistry::Mode::Adding);
    QCOMPARE(s.db->count(QStringLiteral("employee")).value(), 0);
    QVERIFY(s.registry.setCycleStart(QDate(2025, 1, 6)));
    QVERIFY(s.registry.save());

    const WeeklyPattern::Rotation stored = s.registry.storedRotation();
    QCOMPARE(stored.codice, 1);
    QCOMPARE(stored.weeks(), 3);
    QCOMPARE(stored.start, QDate(2025, 1, 6));
    QCOMPARE(stored.later.at(0)[0], QStringLiteral("Notte Guardia"));
    QCOMPARE(stored.later.at(1)[13], QStringLiteral("Mattino Servizio"));
    // Week 1 stays the worker's own fields, for every reader of them.
    QCOMPARE(s.registry.worker().trimmed(QStringLiteral("wd01")), QStringLiteral("Mattino Guardia"));

    // Modified, the edit starts from the stored cycle; a shorter one drops the last week.
    QVERIFY(s.registry.beginEditing());
    // rotation() is the copy being edited and storedRotation() the one in the database. Had the
    // edit started from an empty cycle, saving a change of name would wipe the stored weeks.
    QCOMPARE(s.registry.rotation().weeks(), 3);
    QVERIFY(s.registry.setWeeks(2));
    QVERIFY(s.registry.save());
    QCOMPARE(s.registry.storedRotation().weeks(), 2);
    QVERIFY(!s.registry.setWeeks(3)); // browsing again
}

// Gives worker 2 an absence, a cycle, a wish and a limit, and worker 1 an absence alone, then
// deletes worker 2. Codes are reused, so rows left behind would pass to the next worker.
void TestEmployeeRegistry::deletedWorkerTakesItsAbsencesAndWeeks()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(storeWorker(*s.db, 1, QStringLiteral("BIANCHI")));
    QVERIFY(storeWorker(*s.db, 2, QStringLiteral("ROSSI")));
    QVERIFY(s.employee.requery());
    s.employee.last();
    QCOMPARE(s.shownCode(), 2);
    Cursor absence(*s.db, QStringLiteral("absence"));
    QVERIFY(absence.open(QStringLiteral("v1")));
    Absence away;
    away.from = QDate(2025, 3, 3);
    away.to = QDate(2025, 3, 7);
    away.kind = QStringLiteral("Malattia");
    for (qint64 code : { 1, 2 }) {
        away.codice = code;
        QVERIFY(AbsenceArchive::save(absence, away));
    }
    Cursor rotation(*s.db, QStringLiteral("rotation"));
    QVERIFY(rotation.open(QStringLiteral("v1")));
    WeeklyPattern::Rotation cycle;
    cycle.codice = 2;
    cycle.start = QDate(2025, 1, 6);
    // One later week, even empty, makes a cycle of two weeks, so the count of 1 read after the
    // deletion shows that the row has gone.
    cycle.later = { WeeklyPattern::Week {} };
    QVERIFY(WeeklyPattern::saveRotation(rotation, cycle));
    QVERIFY(WishArchive::add(*s.db, { 0, 2, QDate(2025, 3, 10), QStringLiteral("Non disponibile"), {} }));
    // The limit is set through an edit of the worker, since it is stored by the same save.
    QVERIFY(s.registry.beginEditing());
    WorkerLimit limit;
    limit.maxNights = 4;
    QVERIFY(s.registry.setLimit(limit));
    QVERIFY(s.registry.save());

    QVERIFY(s.registry.removeCurrent());
    QVERIFY(AbsenceArchive::list(*s.db, 2)->isEmpty());
    // A worker without stored weeks reads as a cycle of one week, not as an error.
    QCOMPARE(WeeklyPattern::readRotation(*s.db, 2)->weeks(), 1);
    QCOMPARE(AbsenceArchive::list(*s.db, 1)->size(), 1); // another worker's stay
    // The next worker stored takes the freed code and starts with nothing of the deleted one.
    QVERIFY(s.registry.beginAdding());
    QVERIFY(s.registry.setValue(QStringLiteral("tcognome"), QStringLiteral("VERDI")));
    QVERIFY(s.registry.save());
    QCOMPARE(s.shownCode(), 2);
    // 4 March falls inside the deleted worker's absence of 3 to 7 March, so a leftover row would
    // be found on this day.
    QVERIFY(!AbsenceArchive::absenceOn(*s.db, 2, QDate(2025, 3, 4)).value().has_value());
    QVERIFY(WishArchive::list(*s.db, 2)->isEmpty());
    QVERIFY(s.registry.storedLimit().isFree());
}

// Limits have a table of their own but are saved with the worker. The test stores them, lets two
// stations clash over them and finally clears them.
void TestEmployeeRegistry::limitsAreStoredInTheWorkersWrite()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect());
    QVERIFY(one.registry.beginAdding());
    QVERIFY(one.registry.limit().isFree()); // everything allowed until told otherwise
    QVERIFY(one.registry.setValue(QStringLiteral("tcognome"), QStringLiteral("ROSSI")));
    WorkerLimit limit;
    limit.maxShifts = 18;
    limit.organisations = { false, true };
    limit.columns = { 1, 6, 7 };
    QVERIFY(one.registry.setLimit(limit));
    QVERIFY(one.registry.save());
    // The limit was handed over without a code and save() filled in the worker's, so the expected
    // value needs it too before the two can be compared.
    limit.codice = 1;
    QCOMPARE(one.registry.storedLimit(), limit);
    QCOMPARE(WorkerLimits::readAll(*one.db)->value(1), limit);

    // Only the limits changed: stored all the same, and guarded by the worker's own row.
    Station two(ib->connect());
    QVERIFY(one.registry.beginEditing());
    QCOMPARE(one.registry.limit(), limit);
    WorkerLimit nights = limit;
    nights.maxNights = 3;
    QVERIFY(one.registry.setLimit(nights));
    QVERIFY(two.registry.beginEditing());
    QVERIFY(two.registry.setValue(QStringLiteral("tnome"), QStringLiteral("ANNA")));
    QVERIFY(two.registry.save());
    // Station one changed just the limits and station two just the name, yet the save conflicts
    // because the worker's row has changed since station one opened it. The limits in the table
    // must still be the old ones.
    QCOMPARE(one.registry.save().kind(), ErrorKind::Conflict);
    QCOMPARE(WorkerLimits::read(*two.db, 1).value(), limit);
    one.registry.cancel();
    // The same change goes through once the edit is reopened on the row as station two left it.
    QVERIFY(one.registry.beginEditing());
    QVERIFY(one.registry.setLimit(nights));
    QVERIFY(one.registry.save());
    QCOMPARE(WorkerLimits::read(*two.db, 1).value(), nights);

    // Back to free: the worker keeps no row.
    QVERIFY(one.registry.beginEditing());
    QVERIFY(one.registry.setLimit(WorkerLimit {}));
    QVERIFY(one.registry.save());
    QCOMPARE(one.db->count(QStringLiteral("worker_limit")).value(), 0);
}

// Makes the last part of a three-week insertion fail inside the database, past the registry's own
// checks.
void TestEmployeeRegistry::aWeekTheBaseRefusesLeavesTheWorkerUnstored()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(refuseInserts(*s.db, backend, QStringLiteral("rotation"), QStringLiteral("settimana = 3")));
    QVERIFY(s.registry.beginAdding());
    QVERIFY(s.registry.setValue(QStringLiteral("tcognome"), QStringLiteral("ROSSI")));
    QVERIFY(s.registry.setWeeks(3));
    QVERIFY(s.registry.setCycleStart(QDate(2027, 1, 4)));
    WorkerLimit limit;
    limit.maxShifts = 10;
    QVERIFY(s.registry.setLimit(limit));
    // The worker, his weeks and his limits are one write: the third week refused, nothing is stored
    // and the insertion stays open with its values.
    QVERIFY(!s.registry.save());
    QCOMPARE(s.registry.mode(), EmployeeRegistry::Mode::Adding);
    QCOMPARE(s.db->count(QStringLiteral("employee")).value(), 0);
    QCOMPARE(s.db->count(QStringLiteral("rotation")).value(), 0);
    QCOMPARE(s.db->count(QStringLiteral("worker_limit")).value(), 0);
    // A code given during the failed attempt must not stay on the open record; 0 means not yet
    // stored.
    QCOMPARE(s.registry.worker().integer(QStringLiteral("codice")), 0);
    // With two weeks there is no row for week 3, so the trigger lets the retry through. On
    // PostgreSQL a failed statement blocks its transaction until a rollback, so this save also
    // shows that the registry has left the connection usable.
    QVERIFY(s.registry.setWeeks(2));
    QVERIFY(s.registry.save());
    QCOMPARE(s.registry.storedRotation().weeks(), 2);
    QCOMPARE(s.registry.storedLimit().maxShifts, 10);
}

// Stores a list of complete drafts, each with values, cycle and limit, in one call. One list
// contains a draft that the database refuses and the next does not.
void TestEmployeeRegistry::addAllStoresEveryDraftOrNone()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(storeWorker(*s.db, 4, QStringLiteral("NERI"), QStringLiteral("Ugo")));
    QVERIFY(s.employee.requery());
    s.employee.first();
    EmployeeRegistry::Draft bianchi;
    bianchi.values = { { QStringLiteral("tcognome"), QStringLiteral("BIANCHI") } };
    bianchi.rotation.start = QDate(2027, 1, 4);
    bianchi.rotation.later = { WeeklyPattern::Week {} };
    bianchi.rotation.later[0][6] = QStringLiteral("Notte Guardia");
    bianchi.limit.maxNights = 5;
    EmployeeRegistry::Draft verdi;
    verdi.values = { { QStringLiteral("tcognome"), QStringLiteral("VERDI") } };

    // The base refuses the limits of the third draft (a row it will not take): neither worker before
    // it, nor their weeks or limits, is left behind.
    QVERIFY(refuseInserts(*s.db, backend, QStringLiteral("worker_limit"), QStringLiteral("maxnotti = 99")));
    // A copy of a valid draft, so the value 99 caught by the trigger is the one reason for the
    // refusal. The label is put before the error message to tell the caller which draft failed.
    EmployeeRegistry::Draft refusedOne = verdi;
    refusedOne.limit.maxNights = 99;
    refusedOne.label = QStringLiteral("riga 4");
    auto refused = s.registry.addAll({ bianchi, verdi, refusedOne });
    QVERIFY(!refused);
    QVERIFY2(refused.message().startsWith(QStringLiteral("riga 4: ")), qPrintable(refused.message()));
    // The one worker left is NERI, stored before the call.
    QCOMPARE(s.db->count(QStringLiteral("employee")).value(), 1);
    QCOMPARE(s.db->count(QStringLiteral("rotation")).value(), 0);
    QCOMPARE(s.db->count(QStringLiteral("worker_limit")).value(), 0);
    QCOMPARE(s.db->transactionLevel(), 0);
    QCOMPARE(s.shownCode(), 4);

    auto codes = s.registry.addAll({ bianchi, verdi });
    QVERIFY2(codes, qPrintable(codes.message()));
    // Codes come back in the order of the drafts. They follow the highest stored, 4, so the failed
    // call has used none up.
    QCOMPARE(codes.value(), (QVector<qint64> { 5, 6 }));
    QCOMPARE(storedSurname(*s.db, 6), QStringLiteral("VERDI"));
    QCOMPARE(WeeklyPattern::readRotation(*s.db, 5)->later.at(0)[6], QStringLiteral("Notte Guardia"));
    // VERDI's draft sets neither cycle nor limit, which reads back as one week and as free;
    // nothing of BIANCHI's may have carried over.
    QCOMPARE(WeeklyPattern::readRotation(*s.db, 6)->weeks(), 1);
    QCOMPARE(WorkerLimits::read(*s.db, 5)->maxNights, 5);
    QVERIFY(WorkerLimits::read(*s.db, 6)->isFree());
    // The right to add covers the list as well as beginAdding().
    s.registry.mayNew = false;
    QCOMPARE(s.registry.addAll({ verdi }).kind(), ErrorKind::Refused);
}

// Runs without a GUI, so no display is needed. The moc output is included after the class because
// a Q_OBJECT class defined in a .cpp has no header through which its meta-object code would be
// built.
QTEST_GUILESS_MAIN(TestEmployeeRegistry)
#include "tst_employee_registry.moc"

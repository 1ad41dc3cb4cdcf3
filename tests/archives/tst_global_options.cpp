/*
 * Checks how GlobalOptions edits the single gmemory record through a cursor. Constructing the
 * object begins the edit and its transaction, set() changes values, and save() stores them and
 * ends both. Destruction without a save drops the edit. The second test lets another station save
 * in between, so the two ways of storing, confirm() and save(), can be told apart when they fail.
 */
#include "common/TestInfoBase.h"

#include "archives/GlobalOptions.h"
#include "infobase/Cursor.h"
#include "infobase/Schema.h"

#include <QTest>

class TestGlobalOptions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test does not run a slot ending in _data as a test of its own; the aliases below call it
    // for their rows.
    void backends_data();
    void saveStoresTheEditsOnce_data() { backends_data(); }
    void saveStoresTheEditsOnce();
    void anotherStationsChangeIsNotOverwritten_data() { backends_data(); }
    void anotherStationsChangeIsNotOverwritten();
};

void TestGlobalOptions::backends_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestGlobalOptions::saveStoresTheEditsOnce()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor g(*db, QStringLiteral("gmemory"));
    QVERIFY(g.open());
    QVERIFY(g.isEmpty());

    // A base without its options record gets one at the first save.
    {
        // The block sets the object's lifetime. Its edit counts as unsaved work from construction
        // on, before any set().
        GlobalOptions options(g);
        QVERIFY(options.hasUnsavedWork());
        QCOMPARE(db->transactionLevel(), 1);
        QVERIFY(options.set(QStringLiteral("orga"), QStringLiteral("OSPEDALE CIVILE")));
        QVERIFY(options.set(QStringLiteral("h_notg"), 6.5));
        QVERIFY(options.save());
        QVERIFY(!options.hasUnsavedWork());
        QCOMPARE(db->transactionLevel(), 0);
        QVERIFY(!options.set(QStringLiteral("orga"), QStringLiteral("DOPO"))); // the edit is over
        // A further save succeeds without an edit and stores nothing, as the single row read below
        // confirms.
        QVERIFY(options.save());
    }
    auto rows = db->selectAll(QStringLiteral("gmemory"));
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->first().trimmed(QStringLiteral("orga")), QStringLiteral("OSPEDALE CIVILE"));
    QCOMPARE(rows->first().number(QStringLiteral("h_notg")), 6.5);

    // The next edit works on that record; one left without a save stores nothing.
    {
        GlobalOptions options(g);
        QCOMPARE(options.text(QStringLiteral("orga")), QStringLiteral("OSPEDALE CIVILE"));
        QCOMPARE(options.value(QStringLiteral("h_notg")), 6.5);
        QVERIFY(options.set(QStringLiteral("n_matg"), 12345678.0));
    }
    // The destructor has run at the closing brace, and it must roll back and clear the buffer,
    // since the same cursor serves the next object.
    QCOMPARE(db->transactionLevel(), 0);
    QVERIFY(!g.isModified());
    QCOMPARE(db->selectAll(QStringLiteral("gmemory"))->first().number(QStringLiteral("n_matg")), 0.0);
    {
        // Repeats the previous block with a save added, so that call alone accounts for the
        // different result.
        GlobalOptions options(g);
        QVERIFY(options.set(QStringLiteral("n_matg"), 12345678.0));
        QVERIFY(options.save());
    }
    rows = db->selectAll(QStringLiteral("gmemory"));
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->first().number(QStringLiteral("n_matg")), 12345678.0);
}

void TestGlobalOptions::anotherStationsChangeIsNotOverwritten()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    Record first(&Schema::gmemory());
    first.setValue(QStringLiteral("orga"), QStringLiteral("PRIMA"));
    // The record exists before either station opens, so both edit the same row rather than each
    // adding its own.
    QVERIFY(a->insert(first));
    Cursor ga(*a, QStringLiteral("gmemory"));
    Cursor gb(*b, QStringLiteral("gmemory"));
    QVERIFY(ga.open());
    QVERIFY(gb.open());

    GlobalOptions mine(ga);
    // This edit began on PRIMA; by the time it is confirmed the row holds ALTRA.
    QVERIFY(mine.set(QStringLiteral("orga"), QStringLiteral("MIA")));
    {
        GlobalOptions theirs(gb);
        QVERIFY(theirs.set(QStringLiteral("orga"), QStringLiteral("ALTRA")));
        QVERIFY(theirs.save());
    }
    // A confirm asked at the end of work keeps the edits for the person to decide.
    QCOMPARE(mine.confirm().kind(), ErrorKind::Conflict);
    QVERIFY(mine.hasUnsavedWork());
    QCOMPARE(mine.text(QStringLiteral("orga")), QStringLiteral("MIA"));
    QCOMPARE(a->transactionLevel(), 1);
    // The form's closing save that fails is over: nothing kept in the buffer, the transaction closed.
    QCOMPARE(mine.save().kind(), ErrorKind::Conflict);
    QVERIFY(!mine.hasUnsavedWork());
    QVERIFY(!ga.isModified());
    QCOMPARE(a->transactionLevel(), 0);
    QCOMPARE(a->selectAll(QStringLiteral("gmemory"))->first().trimmed(QStringLiteral("orga")), QStringLiteral("ALTRA"));
}

QTEST_GUILESS_MAIN(TestGlobalOptions)
#include "tst_global_options.moc"

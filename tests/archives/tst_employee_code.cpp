/*
 * Checks how new workers get their codes: one above the highest stored, given when the row is
 * committed and not when it is appended. The tests widen step by step, from one cursor to two
 * connections and then to two processes storing at the same time. Passing the field name "codice"
 * to commit() asks for the assignment, and the outcome is read from the cursor's current record or
 * from the whole table. Each test runs once per backend on its own infobase.
 */
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTest>

class TestEmployeeCode : public QObject
{
    Q_OBJECT
private slots:
    void assignment_data();
    void assignment();
    void textOrderAfterStoring_data();
    void textOrderAfterStoring();
    void stationsStoringTogether_data();
    void stationsStoringTogether();
    void processesStoringTogether_data();
    void processesStoringTogether();
};

namespace {
// Adds one value per row, so the caller must have added the "backend" column, and no other, before
// calling. The backend goes into the row name to keep names distinct and to show which one failed.
void backendRows(const char* what)
{
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(what), b))) << b;
}

// Leaves "codice" unset for commit() to fill, then reads it from the cursor, which is still on the
// new row. A failure returns -1, which no test expects, and the reason goes to the log.
qint64 storeWorker(Cursor& c, const QString& surname)
{
    c.append();
    c.setValue(QStringLiteral("tcognome"), surname);
    auto r = c.commit(QStringLiteral("codice"));
    if (!r)
        qWarning() << r.message() << r.error().cause;
    return r ? c.record().integer(QStringLiteral("codice")) : -1;
}

// Sorted by code as a number, so 10 follows 9 here, unlike the v1 order of the cursor, which goes
// by text.
QList<qint64> storedCodes(Database& db)
{
    QList<qint64> codes;
    auto rows = db.selectAll(QStringLiteral("employee"), QStringLiteral("codice"));
    for (const Record& r : rows.value())
        codes << r.integer(QStringLiteral("codice"));
    return codes;
}
} // namespace

void TestEmployeeCode::assignment_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qint64>>("given");
    // A step is "add", "add2" or "delete N". "given" lists the codes as they were handed out, not
    // what the table holds at the end: after adding three, deleting 3 and adding again it is 1, 2,
    // 3, 3, while the table holds 1, 2, 3.
    struct Case
    {
        const char* name;
        QStringList steps;
        QList<qint64> given;
    };
    const Case cases[] = {
        { "the first worker of an empty registry gets code 1", { QStringLiteral("add") }, { 1 } },
        { "workers stored one after the other get consecutive codes",
            { QStringLiteral("add"), QStringLiteral("add"), QStringLiteral("add") },
            { 1, 2, 3 } },
        { "the code of a deleted worker that held the highest is given again",
            { QStringLiteral("add"),
                QStringLiteral("add"),
                QStringLiteral("add"),
                QStringLiteral("delete 3"),
                QStringLiteral("add") },
            { 1, 2, 3, 3 } },
        { "a deleted code below the highest is not given again",
            { QStringLiteral("add"),
                QStringLiteral("add"),
                QStringLiteral("add"),
                QStringLiteral("delete 2"),
                QStringLiteral("add") },
            { 1, 2, 3, 4 } },
        { "two new workers committed at once get two codes", { QStringLiteral("add2") }, { 1, 2 } },
    };
    // Every case is combined with every backend, since the assignment must give the same codes on
    // each.
    for (const Case& c : cases) {
        for (const QString& b : TestInfoBase::backends())
            QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(c.name), b)))
                << b << c.steps << c.given;
    }
}

void TestEmployeeCode::assignment()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, steps);
    QFETCH(QList<qint64>, given);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor c(*db, QStringLiteral("employee"));
    QVERIFY(c.open(QStringLiteral("v1")));

    QList<qint64> codes;
    for (const QString& step : steps) {
        if (step == QLatin1String("add")) {
            codes << storeWorker(c, QStringLiteral("ROSSI"));
        } else if (step == QLatin1String("add2")) {
            // Both rows wait in the buffer for one commit, which must count the first code when it
            // gives the second. The codes are read from the table because the current record would
            // show only one of them.
            c.append();
            c.append();
            QVERIFY(c.commit(QStringLiteral("codice")));
            codes << storedCodes(*db);
        } else {
            // Takes what follows the first space, so "delete 2" gives "2". It stays text because
            // the cursor is searched by its text order.
            const QString code = step.section(QLatin1Char(' '), 1);
            QVERIFY(c.seek(code, Cursor::Match::Exact));
            // Marking changes only the buffer; the commit writes the deletion. That commit names
            // no field because there is no code to assign.
            QVERIFY(c.markDeleted());
            QVERIFY(c.commit());
        }
    }
    QCOMPARE(codes, given);
}

void TestEmployeeCode::textOrderAfterStoring_data()
{
    QTest::addColumn<QString>("backend");
    backendRows("codes 1 to 10 stored through one cursor follow text order at once");
}

// Ten workers are the fewest that tell the two orders apart: with codes of one digit, text order
// and number order are the same.
void TestEmployeeCode::textOrderAfterStoring()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor c(*db, QStringLiteral("employee"));
    QVERIFY(c.open(QStringLiteral("v1")));
    for (int i = 1; i <= 10; ++i) {
        // If the highest code were taken from the last row in text order, the count would go wrong
        // after 10, because "9" sorts last.
        QCOMPARE(storeWorker(c, QStringLiteral("W%1").arg(i)), qint64(i));
        QCOMPARE(c.record().integer(QStringLiteral("codice")), qint64(i)); // still on the new worker
    }
    // Walks the same cursor without opening it again, so the rows just stored must already stand
    // in their places: "10" comes after "1" and before "2".
    QList<qint64> order;
    for (c.first(); !c.eof(); c.skip())
        order << c.record().integer(QStringLiteral("codice"));
    QCOMPARE(order, (QList<qint64> { 1, 10, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

void TestEmployeeCode::stationsStoringTogether_data()
{
    QTest::addColumn<QString>("backend");
    backendRows("two stations with a new worker each in their buffers get two codes");
}

void TestEmployeeCode::stationsStoringTogether()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto dbA = ib->connect(QStringLiteral("stationA"));
    auto dbB = ib->connect(QStringLiteral("stationB"));
    Cursor a(*dbA, QStringLiteral("employee"));
    Cursor b(*dbB, QStringLiteral("employee"));
    QVERIFY(a.open(QStringLiteral("v1")));
    QVERIFY(b.open(QStringLiteral("v1")));
    // Both read an empty registry, both hold a new worker; neither may take the other's code.
    a.append();
    a.setValue(QStringLiteral("tcognome"), QStringLiteral("ALFA"));
    b.append();
    b.setValue(QStringLiteral("tcognome"), QStringLiteral("BETA"));
    // Station a commits first and gets 1. Station b read the registry while it was empty, yet gets
    // 2, because the highest code is looked up at the commit and not when the row was appended.
    QVERIFY(a.commit(QStringLiteral("codice")));
    QVERIFY(b.commit(QStringLiteral("codice")));
    QCOMPARE(a.record().integer(QStringLiteral("codice")), qint64(1));
    QCOMPARE(b.record().integer(QStringLiteral("codice")), qint64(2));
    QCOMPARE(storedCodes(*dbA), (QList<qint64> { 1, 2 }));
}

void TestEmployeeCode::processesStoringTogether_data()
{
    QTest::addColumn<QString>("backend");
    backendRows("two processes storing workers as fast as they can never share a code");
}

void TestEmployeeCode::processesStoringTogether()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    // The helper program is looked for next to the test's own executable; the check below stops
    // the test with the full path if it was not built there.
    const QString helper
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("helper_store_workers"));
    QVERIFY2(QFile::exists(helper), qPrintable(helper));
    const int each = 20;
    QProcess one;
    QProcess two;
    // Both are started before either is waited for; waiting in between would run them one after
    // the other and test nothing about sharing.
    one.start(helper, { ib->ibpath(), ib->programFolder(), QString::number(each), QStringLiteral("UNO") });
    two.start(helper, { ib->ibpath(), ib->programFolder(), QString::number(each), QStringLiteral("DUE") });
    QVERIFY(one.waitForFinished(120000));
    QVERIFY(two.waitForFinished(120000));
    // The helper ends with a code other than 0 when a worker could not be stored, and what it
    // wrote to stderr becomes the failure text.
    QVERIFY2(one.exitCode() == 0, one.readAllStandardError().constData());
    QVERIFY2(two.exitCode() == 0, two.readAllStandardError().constData());

    auto db = ib->connect();
    const QList<qint64> codes = storedCodes(*db);
    QList<qint64> expected;
    // Two times 20 workers must hold exactly the codes 1 to 40: a shared code would show as a
    // repeat, a lost worker as a missing number.
    for (int i = 1; i <= 2 * each; ++i)
        expected << i;
    QCOMPARE(codes, expected);
}

// QProcess and applicationDirPath() need an application object, and QCoreApplication is enough
// since nothing is drawn.
QTEST_GUILESS_MAIN(TestEmployeeCode)
#include "tst_employee_code.moc"

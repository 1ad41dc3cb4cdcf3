/*
 * Checks how the weekly patterns of workers become names in the cells of a month, on a pair of day
 * arrays. Fields wd01 to wd07 hold Monday to Sunday for the first array, wd101 to wd107 the same
 * days for the second. worker() builds a record, staffMember() turns it into the form that
 * assign() and generate() use, and daysHolding() reads the outcome back. Most tests work in
 * memory; wholeStaff() stores its workers in each backend first, because selection and order come
 * from reading them.
 */
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "infobase/Schema.h"
#include "roster/Assignment.h"

#include <QTest>

namespace {
// A worker record as the registry stores it: pattern values are 20-character texts.
Record worker(qint64 code,
    const QString& surname,
    const QString& name,
    const QHash<QString, QString>& pattern = {},
    int excluded = 0)
{
    Record r(&Schema::employee());
    r.setValue(QStringLiteral("codice"), code);
    r.setValue(QStringLiteral("tcognome"), surname);
    r.setValue(QStringLiteral("tnome"), name);
    r.setValue(QStringLiteral("escludi"), excluded);
    // The keys are field names such as wd01, so a test sets just the days it needs and leaves the
    // other pattern fields untouched.
    for (auto it = pattern.begin(); it != pattern.end(); ++it)
        r.setValue(it.key(), it.value());
    return r;
}

QList<int> daysHolding(const DayArray& days, int column, const QString& name)
{
    QList<int> out;
    // All 31 rows are searched whatever the month, so a name written past the end of a shorter
    // month would show up in the result.
    for (int d = 1; d <= 31; ++d) {
        if (days.text(d, column) == name)
            out << d;
    }
    return out;
}
} // namespace

class TestAssignment : public QObject
{
    Q_OBJECT
private slots:
    void displayName_data();
    void displayName();
    void shiftKind_data();
    void shiftKind();
    void aprilRow31AndNotesAreNeverWritten();
    void runningTwiceEqualsRunningOnce();
    void wholeStaff_data();
    void wholeStaff();
};

void TestAssignment::displayName_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("surname in capitals and the first name with a capital initial")
        << QStringLiteral("rossi") << QStringLiteral("mario") << QStringLiteral("ROSSI Mario");
    QTest::newRow("surrounding blanks go and every word of the first name gets its capital")
        << QStringLiteral("  De Luca ") << QStringLiteral(" ANNA MARIA  ") << QStringLiteral("DE LUCA Anna Maria");
}

void TestAssignment::displayName()
{
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(Assignment::displayName(surname, name), shown);
}

void TestAssignment::shiftKind_data()
{
    QTest::addColumn<QString>("pattern");
    // Only membership in this list is tested, so the order of the numbers has no meaning.
    QTest::addColumn<QList<int>>("columns");
    // Twenty blanks are what an unset pattern looks like in a field of that width.
    QTest::newRow("a blank pattern fills nothing") << QString(20, QLatin1Char(' ')) << QList<int> {};
    QTest::newRow("morning guard fills column 1") << QStringLiteral("Mattino Guardia     ") << QList<int> { 1 };
    QTest::newRow("morning service fills column 6") << QStringLiteral("Mattino Servizio    ") << QList<int> { 6 };
    QTest::newRow("afternoon guard fills column 2") << QStringLiteral("Pomeriggio Guardia  ") << QList<int> { 2 };
    QTest::newRow("afternoon service fills column 7") << QStringLiteral("Pomeriggio Servizio ") << QList<int> { 7 };
    QTest::newRow("night guard fills column 3") << QStringLiteral("Notte Guardia       ") << QList<int> { 3 };
    QTest::newRow("morning guard and afternoon service fill 1 and 7")
        << QStringLiteral("Mat.Guard.Pom.Serv. ") << QList<int> { 1, 7 };
    QTest::newRow("morning and afternoon guard fill 1 and 2")
        << QStringLiteral("Mat.Guard.Pom.Guard.") << QList<int> { 1, 2 };
    QTest::newRow("morning and afternoon service fill 6 and 7")
        << QStringLiteral("Mat.Serv.Pom.Serv.  ") << QList<int> { 6, 7 };
    QTest::newRow("morning service and afternoon guard fill 6 and 2")
        << QStringLiteral("Mat.Serv.Pom.Guard. ") << QList<int> { 2, 6 };
    QTest::newRow("a pattern in lower case with other blanks still counts")
        << QStringLiteral("  mattino guardia    ") << QList<int> { 1 };
    QTest::newRow("a word alone counts as nothing") << QStringLiteral("Mattino") << QList<int> {};
    QTest::newRow("a further word counts as nothing") << QStringLiteral("Mattino Guardia bis") << QList<int> {};
}

void TestAssignment::shiftKind()
{
    QFETCH(QString, pattern);
    QFETCH(QList<int>, columns);
    // July 2019 starts on a Monday: Mondays 1, 8, 15, 22, 29; Fridays 5, 12, 19, 26 (B's pattern).
    const auto m = Assignment::staffMember(worker(4,
        QStringLiteral("GRECO"),
        QStringLiteral("DAVIDE"),
        { { QStringLiteral("wd01"), pattern }, { QStringLiteral("wd105"), pattern } }));
    // Both start empty, so any name found later was put there by assign().
    DayArray wt, wtk;
    Assignment::assign(m, 2019, 7, wt, wtk);
    const QString name = QStringLiteral("GRECO Davide");
    // Column 4 belongs to no pattern and is included to show that it stays empty. For
    // Mat.Guard.Pom.Serv. the list is 1 and 7: those two columns must hold the five Mondays in wt
    // and the four Fridays in wtk, and the other four columns nothing.
    for (int column : { 1, 2, 3, 4, 6, 7 }) {
        const QList<int> mondays { 1, 8, 15, 22, 29 }, fridays { 5, 12, 19, 26 };
        QCOMPARE(daysHolding(wt, column, name), columns.contains(column) ? mondays : QList<int>());
        QCOMPARE(daysHolding(wtk, column, name), columns.contains(column) ? fridays : QList<int>());
    }
}

void TestAssignment::aprilRow31AndNotesAreNeverWritten()
{
    QHash<QString, QString> every;
    // Builds wd01 to wd07 and wd101 to wd107, so every day of the week has a night guard on both
    // arrays and no date is left out by the pattern itself.
    for (int d = 1; d <= 7; ++d) {
        every.insert(QStringLiteral("wd0%1").arg(d), QStringLiteral("Notte Guardia"));
        every.insert(QStringLiteral("wd10%1").arg(d), QStringLiteral("Notte Guardia"));
    }
    DayArray wt, wtk;
    // April has no day 31, yet the row exists in the array. The text sits in column 3, the very
    // one a night guard fills, so a loop running to 31 would overwrite it.
    wt.setText(31, 3, QStringLiteral("by hand"));
    wt.setText(15, 4, QStringLiteral("nota"));
    // Day 15 is marked as a holiday and still has to receive its shift: the count of 30 below
    // includes it.
    wt.setHoliday(15, 1);
    Assignment::assign(
        Assignment::staffMember(worker(1, QStringLiteral("A"), QStringLiteral("B"), every)), 2019, 4, wt, wtk);
    QCOMPARE(daysHolding(wt, 3, QStringLiteral("A B")).size(), 30);
    QCOMPARE(daysHolding(wtk, 3, QStringLiteral("A B")).size(), 30);
    QCOMPARE(wt.text(31, 3), QStringLiteral("by hand"));
    QCOMPARE(wt.text(15, 4), QStringLiteral("nota"));
    QCOMPARE(wt.holiday(15), 1);
}

void TestAssignment::runningTwiceEqualsRunningOnce()
{
    // August 2022: 15 August falls on a Monday and receives the Monday shift.
    const auto m = Assignment::staffMember(worker(2,
        QStringLiteral("BRUNO"),
        QStringLiteral("ELENA"),
        { { QStringLiteral("wd01"), QStringLiteral("Mat.Guard.Pom.Guard.") } }));
    DayArray once, onceB, twice, twiceB;
    Assignment::assign(m, 2022, 8, once, onceB);
    Assignment::assign(m, 2022, 8, twice, twiceB);
    Assignment::assign(m, 2022, 8, twice, twiceB);
    // Two empty arrays would be equal as well, so the next check makes sure that the shifts were
    // really written.
    QVERIFY(once == twice);
    QCOMPARE(daysHolding(once, 1, QStringLiteral("BRUNO Elena")), (QList<int> { 1, 8, 15, 22, 29 }));
}

void TestAssignment::wholeStaff_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(
            qPrintable(b + QStringLiteral(": the highest code wins, excluded and deleted workers take no part")))
            << b;
}

void TestAssignment::wholeStaff()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db);
    // Every worker below wants the same Sunday night in the second array, so the name left in
    // column 3 tells who wrote last.
    const QHash<QString, QString> sundayNight { { QStringLiteral("wd107"), QStringLiteral("Notte Guardia       ") } };
    // Stored out of code order: the generation sorts by code, not by storage.
    QVERIFY(db->insert(worker(7, QStringLiteral("SETTE"), QStringLiteral("S"), sundayNight)));
    QVERIFY(db->insert(worker(3, QStringLiteral("TRE"), QStringLiteral("T"), sundayNight)));
    QVERIFY(db->insert(worker(9, QStringLiteral("NOVE"), QStringLiteral("N"), sundayNight, 1)));
    // This pattern is stored without padding and the Saturday one in lower case; both must still
    // count. Nobody else wants the Saturdays, so they stay with this worker.
    QVERIFY(db->insert(worker(5,
        QStringLiteral("CINQUE"),
        QStringLiteral("C"),
        { { QStringLiteral("wd107"), QStringLiteral("Notte Guardia") },
            { QStringLiteral("wd06"), QStringLiteral("mattino servizio") } })));
    auto deleted = db->insert(worker(11, QStringLiteral("UNDICI"), QStringLiteral("U"), sundayNight));
    QVERIFY(deleted);
    // Deletion is a flag: the row remains in the table and readStaff() has to leave it out.
    QVERIFY(db->exec(QStringLiteral("UPDATE employee SET deleted = 1 WHERE id = ?"), { deleted.value() }));

    auto staff = Assignment::readStaff(*db);
    QVERIFY2(staff, qPrintable(staff.message()));
    QList<qint64> codes;
    for (const auto& m : staff.value())
        codes << m.codice;
    // 9 is excluded and 11 deleted; the rest come back in ascending order although 7 was stored
    // first.
    QCOMPARE(codes, (QList<qint64> { 3, 5, 7 }));

    DayArray wt, wtk;
    wtk.setText(1, 1, QStringLiteral("by hand"));
    Assignment::generate(staff.value(), 2019, 9, wt, wtk); // Sundays 1, 8, 15, 22, 29; Saturdays 7 .. 28
    // Codes 3, 5 and 7 write the same cells in turn and each replaces the one before, so 7 keeps
    // all five Sundays. Had 9 or 11 taken part, their names would stand here instead.
    QCOMPARE(daysHolding(wtk, 3, QStringLiteral("SETTE S")), (QList<int> { 1, 8, 15, 22, 29 }));
    QCOMPARE(daysHolding(wt, 6, QStringLiteral("CINQUE C")), (QList<int> { 7, 14, 21, 28 }));
    // 1 September is a Sunday, but the patterns touch only column 3 there, so a text typed in
    // column 1 survives the generation.
    QCOMPARE(wtk.text(1, 1), QStringLiteral("by hand"));

    // One worker by code through the shared cursor, which is left on that worker.
    Cursor employee(*db, QStringLiteral("employee"));
    QVERIFY(employee.open(QStringLiteral("v1")));
    DayArray one, oneB;
    // The first 9 is the worker's code, the second the month. This worker is excluded from the
    // staff list, yet asking by code still assigns the five Sundays.
    QVERIFY(Assignment::addemployeetomonthcardwork(employee, 9, 2019, 9, one, oneB));
    QCOMPARE(employee.record().integer(QStringLiteral("codice")), 9);
    QCOMPARE(daysHolding(oneB, 3, QStringLiteral("NOVE N")).size(), 5);
    DayArray none, noneB;
    // No worker has code 42: the call returns false and both arrays stay as they were created.
    QVERIFY(!Assignment::addemployeetomonthcardwork(employee, 42, 2019, 9, none, noneB));
    QVERIFY(none == DayArray() && noneB == DayArray());
}

// No widgets are involved, so the tests run without a GUI application or a display.
QTEST_GUILESS_MAIN(TestAssignment)
#include "tst_assignment.moc"

/*
 * Checks that a worker's absences never overlap, how the kind of an absence is recognised, and how
 * absences are found by day and month. Apart from the vocabulary test, each test runs once for
 * every backend TestInfoBase offers, on an information base of its own. Writes go through a Cursor
 * opened on the absence table, while lists and queries read from the database connection.
 * AbsenceEditor adds a worker shown and a list kept in step with its writes. Workers must be
 * inserted first, because an absence for an unknown code is refused.
 */
#include "common/TestInfoBase.h"

#include "archives/AbsenceArchive.h"
#include "archives/AbsenceEditor.h"
#include "common/Clock.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "infobase/Schema.h"

#include <QSqlQuery>
#include <QTest>

namespace {

Record worker(qint64 code, const QString& surname)
{
    Record r(&Schema::employee());
    r.setValue(QStringLiteral("codice"), code);
    r.setValue(QStringLiteral("tcognome"), surname);
    r.setValue(QStringLiteral("tnome"), QStringLiteral("Nome"));
    return r;
}

// Builds an absence without setting an id, which save() treats as a new one. Both dates belong to
// the period, so equal dates mean a single day. The kind is passed as typed and may be a
// description or a vocabulary row number.
Absence period(qint64 code, const QDate& from, const QDate& to, const QString& kind = QStringLiteral("Malattia"))
{
    Absence a;
    a.codice = code;
    a.from = from;
    a.to = to;
    a.kind = kind;
    return a;
}

} // namespace

class TestAbsenceArchive : public QObject
{
    Q_OBJECT
private slots:
    void kindOf_data();
    void kindOf();
    void periodsOfOneWorkerNeverOverlap_data() { backends(); }
    void periodsOfOneWorkerNeverOverlap();
    void secondStationCannotStoreAnOverlap_data() { backends(); }
    void secondStationCannotStoreAnOverlap();
    void queriesOfADayAndAMonth_data() { backends(); }
    void queriesOfADayAndAMonth();
    void editorListsAndStoresOneWorker_data() { backends(); }
    void editorListsAndStoresOneWorker();

private:
    void backends();
};

// Supplies the data rows for the database tests: one for each backend, named after it, so a
// failure shows which one was in use.
void TestAbsenceArchive::backends()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// The typed text may be a description, in any case and spacing, or a row number of the vocabulary
// counted from 1. Row 1 is the empty one, so valid numbers run from 2 to 13. Whatever names no
// kind gives an empty string; a partial match such as "Ferie" is not completed.
void TestAbsenceArchive::kindOf_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kind");
    QTest::newRow("a description as the vocabulary has it") << QStringLiteral("Malattia") << QStringLiteral("Malattia");
    QTest::newRow("any case and spacing")
        << QStringLiteral("  ferie   anno CORRENTE ") << QStringLiteral("Ferie Anno Corrente");
    QTest::newRow("the row number of the vocabulary") << QStringLiteral("5") << QStringLiteral("Giorno di Recupero");
    QTest::newRow("the last row") << QStringLiteral("13") << QStringLiteral("Giorno di Viaggio");
    QTest::newRow("row 1 is the empty row, no kind") << QStringLiteral("1") << QString();
    QTest::newRow("a row past the last") << QStringLiteral("14") << QString();
    QTest::newRow("a word that names no kind") << QStringLiteral("Vacanza") << QString();
    QTest::newRow("a prefix of a kind is not that kind") << QStringLiteral("Ferie") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAbsenceArchive::kindOf()
{
    QFETCH(QString, typed);
    QFETCH(QString, kind);
    QCOMPARE(AbsenceArchive::kindOf(typed), kind);
}

// Stores neighbouring periods, tries those that must be refused, then changes and removes one. All
// of it uses a single cursor, so a refusal that left something behind would disturb the steps
// after it.
void TestAbsenceArchive::periodsOfOneWorkerNeverOverlap()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db->insert(worker(1, QStringLiteral("ROSSI"))));
    QVERIFY(db->insert(worker(2, QStringLiteral("BIANCHI"))));
    Cursor absence(*db, QStringLiteral("absence"));
    QVERIFY(absence.open(QStringLiteral("v1")));

    // The kind is given as row number 7 and stored as its description: the clash message further
    // down calls this period "Malattia".
    auto first = AbsenceArchive::save(absence, period(1, QDate(2025, 2, 3), QDate(2025, 2, 7), QStringLiteral("7")));
    QVERIFY2(first, qPrintable(first.message()));
    // The day after, another worker on the same days, a day before: all apart.
    QVERIFY(AbsenceArchive::save(
        absence, period(1, QDate(2025, 2, 8), QDate(2025, 2, 9), QStringLiteral("ferie anno corrente"))));
    QVERIFY(AbsenceArchive::save(absence, period(2, QDate(2025, 2, 3), QDate(2025, 2, 7))));
    QVERIFY(AbsenceArchive::save(absence, period(1, QDate(2025, 1, 31), QDate(2025, 2, 2))));

    struct Refused
    {
        Absence a;
        ErrorKind kind;
    };
    // Worker 1 now has 31 January to 2 February, 3 to 7 and 8 to 9 February. The first two cases
    // meet those days; the others use an impossible order of dates, an unknown kind and an unknown
    // worker, each with its own error kind.
    const Refused refused[] = {
        { period(1, QDate(2025, 2, 7), QDate(2025, 2, 7)), ErrorKind::DuplicateKey }, // the last day of the first
        { period(1, QDate(2025, 1, 1), QDate(2025, 3, 1)), ErrorKind::DuplicateKey }, // around all of them
        { period(1, QDate(2025, 2, 5), QDate(2025, 2, 4)), ErrorKind::Invalid }, // ends before it starts
        { period(1, QDate(2025, 4, 1), QDate(2025, 4, 2), QStringLiteral("Vacanza")), ErrorKind::Invalid },
        { period(42, QDate(2025, 4, 1), QDate(2025, 4, 2)), ErrorKind::NotFound }, // nobody has the code
    };
    for (const Refused& r : refused) {
        auto saved = AbsenceArchive::save(absence, r.a);
        QCOMPARE(saved.kind(), r.kind);
        // A refused save must leave no pending change on the cursor, or the next save would start
        // from it.
        QVERIFY(!absence.isModified());
    }
    // 6 to 10 February meets both 3-7 and 8-9; the message names the earlier of the two.
    auto clash = AbsenceArchive::save(absence, period(1, QDate(2025, 2, 6), QDate(2025, 2, 10)));
    QCOMPARE(clash.message(),
        QStringLiteral(
            "Il periodo si sovrappone a un'altra assenza del turnista: Malattia dal 03-02-2025 al 07-02-2025."));

    // A period changed in place does not overlap itself; moved onto a neighbour it is refused.
    Absence longer = period(1, QDate(2025, 2, 3), QDate(2025, 2, 7), QStringLiteral("Malattia"));
    // The id returned by the first save makes this a change of that row instead of a new absence,
    // and excludes the row from its own overlap check. 4 to 7 February lies wholly inside the
    // stored 3 to 7 and is still accepted.
    longer.id = first.value();
    longer.from = QDate(2025, 2, 4);
    longer.note = QStringLiteral("certificato 123");
    QVERIFY(AbsenceArchive::save(absence, longer));
    // One day more reaches 8 February, where the next period starts. The refused change leaves the
    // stored row at 4 to 7, as the list below shows.
    longer.to = QDate(2025, 2, 8);
    QCOMPARE(AbsenceArchive::save(absence, longer).kind(), ErrorKind::DuplicateKey);

    auto ofOne = AbsenceArchive::list(*db, 1);
    QVERIFY(ofOne);
    // The list is ordered by first day: 31 January, 4 February, 8 February. The total of 4 further
    // down adds the one absence of worker 2.
    QCOMPARE(ofOne->size(), 3);
    QCOMPARE(ofOne->at(1).from, QDate(2025, 2, 4));
    QCOMPARE(ofOne->at(1).to, QDate(2025, 2, 7));
    QCOMPARE(ofOne->at(1).kind, QStringLiteral("Malattia"));
    QCOMPARE(ofOne->at(1).note, QStringLiteral("certificato 123"));
    QCOMPARE(ofOne->at(2).kind, QStringLiteral("Ferie Anno Corrente"));
    QCOMPARE(AbsenceArchive::list(*db)->size(), 4);

    // An absence is removed by worker and first day, so the changed start of 4 February has to be
    // given. The second call finds nothing, which is reported and not taken as success.
    QVERIFY(AbsenceArchive::remove(absence, 1, QDate(2025, 2, 4)));
    QCOMPARE(AbsenceArchive::remove(absence, 1, QDate(2025, 2, 4)).kind(), ErrorKind::NotFound);
    // Its days are free again.
    QVERIFY(AbsenceArchive::save(absence, period(1, QDate(2025, 2, 6), QDate(2025, 2, 7))));
}

// Two connections stand for two stations, each with its own cursor opened before anything is
// stored, so neither starts out knowing of the other's absence.
void TestAbsenceArchive::secondStationCannotStoreAnOverlap()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    QVERIFY(a->insert(worker(1, QStringLiteral("ROSSI"))));
    Cursor ca(*a, QStringLiteral("absence"));
    Cursor cb(*b, QStringLiteral("absence"));
    QVERIFY(ca.open(QStringLiteral("v1")));
    QVERIFY(cb.open(QStringLiteral("v1")));
    // Both read the worker's absences before either stores: the check that counts is the one in the write.
    QVERIFY(AbsenceArchive::list(*a, 1)->isEmpty());
    QVERIFY(AbsenceArchive::list(*b, 1)->isEmpty());
    // Station b stores 1 to 15 July; station a then tries 10 to 20 July after having seen an empty
    // list, and must still be refused.
    QVERIFY(AbsenceArchive::save(cb, period(1, QDate(2025, 7, 1), QDate(2025, 7, 15))));
    QCOMPARE(
        AbsenceArchive::save(ca, period(1, QDate(2025, 7, 10), QDate(2025, 7, 20))).kind(), ErrorKind::DuplicateKey);
    QCOMPARE(a->count(QStringLiteral("absence")).value(), 1);
}

// Takes the editor through an unreadable table, its normal commands, a deletion made by another
// station and the question about distant dates.
void TestAbsenceArchive::editorListsAndStoresOneWorker()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    auto other = ib->connect(QStringLiteral("other"));
    QVERIFY(db->insert(worker(1, QStringLiteral("ROSSI"))));
    QVERIFY(db->insert(worker(2, QStringLiteral("BIANCHI"))));
    const QString away = QStringLiteral("%1_away").arg(Table::absence);
    // Hides or restores the table by renaming it. Table names cannot be bound as query values, so
    // they are put into the statement text.
    const auto rename = [&db](const QString& from, const QString& to) {
        QSqlQuery q(db->sql());
        return q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
    };

    // A table that cannot be read when the editor comes: the first command says why and stores
    // nothing; once the table is back, the next command opens it.
    QVERIFY(rename(Table::absence, away));
    AbsenceEditor editor(*db);
    // With no worker shown, this is the error even though the table is missing too: the worker is
    // checked first.
    QCOMPARE(editor.add(period(1, QDate(2025, 3, 3), QDate(2025, 3, 4))).kind(), ErrorKind::NotFound); // no worker
    editor.showWorker(1); // nor its list
    QVERIFY(editor.readFailure());
    QVERIFY(editor.absences().isEmpty());
    auto refused = editor.add(period(0, QDate(2025, 3, 3), QDate(2025, 3, 4)));
    QCOMPARE(refused.kind(), ErrorKind::Database);
    QCOMPARE(refused.message(), QStringLiteral("Lettura della tabella absence non riuscita."));
    QVERIFY(rename(away, Table::absence));
    // The additions refused while the table was away must not have been kept and stored later.
    QCOMPARE(db->count(Table::absence).value(), 0);

    // The periods go to the worker shown, whatever code they carry, and the list follows each write.
    editor.showWorker(1);
    QVERIFY(!editor.readFailure());
    // The period carries code 2 but is stored for worker 1, the one shown, as the find() below
    // confirms.
    auto march = editor.add(period(2, QDate(2025, 3, 3), QDate(2025, 3, 4)));
    QVERIFY2(march, qPrintable(march.message()));
    auto may = editor.add(period(0, QDate(2025, 5, 5), QDate(2025, 5, 5), QStringLiteral("ferie anno corrente")));
    QVERIFY(may);
    QCOMPARE(editor.absences().size(), 2);
    QCOMPARE(editor.find(march.value())->codice, 1);
    QCOMPARE(editor.deleteQuestion(may.value()),
        std::optional<QString>(QStringLiteral("Conferma l'eliminazione dell'assenza \nFerie Anno Corrente 05-05-2025 - "
                                              "05-05-2025 ?")));
    // An id that is not in the list gives no question at all, so a caller has nothing to ask and
    // nothing to delete.
    QCOMPARE(editor.deleteQuestion(-1), std::nullopt);
    QCOMPARE(editor.add(period(1, QDate(2025, 3, 4), QDate(2025, 3, 9))).kind(), ErrorKind::DuplicateKey);

    // A copy of the listed absence is altered, so the editor's own list stays as it is until the
    // change has been stored.
    Absence longer = *editor.find(march.value());
    longer.to = QDate(2025, 3, 7);
    QVERIFY(editor.change(march.value(), longer));
    QCOMPARE(editor.find(march.value())->to, QDate(2025, 3, 7));

    // Another station deletes the period being changed: the change is refused and the list loses it.
    QVERIFY(other->exec(
        QStringLiteral("UPDATE %1 SET deleted = 1, rowversion = rowversion + 1 WHERE id = ?").arg(Table::absence),
        { may.value() }));
    // The other station only marked the row as deleted and raised its rowversion; the row still
    // exists, yet the editor must treat it as gone. Its list still held the absence until this
    // refused change.
    QCOMPARE(editor.change(may.value(), period(1, QDate(2025, 5, 6), QDate(2025, 5, 6))).kind(), ErrorKind::NotFound);
    QVERIFY(!editor.find(may.value()));
    QCOMPARE(editor.remove(may.value()).kind(), ErrorKind::NotFound);
    QVERIFY(editor.remove(march.value()));
    QVERIFY(editor.absences().isEmpty());
    QVERIFY(AbsenceArchive::list(*db, 1)->isEmpty());

    // A period far from the work year asks first; the work year unknown is this year.
    const Absence far = period(1, QDate(2202, 10, 3), QDate(2202, 10, 3));
    QCOMPARE(AbsenceEditor::farQuestion(far, 2027),
        std::optional<QString>(
            AbsenceArchive::farText(QDate(2202, 10, 3), 2027) + QStringLiteral("\nRegistrare comunque l'assenza?")));
    // A period in the year next to the work year raises no question, while 2202 against 2027 does.
    QCOMPARE(AbsenceEditor::farQuestion(period(1, QDate(2026, 1, 1), QDate(2026, 1, 2)), 2027), std::nullopt);
    const QDate today = Clock::today();
    // Work year 0 stands for unknown. Dates are taken relative to today, so the checks hold in
    // whatever year the test runs.
    QCOMPARE(AbsenceEditor::farQuestion(period(1, today, today), 0), std::nullopt);
    QVERIFY(AbsenceEditor::farQuestion(period(1, today.addYears(10), today.addYears(10)), 0));
}

// Uses periods that cross the ends of February to check that a month takes in absences starting
// before it or ending after it.
void TestAbsenceArchive::queriesOfADayAndAMonth()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db->insert(worker(1, QStringLiteral("ROSSI"))));
    QVERIFY(db->insert(worker(2, QStringLiteral("BIANCHI"))));
    Cursor absence(*db, QStringLiteral("absence"));
    QVERIFY(absence.open(QStringLiteral("v1")));
    QVERIFY(AbsenceArchive::save(absence, period(1, QDate(2025, 1, 28), QDate(2025, 2, 2)))); // into February
    QVERIFY(AbsenceArchive::save(absence, period(2, QDate(2025, 2, 27), QDate(2025, 3, 4), QStringLiteral("2"))));
    QVERIFY(AbsenceArchive::save(absence, period(2, QDate(2025, 3, 10), QDate(2025, 3, 10))));

    auto february = AbsenceArchive::monthAbsences(*db, 2025, 2);
    QVERIFY(february);
    QCOMPARE(february->size(), 2);
    // Indexed first by worker and then by day of the month, with only February's days kept: the
    // period from 28 January to 2 February gives days 1 and 2, and its January days do not appear
    // as 28 to 31.
    const auto index = AbsenceArchive::indexByDay(february.value(), 2025, 2);
    QCOMPARE(index.value(1).keys().size(), 2); // 1 and 2 February
    QVERIFY(index.value(1).contains(2) && !index.value(1).contains(3));
    QCOMPARE(index.value(2).keys().size(), 2); // 27 and 28 February
    // A month without absences is an empty list and not an error.
    QCOMPARE(AbsenceArchive::monthAbsences(*db, 2025, 4)->size(), 0);

    // 4 March is the last day of the period and still counts; 5 March does not. A day without an
    // absence is a successful result holding no value, so the result and the optional inside it
    // are two separate checks.
    QCOMPARE(AbsenceArchive::absenceOn(*db, 2, QDate(2025, 3, 4)).value()->kind, QStringLiteral("Ferie Anno Corrente"));
    QVERIFY(!AbsenceArchive::absenceOn(*db, 2, QDate(2025, 3, 5)).value().has_value());
    QVERIFY(!AbsenceArchive::absenceOn(*db, 1, QDate(2025, 3, 4)).value().has_value());
}

QTEST_GUILESS_MAIN(TestAbsenceArchive)
#include "tst_absence_archive.moc"

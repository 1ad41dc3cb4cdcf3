/*
 * Tests the monthly card from the storage up: moving between cards, adding, modifying, annulling
 * and deleting them, filling them from weekly patterns, and what happens when two stations work on
 * one month. Each test runs per storage backend on an infobase fetched for it; a Station bundles a
 * connection, its cursors, the two page arrays and the Workcard that fills them. Rows are often
 * inserted directly, then requery and load make the card see them. An edit of the card runs from a
 * begin call to confirm or annul, and the transaction level shows whether it was closed.
 */
#include "common/TestInfoBase.h"

#include "archives/AbsenceArchive.h"
#include "archives/WishArchive.h"
#include "archives/WeeklyPattern.h"
#include "infobase/BaseIdentity.h"
#include "infobase/Cursor.h"
#include "infobase/EditScope.h"
#include "infobase/Schema.h"
#include "roster/Assignment.h"
#include "roster/CardStore.h"
#include "roster/RosterCheck.h"
#include "roster/Workcard.h"
#include "roster/WorkerShifts.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One station: its own connection, cursors and arrays, like a session.
struct Station
{
    // The cursors are opened and the user set before a test touches the card; confirm writes this
    // user into createdby, where a test reads it back.
    explicit Station(std::unique_ptr<Database> database)
        : db(std::move(database))
        , monthcrd(*db, QStringLiteral("monthcrd"))
        , employee(*db, QStringLiteral("employee"))
        , card(*db, monthcrd, employee, wt, wtk, dd)
    {
        (void)monthcrd.open(QStringLiteral("v1"));
        (void)employee.open(QStringLiteral("v1"));
        card.user = QStringLiteral("OPERATORE");
    }
    // The order of the fields matters: members are built in the order declared and destroyed in
    // reverse. The cursors take the connection, and the card takes the connection, the cursors and
    // the arrays, so it has to come last.
    std::unique_ptr<Database> db;
    Cursor monthcrd;
    Cursor employee;
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard card;
};

// Fills all 31 day fields of both pages, g for A and k for B, whatever the length of the month.
// The given text goes into day 1, column 1 of A; the rest is encoded blank. howmany and the stamps
// are left unset, so a card made here counts as saved 0 times.
Record cardRecord(int year, int month, const QString& morningGuardDay1 = {})
{
    Record r(&Schema::monthcrd());
    r.setValue(QStringLiteral("anno"), year);
    r.setValue(QStringLiteral("mese"), month);
    DayArray days;
    days.setText(1, 1, morningGuardDay1);
    for (int d = 1; d <= 31; ++d) {
        r.setValue(Schema::dayField(QLatin1Char('g'), d), CardStore::encodeDay(days, d));
        r.setValue(Schema::dayField(QLatin1Char('k'), d), CardStore::encodeDay(DayArray(), d));
    }
    return r;
}

// mondayA becomes wd01, the Monday entry of page A in the worker's weekly pattern. The first name
// is stored as NOME, while the cells filled from the pattern read "ROSSI Nome".
Record workerRecord(qint64 code, const QString& surname, const QString& mondayA)
{
    Record r(&Schema::employee());
    r.setValue(QStringLiteral("codice"), code);
    r.setValue(QStringLiteral("tcognome"), surname);
    r.setValue(QStringLiteral("tnome"), QStringLiteral("NOME"));
    r.setValue(QStringLiteral("wd01"), mondayA);
    return r;
}

const QDateTime kNow(QDate(2019, 9, 7), QTime(10, 30, 0));

} // namespace

class TestWorkcard : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls the _data slot before its test and runs the test once per row, so each test
    // below is repeated for the backends listed by TestInfoBase.
    void navigation_data() { backends(); }
    void navigation();
    void newCardStampsAndDuplicate_data() { backends(); }
    void newCardStampsAndDuplicate();
    void modifyAnnulAndDelete_data() { backends(); }
    void modifyAnnulAndDelete();
    void generationOverwritesOnlyCoveredSlots_data() { backends(); }
    void generationOverwritesOnlyCoveredSlots();
    void generationFollowsRotationsAndAbsences_data() { backends(); }
    void generationFollowsRotationsAndAbsences();
    void secondStationConfirmFails_data() { backends(); }
    void secondStationConfirmFails();
    void twoStationsAddingOneMonthStoreOneCard_data() { backends(); }
    void twoStationsAddingOneMonthStoreOneCard();
    void failedDeletionKeepsTheCardShown_data() { backends(); }
    void failedDeletionKeepsTheCardShown();
    void deletingACardGoneElsewhereSaysSo_data() { backends(); }
    void deletingACardGoneElsewhereSaysSo();
    void periodsOutsideTheCalendarAreRefused_data() { backends(); }
    void periodsOutsideTheCalendarAreRefused();
    void refusalsAndFallbacksShowTheCardAsItIs_data() { backends(); }
    void refusalsAndFallbacksShowTheCardAsItIs();
    void aConflictReloadsTheStoredCardWithOwnChangesOnTop_data() { backends(); }
    void aConflictReloadsTheStoredCardWithOwnChangesOnTop();
    void absentWorkersLeaveTheirDaysAway_data() { backends(); }
    void absentWorkersLeaveTheirDaysAway();
    void aDayNotAvailableIsLeftLikeADayAway_data() { backends(); }
    void aDayNotAvailableIsLeftLikeADayAway();
    void theCheckReadsTheCardOfTheMonthBefore_data() { backends(); }
    void theCheckReadsTheCardOfTheMonthBefore();
    void calendarSequenceNeverGoesBack_data() { backends(); }
    void calendarSequenceNeverGoesBack();
    void theCardDropsOnlyItsOwnEdit_data();
    void theCardDropsOnlyItsOwnEdit();

private:
    void backends()
    {
        QTest::addColumn<QString>("backend");
        for (const QString& b : TestInfoBase::backends())
            QTest::newRow(qPrintable(b)) << b;
    }
};

// The navigation list runs from the newest card to the oldest: March is 1, February 2, January 3.
// previous() therefore moves to a later month and next() to an earlier one.
void TestWorkcard::navigation()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    for (int m : { 2, 1, 3 })
        QVERIFY(s.db->insert(cardRecord(2019, m, QStringLiteral("M%1").arg(m))));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());

    QCOMPARE(s.card.navTotal(), 3);
    // The box and the counter name the card shown, here the earliest, where the table stood.
    QCOMPARE(s.card.month(), 1);
    QCOMPARE(s.card.navIndex(), QStringLiteral(" 01 - 2019"));
    QCOMPARE(s.card.navCurrent(), 3);
    QCOMPARE(s.card.previous(), Workcard::Move::Moved);
    QCOMPARE(s.card.previous(), Workcard::Move::Moved);
    QCOMPARE(s.card.navIndex(), QStringLiteral(" 03 - 2019"));
    QCOMPARE(s.card.navCurrent(), 1);
    QCOMPARE(s.card.next(), Workcard::Move::Moved);
    QCOMPARE(s.card.month(), 2);
    QCOMPARE(s.wt.text(1, 1).trimmed(), QStringLiteral("M2"));
    QCOMPARE(s.card.navCurrent(), 2);
    QCOMPARE(s.card.previous(), Workcard::Move::Moved);
    QCOMPARE(s.card.month(), 3);
    // On the newest card the first Previous stays silently, the second says so.
    QCOMPARE(s.card.previous(), Workcard::Move::Moved);
    QCOMPARE(s.card.month(), 3);
    QCOMPARE(s.card.previous(), Workcard::Move::FirstCard);
    QCOMPARE(s.card.month(), 3);
    QCOMPARE(s.card.next(), Workcard::Move::Moved);
    QCOMPARE(s.card.next(), Workcard::Move::Moved);
    QCOMPARE(s.card.month(), 1);
    // At this end the refusal comes at once: next() from January has no silent step, unlike
    // previous() from March.
    QCOMPARE(s.card.next(), Workcard::Move::LastCard);
    QCOMPARE(s.card.month(), 1);
    QCOMPARE(s.card.navCurrent(), 3);

    // The box chooses an entry without moving the counter; a card deleted meanwhile leads to the earliest.
    QVERIFY(s.card.chooseNavEntry(1));
    // Entries count from 0, so entry 1 is February. Choosing sets the box; showNavEntry brings the
    // card up, and the counter still says 3 from the last move.
    s.card.showNavEntry();
    QCOMPARE(s.card.month(), 2);
    QCOMPARE(s.card.navCurrent(), 3);
    // The row is marked deleted behind the card's back, so the list still offers March as entry 0
    // and the missing card is noticed when it is to be shown.
    QVERIFY(s.db->exec(QStringLiteral("UPDATE monthcrd SET deleted = 1 WHERE mese = 3")));
    QVERIFY(s.card.chooseNavEntry(0));
    s.card.showNavEntry();
    QCOMPARE(s.card.month(), 1);
}

// Follows a card from its creation through a duplicate month to a later modification. The stored
// row is read back with readRow as well, since the arrays alone would not show what was written.
void TestWorkcard::newCardStampsAndDuplicate()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(s.db->insert(workerRecord(1, QStringLiteral("ROSSI"), QStringLiteral("Mattino Guardia"))));
    QVERIFY(s.db->insert(cardRecord(2019, 12)));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());
    s.monthcrd.first();

    // The next month of December is January of the next year, and it starts blank.
    QVERIFY(s.card.beginNextMonth());
    QCOMPARE(s.card.mode(), Workcard::Mode::Adding);
    QCOMPARE(s.db->transactionLevel(), 1);
    QCOMPARE(s.card.year(), 2020);
    QCOMPARE(s.card.month(), 1);
    QVERIFY(s.wt == DayArray() || s.wt.text(1, 1).trimmed().isEmpty());
    QVERIFY(s.card.generateIntoArrays());
    QCOMPARE(s.wt.text(6, 1), QStringLiteral("ROSSI Nome")); // 6 January 2020 is a Monday
    // 50 characters go into a cell that keeps 39; the check on g31 below expects the cut text.
    QVERIFY(s.card.setCell('A', 31, 4, QString(50, QLatin1Char('n'))));
    QVERIFY(s.card.confirm(kNow));
    QCOMPARE(s.card.mode(), Workcard::Mode::Looking);
    QCOMPARE(s.db->transactionLevel(), 0);

    auto stored = s.db->readRow(Schema::monthcrd(), s.monthcrd.recno());
    QVERIFY(stored);
    QCOMPARE(stored->integer(QStringLiteral("howmany")), 1);
    QCOMPARE(stored->dateTime(QStringLiteral("created")), kNow);
    QCOMPARE(stored->dateTime(QStringLiteral("modify")), kNow);
    QCOMPARE(stored->trimmed(QStringLiteral("createdby")), QStringLiteral("OPERATORE"));
    QCOMPARE(stored->text(QStringLiteral("g06")).left(39).trimmed(), QStringLiteral("ROSSI Nome"));
    // The cells of a day lie in one string: column 1 takes the first 39 characters, column 3
    // starts at 79 and column 4 at 119, each 39 wide.
    QCOMPARE(stored->text(QStringLiteral("g31")).mid(119, 39), QString(39, QLatin1Char('n')));
    for (int d = 1; d <= 31; ++d)
        QCOMPARE(stored->text(Schema::dayField(QLatin1Char('k'), d)), QString(254, QLatin1Char(' ')));

    // A second card of January 2020 is refused and stays in Adding until its month is changed.
    QVERIFY(s.card.beginNextMonth()); // from January: February
    QVERIFY(s.card.setMonth(1));
    auto refused = s.card.confirm(kNow);
    QCOMPARE(refused.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(refused.message(), QStringLiteral("Scheda Lavoro Mensile già presente."));
    QCOMPARE(s.card.mode(), Workcard::Mode::Adding);
    // The refusal keeps the edit and its transaction open, so the operator can pick another month
    // and confirm again without typing anything twice.
    QCOMPARE(s.db->transactionLevel(), 1);
    QVERIFY(s.card.setMonth(3));
    QVERIFY(s.card.confirm(kNow));
    QCOMPARE(s.db->count(QStringLiteral("monthcrd")).value(), 3);

    // Modifying a card keeps its own month without a duplicate; each save adds one.
    QVERIFY(s.card.beginModify());
    QVERIFY(s.card.confirm(kNow.addSecs(60)));
    QCOMPARE(s.card.card().integer(QStringLiteral("howmany")), 2);
    QCOMPARE(s.card.card().dateTime(QStringLiteral("created")), kNow);
    QCOMPARE(s.card.card().dateTime(QStringLiteral("modify")), kNow.addSecs(60));

    // Without the right nothing begins.
    s.card.mayNew = false;
    QCOMPARE(s.card.beginNew(QDate(2021, 5, 1)).kind(), ErrorKind::Refused);
    QCOMPARE(s.card.mode(), Workcard::Mode::Looking);
}

// Shows where each way out of an edit leaves the card: annulling a modification stays on the same
// month, annulling an insertion falls back to the earliest card, deleting goes to the month
// before.
void TestWorkcard::modifyAnnulAndDelete()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    for (int m : { 5, 6, 7 })
        QVERIFY(s.db->insert(cardRecord(2018, m, QStringLiteral("STORED %1").arg(m))));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());
    QVERIFY(s.card.goToCard(2018, 6));
    s.card.GetData();

    // An annulled modification shows the stored rows, not the discarded ones.
    QVERIFY(s.card.beginModify());
    QVERIFY(s.card.setCell('A', 1, 1, QStringLiteral("CHANGED")));
    QVERIFY(s.card.setNote(QStringLiteral("nota")));
    // annul must undo three things: the array cell, the note in the record and the open
    // transaction. The card then shows the stored June, so "STORED 6" comes back instead of
    // CHANGED.
    s.card.annul();
    QCOMPARE(s.card.mode(), Workcard::Mode::Looking);
    QCOMPARE(s.db->transactionLevel(), 0);
    QCOMPARE(s.card.month(), 6);
    QCOMPARE(s.wt.text(1, 1).trimmed(), QStringLiteral("STORED 6"));
    QCOMPARE(s.card.card().trimmed(QStringLiteral("annota")), QString());

    // An annulled insertion leaves no card and shows the earliest one.
    QVERIFY(s.card.beginNew(QDate(2030, 1, 1)));
    s.card.annul();
    QCOMPARE(s.card.month(), 5);
    QCOMPARE(s.db->count(QStringLiteral("monthcrd")).value(), 3);

    // Deleting a card moves to the one of the preceding month.
    QVERIFY(s.card.goToCard(2018, 7));
    QVERIFY(s.card.deleteCurrent());
    QCOMPARE(s.card.month(), 6);
    QCOMPARE(s.db->count(QStringLiteral("monthcrd")).value(), 2);
    QVERIFY(s.card.goToCard(2018, 5));
    QVERIFY(s.card.deleteCurrent());
    QCOMPARE(s.card.month(), 6); // nothing precedes the earliest: its successor stays
}

// Generation writes a slot when a worker's pattern covers it and leaves the others alone. ROSSI
// has the Monday night guard, so on Monday 1 July column 3 changes from ALSO BY HAND to his name
// while column 1 keeps BY HAND.
void TestWorkcard::generationOverwritesOnlyCoveredSlots()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(s.db->insert(workerRecord(1, QStringLiteral("ROSSI"), QStringLiteral("Notte Guardia"))));
    Record hand = cardRecord(2019, 7, QStringLiteral("BY HAND"));
    DayArray days;
    days.setText(1, 1, QStringLiteral("BY HAND"));
    days.setText(1, 3, QStringLiteral("ALSO BY HAND"));
    hand.setValue(QStringLiteral("g01"), CardStore::encodeDay(days, 1));
    // A starting count of 4 lets the check for 5 prove that generation adds to the stored count
    // instead of starting from 1.
    hand.setValue(QStringLiteral("howmany"), 4);
    QVERIFY(s.db->insert(hand));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());
    s.card.showNavEntry();

    // makeTurn runs outside an edit: it generates, stores the card with its stamps and leaves no
    // transaction open, so no confirm follows.
    QVERIFY(s.card.makeTurn(kNow));
    QCOMPARE(s.db->transactionLevel(), 0);
    auto stored = s.db->readRow(Schema::monthcrd(), s.monthcrd.recno());
    QCOMPARE(stored->text(QStringLiteral("g01")).left(39).trimmed(), QStringLiteral("BY HAND"));
    QCOMPARE(stored->text(QStringLiteral("g01")).mid(79, 39).trimmed(),
        QStringLiteral("ROSSI Nome")); // 1 July 2019 is a Monday
    QCOMPARE(stored->integer(QStringLiteral("howmany")), 5);
    QCOMPARE(stored->trimmed(QStringLiteral("modifyby")), QStringLiteral("OPERATORE"));
}

// The cells that differ, named so that a failure says where: "A 12/2: VERDI Nome instead of A MANO".
static QStringList differences(char page, const DayArray& got, const DayArray& expected)
{
    QStringList out;
    for (int d = 1; d <= 31; ++d) {
        for (int c : { 1, 2, 3, 4, 6, 7 }) {
            // Both texts are trimmed, so padding from the stored form is no difference. Column 5
            // is not compared. An empty list means the compared cells agree.
            if (got.text(d, c).trimmed() != expected.text(d, c).trimmed())
                out << QStringLiteral("%1 %2/%3: %4 instead of %5")
                           .arg(QLatin1Char(page))
                           .arg(d)
                           .arg(c)
                           .arg(got.text(d, c).trimmed(), expected.text(d, c).trimmed());
        }
    }
    return out;
}

// Compares generation with an expected card worked out by hand, twice: once for the whole staff in
// one call and once worker by worker. The patterns overlap, so the result depends on the order of
// the codes and on who is away.
void TestWorkcard::generationFollowsRotationsAndAbsences()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    // ROSSI: Monday morning guard in week 1 of a three-week cycle begun on Monday 6 January 2025, the
    // night guard in week 2, B's morning service in week 3.
    QVERIFY(s.db->insert(workerRecord(1, QStringLiteral("ROSSI"), QStringLiteral("Mattino Guardia"))));
    Cursor rotation(*s.db, QStringLiteral("rotation"));
    QVERIFY(rotation.open(QStringLiteral("v1")));
    WeeklyPattern::Rotation cycle;
    cycle.codice = 1;
    cycle.start = QDate(2025, 1, 6);
    cycle.later = { WeeklyPattern::Week {}, WeeklyPattern::Week {} };
    // later[0] is week 2 and later[1] week 3; week 1 is the pattern in the worker's own record.
    // Within a week entry 0 is Monday at A and entry 7 Monday at B.
    cycle.later[0][0] = QStringLiteral("Notte Guardia");
    cycle.later[1][7] = QStringLiteral("Mattino Servizio");
    QVERIFY(WeeklyPattern::saveRotation(rotation, cycle));
    // BIANCHI: the afternoon guard every day, away 10 to 12 February. VERDI, a higher code: the
    // Wednesday afternoon guard, away on Wednesday 5 February.
    Record bianchi = workerRecord(2, QStringLiteral("BIANCHI"), {});
    for (int d = 1; d <= 7; ++d)
        bianchi.setValue(WeeklyPattern::field(0, d), QStringLiteral("Pomeriggio Guardia"));
    QVERIFY(s.db->insert(bianchi));
    Record verdi = workerRecord(3, QStringLiteral("VERDI"), {});
    verdi.setValue(QStringLiteral("wd03"), QStringLiteral("Pomeriggio Guardia"));
    QVERIFY(s.db->insert(verdi));
    Cursor absence(*s.db, QStringLiteral("absence"));
    QVERIFY(absence.open(QStringLiteral("v1")));
    Absence sick;
    sick.codice = 2;
    sick.from = QDate(2025, 2, 10);
    sick.to = QDate(2025, 2, 12);
    sick.kind = QStringLiteral("Malattia");
    QVERIFY(AbsenceArchive::save(absence, sick));
    Absence leave;
    leave.codice = 3;
    leave.from = QDate(2025, 2, 5);
    leave.to = QDate(2025, 2, 5);
    leave.kind = QStringLiteral("Giorno di Recupero");
    QVERIFY(AbsenceArchive::save(absence, leave));

    // February 2025: Mondays 3, 10, 17, 24 fall in weeks 2, 3, 1, 2 of the cycle.
    DayArray wt, wtk;
    // 3 February is 4 weeks after the start, and 4 mod 3 = 1 makes it week 2, the night guard. The
    // 10th gives 5 mod 3 = 2, week 3, at B; the 17th gives 0, week 1; the 24th gives 1, week 2
    // again.
    wt.setText(3, 3, QStringLiteral("ROSSI Nome"));
    wt.setText(24, 3, QStringLiteral("ROSSI Nome"));
    wtk.setText(10, 6, QStringLiteral("ROSSI Nome"));
    wt.setText(17, 1, QStringLiteral("ROSSI Nome"));
    // BIANCHI fills the column first, then VERDI replaces him on Wednesdays because the higher
    // code is written later. On the 5th VERDI is away, so BIANCHI keeps the slot; on the 12th
    // BIANCHI is away and VERDI takes it alone.
    for (int d = 1; d <= 28; ++d)
        wt.setText(d, 2, QStringLiteral("BIANCHI Nome"));
    for (int d : { 12, 19, 26 })
        wt.setText(d, 2, QStringLiteral("VERDI Nome"));
    // Typed before the generation: the slots of days nobody present covers keep it.
    for (int d : { 10, 11 })
        wt.setText(d, 2, QStringLiteral("A MANO"));

    QVERIFY(s.card.load());
    const auto typeByHand = [&] {
        for (int d : { 10, 11 })
            QVERIFY(s.card.setCell('A', d, 2, QStringLiteral("A MANO")));
    };
    QVERIFY(s.card.beginNew(QDate(2025, 2, 1)));
    typeByHand();
    QVERIFY(s.card.generateIntoArrays());
    QCOMPARE(differences('A', s.wt, wt), QStringList());
    QCOMPARE(differences('B', s.wtk, wtk), QStringList());
    // The card marks a worker named on a day of absence, and only then.
    QCOMPARE(s.card.absenceOf(11, QStringLiteral("  bianchi nome ")),
        QStringLiteral("Malattia dal 10-02-2025 al 12-02-2025"));
    QCOMPARE(s.card.absenceOf(13, QStringLiteral("BIANCHI Nome")), QString());
    QCOMPARE(s.card.absenceOf(5, QStringLiteral("VERDI Nome")),
        QStringLiteral("Giorno di Recupero dal 05-02-2025 al 05-02-2025"));
    s.card.annul();

    // Adding the workers one by one gives the same card.
    QVERIFY(s.card.beginNew(QDate(2025, 2, 1)));
    typeByHand();
    // Ascending codes matter here: VERDI must come after BIANCHI to take the Wednesdays, as in the
    // run over the whole staff.
    for (qint64 code : { 1, 2, 3 })
        QVERIFY(s.card.addWorker(code));
    // An unknown code is refused and leaves the arrays as they were, which the two comparisons
    // after it confirm.
    QCOMPARE(s.card.addWorker(42).kind(), ErrorKind::NotFound);
    QCOMPARE(differences('A', s.wt, wt), QStringList());
    QCOMPARE(differences('B', s.wtk, wtk), QStringList());
    s.card.annul();
}

// Both stations begin from the same stored row. The first confirm changes it, so the second must
// be refused rather than overwrite work it has not seen.
void TestWorkcard::secondStationConfirmFails()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect());
    Station two(ib->connect());
    QVERIFY(one.db->insert(cardRecord(2019, 9, QStringLiteral("ORIGINAL"))));
    for (Station* s : { &one, &two }) {
        QVERIFY(s->monthcrd.requery());
        QVERIFY(s->card.load());
        s->card.showNavEntry();
        QVERIFY(s->card.beginModify());
    }
    QVERIFY(one.card.setCell('A', 1, 1, QStringLiteral("FIRST STATION")));
    QVERIFY(two.card.setCell('A', 1, 1, QStringLiteral("SECOND STATION")));
    QVERIFY(one.card.confirm(kNow));

    const DayArray before = two.wt;
    auto failed = two.card.confirm(kNow);
    QCOMPARE(failed.kind(), ErrorKind::Conflict);
    QCOMPARE(two.card.mode(), Workcard::Mode::Editing);
    QCOMPARE(two.db->transactionLevel(), 1);
    QVERIFY(two.wt == before);

    two.card.annul();
    QCOMPARE(two.wt.text(1, 1).trimmed(), QStringLiteral("FIRST STATION"));
    QCOMPARE(two.card.card().integer(QStringLiteral("howmany")), 1);
}

// Neither station can see the other's unsaved card, so both beginNew calls succeed and the clash
// appears at the second confirm. The refusal is DuplicateKey rather than Conflict, because no
// stored row changed under an edit.
void TestWorkcard::twoStationsAddingOneMonthStoreOneCard()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station a(ib->connect(QStringLiteral("a")));
    Station b(ib->connect(QStringLiteral("b")));
    QVERIFY(a.card.load());
    QVERIFY(b.card.load());
    QVERIFY(a.card.beginNew(QDate(2024, 10, 1)));
    QVERIFY(b.card.beginNew(QDate(2024, 10, 1)));
    QVERIFY(a.card.confirm(QDateTime(QDate(2024, 10, 1), QTime(8, 0))));
    const auto second = b.card.confirm(QDateTime(QDate(2024, 10, 1), QTime(8, 0, 1)));
    QCOMPARE(second.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(second.message(), QStringLiteral("Scheda Lavoro Mensile già presente."));
    QCOMPARE(b.card.mode(), Workcard::Mode::Adding);
    QCOMPARE(a.db->count(QStringLiteral("monthcrd")).value(), 1);
}

// A deletion is checked against the row as this station last read it. September is changed
// elsewhere in between, so it is refused with Conflict, and the card shown and the three rows
// stay.
void TestWorkcard::failedDeletionKeepsTheCardShown()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(QStringLiteral("one")));
    Station two(ib->connect(QStringLiteral("two")));
    for (int m : { 8, 9, 10 })
        QVERIFY(one.db->insert(cardRecord(2019, m, QStringLiteral("M%1").arg(m))));
    QVERIFY(one.monthcrd.requery());
    QVERIFY(one.card.load());
    QVERIFY(one.monthcrd.seek(CardStore::cardKey(2019, 9), Cursor::Match::Exact));
    // Another station changes September meanwhile: the deletion is refused.
    QVERIFY(two.monthcrd.requery());
    QVERIFY(two.monthcrd.seek(CardStore::cardKey(2019, 9), Cursor::Match::Exact));
    two.monthcrd.setValue(QStringLiteral("annota"), QStringLiteral("altrove"));
    QVERIFY(two.monthcrd.commit());
    QCOMPARE(one.card.deleteCurrent().kind(), ErrorKind::Conflict);
    QCOMPARE(one.card.month(), 9);
    QCOMPARE(one.db->count(QStringLiteral("monthcrd")).value(), 3);
}

// The counterpart of the conflict above: the row is gone, not changed, so the answer is NotFound
// with its own message.
void TestWorkcard::deletingACardGoneElsewhereSaysSo()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(QStringLiteral("one")));
    Station two(ib->connect(QStringLiteral("two")));
    QVERIFY(one.db->insert(cardRecord(2019, 9, QStringLiteral("M9"))));
    QVERIFY(one.monthcrd.requery());
    QVERIFY(one.card.load());
    QVERIFY(one.card.goToCard(2019, 9));
    QVERIFY(two.monthcrd.requery());
    QVERIFY(two.monthcrd.seek(CardStore::cardKey(2019, 9), Cursor::Match::Exact));
    two.monthcrd.markDeleted();
    QVERIFY(two.monthcrd.commit());
    // Trying again later could never succeed: the refusal says the card is gone.
    const auto r = one.card.deleteCurrent();
    QCOMPARE(r.kind(), ErrorKind::NotFound);
    QCOMPARE(r.message(), QStringLiteral("La Scheda Lavoro Mensile è già stata eliminata da un'altra stazione."));
}

// Years run from 1 to 9999. A stored card of year 0 stays readable, but generation, adding a
// worker and confirming are refused until it gets a valid year, and the refusals leave the array
// as it was.
void TestWorkcard::periodsOutsideTheCalendarAreRefused()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(s.db->insert(workerRecord(1, QStringLiteral("ROSSI"), QStringLiteral("Mattino Guardia"))));
    QVERIFY(s.db->insert(cardRecord(0, 9, QStringLiteral("ANNO ZERO")))); // stored by an older version
    QVERIFY(s.db->insert(cardRecord(9999, 12)));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());

    // A card of year 0 can be looked at, not generated: there is no weekday to take a pattern from.
    QVERIFY(s.card.goToCard(0, 9));
    s.card.GetData();
    const DayArray before = s.wt;
    auto turn = s.card.makeTurn(kNow);
    QCOMPARE(turn.kind(), ErrorKind::Invalid);
    QCOMPARE(turn.message(), QStringLiteral("Anno non valido: indicare un anno da 1 a 9999."));
    QVERIFY(s.wt == before);
    QCOMPARE(s.db->transactionLevel(), 0);
    DayArray wt, wtk;
    // The assignment step is also called directly: for year 0 it leaves wt blank, so the rule does
    // not rest on the check in makeTurn alone.
    Assignment::assign(
        Assignment::staffMember(workerRecord(1, QStringLiteral("ROSSI"), QStringLiteral("Mattino Guardia"))),
        0,
        9,
        wt,
        wtk);
    QVERIFY(wt == DayArray());

    // Modified, it is stored only once it has a year of the calendar.
    QVERIFY(s.card.beginModify());
    // The setters refuse 0, 10000 and 13, so the card still has its stored year 0 when the calls
    // below are refused.
    QVERIFY(!s.card.setYear(0));
    QVERIFY(!s.card.setYear(10000));
    QVERIFY(!s.card.setMonth(13));
    QCOMPARE(s.card.generateIntoArrays().kind(), ErrorKind::Invalid);
    QVERIFY(!s.card.addWorker(1));
    QVERIFY(s.wt == before);
    QCOMPARE(s.card.confirm(kNow).message(), QStringLiteral("Anno non valido: indicare un anno da 1 a 9999."));
    QCOMPARE(s.card.mode(), Workcard::Mode::Editing);
    QVERIFY(s.card.setYear(2019));
    QVERIFY(s.card.confirm(kNow));

    // December 9999 has no next month.
    QVERIFY(s.card.goToCard(9999, 12));
    // The next month would be January 10000, past the last year allowed. It is refused without an
    // edit being left open, so mode and transaction level read as before.
    QCOMPARE(s.card.beginNextMonth().kind(), ErrorKind::Invalid);
    QCOMPARE(s.card.mode(), Workcard::Mode::Looking);
    QCOMPARE(s.db->transactionLevel(), 0);
    QCOMPARE(s.db->count(QStringLiteral("monthcrd")).value(), 2);
}

// After a refusal or a fallback the record, the arrays, the box and the counter must still agree
// on the card really shown.
void TestWorkcard::refusalsAndFallbacksShowTheCardAsItIs()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    for (int m : { 1, 2, 3 })
        QVERIFY(s.db->insert(cardRecord(2019, m, QStringLiteral("M%1").arg(m))));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());
    QVERIFY(s.card.previous() == Workcard::Move::Moved && s.card.previous() == Workcard::Move::Moved);
    QCOMPARE(s.card.month(), 3);

    // A refused confirm of a second March stamps nothing on the card that was never stored.
    QVERIFY(s.card.beginNew(QDate(2019, 3, 20)));
    // beginNew takes the month from its date, so the 20th still clashes with the stored March. The
    // stamps are checked on the card's own record, since keeping them after the refusal would show
    // a save count of 1 for a card never stored.
    QCOMPARE(s.card.confirm(kNow).kind(), ErrorKind::DuplicateKey);
    QCOMPARE(s.card.card().trimmed(QStringLiteral("createdby")), QString());
    QCOMPARE(s.card.card().trimmed(QStringLiteral("modifyby")), QString());
    QVERIFY(!s.card.card().dateTime(QStringLiteral("created")).isValid());
    QCOMPARE(s.card.card().integer(QStringLiteral("howmany")), 0);
    // The annulled insertion shows the earliest card, and the box and the counter say so.
    s.card.annul();
    QCOMPARE(s.card.month(), 1);
    QCOMPARE(s.card.navIndex(), QStringLiteral(" 01 - 2019"));
    QCOMPARE(s.card.navCurrent(), 3);

    // So does the move to a card another station deleted meanwhile.
    QVERIFY(s.db->exec(QStringLiteral("UPDATE monthcrd SET deleted = 1, rowversion = rowversion + 1 WHERE mese = 3")));
    // The first step goes to February, the second meets the deleted March and falls back to
    // January. The result is Moved both times, and January keeps its place 3 although March is
    // gone.
    QCOMPARE(s.card.previous(), Workcard::Move::Moved);
    QCOMPARE(s.card.previous(), Workcard::Move::Moved);
    QCOMPARE(s.card.month(), 1);
    QCOMPARE(s.card.navIndex(), QStringLiteral(" 01 - 2019"));
    QCOMPARE(s.card.navCurrent(), 3);
    // And the reload of a card on view that another station deleted.
    QCOMPARE(s.card.previous(), Workcard::Move::Moved);
    QCOMPARE(s.card.month(), 2);
    QVERIFY(s.db->exec(QStringLiteral("UPDATE monthcrd SET deleted = 1, rowversion = rowversion + 1 WHERE mese = 2")));
    s.card.reload();
    QCOMPARE(s.card.month(), 1);
    QCOMPARE(s.wt.text(1, 1).trimmed(), QStringLiteral("M1"));
    QCOMPARE(s.card.navIndex(), QStringLiteral(" 01 - 2019"));
    QCOMPARE(s.card.navCurrent(), 3);
    QVERIFY(s.db->exec(QStringLiteral("UPDATE monthcrd SET deleted = 0, rowversion = rowversion + 1 WHERE mese = 2")));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.goToCard(2019, 1));

    // A note keeps 39 characters after its leading blanks, as the card stores it.
    QVERIFY(s.card.beginModify());
    QVERIFY(s.card.setCell('A', 2, 4, QStringLiteral("   ") + QString(45, QLatin1Char('n'))));
    // The 3 blanks go first, then the 45 letters are cut to 39. Cutting first would leave 36.
    QCOMPARE(s.wt.text(2, 4), QString(39, QLatin1Char('n')));
    // A refused modification keeps the stamps of the last save too.
    const QDateTime stored = s.card.card().dateTime(QStringLiteral("modify"));
    QVERIFY(s.db->exec(QStringLiteral("UPDATE monthcrd SET annota = ?, rowversion = rowversion + 1 WHERE mese = 1"),
        { QStringLiteral("altrove") }));
    QCOMPARE(s.card.confirm(kNow).kind(), ErrorKind::Conflict);
    QCOMPARE(s.card.card().dateTime(QStringLiteral("modify")), stored);
    QCOMPARE(s.card.card().integer(QStringLiteral("howmany")), 0);
}

// After a conflict the card is put together from three states: the row both stations began with,
// the row now stored and the cells typed here. A change made on one side is taken over; one made
// on both with different text keeps this station's and is reported as contested.
void TestWorkcard::aConflictReloadsTheStoredCardWithOwnChangesOnTop()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(QStringLiteral("one")));
    Station two(ib->connect(QStringLiteral("two")));
    Record stored = cardRecord(2019, 9, QStringLiteral("BASE"));
    stored.setValue(QStringLiteral("annota"), QStringLiteral("nota"));
    QVERIFY(one.db->insert(stored));
    for (Station* s : { &one, &two }) {
        QVERIFY(s->monthcrd.requery());
        QVERIFY(s->card.load());
        s->card.showNavEntry();
        QVERIFY(s->card.beginModify());
    }
    // Four cases follow: A 1/1 changed here alone, B 3/7 there alone, A 4/6 the same on both
    // sides, A 2/3 and the note different on both.
    QVERIFY(one.card.setCell('A', 1, 1, QStringLiteral("ONLY HERE")));
    QVERIFY(one.card.setCell('A', 2, 3, QStringLiteral("BOTH, HERE")));
    QVERIFY(one.card.setCell('A', 4, 6, QStringLiteral("SAME ON BOTH")));
    QVERIFY(one.card.setNote(QStringLiteral("nota di qui")));
    QVERIFY(two.card.setCell('A', 2, 3, QStringLiteral("BOTH, THERE")));
    QVERIFY(two.card.setCell('A', 4, 6, QStringLiteral("SAME ON BOTH")));
    QVERIFY(two.card.setCell('B', 3, 7, QStringLiteral("ONLY THERE")));
    QVERIFY(two.card.setNote(QStringLiteral("nota di là")));
    QVERIFY(two.card.confirm(kNow));
    QCOMPARE(one.card.confirm(kNow).kind(), ErrorKind::Conflict);

    auto contested = one.card.reloadAndReapply();
    QVERIFY(contested);
    // Two entries: cell A 2/3 and the note. A 4/6 was changed twice but to the same text, so there
    // is nothing to choose.
    QCOMPARE(contested->size(), 2);
    const ContestedCell& cell = contested->at(0);
    QCOMPARE(QString(QLatin1Char(cell.page)) + QString::number(cell.day) + QString::number(cell.column),
        QStringLiteral("A23"));
    QCOMPARE(cell.mine, QStringLiteral("BOTH, HERE"));
    QCOMPARE(cell.theirs, QStringLiteral("BOTH, THERE"));
    // The note belongs to no page, so its entry carries page 0; it comes after the cell.
    QCOMPARE(contested->at(1).page, char(0));
    QCOMPARE(contested->at(1).theirs, QStringLiteral("nota di là"));
    QCOMPARE(one.wt.text(1, 1).trimmed(), QStringLiteral("ONLY HERE"));
    QCOMPARE(one.wt.text(2, 3).trimmed(), QStringLiteral("BOTH, HERE"));
    QCOMPARE(one.wt.text(4, 6).trimmed(), QStringLiteral("SAME ON BOTH"));
    QCOMPARE(one.wtk.text(3, 7).trimmed(), QStringLiteral("ONLY THERE"));
    QCOMPARE(one.card.card().text(QStringLiteral("annota")), QStringLiteral("nota di qui"));
    QCOMPARE(one.card.mode(), Workcard::Mode::Editing);
    // The edit stays open on the reloaded row, so the next confirm is measured against what the
    // other station stored.
    QCOMPARE(one.db->transactionLevel(), 1);

    // The other station's note is chosen; the confirm now stores both stations' work.
    QVERIFY(one.card.choose(contested->at(1), true));
    // choose with true takes the stored text, so the note becomes the other station's, while A 2/3
    // was left undecided and keeps this station's.
    QVERIFY(one.card.confirm(kNow.addSecs(60)));
    auto row = one.db->readRow(Schema::monthcrd(), one.monthcrd.recno());
    QVERIFY(row);
    DayArray wt, wtk;
    CardStore::GetData(row.value(), wt, wtk);
    QCOMPARE(wt.text(1, 1).trimmed(), QStringLiteral("ONLY HERE"));
    QCOMPARE(wt.text(2, 3).trimmed(), QStringLiteral("BOTH, HERE"));
    QCOMPARE(wtk.text(3, 7).trimmed(), QStringLiteral("ONLY THERE"));
    QCOMPARE(row->text(QStringLiteral("annota")), QStringLiteral("nota di là"));
    QCOMPARE(row->integer(QStringLiteral("howmany")), 2);

    // A card deleted meanwhile cannot be reloaded: the edits stay as they are.
    QVERIFY(one.card.beginModify());
    QVERIFY(one.card.setCell('A', 9, 1, QStringLiteral("ANCORA")));
    QVERIFY(two.db->exec(QStringLiteral("UPDATE monthcrd SET deleted = 1, rowversion = rowversion + 1")));
    // confirm reports Conflict for a row deleted elsewhere too; the difference shows in
    // reloadAndReapply, which finds nothing to reload and answers NotFound.
    QCOMPARE(one.card.confirm(kNow).kind(), ErrorKind::Conflict);
    QCOMPARE(one.card.reloadAndReapply().kind(), ErrorKind::NotFound);
    QCOMPARE(one.wt.text(9, 1), QStringLiteral("ANCORA"));
    QCOMPARE(one.card.mode(), Workcard::Mode::Editing);
}

// A worker's days away are kept free of his name by copying and by generation alike, and which
// kinds of absence count as away can be set in the options row.
void TestWorkcard::absentWorkersLeaveTheirDaysAway()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    // ROSSI the Monday morning guard, VERDI the Monday night guard; January 2025 made from them.
    QVERIFY(s.db->insert(workerRecord(1, QStringLiteral("ROSSI"), QStringLiteral("Mattino Guardia"))));
    QVERIFY(s.db->insert(workerRecord(2, QStringLiteral("VERDI"), QStringLiteral("Notte Guardia"))));
    // The options row, blank at first, so the default kinds of absence apply. It must exist for
    // the UPDATE of assenze further down to have a row to change.
    QVERIFY(s.db->insert(Record(&Schema::gmemory())));
    QVERIFY(s.card.load());
    QVERIFY(s.card.beginNew(QDate(2025, 1, 1)));
    QVERIFY(s.card.generateIntoArrays());
    QVERIFY(s.card.confirm(kNow));
    // ROSSI sick on Monday 3 and Tuesday 4 February; VERDI on call on Monday 10, a duty, not an absence.
    Cursor absence(*s.db, QStringLiteral("absence"));
    QVERIFY(absence.open(QStringLiteral("v1")));
    QVERIFY(
        AbsenceArchive::save(absence, { 0, 1, QDate(2025, 2, 3), QDate(2025, 2, 4), QStringLiteral("Malattia"), {} }));
    QVERIFY(AbsenceArchive::save(
        absence, { 0, 2, QDate(2025, 2, 10), QDate(2025, 2, 10), QStringLiteral("Turno di Reperibilità"), {} }));
    const auto mondays = [&](int column) {
        QStringList out;
        for (int day : { 3, 10, 17, 24 })
            out << s.wt.text(day, column).trimmed();
        return out;
    };

    // The copy of January leaves ROSSI out of his sick Monday and VERDI on his night.
    QVERIFY(s.card.beginNew(QDate(2025, 2, 1)));
    // The copy goes by weekday, not by date: 3 January 2025 is a Friday, yet Monday 3 February
    // receives VERDI's Monday night. ROSSI's name is left out there because he is sick.
    QVERIFY(s.card.copyPrevious());
    QCOMPARE(mondays(1),
        (QStringList {
            QString(), QStringLiteral("ROSSI Nome"), QStringLiteral("ROSSI Nome"), QStringLiteral("ROSSI Nome") }));
    QCOMPARE(mondays(3), QStringList(4, QStringLiteral("VERDI Nome")));
    QCOMPARE(s.card.absenceOf(10, QStringLiteral("VERDI Nome")), QString());
    const auto verdiAway = [&] {
        auto l = WorkerShifts::listing(
            *s.db, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("VERDI Nome"), 2025, 2);
        // -1 keeps a failed listing apart from a month with no absences.
        return l ? int(l.value().absences.size()) : -1;
    };
    QCOMPARE(verdiAway(), 0); // nor does his month's print call him away
    // Typed by hand on his days away, he leaves them at the next generation.
    QVERIFY(s.card.setCell('A', 3, 1, QStringLiteral("ROSSI Nome")));
    // A Tuesday at B, in lower case: no pattern covers the slot, so generation has to clear it by
    // comparing names, without regard to case.
    QVERIFY(s.card.setCell('B', 4, 2, QStringLiteral("rossi nome")));
    QVERIFY(s.card.confirm(kNow));
    QVERIFY(s.card.makeTurn(kNow));
    QCOMPARE(mondays(1),
        (QStringList {
            QString(), QStringLiteral("ROSSI Nome"), QStringLiteral("ROSSI Nome"), QStringLiteral("ROSSI Nome") }));
    QCOMPARE(s.wtk.text(4, 2).trimmed(), QString());

    // Counted as days away by the options, the on-call day takes VERDI off his night.
    QStringList counted = AbsenceArchive::defaultAwayKinds();
    counted << QStringLiteral("Turno di Reperibilità");
    QVERIFY(s.db->exec(QStringLiteral("UPDATE gmemory SET assenze = ?"), { AbsenceArchive::awayKindsText(counted) }));
    QVERIFY(s.card.makeTurn(kNow));
    QCOMPARE(mondays(3),
        (QStringList {
            QStringLiteral("VERDI Nome"), QString(), QStringLiteral("VERDI Nome"), QStringLiteral("VERDI Nome") }));
    QCOMPARE(verdiAway(), 1);
}

// Two wishes of different weight: Non disponibile keeps the worker off the day like an absence,
// while Preferisce Libero lets him be assigned and yields no more than a note in the check.
void TestWorkcard::aDayNotAvailableIsLeftLikeADayAway()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    // ROSSI the Monday morning guard, not available on Monday 10 February 2025, and rather free on
    // Monday 17.
    QVERIFY(s.db->insert(workerRecord(1, QStringLiteral("ROSSI"), QStringLiteral("Mattino Guardia"))));
    QVERIFY(s.db->insert(Record(&Schema::gmemory())));
    QVERIFY(WishArchive::add(*s.db, { 0, 1, QDate(2025, 2, 10), QStringLiteral("Non disponibile"), u"visita"_s }));
    QVERIFY(WishArchive::add(*s.db, { 0, 1, QDate(2025, 2, 17), QStringLiteral("Preferisce Libero"), {} }));
    QVERIFY(s.card.load());
    QVERIFY(s.card.beginNew(QDate(2025, 2, 1)));
    QVERIFY(s.card.generateIntoArrays());
    QVERIFY(s.card.confirm(kNow));
    const auto mondays = [&] {
        QStringList out;
        for (int day : { 3, 10, 17, 24 })
            out << s.wt.text(day, 1).trimmed();
        return out;
    };
    const QString rossi = QStringLiteral("ROSSI Nome");
    QCOMPARE(mondays(), (QStringList { rossi, QString(), rossi, rossi }));

    // Typed by hand on that day, the check says so, and the next generation takes him off it again.
    QVERIFY(s.card.beginModify());
    QVERIFY(s.card.setCell('A', 10, 1, rossi));
    QVERIFY(s.card.confirm(kNow));
    s.card.ShowMonth();
    QStringList found;
    // Problems without a worker are skipped, which leaves the two wishes. Each is written as day,
    // column and text, with (nota) for a mere note.
    for (const RosterProblem& p : RosterCheck::check(s.card, Record())) {
        if (!p.worker.isEmpty())
            found << u"%1 %2 %3%4"_s.arg(p.day).arg(p.column).arg(p.problem, p.note ? u" (nota)"_s : QString());
    }
    QCOMPARE(found,
        (QStringList { u"10 1 Desiderio non rispettato: Non disponibile: visita"_s,
            u"17 1 Nota: desiderio non soddisfatto: Preferisce Libero (nota)"_s }));
    QVERIFY(s.card.makeTurn(kNow));
    QCOMPARE(mondays(), (QStringList { rossi, QString(), rossi, rossi }));

    // The copy into March of a February that names him on a day of March he is not available.
    QVERIFY(WishArchive::add(*s.db, { 0, 1, QDate(2025, 3, 3), QStringLiteral("Non disponibile"), {} }));
    // February 2025 has 28 days, so the 3rd and the 17th are Mondays in March as well; the 3rd
    // falls to the wish and the 17th is copied as usual.
    QVERIFY(s.card.beginNew(QDate(2025, 3, 1)));
    QVERIFY(s.card.copyPrevious());
    QCOMPARE(s.wt.text(3, 1).trimmed(), QString());
    QCOMPARE(s.wt.text(17, 1).trimmed(), rossi);
}

// A shift at the end of December and one at the start of January meet across two cards and two
// organisations: a night of 12 hours and a morning of 6 make 18 in a row. The check must read the
// earlier card to see it.
void TestWorkcard::theCheckReadsTheCardOfTheMonthBefore()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    // A night on New Year's Eve at A, the morning of 1 January at B.
    Record december = cardRecord(2018, 12);
    DayArray night;
    night.setText(31, 3, QStringLiteral("ROSSI Mario"));
    december.setValue(Schema::dayField(QLatin1Char('g'), 31), CardStore::encodeDay(night, 31));
    QVERIFY(s.db->insert(december));
    Record january = cardRecord(2019, 1);
    DayArray morning;
    morning.setText(1, 1, QStringLiteral("ROSSI Mario"));
    january.setValue(Schema::dayField(QLatin1Char('k'), 1), CardStore::encodeDay(morning, 1));
    QVERIFY(s.db->insert(january));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());
    auto findings = [&](int month) {
        QStringList found;
        for (const RosterProblem& p : RosterCheck::check(s.card, Record())) {
            if (!p.worker.isEmpty())
                found << QStringLiteral("%1/%2 %3").arg(p.day).arg(month).arg(p.problem);
        }
        return found;
    };
    const QStringList expected { QStringLiteral(
        "1/1 18 ore di servizio di fila dopo Notte Guardia di A del 31-12: meno di 11 ore di riposo nelle 24 ore") };
    // Alone, and as a move shows its cards (each shown, then redrawn, under one reading).
    for (const bool move : { false, true }) {
        // An optional, so that the second round alone holds a ReadOnce; it ends with the round.
        std::optional<Workcard::ReadOnce> reading;
        if (move)
            reading.emplace(s.card);
        QStringList found;
        for (int month : { 12, 1 }) {
            QVERIFY(s.card.goToCard(month == 12 ? 2018 : 2019, month));
            for (int shown = 0; shown < (move ? 2 : 1); ++shown) {
                s.card.GetData();
                s.card.ShowMonth();
            }
            found << findings(month);
        }
        QCOMPARE(found, expected);
    }
    // Another station empties the night: the next move reads the month before again.
    QVERIFY(s.db->exec(QStringLiteral("UPDATE monthcrd SET %1 = ? WHERE anno = 2018 AND mese = 12")
                           .arg(Schema::dayField(QLatin1Char('g'), 31)),
        { CardStore::encodeDay(DayArray(), 31) }));
    {
        // A new reading must not reuse what the former one held: the emptied night is read from
        // the base and the finding vanishes.
        const Workcard::ReadOnce reading(s.card);
        s.card.ShowMonth();
        QCOMPARE(findings(1), QStringList());
    }
}

// A month's sequence has to rise with its saves, through deletion and re-creation too. For
// September one confirm and three modifications give 4, the new card after the deletion 5, and the
// card made after the move to October 6. The October card shows its own two saves, 2.
void TestWorkcard::calendarSequenceNeverGoesBack()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(s.card.load());
    // -1 stands for a month that could not be read, so a failure cannot pass for a number of
    // saves.
    const auto sequence = [&](int month) {
        auto card = CardStore::readMonth(*s.db, 2019, month);
        return card ? card.value().sequence : -1;
    };
    const auto save = [&](int times) {
        for (int i = 0; i < times; ++i) {
            QVERIFY(s.card.beginModify());
            QVERIFY(s.card.setCell('A', 1, 1, QStringLiteral("ROSSI %1").arg(i)));
            QVERIFY(s.card.confirm(kNow));
        }
    };
    QVERIFY(s.card.beginNew(QDate(2019, 9, 1)));
    QVERIFY(s.card.confirm(kNow));
    save(3);
    QCOMPARE(sequence(9), 4);
    // Deleted and made again: the month's events go on above what calendars have seen.
    QVERIFY(s.card.deleteCurrent());
    QVERIFY(s.card.beginNew(QDate(2019, 9, 1)));
    QVERIFY(s.card.confirm(kNow));
    QCOMPARE(sequence(9), 5);
    // Moved to October: a September card made after it goes on from it too.
    QVERIFY(s.card.beginModify());
    QVERIFY(s.card.setMonth(10));
    QVERIFY(s.card.confirm(kNow));
    QVERIFY(s.card.beginNew(QDate(2019, 9, 1)));
    QVERIFY(s.card.confirm(kNow));
    QCOMPARE(sequence(9), 6);
    QCOMPARE(sequence(10), 2);

    // Each base names itself once, for good, and no two bases alike.
    BRIVO_FETCH_INFOBASE(other, backend);
    auto otherDb = other->connect();
    const QString id = BaseIdentity::of(*s.db).value();
    QVERIFY(!id.isEmpty());
    // A second connection to the same base must get the same name, so the name has to live in the
    // base and not in the session.
    QCOMPARE(BaseIdentity::of(*ib->connect(QStringLiteral("again"))).value(), id);
    QVERIFY(BaseIdentity::of(*otherDb).value() != id);
}

// Crosses the backends with three ways an edit can end without being stored, so each combination
// is reported under its own name.
void TestWorkcard::theCardDropsOnlyItsOwnEdit_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("how");
    for (const QString& b : TestInfoBase::backends()) {
        for (const char* how : { "annul", "failed deletion", "failed generation" })
            QTest::addRow("%s: %s", qPrintable(b), how) << b << QString::fromLatin1(how);
    }
}

// The card and another editor share one connection. When the card gives up its edit, by annul or
// by a failed command, it may drop its own changes and its own share of the transaction, not the
// holiday row waiting beside it.
void TestWorkcard::theCardDropsOnlyItsOwnEdit()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect(QStringLiteral("one")));
    QVERIFY(s.db->insert(cardRecord(2019, 9, QStringLiteral("M9"))));
    QVERIFY(s.monthcrd.requery());
    QVERIFY(s.card.load());
    QVERIFY(s.card.goToCard(2019, 9));
    // Another editor of the session holds its own edit of the holidays meanwhile.
    Cursor lmh(*s.db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    // From here the holidays hold an edit open, so the level stands at 1 even when the card has
    // none.
    EditScope holidays(lmh);
    lmh.append();
    lmh.setValue(QStringLiteral("hdesc"), QStringLiteral("Patrono"));

    if (how == QLatin1String("annul")) {
        QVERIFY(s.card.beginModify());
        QVERIFY(s.card.setCell('A', 1, 1, QStringLiteral("altro")));
        s.card.annul();
    } else {
        // Another station deletes the card first: this station's command fails.
        Station two(ib->connect(QStringLiteral("two")));
        QVERIFY(two.monthcrd.seek(CardStore::cardKey(2019, 9), Cursor::Match::Exact));
        two.monthcrd.markDeleted();
        QVERIFY(two.monthcrd.commit());
        // Either command is refused here, since the card it would delete or generate is already
        // marked deleted in the base.
        QVERIFY(!(how == QLatin1String("failed deletion") ? s.card.deleteCurrent() : s.card.makeTurn(kNow)));
    }
    QCOMPARE(s.card.mode(), Workcard::Mode::Looking);
    // The card's cursor has dropped its changes while the holiday cursor keeps its new row; the
    // level 1 that remains is the holidays' own.
    QVERIFY(!s.monthcrd.isModified());
    QVERIFY(lmh.isModified());
    QCOMPARE(s.db->transactionLevel(), 1);
    QVERIFY(holidays.commit());
    QCOMPARE(s.db->transactionLevel(), 0);
    QCOMPARE(s.db->count(QStringLiteral("lmh")).value(), 1);
}

QTEST_GUILESS_MAIN(TestWorkcard)
#include "tst_workcard.moc"

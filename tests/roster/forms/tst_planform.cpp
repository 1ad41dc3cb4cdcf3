/*
 * Tests planning on the roster card from the keyboard to the base: locking a cell, marking wishes,
 * previewing a plan and finding who can cover a slot. Most checks compare the card before and
 * after, through cell and dutySlots, and then look at the mode and the undo stack to tell a
 * pending edit from something already stored. Tests that run on several backends receive their own
 * base and pass it to openDemo; the others call openDemoWindow. Handlers for modal dialogs are set
 * before the key or click that opens the dialog, and they hand their findings back through
 * captured locals. The last test calls the solver directly, without a dialog.
 */
#include "archives/WishArchive.h"
#include "common/Clock.h"
#include "common/TestInfoBase.h"
#include "common/forms/CardWindow.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/InfoMsg.h"
#include "infobase/Cursor.h"
#include "reports/YearLedger.h"
#include "roster/WorkerShifts.h"
#include "roster/CardLocks.h"
#include "roster/PlanSource.h"
#include "roster/forms/CandidatesDialog.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/PlanDialog.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Setup.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

using namespace Qt::StringLiterals;

// The planner on the roster card: the lock of a cell, the marks of the wishes, the plan previewed and
// taken as one step of a modification, and who can cover a slot.
class TestPlanForm : public CardWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareCardTests(); }
    void cleanup()
    {
        // The window closes before m_ib is released, because it works on that base.
        closeWindow();
        m_ib.reset();
        DecisionDialog::clearTestState();
    }
    void aLockIsStoredAtOnceAndMarked_data();
    void aLockIsStoredAtOnceAndMarked();
    void theWishesAreMarkedOnTheirCells();
    void aPlanIsOneStepToConfirm_data();
    void aPlanIsOneStepToConfirm();
    void anImpossibleDayStoresNothingAndSaysWhy();
    void whoCanCoverPutsTheChosenOneAsAnEdit();
    void aStoppedRunKeepsTheBestRosterSoFar();

private:
    // The demo card of September 2019 in the place, the window on it.
    void openDemo(std::unique_ptr<TestInfoBase> ib);
    DayModel* model(char page) const { return form()->grid(page)->dayModel(); }
    // The duty slots of both pages as the card on display holds them, blanks aside.
    QStringList dutySlots() const
    {
        // The order is fixed: page A before page B, then by day, then by column. Two lists can
        // therefore be compared position by position, and one comparison covers the card's duty
        // slots.
        QStringList out;
        for (char page : { 'A', 'B' })
            for (int d = 1; d <= DayArray::Days; ++d)
                for (int column : Planner::kColumns)
                    out << cell(page, d, column);
        return out;
    }
    // A dialog has had the activation in between. The undo and redo keys that follow are sent
    // after the window is active again.
    void backToTheWindow()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // Reads the card's own array, not the grid, so the column is the array's. Trimming makes a
    // blank slot an empty string.
    QString cell(char page, int day, int column) const { return form()->card().days(page).text(day, column).trimmed(); }
    void standOn(char page, int day, int gridColumn)
    {
        // The tab comes first: a grid on a hidden page could not take the focus.
        auto* pages = form()->findChild<QTabWidget*>(u"Pageframe1"_s);
        pages->setCurrentIndex(page == 'A' ? 0 : 1);
        DayGrid* grid = form()->grid(page);
        grid->setFocus();
        grid->setCurrentIndex(grid->dayModel()->index(day - 1, gridColumn));
    }
    void look(QWidget* w, const QString& name)
    {
        if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
            QVERIFY(w->grab().save(QDir(dir).filePath(name + u".png"_s)));
    }
    // Null in the tests that use openDemoWindow; otherwise it owns the base for as long as the
    // window is open.
    std::unique_ptr<TestInfoBase> m_ib;
};

// Takes the base over, but keeps it in m_ib only after the demo has been created there. A failed
// check returns from this method and not from the test, so the callers ask currentTestFailed
// before going on.
void TestPlanForm::openDemo(std::unique_ptr<TestInfoBase> ib)
{
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    auto demo = Setup::createDemo(ib->programFolder(), ib->ibpath());
    QVERIFY2(demo, qPrintable(demo.message()));
    m_ib = std::move(ib);
    openWindow(m_ib->programFolder());
}

void TestPlanForm::aLockIsStoredAtOnceAndMarked_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Ctrl+B is a toggle. The first press must both mark the cell and store the lock without opening
// an edit; the second must undo both.
void TestPlanForm::aLockIsStoredAtOnceAndMarked()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
    openDemo(std::move(ib));
    if (QTest::currentTestFailed())
        return;
    standOn('B', 3, DayModel::NightGuard);
    QTest::keyClick(form()->grid('B'), Qt::Key_B, Qt::ControlModifier);
    // Row 2 is the 3rd. The same index is read again after the unlock.
    const QModelIndex at = model('B')->index(2, DayModel::NightGuard);
    QVERIFY(at.data(DayModel::LockRole).toBool());
    QVERIFY(at.data(Qt::ToolTipRole).toString().contains(u"Bloccata"_s));
    auto stored = PlanSource::lockedCells(*m_session->infoBase(), 2019, 9);
    QVERIFY2(stored, qPrintable(stored.message()));
    // The lock is stored as day 3, page B, column 3, the array's number for the night guard.
    QCOMPARE(stored.value(), (QSet<Planner::Cell> { { 3, 'B', 3 } }));
    QCOMPARE(form()->card().mode(), Workcard::Mode::Looking); // no edit to confirm
    look(form()->grid('B'), u"blocca"_s);

    QTest::keyClick(form()->grid('B'), Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!at.data(DayModel::LockRole).toBool());
    stored = PlanSource::lockedCells(*m_session->infoBase(), 2019, 9);
    // The unlock has to take the stored lock away, not just the mark on the grid.
    QVERIFY(stored && stored.value().isEmpty());
}

// Stores three wishes through the archive and refreshes the form after them, since the marks are
// the form's and the archive is written behind its back. A day worked against an unavailability is
// Broken; a preference not followed is Unmet.
void TestPlanForm::theWishesAreMarkedOnTheirCells()
{
    openDemoWindow();
    // Monday 2 September: the worker of the morning guard of A does not want the day, and would
    // rather work a night on Tuesday.
    const QString worker = cell('A', 2, DayArray::MorningGuard);
    // Stays 0 if no worker of the card has the name in the cell, which the check after the loop
    // catches.
    qint64 code = 0;
    for (const WorkerEntry& w : form()->card().workers())
        if (w.cono.trimmed() == worker)
            code = w.codice;
    QVERIFY(code > 0);
    Wish hard;
    hard.codice = code;
    hard.day = QDate(2019, 9, 2);
    // The first kind is the unavailability and the second, used further on, the preference for a
    // free day, as the tooltips checked below show.
    hard.kind = WishArchive::kinds().value(0);
    hard.note = u"visita medica"_s;
    QVERIFY(WishArchive::add(*m_session->infoBase(), hard));
    // Her next day of work, which she would rather have off.
    int day = 3;
    QModelIndex worked;
    // The search ends with the first day on which she works. The day variable has moved on by
    // then: a slot found on the 4th leaves it at 5, while worked.row() is 3. The date is therefore
    // taken from the row plus one.
    for (; day <= 30 && !worked.isValid(); ++day)
        for (char page : { 'A', 'B' })
            for (int column = DayModel::MorningGuard; column < DayModel::ColumnCount; ++column)
                if (DayModel::isDuty(column) && model(page)->index(day - 1, column).data().toString() == worker)
                    worked = model(page)->index(day - 1, column);
    QVERIFY(worked.isValid());
    Wish soft = hard;
    soft.day = QDate(2019, 9, worked.row() + 1);
    soft.kind = WishArchive::kinds().value(1);
    // The second wish began as a copy of the first, whose note must not go with it.
    soft.note.clear();
    QVERIFY(WishArchive::add(*m_session->infoBase(), soft));
    form()->refresh();
    const QModelIndex monday = model('A')->index(1, DayModel::MorningGuard);
    // The role carries a number, turned back into the enumeration for the comparison.
    QCOMPARE(DayModel::WishMark(monday.data(DayModel::WishRole).toInt()), DayModel::WishMark::Broken);
    QVERIFY(monday.data(Qt::ToolTipRole).toString().contains(u"Non disponibile: visita medica"_s));
    QCOMPARE(DayModel::WishMark(worked.data(DayModel::WishRole).toInt()), DayModel::WishMark::Unmet);
    QVERIFY(worked.data(Qt::ToolTipRole).toString().contains(u"preferisce libero"_s));
    // A morning wished by one with no duty that day is said on the day's label.
    const WorkerEntry* off = nullptr;
    // Looks for the first worker with no slot on the 4th on either page. Such a worker has no cell
    // of his own that could carry the mark.
    for (const WorkerEntry& w : form()->card().workers()) {
        bool working = false;
        for (char page : { 'A', 'B' })
            for (int column : Planner::kColumns)
                working = working || cell(page, 4, column) == w.cono.trimmed();
        if (!working && !off)
            off = &w;
    }
    QVERIFY(off);
    Wish morning;
    morning.codice = off->codice;
    morning.day = QDate(2019, 9, 4);
    morning.kind = u"Preferisce Mattino"_s;
    QVERIFY(WishArchive::add(*m_session->infoBase(), morning));
    form()->refresh();
    // Row 3 is the 4th, and its Day column is the label.
    const QModelIndex label = model('A')->index(3, DayModel::Day);
    QCOMPARE(DayModel::WishMark(label.data(DayModel::WishRole).toInt()), DayModel::WishMark::Unmet);
    QVERIFY(label.data(Qt::ToolTipRole).toString().contains(off->cono.trimmed() + u" preferisce mattino"_s));
    // Nobody else's cell carries a mark.
    QCOMPARE(model('A')->index(1, DayModel::AfternoonGuard).data(DayModel::WishRole).toInt(), 0);
    look(form()->grid('A'), u"desideri"_s);
}

// Two rows for each backend, one taking the plan and one leaving it.
void TestPlanForm::aPlanIsOneStepToConfirm_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("apply");
    for (const QString& b : TestInfoBase::backends()) {
        QTest::newRow(qPrintable(b + u" applied"_s)) << b << true;
        QTest::newRow(qPrintable(b + u" cancelled"_s)) << b << false;
    }
}

// Follows one plan through its life: preview, edit, undo, redo, confirm and the card read back
// from the base. The cancelled row stops after checking that the card and its mode are as before.
void TestPlanForm::aPlanIsOneStepToConfirm()
{
    QFETCH(QString, backend);
    QFETCH(bool, apply);
    BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
    openDemo(std::move(ib));
    if (QTest::currentTestFailed())
        return;
    // Time enough for the optimum on a loaded machine too: the run ends there.
    Cursor* g = m_session->table(u"gmemory"_s);
    g->setValue(u"pianosec"_s, 300);
    QVERIFY(g->commit());
    // Taken before planning, as the state that both the cancel and the undo must restore.
    const QStringList shown = dutySlots();
    // Kept to show after planning that the locked slot still holds the same worker.
    const QString kept = cell('A', 2, 1);
    // A locked cell stays as it is.
    QVERIFY(CardLocks::set(*m_session->infoBase(), 2019, 9, { 2, 'A', 1 }, true, cell('A', 2, 1), {}));
    int rows = 0;
    QString summary;
    // The handler runs while the key press at the grid is still waiting for the dialog. Its
    // findings are kept in locals, because the preview is not used after it closes.
    whenModal(u"PlanPreview"_s, [&](QWidget* w) {
        auto* preview = static_cast<PlanDialog*>(w);
        rows = preview->table()->rowCount();
        summary = preview->summary()->text();
        QStringList headers;
        for (int c = 0; c < preview->table()->columnCount(); ++c)
            headers << preview->table()->horizontalHeaderItem(c)->text();
        QCOMPARE(headers.join(u','), u"Giorno,Organizzazione,Turno,Prima,Dopo,Motivo"_s);
        look(w, u"pianifica"_s);
        // Alt+P takes the plan and Escape leaves it. One of the two must be sent, or the dialog
        // would stay open.
        if (apply)
            QTest::keyClick(preview->table(), Qt::Key_P, Qt::AltModifier);
        else
            QTest::keyClick(preview->table(), Qt::Key_Escape);
    });
    QTest::keyClick(form()->grid('A'), Qt::Key_F6);
    // A plan without changes would make the later comparisons empty of meaning; the summary is
    // printed to say why it happened.
    QVERIFY2(rows > 0, qPrintable(summary));
    QVERIFY(summary.contains(u"Problemi della verifica: "_s));
    QVERIFY(summary.contains(u"Tempo: "_s));
    if (!apply) {
        QCOMPARE(form()->card().mode(), Workcard::Mode::Looking);
        QCOMPARE(dutySlots(), shown);
        return;
    }
    QCOMPARE(form()->card().mode(), Workcard::Mode::Editing);
    // However many cells the plan changes, they go on the stack as one step.
    QCOMPARE(form()->undoStack()->count(), 1);
    QVERIFY(dutySlots() != shown);
    QCOMPARE(cell('A', 2, 1), kept);
    // The planned card has no empty guard slot.
    for (int d = 1; d <= 30; ++d)
        for (int column = 1; column <= 3; ++column)
            QVERIFY2(
                !cell('A', d, column).isEmpty() && !cell('B', d, column).isEmpty(), qPrintable(QString::number(d)));
    const QStringList planned = dutySlots();
    backToTheWindow();
    QTest::keyClick(form()->grid('A'), Qt::Key_Z, Qt::ControlModifier);
    // One undo brings back the whole card, and one redo the whole plan.
    QCOMPARE(dutySlots(), shown);
    QTest::keyClick(form()->grid('A'), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(dutySlots(), planned);
    button("PreviousEntity")->click(); // Alt+C
    QCOMPARE(form()->card().mode(), Workcard::Mode::Looking);
    // Read from the base and not from the form, so that the confirm is shown to have stored the
    // plan. The loop compares page A.
    auto stored = CardStore::readMonth(*m_session->infoBase(), 2019, 9);
    QVERIFY2(stored, qPrintable(stored.message()));
    for (int d = 1; d <= 30; ++d)
        for (int column : Planner::kColumns)
            QCOMPARE(stored.value().wt.text(d, column).trimmed(), cell('A', d, column));
    QCOMPARE(dutySlots(), planned);
}

// With nobody available on the 5th there is no plan to take. The preview must then explain itself
// and offer no button to apply, and the card must stay out of editing.
void TestPlanForm::anImpossibleDayStoresNothingAndSaysWhy()
{
    openDemoWindow();
    // Nobody wants Thursday 5 September, whose afternoon guard of A no pattern covers.
    for (const WorkerEntry& w : form()->card().workers()) {
        Wish wish;
        wish.codice = w.codice;
        wish.day = QDate(2019, 9, 5);
        wish.kind = WishArchive::kinds().value(0);
        QVERIFY(WishArchive::add(*m_session->infoBase(), wish));
    }
    const QStringList shown = dutySlots();
    QStringList reasons;
    // Starts true so that the test fails if the dialog never opens and the handler does not run.
    bool canApply = true;
    whenModal(u"PlanPreview"_s, [&](QWidget* w) {
        auto* preview = static_cast<PlanDialog*>(w);
        canApply = preview->applyButton() != nullptr;
        for (int r = 0; r < preview->table()->rowCount(); ++r)
            reasons << preview->table()->item(r, 4)->text();
        look(w, u"pianifica-impossibile"_s);
        QTest::keyClick(preview->table(), Qt::Key_Escape);
    });
    // This time the plan is asked for with the button; the test above uses F6.
    button("PlanCard")->click();
    QVERIFY(!canApply);
    QVERIFY(!reasons.isEmpty());
    QVERIFY2(reasons.filter(u"Non disponibile"_s).size() > 0, qPrintable(reasons.join(u'\n')));
    QCOMPARE(form()->card().mode(), Workcard::Mode::Looking);
    QCOMPARE(dutySlots(), shown);
}

// Ctrl+K lists the workers for the current slot. Return takes the selected row, and the name must
// arrive in the cell as an ordinary edit that one undo removes.
void TestPlanForm::whoCanCoverPutsTheChosenOneAsAnEdit()
{
    openDemoWindow();
    // Thursday 5 September, afternoon guard of A: no pattern covers it.
    QCOMPARE(cell('A', 5, DayArray::AfternoonGuard), QString());
    standOn('A', 5, DayModel::AfternoonGuard);
    QString chosen;
    QStringList kept;
    whenModal(u"SlotCandidates"_s, [&](QWidget* w) {
        auto* dialog = static_cast<CandidatesDialog*>(w);
        QTableWidget* table = dialog->table();
        QVERIFY(table->rowCount() > 1);
        QCOMPARE(table->item(0, 1)->text(), u"Sì"_s); // those who can come first
        // Read before Return is sent, since that key closes the dialog.
        chosen = table->item(table->currentRow(), 0)->text();
        // For those who cannot come, the second column holds something other than the yes; those
        // texts are gathered to show that such workers are listed too.
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 1)->text() != u"Sì"_s)
                kept << table->item(r, 1)->text();
        look(w, u"chi-puo-coprire"_s);
        QTest::keyClick(table, Qt::Key_Return);
    });
    QTest::keyClick(form()->grid('A'), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!chosen.isEmpty());
    QVERIFY(!kept.isEmpty()); // the morning's worker, at least, is on an overlapping or adjacent slot
    QCOMPARE(cell('A', 5, DayArray::AfternoonGuard), chosen);
    QCOMPARE(form()->card().mode(), Workcard::Mode::Editing);
    QCOMPARE(form()->undoStack()->count(), 1);
    backToTheWindow();
    QTest::keyClick(form()->grid('A'), Qt::Key_Z, Qt::ControlModifier);
    // The slot was empty at the start, so the undo must leave it empty.
    QCOMPARE(cell('A', 5, DayArray::AfternoonGuard), QString());
}

// Gives the solver a stop flag that is already raised. It must still return a valid roster with
// changes, not an empty result.
void TestPlanForm::aStoppedRunKeepsTheBestRosterSoFar()
{
    openDemoWindow();
    const Workcard& card = form()->card();
    // The input needs the ledger of the months before this card, so it is read first.
    auto ledger = YearLedger::before(*m_session->infoBase(), card.year(), card.month());
    QVERIFY2(ledger, qPrintable(ledger.message()));
    auto input
        = PlanSource::read(*m_session->infoBase(), card, m_session->table(u"gmemory"_s)->record(), ledger.value());
    QVERIFY2(input, qPrintable(input.message()));
    // Stopped at once: the run ends with the first roster it finds, however long that takes.
    input.value().timeLimit = 600;
    const std::atomic<bool> stop = true;
    int slices = 0;
    // The callback counts the progress reports; the check below wants at least one even from a run
    // stopped at once.
    const Planner::Result plan = PlanRun::solve(input.value(), stop, [&](double) { ++slices; });
    QVERIFY(slices >= 1);
    QVERIFY(plan.ok());
    QVERIFY(!plan.changes.isEmpty());

    // The progress message of a run, with its Ferma.
    InfoMsg progress(u"Pianificazione della Scheda di Lavoro in corso ..."_s, m_session->vrelease, form());
    progress.addButton(u"&Ferma"_s);
    progress.setProgressText(u"Trascorsi 3 s di al massimo 10 s"_s);
    progress.show();
    look(&progress, u"pianifica-ferma"_s);
}

QTEST_MAIN(TestPlanForm)
#include "tst_planform.moc"

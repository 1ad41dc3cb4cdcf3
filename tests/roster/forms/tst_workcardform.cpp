/*
 * Drives the monthly work card window through its real widgets: buttons, grid cells, shortcuts and
 * modal dialogs. The tests then check both what the form shows and what the infobase holds. A
 * fresh demo window is opened before each test and closed after it, with the clock, the answers to
 * questions and the messages shown under test control. A second station is played by opening
 * another connection to the same infobase and changing it there, after which the window is
 * confirmed, annulled or reactivated. Calls that open a modal dialog block, so the handler or the
 * queued answer has to be in place before the click.
 */
#include "access/UserAccounts.h"
#include "common/forms/CardWindow.h"
#include "archives/AbsenceArchive.h"
#include "archives/WishArchive.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/TestInfoBase.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "infobase/Location.h"
#include "roster/CardStore.h"
#include "roster/Workcard.h"
#include "roster/forms/ConflictDialog.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/WorkcardForm.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "shell/forms/EndWorkForm.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace {
// The button text carries Qt's mnemonic ampersand, so it is stripped before a caption is compared
// with plain text such as "Alt+C".
QString caption(QPushButton* b) { return b->text().remove(QLatin1Char('&')); }
} // namespace

// The window, session, temporary folder and list of shown messages are inherited, as are form()
// and button(). The helpers below read the form by object name, so renaming a widget breaks these
// tests even when nothing visible changes.
class TestWorkcardForm : public CardWindowTest
{
    Q_OBJECT
private slots:
    // Qt Test finds the tests through these private slots. initTestCase runs once, init and
    // cleanup run around each test and each data row, and a slot ending in _data supplies the rows
    // of the slot with the same stem.
    void initTestCase();
    void init();
    void cleanup();
    void newCardGeneratedEditedConfirmedBrowsedAndAnnulled();
    void secondStationMakesTheConfirmFailWithoutLosingTheEdits();
    void aYearStillBeingTypedIsStoredByTheConfirmKey();
    void endingTheSessionStoresTheCardBeingEdited_data();
    void endingTheSessionStoresTheCardBeingEdited();
    void commandsFollowTheRights_data();
    void commandsFollowTheRights();
    void printingRightAfterTheFinderKeepsTheProgramAlive_data();
    void printingRightAfterTheFinderKeepsTheProgramAlive();
    void theDeveloperKeyPutsBackTheBarOfTheEdit();
    void activationShowsWhatOtherStationsStored();
    void theFormRefusesWhatTheCardCannotKeep();
    void aConflictReloadsTheOtherCardWithTheEditsOnTop_data();
    void aConflictReloadsTheOtherCardWithTheEditsOnTop();
    void undoAndRedoStepThroughTheEdits();
    void pagesAndPadsAnswerTheKeyboard();
    void aWorkerAwayIsMarkedOnTheCard();
    void aMorningAfterANightIsMarkedAndListed();
    void anUnmetWishIsANote();
    void look();

private:
    // The object names of the menu bar's top-level entries in bar order, so a comparison checks
    // both which pads are there and their sequence.
    QStringList pads() const
    {
        QStringList out;
        for (QAction* a : m_window->menuBar()->actions())
            out << a->objectName();
        return out;
    }
    // Looks for a label first and falls back to a line edit, because the form shows some values in
    // one and some in the other. The name must belong to one of the two.
    QString text(const char* name) const
    {
        if (auto* l = form()->findChild<QLabel*>(QString::fromLatin1(name)))
            return l->text();
        return form()->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    // Asks for visibility relative to the form, so a button counts as visible even while the main
    // window itself is hidden. The result is sorted, which means expected lists have to be in
    // alphabetical order too.
    QStringList visibleButtons() const
    {
        QStringList out;
        for (auto* b : form()->findChildren<QPushButton*>())
            if (b->isVisibleTo(form()))
                out << b->objectName();
        out.sort();
        return out;
    }
    // The guarded pointer turns null when the old form is destroyed, which is how the replacement
    // is recognised. Callers must drop their old pointer and take the one returned.
    WorkcardForm* waitForNewForm(WorkcardForm* old)
    {
        QPointer<WorkcardForm> gone(old);
        // QTRY_VERIFY leaves the enclosing function with a bare return, which a function returning
        // a pointer cannot do, so it sits in a lambda. On a timeout the failure is recorded and
        // the method still returns whatever form() gives.
        [&] { QTRY_VERIFY(gone.isNull() && form() != nullptr); }();
        return form();
    }
    // Days count from 1 and model rows from 0, so day 5 is read from row 4. Tests that call
    // index() directly have to do this subtraction themselves.
    QString cell(char page, int day, int column) const
    {
        return form()->grid(page)->dayModel()->index(day - 1, column).data().toString();
    }

    // The main window loses the activation to another window and gets it back.
    void leaveAndComeBack()
    {
        // A real second window is needed, because the form refreshes from the infobase when its
        // window becomes active again. Activation arrives asynchronously, hence the wait in both
        // directions.
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        elsewhere.hide();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Lets work still pending after the activation run before the caller compares cells.
        QApplication::processEvents();
    }
    // Another station stores its own value of a night guard of organisation B on the card of 2019-09.
    void otherStationStores(int day, const QString& name)
    {
        // Column 3 is the night guard in the card's own numbering. The QVERIFY inside the lambda
        // leaves the lambda alone, so a refused cell is reported as a failure but the confirm that
        // follows still runs.
        otherStationChanges([&](Workcard& second) { QVERIFY(second.setCell('B', day, 3, name)); });
    }
    // Another station modifies the card of 2019-09 and stores it.
    void otherStationChanges(const std::function<void(Workcard&)>& change)
    {
        // Declared before the cursors and the card built on it, so it is destroyed after them.
        auto other = otherStation();
        QVERIFY(other);
        Cursor monthcrd(*other, QStringLiteral("monthcrd"));
        Cursor employee(*other, QStringLiteral("employee"));
        QVERIFY(monthcrd.open(QStringLiteral("v1")));
        QVERIFY(employee.open(QStringLiteral("v1")));
        // The second card works on arrays of its own. Sharing the session's arrays would put the
        // other station's edits straight into the window and hide whether a reload took place.
        DayArray wt, wtk;
        DayLabels dd {};
        Workcard second(*other, monthcrd, employee, wt, wtk, dd);
        // A name different from the window's user, so the conflict question can be checked for who
        // stored the card.
        second.user = QStringLiteral("ALTRO");
        QVERIFY(second.load());
        // The order matters: the card is loaded, positioned on September 2019 and unpacked into
        // the arrays before the modification begins, so that the change is made on the stored
        // days.
        QVERIFY(second.goToCard(2019, 9));
        second.GetData();
        QVERIFY(second.beginModify());
        change(second);
        // Stamps the save with the test's clock, which lets a test work out the exact time that
        // the conflict question should quote.
        QVERIFY(second.confirm(Clock::now()));
    }

    void startSession(const QString& folder, const QString& ibpath);
    // Opens a separate connection to the infobase the window is using. It gives null when the
    // opening fails, so callers check the pointer before using it.
    std::unique_ptr<Database> otherStation() const
    {
        auto db = Database::openInfoBase(Location::fromIbpath(m_ibpath, m_folder).value());
        return db ? std::move(db.value()) : nullptr;
    }

    // These two fields say where the window's infobase is, and otherStation() opens from them.
    // They have to change together with the window, otherwise the second station would write
    // somewhere the form does not read.
    QString m_folder;
    QString m_ibpath;
};

void TestWorkcardForm::initTestCase() { prepareCardTests(); }

void TestWorkcardForm::init()
{
    // Both location fields are set again for each test, because the conflict test points them at
    // the infobase of another backend.
    openDemoWindow();
    m_folder = m_home->path();
    m_ibpath.clear();
}

void TestWorkcardForm::startSession(const QString& folder, const QString& ibpath)
{
    // The fields are set along with the opening of the window, so from here on otherStation()
    // reaches the same infobase.
    m_folder = folder;
    m_ibpath = ibpath;
    openWindow(folder);
}

// The conflict test also calls this by hand, at its start and at its end, and Qt Test then calls
// it once more. closeWindow() therefore has to cope with a window that is already closed.
void TestWorkcardForm::cleanup() { closeWindow(); }

// Follows one card through its whole life in a single run, so later steps depend on earlier ones.
// The Previous and Next buttons change role: while viewing they browse, while adding or modifying
// they confirm and annul.
void TestWorkcardForm::newCardGeneratedEditedConfirmedBrowsedAndAnnulled()
{
    WorkcardForm* f = form();
    QCOMPARE(text("LabelStatus"), QStringLiteral("Visione"));
    QCOMPARE(f->findChild<QComboBox*>(QStringLiteral("NavBar"))->currentText(), QStringLiteral(" 09 - 2019"));
    QCOMPARE(text("current") + QStringLiteral(" di ") + text("total"), QStringLiteral("1 di 1"));
    QCOMPARE(f->findChild<QTabWidget*>(QStringLiteral("Pageframe1"))->tabText(0), QStringLiteral("Clinica San Marco"));
    QVERIFY(text("Creation").startsWith(QStringLiteral("Creata da AMMINISTRATORE il 07-09-2019")));
    QCOMPARE(cell('A', 2, DayModel::Day), QStringLiteral("02 Lu"));
    // September has 30 days, so the 31st reads blank. The same cell is checked again once October
    // is generated and then shows "31 Gi".
    QCOMPARE(cell('A', 31, DayModel::Day), QString());
    QCOMPARE(cell('A', 2, DayModel::MorningGuard), QStringLiteral("BRUNO Elena")); // Monday: code 10 wins over code 1
    // Row 1 is the 2nd of the month, a day with a name in it. It must still not be editable, since
    // the card is only being viewed.
    QVERIFY(!(f->grid('A')->dayModel()->flags(f->grid('A')->dayModel()->index(1, 1)) & Qt::ItemIsEditable));

    // New card of October: generated after the question, shown before the confirm.
    Clock::setFixed(QDateTime(QDate(2019, 10, 15), QTime(11, 0)));
    DecisionDialog::setNextAnswers({ Answer::Success });
    // The generation question is asked inside this click, so its answer was queued beforehand. The
    // clock set above makes the new card one of October and also supplies the stamp checked after
    // the confirm.
    button("NewEntity")->click();
    QCOMPARE(DecisionDialog::askedQuestions(),
        QStringList { QStringLiteral("Genera Scheda Mensile Lavoro da elenco Turnisti?") });
    QCOMPARE(text("LabelStatus"), QStringLiteral("Inserimento SCHEDA"));
    // The commands for browsing, printing and deleting are gone while a card is being added. The
    // two navigation buttons remain because they now confirm and annul.
    QCOMPARE(visibleButtons(),
        (QStringList { QStringLiteral("AddTurn"),
            QStringLiteral("CopyPrevious"),
            QStringLiteral("NextEntity"),
            QStringLiteral("PreviousEntity"),
            QStringLiteral("VerifyCard") }));
    // The same button object as before, now with the caption, tool tip and picture of the confirm.
    QCOMPARE(caption(button("PreviousEntity")), QStringLiteral("Alt+C"));
    QCOMPARE(button("PreviousEntity")->toolTip(), QStringLiteral("Conferma e Registra"));
    QCOMPARE(button("PreviousEntity")->property("picture").toString(), QStringLiteral("A_SAVE1.BMP"));
    QCOMPARE(caption(button("NextEntity")), QStringLiteral("Alt+A"));
    QVERIFY(!f->findChild<QComboBox*>(QStringLiteral("NavBar"))->isEnabled());
    QCOMPARE(f->findChild<QSpinBox*>(QStringLiteral("anno"))->value(), 2019);
    QCOMPARE(f->findChild<QComboBox*>(QStringLiteral("mese"))->currentText(), QStringLiteral("Ottobre"));
    QCOMPARE(cell('A', 1, DayModel::MorningGuard), QStringLiteral("ROSSI Mario")); // 1 October 2019 is a Tuesday
    QCOMPARE(cell('A', 31, DayModel::Day), QStringLiteral("31 Gi"));

    // The focus waits on m01 of the first page; Enter opens it, type-ahead picks, Enter stores.
    DayGrid* grid = f->grid('A');
    QVERIFY(grid->hasFocus());
    QCOMPARE(grid->currentIndex(), grid->dayModel()->index(0, DayModel::MorningGuard));
    QTest::keyClick(grid, Qt::Key_Return);
    // The editor is looked up after the Enter that opens the cell, and by the name it carries for
    // the first day.
    auto* combo = grid->findChild<QComboBox*>(QStringLiteral("m01"));
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("ROSSI Mario"));
    QTest::keyClicks(combo, QStringLiteral("BIA"));
    QCOMPARE(combo->currentText(), QStringLiteral("BIANCHI Laura"));
    QTest::keyClick(combo, Qt::Key_Return);
    // The editor may hand its value to the model after the key event has returned, so the
    // comparison is retried instead of made once.
    QTRY_COMPARE(cell('A', 1, DayModel::MorningGuard), QStringLiteral("BIANCHI Laura"));
    // A long note is held to what the card keeps.
    QTest::keyClick(grid, Qt::Key_Right);
    // Three steps to the right lead from column 1, the morning guard, past the afternoon and night
    // guards to column 4, the note of the day.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    auto* note = grid->findChild<QLineEdit*>(QStringLiteral("a01"));
    QVERIFY(note);
    QTest::keyClicks(note, QString(50, QLatin1Char('x')));
    QTest::keyClick(note, Qt::Key_Return);
    // Of the 50 characters typed, 39 are kept.
    QTRY_COMPARE(cell('A', 1, DayModel::Note), QString(39, QLatin1Char('x')));

    // Confirm: the form closes and comes back on the new card with the lists rebuilt.
    button("PreviousEntity")->click();
    QVERIFY(m_shown.isEmpty());
    // Confirming a new card replaces the whole form, so the old pointer must not be used any more,
    // nor the grid taken from it.
    f = waitForNewForm(f);
    // Cards are numbered from the newest: October becomes 1 of 2 and September moves to position
    // 2.
    QCOMPARE(text("current") + QStringLiteral(" di ") + text("total"), QStringLiteral("1 di 2"));
    QCOMPARE(f->findChild<QComboBox*>(QStringLiteral("NavBar"))->currentText(), QStringLiteral(" 10 - 2019"));
    QCOMPARE(cell('A', 1, DayModel::MorningGuard), QStringLiteral("BIANCHI Laura"));
    // howmany counts the saves of a card. It stands at 1 after the first one and goes up by one
    // with each later confirm.
    QCOMPARE(f->card().card().integer(QStringLiteral("howmany")), 1);
    QCOMPARE(text("Modification"), QStringLiteral("Modificata da AMMINISTRATORE il 15-10-2019 11:00:00 AM"));

    // Browsing: Next goes to the older card, then says it is the last.
    button("NextEntity")->click();
    QCOMPARE(f->card().month(), 9);
    QCOMPARE(text("current"), QStringLiteral("2"));
    button("NextEntity")->click();
    // At the oldest card Next does not wrap round. It shows a message and stays, which is why one
    // Previous is enough to get back to October.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines, QStringList { QStringLiteral("Ultima Scheda dell'Archivio") });
    QCOMPARE(m_shown.first().title, QStringLiteral("ATTENZIONE !!!"));
    button("PreviousEntity")->click();
    QCOMPARE(f->card().month(), 10);

    // A modification annulled shows the stored card again.
    button("ModifyEntity")->click();
    QCOMPARE(text("LabelStatus"), QStringLiteral("Modifica SCHEDA"));
    QCOMPARE(button("PreviousEntity")->toolTip(), QStringLiteral("Conferma Modifiche"));
    QVERIFY(f->grid('A')->dayModel()->setData(
        f->grid('A')->dayModel()->index(0, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe")));
    // An edit goes straight into the session's day array, before any confirm. The array wt holds
    // page A and wtk holds page B, both addressed by day and column from 1, so row 0 of the model
    // is day 1 here.
    QCOMPARE(m_session->wt.text(1, 1), QStringLiteral("VERDI Giuseppe"));
    DecisionDialog::setNextAnswers({ Answer::Success }); // the changes are dropped after a question
    button("NextEntity")->click();
    QCOMPARE(text("LabelStatus"), QStringLiteral("Visione"));
    QCOMPARE(cell('A', 1, DayModel::MorningGuard), QStringLiteral("BIANCHI Laura"));
    // Modifying a card keeps a transaction open at level 1. A level other than 0 here would mean
    // the annul had left it open.
    QCOMPARE(m_session->transactionLevel(), 0);

    // A second card of October is refused with the duplicate message and stays in Adding (right after
    // the annul the new card is asked for first).
    DecisionDialog::setNextAnswers({ Answer::Success, Answer::Fail });
    // Two questions come up. The first answer agrees to the new card and the second declines the
    // generation.
    button("NewEntity")->click();
    // The clock still says October, so this card would be the second of the same month, and the
    // confirm has to refuse it.
    button("PreviousEntity")->click();
    QCOMPARE(m_shown.last().lines, QStringList { QStringLiteral("Scheda Lavoro Mensile già presente.") });
    QCOMPARE(text("LabelStatus"), QStringLiteral("Inserimento SCHEDA"));
    // No answer is queued for this annul, because nothing was edited on the card.
    button("NextEntity")->click();
    QCOMPARE(f->card().month(), 9); // annulled: the earliest card
    // The refused card must leave no row behind: September and October are the two that remain.
    QCOMPARE(m_session->infoBase()->count(QStringLiteral("monthcrd")).value(), 2);
}

// Covers the user who declines the reload after another station has stored the same card first.
// The edits and the open transaction must both survive, so that the user can still annul or
// confirm later.
void TestWorkcardForm::secondStationMakesTheConfirmFailWithoutLosingTheEdits()
{
    WorkcardForm* f = form();
    button("ModifyEntity")->click();
    DayModel* model = f->grid('B')->dayModel();
    // Row 4 is day 5, the same cell that the other station sets below with setCell('B', 5, 3,
    // ...).
    QVERIFY(model->setData(model->index(4, DayModel::NightGuard), QStringLiteral("GRECO Davide")));

    // Another station stores its own change of the same card meanwhile.
    auto loc = Location::fromIbpath(QString(), m_home->path());
    auto other = Database::openInfoBase(loc.value());
    QVERIFY(other);
    Cursor monthcrd(*other.value(), QStringLiteral("monthcrd"));
    Cursor employee(*other.value(), QStringLiteral("employee"));
    QVERIFY(monthcrd.open(QStringLiteral("v1")));
    QVERIFY(employee.open(QStringLiteral("v1")));
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard second(*other.value(), monthcrd, employee, wt, wtk, dd);
    // The demo has a single card, so loading and showing the current entry is enough here, with no
    // need to look for a month.
    QVERIFY(second.load());
    second.showNavEntry();
    QVERIFY(second.beginModify());
    QVERIFY(second.setCell('B', 5, 3, QStringLiteral("ALTRA Stazione")));
    QVERIFY(second.confirm(Clock::now()));

    // No "try again later": the reload is offered at once. Declining it keeps the edits as they are,
    // for the annul or a later confirm.
    DecisionDialog::setNextAnswers({ Answer::Fail });
    // This is the confirm button while modifying. The save fails because the other station got
    // there first, and the queued answer declines the reload.
    button("PreviousEntity")->click();
    QCOMPARE(DecisionDialog::askedQuestions().size(), 1);
    QVERIFY(DecisionDialog::askedQuestions().first().contains(QStringLiteral("Ricarica e riapplica")));
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(text("LabelStatus"), QStringLiteral("Modifica SCHEDA"));
    // The user's own name is still in the cell, although the infobase already holds the other
    // station's.
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("GRECO Davide"));
    QCOMPARE(m_session->transactionLevel(), 1);

    DecisionDialog::setNextAnswers({ Answer::Success });
    button("NextEntity")->click();
    // The annul reads the card again from the infobase, so the other station's name appears and
    // not the one the cell had when the modification began.
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("ALTRA Stazione"));
    QCOMPARE(m_session->transactionLevel(), 0);
}

// A spin box normally hands over typed text when it loses the focus or on Enter, and a keyboard
// shortcut causes neither. The confirm must therefore fetch the typed year itself, or 2019 would
// be stored.
void TestWorkcardForm::aYearStillBeingTypedIsStoredByTheConfirmKey()
{
    WorkcardForm* f = form();
    button("ModifyEntity")->click();
    auto* anno = f->findChild<QSpinBox*>(QStringLiteral("anno"));
    anno->setFocus();
    // Selecting the old year first makes the digits replace it instead of being added to it.
    anno->selectAll();
    QTest::keyClicks(anno, QStringLiteral("2021"));
    // The shortcut leaves the focus in the box: the year typed has not been handed over yet.
    QTest::keyClick(anno, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(text("LabelStatus"), QStringLiteral("Visione"));
    QVERIFY(m_shown.isEmpty());
    // Unlike the confirm of a new card, that of a modification keeps the form, so the spin box
    // taken earlier can still be read.
    QCOMPARE(anno->value(), 2021);
    // Read straight from the table, leaving out deleted rows, because the box would show 2021 even
    // if the save had left the old year in place.
    QCOMPARE(
        m_session->infoBase()->scalar(QStringLiteral("SELECT anno FROM monthcrd WHERE deleted = 0")).value().toInt(),
        2021);
}

void TestWorkcardForm::endingTheSessionStoresTheCardBeingEdited_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("a modified card keeps its changed days") << false;
    QTest::newRow("a new card is stored whole, with its stamps") << true;
}

// Ends the session with an edit pending and no confirm pressed. The edit must be stored and the
// transaction closed, for a card being modified and for a new one alike.
void TestWorkcardForm::endingTheSessionStoresTheCardBeingEdited()
{
    QFETCH(bool, adding);
    Clock::setFixed(QDateTime(QDate(2019, 10, 15), QTime(11, 0)));
    // Declines the generation, so the new card does not get its names from the list of workers and
    // the cell set below is what the test looks for.
    DecisionDialog::setNextAnswers({ Answer::Fail });
    button(adding ? "NewEntity" : "ModifyEntity")->click();
    DayModel* model = form()->grid('A')->dayModel();
    QVERIFY(model->setData(model->index(4, DayModel::NightGuard), QStringLiteral("GRECO Davide")));

    // runEndWork() blocks in its modal dialog. The timer is armed first and fires inside the
    // dialog's own event loop, where it can find the dialog and press its button.
    QTimer::singleShot(0, qApp, [] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w && w->objectName() == QStringLiteral("endwork"));
        w->findChild<QPushButton*>(QStringLiteral("fine"))->click();
    });
    QCOMPARE(Forms::runEndWork(*m_session, m_window.get()), 2);
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(m_session->transactionLevel(), 0);

    // Checks through a fresh connection, so what it sees was really stored and does not come from
    // the session's memory.
    auto loc = Location::fromIbpath(QString(), m_home->path());
    auto other = Database::openInfoBase(loc.value());
    QVERIFY(other);
    auto cards = other.value()->selectAll(QStringLiteral("monthcrd"));
    QCOMPARE(cards.value().size(), adding ? 2 : 1);
    Record stored;
    // The month tells the cards apart: 10 for the one just added, 9 for the demo card that was
    // modified.
    for (const Record& r : cards.value())
        if (r.integer(QStringLiteral("mese")) == (adding ? 10 : 9))
            stored = r;
    DayArray wt, wtk;
    // Unpacks the stored record into the two day arrays, so the cell can be read by day and
    // column: day 5, column 3 is row 4 of the model edited above.
    CardStore::GetData(stored, wt, wtk);
    QCOMPARE(wt.text(5, 3).trimmed(), QStringLiteral("GRECO Davide"));
    QCOMPARE(stored.trimmed(QStringLiteral("modifyby")), UserAccounts::kAdministrator);
    // The new card has been saved once. The demo card already counted one save, so its
    // modification makes it 2.
    QCOMPARE(stored.integer(QStringLiteral("howmany")), adding ? 1 : 2);
}

void TestWorkcardForm::commandsFollowTheRights_data()
{
    QTest::addColumn<bool>("mayNew");
    QTest::addColumn<bool>("mayModify");
    QTest::addColumn<bool>("mayKill");
    QTest::addColumn<QStringList>("visible");
    // What stays visible with all three rights off. The lists need no particular order here, since
    // the test sorts them before comparing.
    const QStringList always { QStringLiteral("ExportSheet"),
        QStringLiteral("GetStatus"),
        QStringLiteral("NextEntity"),
        QStringLiteral("PrintEntity"),
        QStringLiteral("PreviousEntity"),
        QStringLiteral("ShowHistory"),
        QStringLiteral("WorkerShifts"),
        QStringLiteral("ExportCalendar"),
        QStringLiteral("VerifyCard"),
        // The administrator closes a month whatever his rights; everyone sees its versions.
        QStringLiteral("CloseMonth"),
        QStringLiteral("ShowVersions") };
    QTest::newRow("rights 1, 0, 1 show insert and delete but neither modify nor generation")
        << true << false << true
        << QStringList(always
               + QStringList {
                   QStringLiteral("KillEntity"), QStringLiteral("NewEntity"), QStringLiteral("NextMonthEntity") });
    QTest::newRow("no rights leave printing, statistics and browsing") << false << false << false << always;
    // The modify right alone brings back two buttons, because generating the turns changes the
    // card just as a modification does.
    QTest::newRow("rights 0, 1, 0 show modify and generation")
        << false << true << false
        << QStringList(always + QStringList { QStringLiteral("MakeTurn"), QStringLiteral("ModifyEntity") });
}

void TestWorkcardForm::commandsFollowTheRights()
{
    QFETCH(bool, mayNew);
    QFETCH(bool, mayModify);
    QFETCH(bool, mayKill);
    QFETCH(QStringList, visible);
    // The rights are changed under a form that is already open, so the form has to be replaced
    // before the buttons can be judged.
    m_session->rights.set(Rights::Insert, mayNew);
    m_session->rights.set(Rights::Modify, mayModify);
    m_session->rights.set(Rights::Delete, mayKill);
    WorkcardForm* f = form();
    // Makes the window let go of its present form. The wait below ends when the old one is
    // destroyed and another has taken its place.
    m_window->releaseManager();
    f = waitForNewForm(f);
    visible.sort();
    QCOMPARE(visibleButtons(), visible);
    QCOMPARE(caption(button("PreviousEntity")), QStringLiteral("Alt+P"));
    QCOMPARE(button("PreviousEntity")->property("picture").toString(), QStringLiteral("ALEFT.BMP"));
    QCOMPARE(button("NextEntity")->toolTip(), QStringLiteral("Successivo"));
    // Alt+A means a new card while viewing and the annul while editing. The two do not clash
    // because the New button is hidden during an edit.
    QCOMPARE(caption(button("NewEntity")), QStringLiteral("Alt+A"));
    QCOMPARE(caption(button("GetStatus")), QStringLiteral("Alt+Q"));
    QCOMPARE(caption(button("ExportSheet")), QStringLiteral("Alt+F"));
}

void TestWorkcardForm::printingRightAfterTheFinderKeepsTheProgramAlive_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("modal");
    QTest::newRow("the worksheet print (Alt+H)") << "PrintEntity"
                                                 << "p01_worksheet";
    QTest::newRow("the statistics (Alt+Q)") << "GetStatus"
                                            << "s01_status";
}

// Leaves the finder's wait message on screen and opens a print or statistics dialog at once, which
// hides the main window. The program must not end when the message, by then the last ordinary
// window, disappears by itself.
void TestWorkcardForm::printingRightAfterTheFinderKeepsTheProgramAlive()
{
    QFETCH(QString, command);
    QFETCH(QString, modal);
    button("ModifyEntity")->click();
    // Escape leaves the finder without choosing a worker, so nothing is added to the card.
    whenModal(QStringLiteral("fis_employee"), [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
    button("AddTurn")->click();
    // The message deletes itself later on. The guarded pointer turns null at that moment, where a
    // plain one would be left dangling.
    QPointer<QWidget> wait;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("infomsg") && w->isVisible())
            wait = w;
    QVERIFY(wait);
    button("PreviousEntity")->click();
    QCOMPARE(text("LabelStatus"), QStringLiteral("Visione"));

    // The wait message goes away by itself while the print form is up and every window hidden.
    bool hidden = false;
    whenModal(modal, [&](QWidget* w) {
        // Recorded while the dialog is still up, since the main window is shown again after the
        // dialog closes and the state could not be read then.
        hidden = !m_window->isVisible();
        // Up to three seconds for the message to disappear while the dialog is open, which is the
        // moment this test is about.
        QTRY_VERIFY_WITH_TIMEOUT(wait.isNull(), 3000);
        w->close();
    });
    button(qPrintable(command))->click();
    QVERIFY(hidden);
    QVERIFY(wait.isNull());
    // The main window coming back shows that the program went on running after the dialog closed.
    QTRY_VERIFY(m_window->isVisible());
    QCOMPARE(text("LabelStatus"), QStringLiteral("Visione"));
}

// Ctrl+F6 takes the menu bar away and a second press brings it back. It must restore the shorter
// bar that belongs to an edit, because the full one would offer commands that are withdrawn while
// a card is open for changes.
void TestWorkcardForm::theDeveloperKeyPutsBackTheBarOfTheEdit()
{
    const QStringList full {
        QStringLiteral("MENU01User"), QStringLiteral("MENU02"), QStringLiteral("MENU08"), QStringLiteral("MENU09")
    };
    const QStringList edit { QStringLiteral("MENU01User"), QStringLiteral("MENU02") };
    QCOMPARE(pads(), full);
    button("ModifyEntity")->click();
    QCOMPARE(pads(), edit);
    QTest::keyClick(form()->grid('A'), Qt::Key_F6, Qt::ControlModifier);
    QVERIFY(m_window->menuBar()->actions().isEmpty());
    QTest::keyClick(form()->grid('A'), Qt::Key_F6, Qt::ControlModifier);
    QCOMPARE(pads(), edit);
    // Switching the bar must not touch the modification in progress, so its transaction is still
    // open.
    QCOMPARE(m_session->transactionLevel(), 1);
    button("NextEntity")->click();
    QCOMPARE(pads(), full);
    QCOMPARE(m_session->transactionLevel(), 0);
}

// Regaining the activation refreshes the page titles and the card while it is being viewed, but
// leaves a card being modified alone.
void TestWorkcardForm::activationShowsWhatOtherStationsStored()
{
    auto* pages = form()->findChild<QTabWidget*>(QStringLiteral("Pageframe1"));
    {
        // The inner block closes this connection before the next station opens its own.
        auto other = Database::openInfoBase(Location::fromIbpath(QString(), m_home->path()).value());
        QVERIFY(other);
        // The second name is stored with blanks around it, to check that the page title shows it
        // trimmed.
        QVERIFY(
            other.value()->exec(QStringLiteral("UPDATE gmemory SET orga = ?, orga01 = ?, rowversion = rowversion + 1"),
                { QStringLiteral("Ospedale Nuovo"), QStringLiteral("  Casa di Cura  ") }));
    }
    otherStationStores(5, QStringLiteral("ALTRA Stazione"));
    // Until the window is reactivated it goes on showing the old name, matching the session's own
    // array.
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QString(m_session->wtk.text(5, 3)).trimmed());
    QVERIFY(cell('B', 5, DayModel::NightGuard) != QStringLiteral("ALTRA Stazione"));

    leaveAndComeBack();
    QCOMPARE(pages->tabText(0), QStringLiteral("Ospedale Nuovo"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Casa di Cura"));
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("ALTRA Stazione"));

    // While the card is modified its edits stay whatever another station stores meanwhile.
    button("ModifyEntity")->click();
    DayModel* model = form()->grid('B')->dayModel();
    QVERIFY(model->setData(model->index(6, DayModel::NightGuard), QStringLiteral("GRECO Davide")));
    otherStationStores(5, QStringLiteral("TERZA Stazione"));
    leaveAndComeBack();
    // The user's edit on day 7 survives the activation. Day 5 also keeps the name it had when the
    // modification began, although the infobase now holds a newer one.
    QCOMPARE(cell('B', 7, DayModel::NightGuard), QStringLiteral("GRECO Davide"));
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("ALTRA Stazione"));
    QCOMPARE(text("LabelStatus"), QStringLiteral("Modifica SCHEDA"));
    DecisionDialog::setNextAnswers({ Answer::Success });
    button("NextEntity")->click();
    // The annul reads the infobase again, so the value that the activation had held back appears
    // now.
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("TERZA Stazione"));
}

void TestWorkcardForm::theFormRefusesWhatTheCardCannotKeep()
{
    WorkcardForm* f = form();
    button("ModifyEntity")->click();
    auto* anno = f->findChild<QSpinBox*>(QStringLiteral("anno"));
    anno->setFocus();
    anno->selectAll();
    // The year 0 lies outside the accepted range of 1 to 9999. The confirm refuses it, puts 2019
    // back in the box and leaves the card open for modification.
    QTest::keyClicks(anno, QStringLiteral("0"));
    QTest::keyClick(anno, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines, QStringList { QStringLiteral("Anno non valido: indicare un anno da 1 a 9999.") });
    QCOMPARE(text("LabelStatus"), QStringLiteral("Modifica SCHEDA"));
    QCOMPARE(anno->value(), 2019);
    QCOMPARE(f->card().year(), 2019);

    // Leading blanks typed into a day note are not kept, nor counted against its 39 characters.
    auto* note = qobject_cast<QLineEdit*>(f->grid('A')->openCell(1, DayModel::Note));
    QVERIFY(note);
    QTest::keyClicks(note, QStringLiteral("   ") + QString(45, QLatin1Char('x')));
    // Three blanks and 45 letters are typed, and 39 letters remain. Had the blanks been counted,
    // there would have been room for 36 letters only.
    QCOMPARE(note->text(), QString(39, QLatin1Char('x')));
    QTest::keyClick(note, Qt::Key_Return);
    QTRY_COMPARE(cell('A', 1, DayModel::Note), QString(39, QLatin1Char('x')));
    DecisionDialog::setNextAnswers({ Answer::Success });
    button("NextEntity")->click();

    // A second card of September is refused without stamps of a save that never happened.
    m_shown.clear();
    DecisionDialog::setNextAnswers({ Answer::Success, Answer::Fail });
    button("NewEntity")->click();
    // The clock is still in September, the month of the demo card, so the confirm is refused as a
    // duplicate.
    button("PreviousEntity")->click();
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines, QStringList { QStringLiteral("Scheda Lavoro Mensile già presente.") });
    // The places for user and time are empty. Stamps filled in before the refusal and left there
    // would show up in these two labels.
    QCOMPARE(text("Creation"), QStringLiteral("Creata da  il "));
    QCOMPARE(text("Modification"), QStringLiteral("Modificata da  il "));
    button("NextEntity")->click();
    QCOMPARE(f->findChild<QComboBox*>(QStringLiteral("NavBar"))->currentText(), QStringLiteral(" 09 - 2019"));
    QCOMPARE(m_session->transactionLevel(), 0);
}

void TestWorkcardForm::aConflictReloadsTheOtherCardWithTheEditsOnTop_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Both stations change the card and this one confirms second. The reload merges the two: a cell
// changed on one side is taken from that side, and a cell changed on both is put to the user. It
// runs once for each backend.
void TestWorkcardForm::aConflictReloadsTheOtherCardWithTheEditsOnTop()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
    // Closes the demo window that init() opened, as this test needs one on the infobase of the
    // backend being tried.
    cleanup();
    // Fixed before the demo is created, since the demo card and its stamps depend on the clock.
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    auto demo = Setup::createDemo(ib->programFolder(), ib->ibpath());
    QVERIFY2(demo, qPrintable(demo.message()));
    startSession(ib->programFolder(), ib->ibpath());
    // Drops whatever messages and questions the opening produced, so the counts below concern the
    // conflict alone.
    m_shown.clear();
    DecisionDialog::clearTestState();

    WorkcardForm* f = form();
    button("ModifyEntity")->click();
    DayModel* a = f->grid('A')->dayModel();
    DayModel* b = f->grid('B')->dayModel();
    // Here: day 5 night guard of B (changed elsewhere too), day 6 morning guard of A, the card note.
    QVERIFY(b->setData(b->index(4, DayModel::NightGuard), QStringLiteral("GRECO Davide")));
    QVERIFY(a->setData(a->index(5, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe")));
    f->findChild<QPlainTextEdit*>(QStringLiteral("annota"))->setPlainText(QStringLiteral("nota di qui"));
    // Elsewhere, stored first: the same night guard, and day 7 afternoon service of A.
    otherStationChanges([](Workcard& other) {
        QVERIFY(other.setCell('B', 5, 3, QStringLiteral("ALTRA Stazione")));
        QVERIFY(other.setCell('A', 7, 7, QStringLiteral("COLOMBO Francesca")));
    });

    // Trying again later would never do: the user reloads, sees both values and takes the other's.
    QStringList offered;
    // The dialog opens inside the confirm click below, so its handler is registered first.
    whenModal(QStringLiteral("contesi"), [&](QWidget* w) {
        auto* choice = w->findChild<QComboBox*>(QStringLiteral("scelta1"));
        QVERIFY(choice);
        offered << w->findChild<QLabel*>(QStringLiteral("propria1"))->text()
                << w->findChild<QLabel*>(QStringLiteral("altra1"))->text();
        // Four cells and a note were changed in all, yet one row is offered: day 5 is the one
        // place that both stations touched.
        QVERIFY(!w->findChild<QComboBox*>(QStringLiteral("scelta2")));
        // Entry 1 is the other station's value. The dialog starts on the user's own, as look()
        // checks.
        choice->setCurrentIndex(1);
        w->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    });
    DecisionDialog::setNextAnswers({ Answer::Success });
    button("PreviousEntity")->click();
    // Only the reload's own outcome is shown: no "Riprovare più tardi ..." before the question, which
    // names who stored the card and when.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines.first(),
        QStringLiteral("Scheda ricaricata come registrata dall'altra stazione, con le proprie modifiche."));
    QCOMPARE(DecisionDialog::askedQuestions().size(), 1);
    QVERIFY(DecisionDialog::askedQuestions().first().startsWith(
        QStringLiteral("Dopo l'inizio di questa modifica la scheda è stata registrata da\nALTRO il %1 (")
            .arg(shownStamp(Clock::now()))));
    QVERIFY(DecisionDialog::askedQuestions().first().contains(QStringLiteral("Ricarica e riapplica")));
    QCOMPARE(offered, (QStringList { QStringLiteral("GRECO Davide"), QStringLiteral("ALTRA Stazione") }));
    QCOMPARE(text("LabelStatus"), QStringLiteral("Modifica SCHEDA"));
    // The merged card holds the other station's name on day 5 by choice, this station's name on
    // day 6 and the other's on day 7, both without asking.
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("ALTRA Stazione"));
    QCOMPARE(cell('A', 6, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe"));
    QCOMPARE(cell('A', 7, DayModel::AfternoonService), QStringLiteral("COLOMBO Francesca"));
    // The reload carries on with the modification instead of ending it, so a transaction is open
    // again.
    QCOMPARE(m_session->transactionLevel(), 1);

    // Now the confirm stores the two stations' work together.
    m_shown.clear();
    // The edits now rest on the card as the other station stored it, so this confirm finds no
    // conflict.
    button("PreviousEntity")->click();
    QCOMPARE(text("LabelStatus"), QStringLiteral("Visione"));
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(m_session->transactionLevel(), 0);
    auto other = otherStation();
    QVERIFY(other);
    auto cards = other->selectAll(QStringLiteral("monthcrd"));
    QVERIFY(cards);
    QCOMPARE(cards.value().size(), 1);
    const Record stored = cards.value().first();
    DayArray wt, wtk;
    CardStore::GetData(stored, wt, wtk);
    QCOMPARE(wtk.text(5, 3).trimmed(), QStringLiteral("ALTRA Stazione"));
    QCOMPARE(wt.text(6, 1).trimmed(), QStringLiteral("VERDI Giuseppe"));
    QCOMPARE(wt.text(7, 7).trimmed(), QStringLiteral("COLOMBO Francesca"));
    QCOMPARE(stored.text(QStringLiteral("annota")), QStringLiteral("nota di qui"));
    // Three saves: the demo's own, the other station's and this one. A lower number would mean
    // that one save had overwritten another's count.
    QCOMPARE(stored.integer(QStringLiteral("howmany")), 3);
    // The second connection and then the window are closed here, before the test ends and its
    // infobase goes away.
    other.reset();
    cleanup();
}

// The grid, the card note and the finder's additions share one undo stack, so steps are taken back
// in the order they were made, whichever widget has the focus.
void TestWorkcardForm::undoAndRedoStepThroughTheEdits()
{
    WorkcardForm* f = form();
    DayGrid* grid = f->grid('A');
    auto* annota = f->findChild<QPlainTextEdit*>(QStringLiteral("annota"));
    // The key goes to whichever widget has the focus. This is what shows that both the grid and
    // the note box pass it on to the card's stack.
    auto undo = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier); };
    auto redo = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier); };
    button("ModifyEntity")->click();
    const QString stored = cell('A', 3, DayModel::MorningGuard);

    // Four steps: a slot, a day note, the card note typed letter by letter, a worker added.
    QVERIFY(grid->dayModel()->setData(
        grid->dayModel()->index(2, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe")));
    QVERIFY(grid->dayModel()->setData(grid->dayModel()->index(2, DayModel::Note), QStringLiteral("riunione")));
    annota->setFocus();
    // Five letters typed one after another must count as a single step, otherwise the stack would
    // hold eight steps and not four.
    QTest::keyClicks(annota, QStringLiteral("ferie"));
    whenModal(QStringLiteral("fis_employee"), [](QWidget* w) {
        QTest::keyClicks(w->focusWidget(), QStringLiteral("ROSSI"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    });
    button("AddTurn")->click();
    // Adding the worker writes over the Monday slot that BRUNO Elena held, and the first undo has
    // to bring her back.
    QCOMPARE(cell('A', 2, DayModel::MorningGuard), QStringLiteral("ROSSI Mario"));
    QCOMPARE(f->undoStack()->count(), 4);

    // The finder took the activation. Without an active window there may be no focus widget for
    // the next key to go to.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    grid->setFocus();
    undo();
    QCOMPARE(cell('A', 2, DayModel::MorningGuard), QStringLiteral("BRUNO Elena"));
    undo();
    QCOMPARE(annota->toPlainText(), QString());
    // The undo must also restore the card's record, not just the text in the box, or a confirm
    // would store the note that was taken back.
    QCOMPARE(f->card().card().text(QStringLiteral("annota")), QString());
    undo();
    QCOMPARE(cell('A', 3, DayModel::Note), QString());
    QCOMPARE(cell('A', 3, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe"));
    // The note box hands its keys to the card's undo too.
    annota->setFocus();
    undo();
    // The fourth undo reaches the first edit, so the slot shows its stored name again.
    QCOMPARE(cell('A', 3, DayModel::MorningGuard), stored);
    // Two steps forward bring back the slot and the day note. The third, sent from the grid,
    // restores the card note in the other widget.
    redo();
    redo();
    QCOMPARE(cell('A', 3, DayModel::Note), QStringLiteral("riunione"));
    grid->setFocus();
    redo();
    QCOMPARE(annota->toPlainText(), QStringLiteral("ferie"));

    // The annul still throws everything away, once confirmed, and nothing is left to take back.
    DecisionDialog::setNextAnswers({ Answer::Success });
    button("NextEntity")->click();
    QCOMPARE(f->undoStack()->count(), 0);
    QCOMPARE(cell('A', 3, DayModel::MorningGuard), stored);
    QCOMPARE(annota->toPlainText(), QString());
    // With the stack emptied by the annul, the key must change nothing on a card that is now only
    // viewed.
    undo();
    QCOMPARE(cell('A', 3, DayModel::MorningGuard), stored);

    // A new card's generation is one step (right after the annul the new card is asked for first).
    Clock::setFixed(QDateTime(QDate(2019, 10, 15), QTime(11, 0)));
    DecisionDialog::setNextAnswers({ Answer::Success, Answer::Success });
    button("NewEntity")->click();
    QCOMPARE(cell('A', 1, DayModel::MorningGuard), QStringLiteral("ROSSI Mario"));
    // One undo empties the whole generated month and one redo fills it again, so generation must
    // be a single entry on the stack however many cells it writes.
    undo();
    QCOMPARE(cell('A', 1, DayModel::MorningGuard), QString());
    redo();
    QCOMPARE(cell('A', 1, DayModel::MorningGuard), QStringLiteral("ROSSI Mario"));
    DecisionDialog::setNextAnswers({ Answer::Success });
    button("NextEntity")->click();
    QCOMPARE(m_session->transactionLevel(), 0);
}

void TestWorkcardForm::pagesAndPadsAnswerTheKeyboard()
{
    WorkcardForm* f = form();
    auto* pages = f->findChild<QTabWidget*>(QStringLiteral("Pageframe1"));
    auto* annota = f->findChild<QPlainTextEdit*>(QStringLiteral("annota"));
    f->grid('A')->setFocus();
    // Each step gives the key and the page it must lead to, starting from page 0. The walk wraps
    // at both ends: 0, 1, 2, 0 going forward, then 2, 1, 0 going back.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int page;
    } steps[] = {
        { Qt::Key_Tab, Qt::ControlModifier, 1 },
        { Qt::Key_PageDown, Qt::ControlModifier, 2 },
        { Qt::Key_PageDown, Qt::ControlModifier, 0 },
        { Qt::Key_PageUp, Qt::ControlModifier, 2 },
        { Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1 },
        { Qt::Key_PageUp, Qt::ControlModifier, 0 },
    };
    for (const auto& step : steps) {
        // Sent to the focused widget, so the grids and the note box must all let these keys
        // through. The note box in particular would otherwise use them for its own cursor.
        QTest::keyClick(QApplication::focusWidget(), step.key, step.mods);
        QCOMPARE(pages->currentIndex(), step.page);
        QWidget* focus = QApplication::focusWidget();
        // Turning a page moves the focus to its main widget: the note box on page 2, the matching
        // grid on the others. The cast gives both branches of the conditional a common pointer
        // type.
        QVERIFY(focus == (step.page == 2 ? static_cast<QWidget*>(annota) : f->grid(step.page == 0 ? 'A' : 'B')));
    }

    // F2 to F5 open the pads from the left, though the card's buttons take Alt+P, M, A and S.
    const QStringList pads {
        QStringLiteral("MENU01User"), QStringLiteral("MENU02"), QStringLiteral("MENU08"), QStringLiteral("MENU09")
    };
    for (int i = 0; i < pads.size(); ++i) {
        // The function key codes are consecutive, so adding 0 to 3 to F2 gives F2 to F5.
        QTest::keyClick(f->grid('A'), Qt::Key(Qt::Key_F2 + i));
        QTRY_VERIFY(m_window->menuBar()->activeAction());
        QCOMPARE(m_window->menuBar()->activeAction()->objectName(), pads.at(i));
        // An open menu would catch the next function key. The popup is closed, the bar released
        // and the grid focused again before the next round.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        m_window->menuBar()->setActiveAction(nullptr);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        f->grid('A')->setFocus();
    }
    // Still viewing, and still on card 1: none of the keys set off one of the card's own commands.
    QCOMPARE(text("LabelStatus"), QStringLiteral("Visione"));
    QCOMPARE(f->card().navCurrent(), 1);
}

void TestWorkcardForm::aWorkerAwayIsMarkedOnTheCard()
{
    // Another station records BRUNO Elena (code 10) sick on Monday 2 and Tuesday 3 September.
    {
        // The connection is local to this block, so it is closed before the window comes back and
        // reads the absence.
        auto other = otherStation();
        QVERIFY(other);
        Cursor absence(*other, QStringLiteral("absence"));
        QVERIFY(absence.open(QStringLiteral("v1")));
        Absence sick;
        sick.codice = 10;
        sick.from = QDate(2019, 9, 2);
        sick.to = QDate(2019, 9, 3);
        sick.kind = QStringLiteral("Malattia");
        QVERIFY(AbsenceArchive::save(absence, sick));
    }
    // The absence was stored behind the window's back, and the activation is what makes the card
    // pick it up.
    leaveAndComeBack();
    const DayModel* model = form()->grid('A')->dayModel();
    const QModelIndex away = model->index(1, DayModel::MorningGuard);
    QCOMPARE(away.data().toString(), QStringLiteral("BRUNO Elena"));
    // The absence heads the tool tip; the card check's other findings on the cell follow it.
    QCOMPARE(away.data(Qt::ToolTipRole).toString().section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("BRUNO Elena: assente (Malattia dal 02-09-2019 al 03-09-2019)"));
    QVERIFY(away.data(Qt::BackgroundRole).value<QBrush>().color().isValid());
    // The same worker a week later, and another worker on the same day, are not marked as absent (the
    // card check may still mark them for something else, e.g. a short rest).
    const QColor absent = away.data(Qt::BackgroundRole).value<QBrush>().color();
    // Row 8 is Monday the 9th, after the absence has ended. The other cell is on the 2nd itself
    // but belongs to a different worker, so both the date and the worker must match for the mark
    // to appear.
    for (const QModelIndex& i : { model->index(8, DayModel::MorningGuard), model->index(1, DayModel::NightGuard) }) {
        QVERIFY(!i.data().toString().isEmpty());
        QVERIFY(i.data(Qt::BackgroundRole).value<QBrush>().color() != absent);
        QVERIFY(!i.data(Qt::ToolTipRole).toString().contains(QStringLiteral("assente")));
        // A tool tip begins with the name in the cell, whether findings follow it or not.
        QVERIFY(i.data(Qt::ToolTipRole).toString().startsWith(i.data().toString()));
    }
}

void TestWorkcardForm::aMorningAfterANightIsMarkedAndListed()
{
    WorkcardForm* f = form();
    DayModel* model = f->grid('A')->dayModel();
    // Row 10 is the 11th and row 9 the 10th, so the two cells set below are a night and the
    // morning straight after it.
    const QModelIndex morning = model->index(10, DayModel::MorningGuard);
    button("ModifyEntity")->click();
    QVERIFY(model->setData(model->index(9, DayModel::NightGuard), QStringLiteral("GRECO Davide")));
    QVERIFY(model->setData(morning, QStringLiteral("GRECO Davide")));

    // The morning of the 11th after the night of the 10th is marked, in neither the absence nor the
    // search colour, and its tool tip says why.
    const QStringList found = model->problemsAt(morning);
    // The cell may carry other findings as well, so the one about rest is looked for instead of
    // being expected first. The iterator points into the list, which must stay alive as long as it
    // is used.
    const auto rest = std::find_if(found.begin(), found.end(), [](const QString& p) {
        return p.contains(QStringLiteral("riposo"), Qt::CaseInsensitive);
    });
    QVERIFY2(rest != found.end(), qPrintable(found.join(QLatin1Char('|'))));
    const QColor mark = morning.data(Qt::BackgroundRole).value<QBrush>().color();
    QVERIFY(mark.isValid());
    QVERIFY(mark != QColor(255, 204, 128) && mark != QColor(255, 221, 0));
    QVERIFY(morning.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("GRECO Davide\n")));
    QVERIFY(morning.data(Qt::ToolTipRole).toString().contains(*rest));

    // Verifica Turni lists it; Enter on its row selects the cell on the card.
    const QString problem = *rest;
    bool listed = false;
    // The dialog is modal and opens inside the click below, so the search through its rows is
    // prepared in advance.
    whenModal(QStringLiteral("verifica"), [&](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>(QStringLiteral("righe"));
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Giorno"));
        QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("Problema"));
        // A row counts when its date, shift, worker and problem all match. Comparing the exact
        // text found on the cell proves that the grid and the dialog report the same finding.
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0)->text() == shownDate(QDate(2019, 9, 11))
                && table->item(r, 2)->text() == QStringLiteral("Mattino Guardia")
                && table->item(r, 3)->text() == QStringLiteral("GRECO Davide")
                && table->item(r, 4)->text() == problem) {
                listed = true;
                table->setCurrentCell(r, 4);
                QTest::keyClick(table, Qt::Key_Return);
                return;
            }
        }
        // Reached when no row matched. Closing the dialog lets the click return, and the test then
        // fails on listed instead of hanging.
        qobject_cast<QDialog*>(w)->reject();
    });
    QCOMPARE(caption(button("VerifyCard")), QStringLiteral("Alt+V"));
    button("VerifyCard")->click();
    QVERIFY(listed);
    QCOMPARE(f->grid('A')->currentIndex(), morning);
}

void TestWorkcardForm::anUnmetWishIsANote()
{
    // A worker would rather have off a day he works on which the check finds nothing.
    const DayModel* model = form()->grid('A')->dayModel();
    QModelIndex chosen;
    // Any September day will do if someone is on guard and the check has no finding there, so that
    // the wish becomes the one finding on the cell. The break leaves the inner loop, and the outer
    // one stops on the valid index.
    for (int row = 0; row < 30 && !chosen.isValid(); ++row) {
        for (int column : { DayModel::MorningGuard, DayModel::AfternoonGuard, DayModel::NightGuard }) {
            const QModelIndex i = model->index(row, column);
            if (!i.data().toString().isEmpty() && model->problemsAt(i).isEmpty()) {
                chosen = i;
                break;
            }
        }
    }
    QVERIFY(chosen.isValid());
    qint64 code = 0;
    // The cell shows a name but a wish is stored under the worker's code, so the code is looked up
    // in the card's list of workers.
    for (const WorkerEntry& w : form()->card().workers()) {
        if (w.cono == chosen.data().toString())
            code = w.codice;
    }
    QVERIFY(code > 0);
    {
        auto other = otherStation();
        QVERIFY(other);
        QVERIFY(WishArchive::add(
            *other, { 0, code, QDate(2019, 9, chosen.row() + 1), QStringLiteral("Preferisce Libero"), {} }));
    }
    leaveAndComeBack();
    // A new index is made because a reload may invalidate the old one. Just the row and column
    // numbers are carried over.
    const QModelIndex monday = model->index(chosen.row(), chosen.column());
    const QString note = QStringLiteral("Nota: desiderio non soddisfatto: Preferisce Libero");
    QCOMPARE(model->problemsAt(monday), QStringList { note });
    // Marked, in a colour of its own: a note is not a problem.
    const QColor mark = monday.data(Qt::BackgroundRole).value<QBrush>().color();
    QVERIFY(mark.isValid());
    for (int day = 0; day < 30; ++day) {
        const QModelIndex i = model->index(day, DayModel::MorningGuard);
        const QStringList found = model->problemsAt(i);
        // Cells whose first finding is a note are skipped, since they may well share the colour.
        // The comparison is with real problems.
        if (!found.isEmpty() && !found.first().startsWith(QStringLiteral("Nota:")))
            QVERIFY(i.data(Qt::BackgroundRole).value<QBrush>().color() != mark);
    }
    // Verifica Turni counts it apart from the problems.
    QString intro;
    whenModal(QStringLiteral("verifica"), [&](QWidget* w) {
        // The dialog's opening line has one wording without problems and another with them, and
        // either may appear, so the label is recognised by its text.
        for (const QLabel* l : w->findChildren<QLabel*>()) {
            if (l->text().startsWith(QStringLiteral("Nessun problema"))
                || l->text().contains(QStringLiteral("problemi")))
                intro = l->text();
        }
        if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty())
            w->grab().save(QStringLiteral("%1/verifica_nota.png").arg(dir));
        qobject_cast<QDialog*>(w)->reject();
    });
    button("VerifyCard")->click();
    // The note has to be counted separately, whatever number of problems the rest of the month
    // has.
    QVERIFY2(intro.contains(QStringLiteral(", 1 nota: ")), qPrintable(intro));
}

void TestWorkcardForm::look()
{
    // The card as its pictures show it, each shot checked first; the pictures are written only
    // where BRIVO_LOOK_DIR names a folder.
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    // Without a folder this does nothing, so the checks around it run in an ordinary test run too
    // and no file is written.
    auto shoot = [&](QWidget* w, const QString& name) {
        if (!dir.isEmpty())
            QVERIFY(w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
    };
    WorkcardForm* f = form();
    auto* pages = f->findChild<QTabWidget*>(QStringLiteral("Pageframe1"));
    m_window->resize(1366, 768);
    QApplication::processEvents();
    for (int page : { 0, 1 }) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        QCOMPARE(text("LabelStatus"), QStringLiteral("Visione"));
        QVERIFY(f->grid(page == 0 ? 'A' : 'B')->isVisible());
        // The generated month: the page's days hold the names of the card.
        const char org = page == 0 ? 'A' : 'B';
        const QString night = f->grid(org)->dayModel()->index(2, DayModel::NightGuard).data().toString();
        // Row 2 of the model and day 3 of the card's array are the same day. The names must agree
        // on both pages, which would show up a page wired to the other organisation's days.
        QCOMPARE(night, f->card().days(org).text(3, DayArray::NightGuard).trimmed());
        QVERIFY(!night.isEmpty());
        shoot(m_window.get(), QStringLiteral("ucm_workcard_looking_%1").arg(page + 1));
    }
    button("ModifyEntity")->click();
    for (int page : { 0, 1 }) {
        pages->setCurrentIndex(page);
        // The argument is the day, so this opens the 9th on both pages.
        QWidget* editor = f->grid(page == 0 ? 'A' : 'B')->openCell(9, DayModel::NightGuard);
        QApplication::processEvents();
        QCOMPARE(text("LabelStatus"), QStringLiteral("Modifica SCHEDA"));
        QVERIFY(editor && editor->isVisible());
        shoot(m_window.get(), QStringLiteral("ucm_workcard_editing_%1").arg(page + 1));
    }
    pages->setCurrentIndex(2);
    QApplication::processEvents();
    QCOMPARE(pages->tabText(2), QStringLiteral("Note"));
    QVERIFY(f->findChild<QPlainTextEdit*>(QStringLiteral("annota"))->isVisible());
    shoot(m_window.get(), QStringLiteral("ucm_workcard_editing_note"));
    // Leaves the modification without a queued answer, because the editors were opened but nothing
    // was changed.
    button("NextEntity")->click();
    // Built directly with made-up values, one of each kind: a cell, a note of the day and the note
    // of the card, which has zeros for organisation, day and column. The second list gives the
    // descriptions in the same order.
    ConflictDialog contested({ { 'B', 5, 3, QStringLiteral("GRECO Davide"), QStringLiteral("ALTRA Stazione") },
                                 { 'A', 12, 4, QStringLiteral("riunione"), QString() },
                                 { 0, 0, 0, QStringLiteral("nota di qui"), QStringLiteral("nota di là") } },
        { QStringLiteral("Poliambulatorio, 05 Gi, Notte Guardia"),
            QStringLiteral("Clinica San Marco, 12 Gi, Nota del giorno"),
            QStringLiteral("Note della scheda") },
        m_window.get());
    contested.show();
    QApplication::processEvents();
    auto shown = [&](const QString& name) { return contested.findChild<QLabel*>(name)->text(); };
    QCOMPARE(shown(QStringLiteral("propria1")), QStringLiteral("GRECO Davide"));
    // An empty value on the other side is spelled out as "(vuota)", so the user does not face a
    // blank choice.
    QCOMPARE(shown(QStringLiteral("altra2")), QStringLiteral("(vuota)"));
    QCOMPARE(shown(QStringLiteral("altra3")), QStringLiteral("nota di là"));
    // Until the user chooses, every row keeps his own value. Confirming the dialog untouched would
    // not take over anything from the other station.
    QCOMPARE(contested.theirs(), (QVector<bool> { false, false, false }));
    shoot(&contested, QStringLiteral("contesi"));
}

// Supplies main() with the application object the widgets need. The class is declared in a source
// file and not in a header, so its generated moc code has to be included right after this.
QTEST_MAIN(TestWorkcardForm)
#include "tst_workcardform.moc"

/*
 * Protects three promises of the roster card: hand work is not lost without a question, the marks
 * agree with the days, and the user learns what another station did. The init method opens the
 * demo; tests that compare backends close it and open their own base through startSession. The
 * other station is either an Other, a second Workcard on its own connection in this process, or a
 * real command line process. Its changes reach the form on a window activation, which
 * leaveAndComeBack provokes, or at a confirm or a generation that meets them. The fixed clock is
 * moved between saves so that the times in the messages can be told apart.
 */
#include "common/forms/CardWindow.h"
#include "access/UserAccounts.h"
#include "common/CliRun.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/TestInfoBase.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "infobase/Location.h"
#include "roster/CardHistory.h"
#include "roster/CardStore.h"
#include "roster/RosterCheck.h"
#include "roster/Workcard.h"
#include "archives/forms/WorkerRemovalDialog.h"
#include "roster/forms/CardNotices.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>

// The roster card never loses hand work without a question, keeps its marks true after every change
// of its days, and tells the user what another station did to the same card.
class TestWorkcardHandWork : public CardWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theMarksFollowTheDays_data();
    void theMarksFollowTheDays();
    void aGenerationOverHandWorkIsAnEditToConfirm();
    void alreadyAnnulledWorkAndANewCardAreAskedFor();
    void aGenerationOvertakenSaysWhoStoredTheCard();
    void anEditOfACardDeletedElsewhereSaysWhoDeletedIt();
    void aConflictWithAnotherProcessSaysWhoStoredTheCard_data();
    void aConflictWithAnotherProcessSaysWhoStoredTheCard();
    void aMergeIsToldToTheStationWhoseCellsItReplaced_data();
    void aMergeIsToldToTheStationWhoseCellsItReplaced();
    void look();

private:
    // The label tells viewing from editing, and the tests read it as the user does.
    QString status() const { return form()->findChild<QLabel*>(QStringLiteral("LabelStatus"))->text(); }
    // Reads what the grid displays, with days from 1 over rows from 0. The lambda called stored in
    // the generation test reads the base instead.
    QString cell(char page, int day, int column) const
    {
        return form()->grid(page)->dayModel()->index(day - 1, column).data().toString();
    }
    DayModel* model(char page) const { return form()->grid(page)->dayModel(); }
    // Sent to the widget with the focus, as a real key press would be, so an open cell editor
    // receives it first. The form is used when nothing has the focus.
    void altKey(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form(), key, Qt::AltModifier);
    }
    // Activates another window and then this one again, which is when the form takes up the
    // changes of other stations. The waits matter: without them the window system might not yet
    // have moved the activation.
    void leaveAndComeBack()
    {
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        elsewhere.hide();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Lets the work started by the activation finish before the caller looks at the card.
        QApplication::processEvents();
    }
    // The card's marks as the grid shows them equal those of a fresh check of the days shown.
    void marksAreTrue()
    {
        // Without a settings record the check runs on an empty one.
        const Cursor* g = m_session->table(QStringLiteral("gmemory"));
        const auto fresh = RosterCheck::check(form()->card(), g && !g->eof() ? g->record() : Record());
        for (char page : { 'A', 'B' }) {
            // Day and column share one key, day * 8 + column, which is unique while columns stay
            // below 8: day 5, column 3 gives 43, and day 6 starts at 48.
            QHash<int, QStringList> expected;
            for (const RosterProblem& p : fresh)
                if (p.page == page)
                    expected[p.day * 8 + p.column] << p.problem;
            // Goes to 31 for a shorter month too, so that a stray mark on a row after the month's
            // end is also caught.
            for (int day = 1; day <= 31; ++day) {
                for (int column = DayModel::MorningGuard; column < DayModel::ColumnCount; ++column) {
                    if (!DayModel::isDuty(column))
                        continue;
                    // Texts and their order must both agree, not just the presence of a mark.
                    const QStringList shown = model(page)->problemsAt(model(page)->index(day - 1, column));
                    // The expected marks are keyed by the array's column, so the model's column is
                    // converted first. A slot without problems gives an empty list.
                    const QStringList wanted = expected.value(day * 8 + DayModel::arrayColumn(column));
                    QVERIFY2(shown == wanted,
                        qPrintable(QStringLiteral("%1 %2: %3 | %4")
                                       .arg(QLatin1Char(page))
                                       .arg(DayModel::cellName(column, day), shown.join(u'/'), wanted.join(u'/'))));
                }
            }
        }
    }
    void startSession(const QString& folder, const QString& ibpath);
    // Each call opens a new connection to the base in use, or returns null if that fails. The
    // caller owns it.
    std::unique_ptr<Database> otherStation() const
    {
        auto db = Database::openInfoBase(Location::fromIbpath(m_ibpath, m_folder).value());
        return db ? std::move(db.value()) : nullptr;
    }
    // Another station, with its own name in the history, working on the card of 2019-09.
    struct Other
    {
        // Declared first so that it is destroyed last: the cursors stand on this connection, and
        // the card on the cursors and the arrays.
        std::unique_ptr<Database> db;
        std::unique_ptr<Cursor> monthcrd, employee;
        DayArray wt, wtk;
        DayLabels dd {};
        std::unique_ptr<Workcard> card;
    };
    // Builds the station in the order its parts depend on one another and returns null if a step
    // fails, so the callers check the result. The card is left on September 2019, with its days
    // read and no edit begun.
    std::unique_ptr<Other> otherCard() const
    {
        auto o = std::make_unique<Other>();
        o->db = otherStation();
        if (!o->db)
            return nullptr;
        o->monthcrd = std::make_unique<Cursor>(*o->db, QStringLiteral("monthcrd"));
        o->employee = std::make_unique<Cursor>(*o->db, QStringLiteral("employee"));
        if (!o->monthcrd->open(QStringLiteral("v1")) || !o->employee->open(QStringLiteral("v1")))
            return nullptr;
        o->card = std::make_unique<Workcard>(*o->db, *o->monthcrd, *o->employee, o->wt, o->wtk, o->dd);
        // This name and the station's appear later in the messages shown to the form's user, which
        // the tests compare word for word.
        o->card->user = QStringLiteral("ALTRO");
        o->card->station = QStringLiteral("Stazione 2 - altro@pc-due");
        if (!o->card->load() || !o->card->goToCard(2019, 9))
            return nullptr;
        // Follows goToCard, which chooses the card whose days are read.
        o->card->GetData();
        return o;
    }

    // Folder and path of the base the window is on. They are kept in step with it because
    // otherStation opens its connection from them.
    QString m_folder;
    QString m_ibpath;
};

void TestWorkcardHandWork::initTestCase() { prepareCardTests(); }

void TestWorkcardHandWork::init()
{
    // The demo: its workers, holidays and the card of September 2019 generated from the patterns.
    openDemoWindow();
    m_folder = m_home->path();
    // Empty for the demo, whose base is found from the folder alone.
    m_ibpath.clear();
}

void TestWorkcardHandWork::startSession(const QString& folder, const QString& ibpath)
{
    m_folder = folder;
    m_ibpath = ibpath;
    openWindow(folder);
}

// Also called from inside the tests that replace the demo with their own base, so it must bear
// being run when the window is already closed.
void TestWorkcardHandWork::cleanup()
{
    closeWindow();
    DecisionDialog::clearTestState();
}

// Four ways in which the days change without a plain edit of the cell in question. Each must have
// the marks worked out again.
void TestWorkcardHandWork::theMarksFollowTheDays_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a copy from the month before fills a blank card") << "copy";
    QTest::newRow("an added worker fills the slot emptied") << "worker";
    QTest::newRow("an undo puts the slot back") << "undo";
    QTest::newRow("a reload shows another station's empty slot") << "reload";
}

// Every branch first shows a slot marked as uncovered or has another station empty it, then looks
// at that slot's marks. The common end compares the marks of both pages with a fresh check, so a
// mark left behind elsewhere is found too.
void TestWorkcardHandWork::theMarksFollowTheDays()
{
    QFETCH(QString, change);
    WorkcardForm* f = form();
    // Monday 2 September: BRUNO Elena's morning guard by pattern, ROSSI Mario's too (code 1).
    const QModelIndex monday = model('A')->index(1, DayModel::MorningGuard);
    if (change == QLatin1String("copy")) {
        DecisionDialog::setNextAnswers({ Answer::Fail }); // a blank October: every guard uncovered
        button("NextMonthEntity")->click();
        QVERIFY(!model('A')->problemsAt(model('A')->index(0, DayModel::MorningGuard)).isEmpty());
        // Copies the month before into the blank card, which must fill the slot and clear its
        // mark.
        altKey(Qt::Key_D);
        QVERIFY(!cell('A', 1, DayModel::MorningGuard).isEmpty());
        QVERIFY(model('A')->problemsAt(model('A')->index(0, DayModel::MorningGuard)).isEmpty());
    } else if (change == QLatin1String("reload")) {
        auto other = otherCard();
        QVERIFY(other);
        QVERIFY(other->card->beginModify());
        QVERIFY(other->card->setCell('A', 2, 1, QString()));
        QVERIFY(other->card->confirm(Clock::now()));
        // The other station has stored an empty slot; the return to the window brings it into the
        // grid, and the mark with it.
        leaveAndComeBack();
        QCOMPARE(cell('A', 2, DayModel::MorningGuard), QString());
        QVERIFY(model('A')->problemsAt(monday).contains(QStringLiteral("Turno di guardia scoperto")));
    } else {
        button("ModifyEntity")->click();
        // Emptying the slot in an edit marks it at once, before the confirm.
        QVERIFY(model('A')->setData(monday, QString()));
        QVERIFY(model('A')->problemsAt(monday).contains(QStringLiteral("Turno di guardia scoperto")));
        if (change == QLatin1String("worker")) {
            // Set before the click on AddTurn, which does not return while the dialog is open. The
            // timer fires inside the dialog's own event loop and fills it in.
            QTimer::singleShot(20, qApp, [] {
                QWidget* w = QApplication::activeModalWidget();
                QVERIFY(w && w->objectName() == QStringLiteral("fis_employee"));
                QTest::keyClicks(w->focusWidget(), QStringLiteral("ROSSI"));
                QTest::keyClick(w->focusWidget(), Qt::Key_Return);
            });
            button("AddTurn")->click();
            QCOMPARE(cell('A', 2, DayModel::MorningGuard), QStringLiteral("ROSSI Mario"));
        } else {
            f->grid('A')->setFocus();
            QTest::keyClick(f->grid('A'), Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(!cell('A', 2, DayModel::MorningGuard).isEmpty());
        }
        QVERIFY(!model('A')->problemsAt(monday).contains(QStringLiteral("Turno di guardia scoperto")));
    }
    marksAreTrue();
}

// Generation has two faces. Over a card as generated it stores at once; over slots changed by hand
// it says how many it replaces and waits as an edit for a confirm. The test goes through both on
// the same card.
void TestWorkcardHandWork::aGenerationOverHandWorkIsAnEditToConfirm()
{
    WorkcardForm* f = form();
    Database& db = *m_session->infoBase();
    // Reads the slot from the base on each call, so that what is stored can be set against what
    // the grid shows. It reads the first array, the one of page A.
    const auto stored = [&](int day, int column) {
        auto cards = db.selectAll(QStringLiteral("monthcrd"));
        DayArray wt, wtk;
        CardStore::GetData(cards.value().first(), wt, wtk);
        return wt.text(day, column).trimmed();
    };
    // This number goes up by one with a store, as the two comparisons below require, so it tells a
    // store from a change on screen.
    const auto howmany = [&] {
        return db.scalar(QStringLiteral("SELECT howmany FROM monthcrd WHERE deleted = 0")).value().toLongLong();
    };
    const QString generated = cell('A', 2, DayModel::MorningGuard);

    // A card as generated holds no hand work: Genera stores at once, as it always did.
    const qint64 before = howmany();
    DecisionDialog::setNextAnswers({ Answer::Success });
    altKey(Qt::Key_R);
    // The plain question, with no count of replaced slots, because there is no hand work yet.
    QCOMPARE(DecisionDialog::askedQuestions(),
        QStringList { QStringLiteral("Genera Scheda Mensile Lavoro da elenco Turnisti?") });
    QCOMPARE(status(), QStringLiteral("Visione"));
    QCOMPARE(howmany(), before + 1);

    // Two generated slots (Mondays 2 and 9) changed by hand and stored.
    QCOMPARE(cell('A', 9, DayModel::MorningGuard), generated);
    button("ModifyEntity")->click();
    QVERIFY(model('A')->setData(model('A')->index(1, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe")));
    // Row 8 is the 9th. Together with the 2nd this makes the two slots the next question must
    // count.
    QVERIFY(model('A')->setData(model('A')->index(8, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe")));
    button("PreviousEntity")->click();
    QCOMPARE(status(), QStringLiteral("Visione"));

    // Now Genera says how much hand work it replaces and becomes a modification.
    DecisionDialog::clearTestState();
    DecisionDialog::setNextAnswers({ Answer::Success });
    altKey(Qt::Key_R);
    const QStringList asked = DecisionDialog::askedQuestions();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("sostituisce 2 caselle compilate")), qPrintable(asked.first()));
    QCOMPARE(status(), QStringLiteral("Modifica SCHEDA"));
    // The edit holds one open transaction until the confirm or the annul.
    QCOMPARE(m_session->transactionLevel(), 1);
    // The grid already shows the generated worker while the base still holds the one entered by
    // hand.
    QCOMPARE(cell('A', 2, DayModel::MorningGuard), generated);
    QCOMPARE(stored(2, 1), QStringLiteral("VERDI Giuseppe")); // nothing stored yet
    QCOMPARE(f->undoStack()->count(), 1);

    // One undo step brings the hand work back, a redo the generation; the confirm stores it.
    m_window->activateWindow(); // the progress message had it
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    f->grid('A')->setFocus();
    QTest::keyClick(f->grid('A'), Qt::Key_Z, Qt::ControlModifier);
    // Both slots return with one undo, since the generation is one step.
    QCOMPARE(cell('A', 2, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe"));
    QCOMPARE(cell('A', 9, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe"));
    QTest::keyClick(f->grid('A'), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(cell('A', 2, DayModel::MorningGuard), generated);
    const qint64 saves = howmany();
    altKey(Qt::Key_C);
    QCOMPARE(status(), QStringLiteral("Visione"));
    QCOMPARE(stored(2, 1), generated);
    // The confirm stores once; the undo and the redo before it stored nothing.
    QCOMPARE(howmany(), saves + 1);
    auto history = CardHistory::read(db, 2019, 9);
    QVERIFY(history);
    // Although stored by a confirm, the change is recorded as a generation, and the value before
    // it is the worker entered by hand.
    QCOMPARE(history.value().last().change.evento, CardHistory::kGenerated);
    QCOMPARE(history.value().last().change.prima, QStringLiteral("VERDI Giuseppe"));
}

// Alt+A means two things: in an edit it annuls, on view it starts a new card. A user who presses
// it once too often must be asked, and an edit is asked about exactly when it holds a change.
void TestWorkcardHandWork::alreadyAnnulledWorkAndANewCardAreAskedFor()
{
    Database& db = *m_session->infoBase();
    // Compared again at the end: none of the presses of Alt+A may have added a card.
    const qint64 cards = db.count(QStringLiteral("monthcrd")).value();

    // An edit without changes is annulled unasked; the second Alt+A, on view, asks before a new card.
    altKey(Qt::Key_M);
    QCOMPARE(status(), QStringLiteral("Modifica SCHEDA"));
    // Queued before the first Alt+A, which must not use it. The second one does, and its refusal
    // leaves the card on view.
    DecisionDialog::setNextAnswers({ Answer::Fail });
    altKey(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("Visione"));
    QVERIFY(DecisionDialog::askedQuestions().isEmpty());
    altKey(Qt::Key_A);
    QCOMPARE(DecisionDialog::askedQuestions().size(), 1);
    QVERIFY2(DecisionDialog::askedQuestions().first().contains(
                 QStringLiteral("Iniziare una nuova Scheda di Lavoro di Settembre 2019?")),
        qPrintable(DecisionDialog::askedQuestions().first()));
    QCOMPARE(status(), QStringLiteral("Visione"));
    // No transaction may remain open after the annul and the declined new card.
    QCOMPARE(m_session->transactionLevel(), 0);

    // An edit with a change asks; declined, the change stays; accepted, the stored card is back.
    DecisionDialog::clearTestState();
    // The answers are used in order: the first Alt+A is declined and the edit goes on, the second
    // is accepted and the edit ends.
    DecisionDialog::setNextAnswers({ Answer::Fail, Answer::Success });
    altKey(Qt::Key_M);
    const QString stored = cell('B', 5, DayModel::NightGuard);
    QVERIFY(model('B')->setData(model('B')->index(4, DayModel::NightGuard), QStringLiteral("VERDI Giuseppe")));
    altKey(Qt::Key_A);
    QCOMPARE(DecisionDialog::askedQuestions().size(), 1);
    QVERIFY(
        DecisionDialog::askedQuestions().first().startsWith(QStringLiteral("La scheda ha modifiche non registrate.")));
    QCOMPARE(status(), QStringLiteral("Modifica SCHEDA"));
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("VERDI Giuseppe"));
    altKey(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("Visione"));
    // The annul must bring back the value read before the change, not an empty slot.
    QCOMPARE(cell('B', 5, DayModel::NightGuard), stored);
    // Taking a change back by hand leaves nothing to ask about.
    DecisionDialog::clearTestState();
    DecisionDialog::setNextAnswers({});
    button("ModifyEntity")->click();
    QVERIFY(model('B')->setData(model('B')->index(4, DayModel::NightGuard), QStringLiteral("VERDI Giuseppe")));
    // Two edits that end on the stored value count as no change, so the question depends on the
    // card's content and not on whether something was typed.
    QVERIFY(model('B')->setData(model('B')->index(4, DayModel::NightGuard), stored));
    altKey(Qt::Key_A);
    QVERIFY(DecisionDialog::askedQuestions().isEmpty());
    QCOMPARE(status(), QStringLiteral("Visione"));
    // A day note still being typed is a change all the same.
    DecisionDialog::setNextAnswers({ Answer::Fail });
    button("ModifyEntity")->click();
    // Opens the note's editor directly; the cast gives null if the cell opened with another kind
    // of widget.
    auto* note = qobject_cast<QLineEdit*>(form()->grid('A')->openCell(3, DayModel::Note));
    QVERIFY(note);
    // Typed but not committed with Return, so the text is still in the editor when Alt+A arrives.
    QTest::keyClicks(note, QStringLiteral("riunione"));
    altKey(Qt::Key_A);
    QCOMPARE(DecisionDialog::askedQuestions().size(), 1);
    QCOMPARE(status(), QStringLiteral("Modifica SCHEDA"));
    // Declining the annul keeps the text, and by now it has passed from the editor into the cell.
    QCOMPARE(cell('A', 3, DayModel::Note), QStringLiteral("riunione"));
    DecisionDialog::setNextAnswers({ Answer::Success });
    altKey(Qt::Key_A);
    QCOMPARE(status(), QStringLiteral("Visione"));
    QCOMPARE(db.count(QStringLiteral("monthcrd")).value(), cards);
    QCOMPARE(m_session->transactionLevel(), 0);
}

// The form shows a card that another station has since stored anew. The generation must give way:
// it names who stored the card, reloads it and stores nothing of its own.
void TestWorkcardHandWork::aGenerationOvertakenSaysWhoStoredTheCard()
{
    // Another station stores the card note while this one shows the card, unactivated since.
    auto other = otherCard();
    QVERIFY(other);
    QVERIFY(other->card->beginModify());
    QVERIFY(other->card->setNote(QStringLiteral("nota dell'altra stazione")));
    // Moved on before the other station's save and left there, so Clock::now() in the expected
    // text is the time of that save.
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 30)));
    QVERIFY(other->card->confirm(Clock::now()));

    DecisionDialog::setNextAnswers({ Answer::Success });
    altKey(Qt::Key_R);
    // One message, whose first line names user, time and station.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines.first(),
        QStringLiteral("Nel frattempo la scheda è stata registrata da ALTRO il %1 (Stazione 2 - altro@pc-due).")
            .arg(shownStamp(Clock::now())));
    QVERIFY(!m_shown.first().lines.join(u' ').contains(QStringLiteral("Riprovare")));
    QCOMPARE(status(), QStringLiteral("Visione"));
    // The view has taken up the other station's note, so the user now sees the card that overtook
    // his.
    QCOMPARE(form()->card().card().text(QStringLiteral("annota")), QStringLiteral("nota dell'altra stazione"));
    QCOMPARE(m_session->transactionLevel(), 0);
}

// Here the card is gone and there is nothing to reapply the edit to. The confirm must say who
// deleted it, ask no question and leave the edit open, so that the user can still read what was
// typed.
void TestWorkcardHandWork::anEditOfACardDeletedElsewhereSaysWhoDeletedIt()
{
    button("ModifyEntity")->click();
    QVERIFY(model('A')->setData(model('A')->index(1, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe")));
    {
        // The block ends the other station and its connection before the form confirms.
        auto other = otherCard();
        QVERIFY(other);
        Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 20)));
        QVERIFY(other->card->deleteCurrent());
    }
    altKey(Qt::Key_C);
    QVERIFY(DecisionDialog::askedQuestions().isEmpty()); // nothing to reload
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines.join(u'\n'),
        QStringLiteral("La Scheda Lavoro Mensile è stata eliminata da\nALTRO il %1 (Stazione 2 - altro@pc-due).\n"
                       "Le modifiche non possono essere registrate: Alt+A per annullarle.")
            .arg(shownStamp(Clock::now())));
    // A refused confirm is not an annul: mode and typed value stay.
    QCOMPARE(status(), QStringLiteral("Modifica SCHEDA"));
    QCOMPARE(cell('A', 2, DayModel::MorningGuard), QStringLiteral("VERDI Giuseppe"));
}

void TestWorkcardHandWork::aConflictWithAnotherProcessSaysWhoStoredTheCard_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Station 2 is a separate process run from the command line on the same base. The form's confirm
// meets its save, offers to reload and reapply, and succeeds at the second attempt. The history
// must then credit this station with its own slot.
void TestWorkcardHandWork::aConflictWithAnotherProcessSaysWhoStoredTheCard()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
    // Closes the demo that init opened, before the window is opened on the base of this row.
    cleanup();
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    auto demo = Setup::createDemo(ib->programFolder(), ib->ibpath());
    QVERIFY2(demo, qPrintable(demo.message()));
    startSession(ib->programFolder(), ib->ibpath());

    // Station 2: another program folder on the same base, its own number, its own process.
    QTemporaryDir second;
    // The text returned by createDemo goes into this file, which the command line is later given
    // as its password file.
    QFile pw(second.filePath(QStringLiteral("admin.pw")));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write(demo.value().toUtf8() + "\n");
    pw.close();
    // Output and errors are joined so that a failed command explains itself in the test's log.
    const auto cli = [&](const QStringList& args) {
        const CliRun r = runCliAt(second.path(), args);
        return std::pair { r.code, r.out + r.err };
    };
    // A backend without a path of its own keeps its base in a folder, which is then asked of the
    // open session.
    const QString ibpath = ib->ibpath().isEmpty() ? m_session->infoBase()->location().folder : ib->ibpath();
    auto placed = cli({ QStringLiteral("station"), QStringLiteral("--infobase"), ibpath });
    QVERIFY2(placed.first == 0, qPrintable(placed.second));
    {
        // Gives the second folder its own station number, the 2 looked for in the message. The
        // block closes this database before the process starts on that folder.
        auto station = Database::openStation(second.path(), QStringLiteral("second"));
        QVERIFY(station);
        QVERIFY(station.value()->exec(QStringLiteral("UPDATE MEMORY SET wsname = 2")));
    }

    // A slot changed by hand elsewhere, that station 2's generation will take back.
    {
        // Without this change the generation of station 2 would have nothing to alter on the card.
        // The block closes the connection again after the confirm.
        auto other = otherCard();
        QVERIFY(other);
        QVERIFY(other->card->beginModify());
        QVERIFY(other->card->setCell('A', 2, 1, QStringLiteral("VERDI Giuseppe")));
        QVERIFY(other->card->confirm(Clock::now()));
    }
    // Takes up that change before the edit begins, so that the conflict met later comes from the
    // save of station 2 and not from this one.
    leaveAndComeBack();

    // This station modifies the card; station 2 generates and stores it meanwhile.
    button("ModifyEntity")->click();
    // Page B, the 5th, night guard: a slot other than the one the generation takes back, so the
    // two changes can live together.
    QVERIFY(model('B')->setData(model('B')->index(4, DayModel::NightGuard), QStringLiteral("VERDI Giuseppe")));
    auto generated = cli({ QStringLiteral("card"),
        QStringLiteral("generate"),
        QStringLiteral("2019"),
        QStringLiteral("9"),
        QStringLiteral("--user"),
        UserAccounts::kAdministrator,
        QStringLiteral("--password-file"),
        pw.fileName() });
    // By now the process has ended, so its card is stored before the confirm below.
    QVERIFY2(generated.first == 0, qPrintable(generated.second));

    // The confirm names station 2 at once and reloads; the edit goes on over its card and is stored.
    DecisionDialog::setNextAnswers({ Answer::Success });
    altKey(Qt::Key_C);
    QCOMPARE(DecisionDialog::askedQuestions().size(), 1);
    const QString asked = DecisionDialog::askedQuestions().first();
    QVERIFY2(asked.startsWith(QStringLiteral("Dopo l'inizio di questa modifica la scheda è stata registrata da\n%1 il ")
                                  .arg(UserAccounts::kAdministrator)),
        qPrintable(asked));
    // Only the start of the station's name is compared, because what follows the number depends on
    // the machine and its user.
    QVERIFY2(asked.contains(QStringLiteral(" (Stazione 2 - ")), qPrintable(asked));
    QVERIFY(asked.contains(QStringLiteral("Ricarica e riapplica")));
    QCOMPARE(m_shown.size(), 1); // the reload's outcome only
    // The reload does not store: the card is still in editing, over the other station's version,
    // and needs a second confirm.
    QCOMPARE(status(), QStringLiteral("Modifica SCHEDA"));
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("VERDI Giuseppe"));
    altKey(Qt::Key_C);
    QCOMPARE(status(), QStringLiteral("Visione"));
    QCOMPARE(m_session->transactionLevel(), 0);
    auto history = CardHistory::read(*m_session->infoBase(), 2019, 9);
    QVERIFY(history);
    // This process runs on a fixed clock, station 2 on the real one: the rows are found, not taken last.
    const auto stored = std::find_if(history.value().cbegin(), history.value().cend(), [&](const auto& e) {
        return e.change.orga == QLatin1Char('B') && e.change.giorno == 5 && e.change.colonna == 3
            && e.change.dopo == QStringLiteral("VERDI Giuseppe");
    });
    QVERIFY(stored != history.value().cend());
    QCOMPARE(stored->stazione, m_session->stationName());
    // The base belongs to a local variable and goes when the test returns, before the framework's
    // own cleanup. The window has to be closed while the base still exists.
    cleanup();
}

void TestWorkcardHandWork::aMergeIsToldToTheStationWhoseCellsItReplaced_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// The conflict seen from the other side: this station has stored its card, and the other one,
// whose edit began earlier, then stores its own value over one slot. This station must be told
// which value was replaced, once, and keep what was not contested.
void TestWorkcardHandWork::aMergeIsToldToTheStationWhoseCellsItReplaced()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
    cleanup();
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    auto demo = Setup::createDemo(ib->programFolder(), ib->ibpath());
    QVERIFY2(demo, qPrintable(demo.message()));
    startSession(ib->programFolder(), ib->ibpath());

    // The other station begins its edit first; this one stores the same night guard meanwhile.
    auto other = otherCard();
    QVERIFY(other);
    QVERIFY(other->card->beginModify());
    // Each save has its own minute: 9:05 for this station, 9:10 for the other. The checks below
    // tell the two by these times.
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 5)));
    button("ModifyEntity")->click();
    QVERIFY(model('B')->setData(model('B')->index(4, DayModel::NightGuard), QStringLiteral("GRECO Davide")));
    // Row 5 is the 6th. The other station does not touch this note, so it serves as the change
    // that must survive the merge.
    QVERIFY(model('A')->setData(model('A')->index(5, DayModel::Note), QStringLiteral("riunione")));
    button("PreviousEntity")->click();
    QCOMPARE(status(), QStringLiteral("Visione"));

    // The other station's confirm fails; it says who stored the card and when, reloads and keeps its
    // own night guard over this station's.
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 10)));
    // The same slot this station has just stored, written in an edit begun before that save.
    QVERIFY(other->card->setCell('B', 5, 3, QStringLiteral("ALTRA Stazione")));
    auto failed = other->card->confirm(Clock::now());
    // The error must be a conflict and not just a failure, since what follows is the remedy for
    // that kind.
    QCOMPARE(failed.kind(), ErrorKind::Conflict);
    auto last = other->card->lastSave();
    QVERIFY(last);
    QVERIFY(!last.value().deleted);
    QCOMPARE(last.value().user, UserAccounts::kAdministrator);
    QCOMPARE(last.value().station, m_session->stationName());
    // The time of this station's save, not the 9:10 of the failed confirm.
    QCOMPARE(last.value().when, QDateTime(QDate(2019, 9, 7), QTime(9, 5)));
    auto contested = other->card->reloadAndReapply();
    QVERIFY(contested);
    // One slot was changed by both stations. The note of the 6th was changed by one alone, so it
    // is not among the contested.
    QCOMPARE(contested.value().size(), 1);
    // Succeeds now that the edit stands on the card as last stored.
    QVERIFY(other->card->confirm(Clock::now()));

    // This station is told on its next refresh, once, and its day note (not contested) stays.
    leaveAndComeBack();
    QCOMPARE(cell('B', 5, DayModel::NightGuard), QStringLiteral("ALTRA Stazione"));
    QCOMPARE(cell('A', 6, DayModel::Note), QStringLiteral("riunione"));
    QCOMPARE(m_shown.size(), 1);
    const QStringList told = m_shown.first().lines;
    QVERIFY2(told.first().startsWith(QStringLiteral(
                 "Scheda 09-2019: ALTRO il 07-09-2019 09:10:00 AM (Stazione 2 - altro@pc-due) ha riunito ")),
        qPrintable(told.join(u'|')));
    // One line that says who merged, and one for the single value replaced.
    QCOMPARE(told.size(), 2);
    QVERIFY2(
        told.at(1).endsWith(QStringLiteral("05-09-2019, Notte Guardia: GRECO Davide sostituito da ALTRA Stazione")),
        qPrintable(told.at(1)));
    // Coming back a second time must not repeat the notice, so the count stays at 1.
    leaveAndComeBack();
    QCOMPARE(m_shown.size(), 1);

    // The history names this station by its number and the system user, and the merge by its name.
    auto history = CardHistory::read(*m_session->infoBase(), 2019, 9);
    QVERIFY(history);
    QCOMPARE(history.value().last().change.evento, CardHistory::kMerged);
    const QString mine = m_session->stationName();
    // The name ends with this machine's host, after an at sign, so it is checked by its shape and
    // not against a fixed text.
    QVERIFY2(mine.contains(QLatin1Char('@')) && mine.endsWith(QSysInfo::machineHostName()), qPrintable(mine));
    // The other connection and the window are both closed before the local base goes.
    other.reset();
    cleanup();
}

// Makes pictures of the dialogs for a person to look at. It compares nothing, so without a folder
// it is reported as skipped and not as passed.
void TestWorkcardHandWork::look()
{
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (dir.isEmpty())
        QSKIP("BRIVO_LOOK_DIR not set");
    QDir().mkpath(dir);
    // Shows the dialog without waiting for an answer, lets it paint, grabs it and closes it.
    const auto save = [&](QWidget& w, const QString& name) {
        w.show();
        QApplication::processEvents();
        w.grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
        w.close();
    };
    // The first value is the deleted mark; then come user, station and time. With false the
    // question is that of a card stored elsewhere, not deleted.
    Workcard::LastSave last { false,
        QStringLiteral("ROSSI"),
        QStringLiteral("Stazione 2 - mrossi@pc-segreteria"),
        QDateTime(QDate(2019, 9, 7), QTime(9, 5)) };
    DecisionDialog conflict(CardNotices::conflictQuestion(last), m_window.get());
    save(conflict, QStringLiteral("decision_conflict"));
    DecisionDialog generation(QStringLiteral("Genera Scheda Mensile Lavoro da elenco Turnisti?\n\nLa generazione "
                                             "sostituisce 12 caselle compilate a mano o diversamente dai turni "
                                             "fissi.\nLa scheda resta in modifica: Alt+C registra, Ctrl+Z riporta "
                                             "le caselle, Alt+A annulla."),
        m_window.get());
    save(generation, QStringLiteral("decision_generation"));
    WorkerRemovalDialog removal(QStringLiteral("Conferma l'eliminazione del turnista ROSSI Mario (codice 1)?\n\nHa "
                                               "18 turni nelle schede dal 07-09-2019 in poi (09-2019: 14, 10-2019: "
                                               "4): restano nelle schede col suo nome.\n\nIn alternativa Escludi lo "
                                               "toglie dalle generazioni e lo lascia nell'archivio."),
        true,
        m_window.get());
    save(removal, QStringLiteral("eliminaturnista"));

    // The merge told to the station whose cells it replaced, as a real message box.
    Messages::setRecorder({});
    // Set before Messages::show, which waits for the box to close. The timer fires while it waits,
    // takes the picture and closes the box, or the test would stay there.
    QTimer::singleShot(200, qApp, [dir] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        box->grab().save(QStringLiteral("%1/merge_notice.png").arg(dir));
        box->close();
    });
    Messages::show(m_window.get(),
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Scheda 09-2019: ALTRO il 07-09-2019 09:10:00 AM (Stazione 2 - altro@pc-due) ha riunito la "
                         "propria modifica con quella registrata da questa stazione e ha tenuto i propri valori:"),
            QStringLiteral("Poliambulatorio Santa Chiara, 05-09-2019, Notte Guardia: GRECO Davide sostituito da "
                           "ALTRA Stazione") });
    // Puts back the recorder that was removed above, so messages are gathered in m_shown again.
    Messages::setRecorder([this](const Messages::Shown& s) { m_shown << s; });
}

QTEST_MAIN(TestWorkcardHandWork)
#include "tst_workcard_handwork.moc"

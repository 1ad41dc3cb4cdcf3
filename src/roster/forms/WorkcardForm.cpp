#include "roster/forms/WorkcardForm.h"

#include "archives/forms/ArchiveForms.h"
#include "common/Clock.h"
#include "common/FileNames.h"
#include "common/Vocabulary.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/FileChoice.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "reports/CalendarExport.h"
#include "reports/ReportLayouts.h"
#include "reports/forms/PublicationNotice.h"
#include "reports/forms/ReportForms.h"
#include "roster/CardStore.h"
#include "roster/forms/CardButtons.h"
#include "roster/forms/CardHeading.h"
#include "roster/forms/CardNotices.h"
#include "roster/forms/CardStep.h"
#include "roster/forms/ConflictDialog.h"
#include "roster/forms/DayGrid.h"
#include "archives/ShiftTimes.h"
#include "roster/WorkerShifts.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/MonthClosing.h"
#include "roster/forms/RosterCheckDialog.h"
#include "roster/forms/WorkerFindBar.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QEvent>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>

namespace {

const QString kRetry = QStringLiteral("Riprovare più tardi ...");
const QString kNotStored = QStringLiteral("Registrazione modifiche momentaneamente non possibile.");

// A write the base refused for now: what did not happen, and to try again later.
void failedNow(QWidget* parent, const Error& error, const QString& what, const QString& title = {})
{
    Messages::failure(parent,
        error,
        Messages::Icon::Exclamation,
        title.isEmpty() ? QStringLiteral("Messaggio per l'Utente") : title,
        { what, kRetry });
}
const QString kGenerate = QStringLiteral("Genera Scheda Mensile Lavoro da elenco Turnisti?");

} // namespace

// The order matters: build() fills its lists from m_card and so follows the load,
// setPageCaptions() needs the tabs that build() creates, and refresh() needs all the widgets.
WorkcardForm::WorkcardForm(Session& session, MainWindow& window)
    : QWidget(&window)
    , m_session(session)
    , m_window(window)
    , m_card(session.cardParts())
{
    setObjectName(QStringLiteral("ucm_workcard"));
    setWindowIcon(QIcon(QStringLiteral(":/brivo/brivo.png")));
    // A failed load is reported but does not stop the construction; the form is still built and
    // shown.
    if (auto r = m_card.load(); !r)
        Messages::stop(this, r.error());
    // Created before the first refresh(), which clears the stack when the card is in viewing mode.
    m_undo = new QUndoStack(this);
    build();
    buildKeys();
    setPageCaptions();
    m_card.GetData();
    refresh();
    // The session gets two callbacks along with the card: one brings values still in an editor
    // into the card, the other redraws the form after the card was changed from outside it.
    m_openWork = session.openWork().add(m_card,
        { [this] { handOverEditors(); },
            [this] {
                // The editing menus are given up only if the card really went back to viewing; a
                // card still being edited keeps them.
                if (m_card.mode() == Workcard::Mode::Looking)
                    menus(MenuContext::Viewing);
                refresh();
            } });
}

WorkcardForm::~WorkcardForm() = default;

bool WorkcardForm::eventFilter(QObject* watched, QEvent* event)
{
    // The note box hands its undo keys to the card's undo, which holds the note too.
    if (watched == m_annota && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence typed(key->keyCombination());
        for (QAction* a : actions()) {
            if ((a->objectName() == QLatin1String("undo") || a->objectName() == QLatin1String("redo"))
                && a->shortcuts().contains(typed)) {
                a->trigger();
                return true;
            }
        }
    }
    // The chosen entry is shown when the focus leaves the box.
    if (watched == m_navBar && event->type() == QEvent::FocusOut && m_navChosen) {
        m_navChosen = false;
        if (m_card.mode() == Workcard::Mode::Looking) {
            const Workcard::ReadOnce move(m_card);
            m_card.showNavEntry();
            refresh();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool WorkcardForm::event(QEvent* event)
{
    // The form lives inside the main window: it never becomes a window of its own, so activation
    // reaches it as the main window's WindowActivate, which Qt hands down to its children.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        activate();
    return handled;
}

void WorkcardForm::activate()
{
    setPageCaptions();
    // Only a card on view is reloaded: in the edit modes the arrays hold the work not yet stored,
    // and closing the program's own dialogs must never throw it away.
    const bool reload = m_card.mode() == Workcard::Mode::Looking && m_commands == 0;
    if (reload)
        m_card.reload();
    refresh();
    if (reload && !m_card.monthcrd().eof()) {
        // Told after the activation is through, never from inside it.
        QTimer::singleShot(0, this, [this] {
            if (m_card.mode() != Workcard::Mode::Looking || m_card.monthcrd().eof())
                return;
            const Command running(*this); // the message's closing activates the window again
            CardNotices::tellMerges(
                this, *m_session.infoBase(), m_card.year(), m_card.month(), m_session.stationName(), [this](char page) {
                    return m_pages->tabText(page == 'A' ? 0 : 1);
                });
        });
    }
}

void WorkcardForm::setPageCaptions()
{
    // Without an option row the tabs keep the captions they have.
    Cursor* g = m_session.table(Table::gmemory);
    if (!g || g->eof())
        return;
    // The options as stored now: another station may have changed them.
    if (const qint64 id = g->recno(); id > 0 && !g->isModified(id))
        g->goTo(id);
    const QString a = g->trimmed(Field::orga);
    const QString b = g->trimmed(Field::orga01);
    // A blank name would leave a tab without text, so it falls back to the general caption.
    m_pages->setTabText(0, a.isEmpty() ? QStringLiteral("Turni") : a);
    m_pages->setTabText(1, b.isEmpty() ? QStringLiteral("Turni") : b);
}

void WorkcardForm::refresh()
{
    m_heading->showStamps(m_card);
    const Workcard::Mode mode = m_card.mode();
    const bool looking = mode == Workcard::Mode::Looking;
    if (looking)
        m_undo->clear(); // confirmed, annulled or moved: nothing left to take back
    m_new->setVisible(looking && m_session.gs_new());
    m_nextMonth->setVisible(looking && m_session.gs_new());
    // A closed month is read only, here as in every write of its card.
    const bool closed = m_closing->refresh(looking);
    m_modify->setVisible(looking && m_session.gs_modify() && !closed);
    m_makeTurn->setVisible(looking && m_session.gs_modify() && !closed);
    m_kill->setVisible(looking && m_session.gs_kill() && !closed);
    m_print->setVisible(looking);
    m_status2->setVisible(looking);
    m_workerShifts->setVisible(looking);
    m_exportCalendar->setVisible(looking);
    m_plan->setVisible(m_session.gs_modify() && !closed);
    m_history->setVisible(looking && !m_card.monthcrd().eof());
    m_sheet->setVisible(looking && !m_card.monthcrd().eof());
    m_addTurn->setVisible(!looking);
    m_copy->setVisible(mode == Workcard::Mode::Adding);
    CardButtons::showEnds(m_previous, m_nextEntity, m_session, mode);
    m_card.ShowMonth();
    ShowData(!looking);
    RefreshData();
    m_heading->showNavigation(m_card);
    if (m_findBar->isVisible())
        applyFind(); // the count follows the card on display
}

void WorkcardForm::ShowData(bool editable)
{
    m_anno->setEnabled(editable);
    m_mese->setEnabled(editable);
    m_modelA->setEditable(editable);
    m_modelB->setEditable(editable);
    m_gridA->showEditable(editable);
    m_gridB->showEditable(editable);
    // Read-only rather than disabled: the note of a card on view can still be scrolled, selected
    // and copied.
    m_annota->setReadOnly(!editable);
}

void WorkcardForm::RefreshData()
{
    // Every path that redraws the days (a copy, an added worker, a reload, an undo) redraws their
    // marks from the days as they are now.
    checkCard();
    loadMarks();
    m_updating = true;
    m_anno->setValue(m_card.year());
    m_mese->setCurrentIndex(m_card.month() >= 1 && m_card.month() <= 12 ? m_card.month() - 1 : -1);
    const QString note = m_card.card().text(Field::annota);
    if (m_annota->toPlainText() != note)
        m_annota->setPlainText(note);
    m_updating = false;
    m_modelA->refresh();
    m_modelB->refresh();
}

void WorkcardForm::focusFirstSlot()
{
    m_pages->setCurrentIndex(0);
    m_gridA->setFocus();
    // Row 0 is day 1, so editing begins at the first duty of the month on the first page.
    m_gridA->setCurrentIndex(m_modelA->index(0, DayModel::MorningGuard));
}

void WorkcardForm::menus(MenuContext context) { m_window.setMenus(context); }

void WorkcardForm::closeForm()
{
    // The main loop opens a fresh form, with its lists rebuilt, once this one is gone.
    m_window.releaseManager();
}

void WorkcardForm::onPrevious()
{
    const Command running(*this);
    const Workcard::ReadOnce move(m_card); // shown by the move, then redrawn
    if (m_card.previous() == Workcard::Move::FirstCard)
        Messages::stop(this, QStringLiteral("Prima Scheda dell'Archivio"));
    refresh();
}

void WorkcardForm::onNext()
{
    const Command running(*this);
    const Workcard::ReadOnce move(m_card); // shown by the move, then redrawn
    if (m_card.next() == Workcard::Move::LastCard)
        Messages::stop(this, QStringLiteral("Ultima Scheda dell'Archivio"));
    refresh();
}

void WorkcardForm::startAdding(bool nextMonth)
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_new())
        return;
    // Alt+A annuls an edit and, on view, begins a new card: pressed twice, it would begin one unasked.
    if (!nextMonth && m_annulSerial == m_commandSerial - 1) {
        const QDate today = Clock::today();
        if (DecisionDialog::ask(this,
                QStringLiteral("La scheda in modifica è stata appena annullata.\n"
                               "Iniziare una nuova Scheda di Lavoro di %1 %2?")
                    .arg(Support().yearmonth.value(today.month() - 1).trimmed())
                    .arg(today.year()))
            != Answer::Success)
            return;
    }
    menus(MenuContext::Editing);
    auto r = nextMonth ? m_card.beginNextMonth() : m_card.beginNew(Clock::today());
    if (!r) {
        menus(MenuContext::Viewing);
        Messages::stop(this, r.error());
        return;
    }
    m_undo->clear();
    refresh();
    if (DecisionDialog::ask(this, kGenerate) == Answer::Success) {
        Result<void> g;
        recordStep(QStringLiteral("Generazione"), [&] { g = m_card.generateIntoArrays(); });
        if (!g)
            Messages::stop(this, g.error());
    }
    // The generated rows show at once; they reach the card with the confirm.
    refresh();
    focusFirstSlot();
}

void WorkcardForm::onModify()
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_modify())
        return;
    menus(MenuContext::Editing);
    // Modifying follows the same course as adding: menus first, put back on failure, then an empty
    // undo stack and the focus on the first cell.
    if (auto r = m_card.beginModify(); !r) {
        menus(MenuContext::Viewing);
        Messages::stop(this, r.error());
        return;
    }
    m_undo->clear();
    refresh();
    focusFirstSlot();
}

bool WorkcardForm::handOverEditors()
{
    // Lowered before the editors are asked: interpretText() below can run the year's handler at
    // once, and that handler raises it again when it refuses the year.
    m_yearRefused = false;
    // An editor still open hands its value over first.
    if (QWidget* f = QApplication::focusWidget(); f && (m_gridA->isAncestorOf(f) || m_gridB->isAncestorOf(f)))
        f->clearFocus();
    // So does a year still being typed: Alt+C leaves the focus in the box, which hands its text
    // over only on Enter or when the focus goes.
    m_anno->interpretText();
    // False stops the confirm. Otherwise the card would be stored under its former year just after
    // the user typed another and saw it refused.
    return !m_yearRefused;
}

void WorkcardForm::onConfirm()
{
    const Command running(*this);
    if (!handOverEditors())
        return;
    const bool adding = m_card.mode() == Workcard::Mode::Adding;
    auto r = m_card.confirm(Clock::now());
    if (!r) {
        if (r.kind() == ErrorKind::DuplicateKey || r.kind() == ErrorKind::Invalid || r.kind() == ErrorKind::Refused) {
            Messages::stop(this, r.error());
        } else if (!adding && r.kind() == ErrorKind::Conflict) {
            // Trying again later cannot help once another station stored the card: say who did and
            // offer its card with this station's changes on top. Declined, the edits stay.
            offerReload();
        } else {
            failedNow(this, r.error(), adding ? QStringLiteral("Aggiunta momentaneamente non possibile.") : kNotStored);
        }
        refresh();
        return;
    }
    menus(MenuContext::Viewing);
    Forms::publishAfterChange(m_session, this);
    if (adding) {
        closeForm();
        return;
    }
    refresh();
}

void WorkcardForm::offerReload()
{
    auto last = m_card.lastSave();
    if (!last) {
        failedNow(this, last.error(), kNotStored);
        return;
    }
    if (last.value().deleted) {
        Messages::stop(this, CardNotices::deletedMessage(last.value()));
        return;
    }
    reloadAndReapply(CardNotices::conflictQuestion(last.value()));
}

void WorkcardForm::reloadAndReapply(const QString& question)
{
    if (DecisionDialog::ask(this, question) != Answer::Success)
        return;
    auto merged = m_card.reloadAndReapply();
    if (!merged) {
        Messages::stop(this, merged.error());
        return;
    }
    // The steps taken so far were made on the card as it was: they cannot be taken back over another.
    m_undo->clear();
    refresh();
    const QVector<ContestedCell>& cells = merged.value();
    if (!cells.isEmpty()) {
        const QStringList where
            = CardNotices::contestedPlaces(cells, m_card.labels(), m_pages->tabText(0), m_pages->tabText(1));
        ConflictDialog dialog(cells, where, this);
        dialog.exec();
        const QVector<bool> theirs = dialog.theirs();
        for (int i = 0; i < cells.size() && i < theirs.size(); ++i) {
            if (theirs.at(i))
                m_card.choose(cells.at(i), true);
        }
    }
    refresh();
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Scheda ricaricata come registrata dall'altra stazione, con le proprie modifiche."),
            QStringLiteral("Confermare con Alt+C per registrarla.") });
}

void WorkcardForm::onAnnul()
{
    const Command running(*this);
    closeEditors(); // a cell still being typed counts as a change too
    if (m_card.hasChanges()
        && DecisionDialog::ask(this,
               m_card.mode() == Workcard::Mode::Adding
                   ? QStringLiteral("La nuova scheda non è registrata.\nAnnullarla e perdere quanto inserito?")
                   : QStringLiteral("La scheda ha modifiche non registrate.\nAnnullarle e tornare alla scheda "
                                    "registrata?"))
            != Answer::Success)
        return;
    m_annulSerial = m_commandSerial;
    m_card.annul();
    menus(MenuContext::Viewing);
    refresh();
}

void WorkcardForm::onKill()
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_kill())
        return;
    if (DecisionDialog::ask(this, QStringLiteral("Conferma l'eliminazione delle SCHEDE DI LAVORO in visione ? "))
        == Answer::Success) {
        if (auto r = m_card.deleteCurrent(); !r)
            failedNow(this,
                r.error(),
                QStringLiteral("Eliminazione momentaneamente non possibile."),
                QStringLiteral("Messaggio"));
        else
            Forms::publishAfterChange(m_session, this);
    }
    refresh();
    closeForm();
}

void WorkcardForm::onMakeTurn()
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_modify())
        return;
    auto replaced = m_card.generationReplaces();
    if (!replaced) {
        Messages::stop(this, replaced.error());
        return;
    }
    if (replaced.value() > 0) {
        generateAsEdit(replaced.value());
        return;
    }
    if (DecisionDialog::ask(this, kGenerate) == Answer::Success) {
        Result<void> r;
        {
            InfoMsg::Scoped progress(
                QStringLiteral("Turnazioni sul Foglio Lavoro in corso ..."), m_session.vrelease, this);
            r = m_card.makeTurn(Clock::now());
        }
        if (r.kind() == ErrorKind::Invalid || r.kind() == ErrorKind::Refused)
            Messages::stop(this, r.error());
        else if (r.kind() == ErrorKind::Conflict)
            generationOvertaken();
        else if (!r)
            failedNow(this, r.error(), kNotStored);
        else
            Forms::publishAfterChange(m_session, this);
    }
    refresh();
}

void WorkcardForm::generationOvertaken()
{
    // Another station stored the card since it was shown: show its card, say whose it is; the
    // generation can be run again over it.
    auto last = m_card.lastSave();
    m_card.reload();
    if (!last || last.value().deleted) {
        Messages::stop(this,
            last ? QStringLiteral("La Scheda Lavoro Mensile è stata eliminata da\n%1.")
                       .arg(CardNotices::whoStored(last.value()))
                 : QStringLiteral("La scheda è stata cambiata da un'altra stazione."));
        return;
    }
    Messages::show(this,
        Messages::Icon::Exclamation,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Nel frattempo la scheda è stata registrata da %1.").arg(CardNotices::whoStored(last.value())),
            QStringLiteral("Ora è mostrata come registrata: la generazione non è stata registrata, ripeterla con "
                           "Alt+R se serve.") });
}

void WorkcardForm::generateAsEdit(int replaced)
{
    // Hand work is never overwritten unseen: the generation becomes a modification, one undo step,
    // stored only by its confirm.
    const QString cells
        = replaced == 1 ? QStringLiteral("1 casella compilata") : QStringLiteral("%1 caselle compilate").arg(replaced);
    if (DecisionDialog::ask(this,
            QStringLiteral("%1\n\nLa generazione sostituisce %2 a mano o diversamente dai turni fissi.\n"
                           "La scheda resta in modifica: Alt+C registra, Ctrl+Z riporta le caselle, Alt+A "
                           "annulla.")
                .arg(kGenerate, cells))
        != Answer::Success)
        return;
    menus(MenuContext::Editing);
    if (auto r = m_card.beginModify(); !r) {
        menus(MenuContext::Viewing);
        Messages::stop(this, r.error());
        return;
    }
    m_undo->clear();
    Result<void> g;
    {
        InfoMsg::Scoped progress(QStringLiteral("Turnazioni sul Foglio Lavoro in corso ..."), m_session.vrelease, this);
        recordStep(QStringLiteral("Generazione"), [&] { g = m_card.generateInEdit(); });
    }
    if (!g)
        Messages::stop(this, g.error());
    refresh();
    focusFirstSlot();
}

void WorkcardForm::onAddTurn()
{
    const Command running(*this);
    if (m_card.mode() == Workcard::Mode::Looking)
        return;
    Cursor& employee = m_card.employee();
    // The finder starts from the worker the cursor stands on. Surname and name are joined in
    // capitals with no space: "Rossi" and "Mario" give "ROSSIMARIO".
    const QString start = employee.trimmed(Field::tcognome).toUpper() + employee.trimmed(Field::tnome).toUpper();
    const Answer answer = Forms::runEmployeeFinder(m_session, this, FinderSearch::SeekMode::ByName, start);

    // The wait message closes itself after a second; the work does not wait for it.
    auto* wait = new InfoMsg(QStringLiteral(" Aggiornamento SCHEDE DI LAVORO in corso ... "), m_session.vrelease, this);
    wait->setAttribute(Qt::WA_DeleteOnClose);
    wait->show();
    // The window is given as the timer's context, so if the user closes it earlier, and it is
    // deleted, the timer no longer calls it.
    QTimer::singleShot(1000, wait, &QWidget::close);

    // Only a confirmed choice of an actual worker adds anyone.
    if (answer == Answer::Success && !employee.eof()) {
        // The finder's choice is read from the employee cursor, not from its answer, which only
        // says that the user confirmed.
        const qint64 code = employee.record().integer(Field::codice);
        Result<void> added;
        // If the card does not change, recordStep() pushes nothing and Ctrl+Z still refers to the
        // step before.
        recordStep(QStringLiteral("Turnista aggiunto"), [&] { added = m_card.addWorker(code); });
        // A worker deleted meanwhile adds nothing, as before; a failed read must not pass unseen.
        if (!added && added.kind() != ErrorKind::NotFound)
            Messages::stop(this, added.error());
    }
    RefreshData();
}

void WorkcardForm::runHidden(void (*form)(Session&, QWidget*))
{
    const Command running(*this);
    HiddenWindows::run([&] { form(m_session, this); });
}

void WorkcardForm::applyFind()
{
    const QString worker = m_findBar->worker();
    m_modelA->setHighlight(worker);
    m_modelB->setHighlight(worker);
    if (worker.isEmpty()) {
        m_findBar->showCount({}, QString(), QString());
        return;
    }
    WorkerShifts::MonthCard month;
    month.year = m_card.year();
    month.month = m_card.month();
    month.wt = m_card.days('A');
    month.wtk = m_card.days('B');
    m_findBar->showCount(WorkerShifts::shifts(month, m_pages->tabText(0), m_pages->tabText(1), worker),
        m_pages->tabText(0),
        m_pages->tabText(1));
}

bool WorkcardForm::saidNoCard()
{
    // An empty base has no month to read: said, instead of a window or a file without shifts.
    if (!m_card.monthcrd().eof())
        return false;
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Nessuna scheda in visione.") });
    return true;
}

Record WorkcardForm::options() const
{
    const Cursor* g = m_session.table(Table::gmemory);
    return g && !g->eof() ? g->record() : Record();
}

void WorkcardForm::checkCard()
{
    const auto problems = RosterCheck::check(m_card, options());
    m_modelA->setProblems(problems);
    m_modelB->setProblems(problems);
}

void WorkcardForm::recordStep(const QString& text, const std::function<void()>& change, int mergeId)
{
    const Workcard::EditState before = m_card.editState();
    change();
    if (m_card.mode() == Workcard::Mode::Looking)
        return;
    Workcard::EditState after = m_card.editState();
    if (after == before)
        return;
    m_undo->push(new CardStep(
        [this](const Workcard::EditState& state) { applyState(state); }, text, before, std::move(after), mergeId));
}

void WorkcardForm::applyState(const Workcard::EditState& state)
{
    // Redraws only if the card accepted the state. refresh() fills the boxes with their signals
    // held back, so an undo is not recorded as a new edit.
    if (m_card.restore(state))
        refresh();
}

void WorkcardForm::closeEditors()
{
    // Looks for a widget inside a grid, which is an open editor, and not for the grid itself.
    // Unlike handOverEditors(), it gives the focus to the grid, so the keyboard stays on the
    // cells, and it leaves the year alone.
    if (QWidget* f = QApplication::focusWidget();
        f && f != m_gridA && f != m_gridB && (m_gridA->isAncestorOf(f) || m_gridB->isAncestorOf(f))) {
        DayGrid* grid = m_gridA->isAncestorOf(f) ? m_gridA : m_gridB;
        grid->setFocus(); // the open editor hands its value over as it loses the focus
    }
}

void WorkcardForm::showPage(int delta)
{
    const int count = m_pages->count();
    // Adding the count keeps the number from going negative: from page 0 back by one, with 3
    // pages, (0 - 1 + 3) % 3 is 2, the note.
    const int page = (m_pages->currentIndex() + delta + count) % count;
    // Done before the page changes, while the editor is still on the page in view.
    closeEditors();
    m_pages->setCurrentIndex(page);
    if (page == 2) {
        m_annota->setFocus();
        return;
    }
    DayGrid* grid = page == 0 ? m_gridA : m_gridB;
    grid->setFocus();
    // A grid visited before keeps its cell; one without a current cell starts at day 1.
    if (!grid->currentIndex().isValid())
        grid->setCurrentIndex(grid->dayModel()->index(0, DayModel::MorningGuard));
}

namespace Forms {

// The window is the parent of the form and so owns it; the caller must not keep the pointer beyond
// the form's release.
QWidget* createWorkcard(Session& session, MainWindow& window) { return new WorkcardForm(session, window); }

} // namespace Forms

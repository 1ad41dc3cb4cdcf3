/*
 * Fills the month by solver, locks single cells and offers candidates for one cell. Planning and
 * covering both read their input through planInput, show a dialog and, once accepted, pass through
 * beginPlannedEdit before they write to m_card inside recordStep. That order matters, because
 * beginPlannedEdit may clear the undo stack and the recorded step has to come after it. Locks take
 * another path: they go straight to the base, and loadMarks reads them back into both day models.
 */
#include "roster/forms/WorkcardForm.h"

#include "archives/WishArchive.h"
#include "common/Clock.h"
#include "common/Log.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "roster/CardLocks.h"
#include "reports/YearLedger.h"
#include "roster/PlanSource.h"
#include "roster/forms/CandidatesDialog.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/PlanDialog.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QTabWidget>
#include <QUndoStack>

// The planner's commands on the roster card.

bool WorkcardForm::currentSlot(char& page, QModelIndex& index) const
{
    // Tabs 0 and 1 carry the two day grids; on a later tab there is no cell to act on.
    if (m_pages->currentIndex() > 1)
        return false;
    page = m_pages->currentIndex() == 1 ? 'B' : 'A';
    index = grid(page)->currentIndex();
    // The row is held against the month's length as well: in a month of 30 days row 29 is the last
    // one accepted, and row 30 is refused.
    return index.isValid() && DayModel::isDuty(index.column())
        && index.row() < QDate(m_card.year(), m_card.month(), 1).daysInMonth();
}

// A failed read is logged and leaves its list empty. The models are set in either case, so marks
// of a month shown earlier do not linger.
void WorkcardForm::loadMarks()
{
    Database& db = *m_session.infoBase();
    QSet<Planner::Cell> locks;
    if (auto l = CardLocks::read(db, m_card.year(), m_card.month()); l)
        locks = l.value();
    else
        logFailure(l.error(), lcForms());
    QVector<DayModel::NamedWish> wishes;
    if (auto w = WishArchive::list(db); w) {
        for (const Wish& wish : std::as_const(w.value())) {
            if (wish.day.year() != m_card.year() || wish.day.month() != m_card.month())
                continue;
            // Wishes carry a code while the grid shows names, so the card's workers translate one
            // into the other. A wish whose code is not on the card is dropped.
            for (const WorkerEntry& e : m_card.workers())
                if (e.codice == wish.codice)
                    wishes.push_back({ e.cono.trimmed(), wish });
        }
    } else {
        logFailure(w.error(), lcForms());
    }
    for (DayModel* model : { m_modelA, m_modelB }) {
        model->setLocks(locks);
        model->setWishes(wishes);
    }
}

bool WorkcardForm::beginPlannedEdit()
{
    // A card already being edited keeps its mode and its undo stack, so the new step joins the
    // earlier ones.
    if (m_card.mode() != Workcard::Mode::Looking)
        return true;
    // The menus switch to editing before the card does, and go back to viewing when beginModify
    // fails.
    menus(MenuContext::Editing);
    if (auto r = m_card.beginModify(); !r) {
        menus(MenuContext::Viewing);
        Messages::stop(this, r.error());
        return false;
    }
    m_undo->clear();
    return true;
}

namespace {

// The planner's input with the year's ledger before the month, as brivo-cli reads it.
Result<Planner::Input> planInput(const Database& db, const Workcard& card, const Record& options)
{
    auto ledger = YearLedger::before(db, card.year(), card.month());
    if (!ledger)
        return ledger.error();
    return PlanSource::read(db, card, options, ledger.value());
}

} // namespace

void WorkcardForm::onPlan()
{
    const Command running(*this);
    // A card being added or modified may be planned without the question of saidNoCard, which is
    // put only in Looking mode.
    if (!m_session.gs_modify() || (m_card.mode() == Workcard::Mode::Looking && saidNoCard()))
        return;
    closeEditors();
    auto input = planInput(*m_session.infoBase(), m_card, options());
    if (!input) {
        Messages::stop(this, input.error());
        return;
    }
    // The base is read here, on this thread; the solver works on the copy alone.
    const Planner::Result plan = PlanRun::run(this, m_session.vrelease, input.value());
    PlanDialog preview(input.value(), plan, this);
    // beginPlannedEdit stands last because it changes the card's mode: a cancelled preview, a
    // failed plan or one without changes leaves the card as it was.
    if (preview.exec() != QDialog::Accepted || !plan.ok() || plan.changes.isEmpty() || !beginPlannedEdit())
        return;
    // The whole plan is one step: Ctrl+Z takes it back, Alt+C stores it, Alt+A annuls it.
    recordStep(QStringLiteral("Pianificazione"), [&] {
        for (const Planner::Change& c : plan.changes)
            m_card.setCell(c.cell.page, c.cell.day, c.cell.column, c.after);
    });
    refresh();
}

void WorkcardForm::onLock()
{
    const Command running(*this);
    char page = 'A';
    QModelIndex index;
    if (!m_session.gs_modify() || !currentSlot(page, index))
        return;
    if (m_card.monthcrd().eof() || m_card.mode() == Workcard::Mode::Adding) {
        Messages::stop(
            this, QStringLiteral("Registrare prima la scheda: si bloccano le caselle di una scheda registrata."));
        return;
    }
    // The index is turned into the planner's terms: row 0 is day 1, and the grid's column becomes
    // the column of the day's array.
    DayModel* model = grid(page)->dayModel();
    const Planner::Cell cell { index.row() + 1, page, DayModel::arrayColumn(index.column()) };
    // Stored at once, beside the card: a lock is no edit of its days, so it needs no confirm.
    const QString text = m_card.days(page).text(cell.day, cell.column).trimmed();
    // The negated isLocked makes this a toggle: a locked cell is unlocked, a free one locked.
    if (auto r = CardLocks::set(*m_session.infoBase(),
            m_card.year(),
            m_card.month(),
            cell,
            !model->isLocked(index),
            text,
            { m_card.user, m_card.station, Clock::now() });
        !r) {
        if (r.kind() == ErrorKind::Refused) { // a closed month
            Messages::stop(this, r.error());
            return;
        }
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Blocco della casella momentaneamente non possibile."), r.message() });
        return;
    }
    loadMarks();
}

void WorkcardForm::onCover()
{
    const Command running(*this);
    char page = 'A';
    QModelIndex index;
    if (!currentSlot(page, index))
        return;
    closeEditors();
    auto input = planInput(*m_session.infoBase(), m_card, options());
    if (!input) {
        Messages::stop(this, input.error());
        return;
    }
    const Planner::Cell cell { index.row() + 1, page, DayModel::arrayColumn(index.column()) };
    // The command works without the right to modify too; the dialog is told of that right by its
    // third argument.
    CandidatesDialog dialog(input.value(), cell, m_session.gs_modify(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty() || !beginPlannedEdit())
        return;
    recordStep(QStringLiteral("Casella"), [&] { m_card.setCell(page, cell.day, cell.column, dialog.chosen()); });
    refresh();
    // The cell is made current again after refresh, so the user stays where the choice was made.
    grid(page)->setCurrentIndex(index);
    grid(page)->setFocus();
}

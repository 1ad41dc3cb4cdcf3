/*
 * Shows one worker of the registry at a time and lets the user browse, insert, modify, exclude,
 * delete and import. m_registry holds the worker, the mode and the values being edited; the
 * widgets send changes to it and are filled again by refresh(), while m_loading keeps that filling
 * from being taken for typing. When an insert or a modification starts or ends, showMode() sets
 * what is visible and enabled and finishes with refresh(). The menus go to Editing before such an
 * operation and return to Viewing once it is refused, saved or cancelled.
 */
#include "archives/forms/EmployeeForm.h"
#include "archives/forms/WorkerImportDialog.h"

#include "archives/WeeklyPattern.h"
#include "archives/WorkerInput.h"
#include "archives/WorkerTokens.h"
#include "archives/forms/AbsencePage.h"
#include "archives/forms/ArchiveForms.h"
#include "archives/forms/ArchiveWidgets.h"
#include "archives/forms/WishPage.h"
#include "archives/forms/WorkerRemovalDialog.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Log.h"
#include "common/Vocabulary.h"
#include "common/forms/CommandButton.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "reports/Publication.h"
#include "reports/forms/PublicationNotice.h"
#include "roster/Assignment.h"
#include "roster/WorkerShifts.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

using namespace ArchiveWidgets;

namespace {
const QString kTitle = QStringLiteral("Attenzione !!!");
const QString kCodice = Field::codice;

// The second line advises trying later unless the caller replaces it, as save() does for a
// duplicate, where waiting would not help.
void failure(QWidget* parent, const Error& error, const QString& first, const QString& second = kRetry)
{
    Messages::failure(parent, error, Messages::Icon::Exclamation, kTitle, { first, second });
}
} // namespace

EmployeeForm::EmployeeForm(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_session(session)
    , m_registry(*session.table(Table::employee))
{
    setObjectName(QStringLiteral("ucm_employee"));
    setModal(true);
    // The registry keeps its own copy of the rights, taken once here, whereas showMode() asks the
    // session each time it runs.
    m_registry.mayNew = session.gs_new();
    m_registry.mayModify = session.gs_modify();
    m_registry.mayKill = session.gs_kill();
    // The order matters: addAddressCommand() looks for the import button in the finished layout,
    // and showMode() touches the widgets of both steps.
    buildForm();
    addAddressCommand();
    // A failure is only logged, and the form opens all the same.
    logIfFailed(m_registry.employee().setOrder(QStringLiteral("v1")), lcForms());
    showMode();
    // Registers the registry's edit as open work of the session. When the callback runs, the form
    // takes on the mode the registry now has, and the menus return to viewing only if no edit is
    // left.
    m_openWork = session.openWork().add(m_registry, { {}, [this] {
                                                         showMode();
                                                         if (m_registry.mode() == Mode::Looking)
                                                             menuContext(m_session, MenuContext::Viewing);
                                                     } });
}

void EmployeeForm::showMode()
{
    const Mode mode = m_registry.mode();
    const bool looking = mode == Mode::Looking;
    m_status->setText(looking      ? QStringLiteral("Visione")
            : mode == Mode::Adding ? QStringLiteral("Inserisci")
                                   : QStringLiteral("Modifica"));

    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (it.key() != kCodice)
            it.value()->setEnabled(!looking);
    }
    // The code stays disabled in every mode, inserting included, so the user never types it here.
    m_edits.value(kCodice)->setEnabled(false);
    m_sesso->setEnabled(!looking);
    // Notes are part of a worker's card: editable like every other field while inserting or modifying.
    m_annota->setEnabled(true);
    // A read-only text can still be scrolled and copied, which a disabled one would not allow.
    m_annota->setReadOnly(looking);
    for (QComboBox* c : std::as_const(m_pattern))
        c->setEnabled(!looking);
    m_weeks->setEnabled(!looking);
    m_maxShifts->setEnabled(!looking);
    m_maxNights->setEnabled(!looking);
    // Read-only in view mode, but shown as they are rather than greyed, as Escludi.
    for (QCheckBox* c : limitChecks()) {
        // Both ways in have to be closed: without the focus policy, a box reached with Tab could
        // still be switched with the space bar.
        c->setAttribute(Qt::WA_TransparentForMouseEvents, looking);
        c->setFocusPolicy(looking ? Qt::NoFocus : Qt::StrongFocus);
    }
    // Read-only in view mode, but shown as it is rather than greyed.
    m_escludi->setAttribute(Qt::WA_TransparentForMouseEvents, looking);
    m_escludi->setFocusPolicy(looking ? Qt::NoFocus : Qt::StrongFocus);

    // The commands that start something belong to view mode, most of them also to a right.
    // Previous and Next are not hidden here, because they serve as save and cancel during an edit.
    m_select->setVisible(looking);
    m_new->setVisible(looking && m_session.gs_new());
    m_import->setVisible(looking && m_session.gs_new());
    m_modify->setVisible(looking && m_session.gs_modify());
    m_kill->setVisible(looking && m_session.gs_kill());
    m_address->setVisible(looking && m_session.gs_modify());
    m_close->setVisible(looking);
    const QStyle* st = style();
    // The same two buttons browse in view mode and save or cancel otherwise. previousPressed() and
    // nextPressed() choose by the same mode, so captions and actions must be changed together.
    if (looking) {
        Commands::recaption(m_previous, QLatin1Char('P'), QStringLiteral("Precedente"));
        Commands::recaption(m_next, QLatin1Char('S'), QStringLiteral("Successivo"));
        m_previous->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
        m_next->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    } else {
        Commands::recaption(m_previous, QLatin1Char('X'), QStringLiteral("Conferma Modifiche"));
        Commands::recaption(m_next, QLatin1Char('A'), QStringLiteral("Annulla"));
        m_previous->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
        m_next->setIcon(st->standardIcon(QStyle::SP_DialogCancelButton));
    }
    // Comes last because it also fills the absence, wish, cycle and limit parts according to the
    // new mode.
    refresh();
}

void EmployeeForm::refresh()
{
    // Filling the widgets raises their change signals; while this is set, fieldEdited() drops
    // them, so that showing a worker does not count as editing him.
    m_loading = true;
    const Record& r = m_registry.worker();
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        // Without a worker the code is left blank; the number read from an empty record would look
        // like a real code.
        if (it.key() == kCodice)
            it.value()->setText(m_registry.hasWorker() ? QString::number(r.integer(kCodice)) : QString());
        else
            it.value()->setText(r.trimmed(it.key()));
    }
    const QString sex = r.trimmed(Field::sesso).toUpper();
    // A blank value is shown as "?". A text the box does not offer gives -1 and leaves nothing
    // chosen.
    m_sesso->setCurrentIndex(m_sesso->findText(sex.isEmpty() ? QStringLiteral("?") : sex));
    m_escludi->setChecked(r.integer(Field::escludi) != 0);
    // Setting the text again would send the cursor to the start and clear the undo history, so it
    // is done only when the text differs.
    if (m_annota->toPlainText() != r.text(Field::annota))
        m_annota->setPlainText(r.text(Field::annota));
    // Cleared before showCycle() and showLimit(), which set and clear it themselves. It is a plain
    // flag and not a counter: called while it was set, they would clear it too early.
    m_loading = false;
    const bool looking = m_registry.mode() == Mode::Looking;
    // View mode shows what is stored, an edit what the registry holds so far.
    showCycle(looking ? m_registry.storedRotation() : m_registry.rotation());
    // Absences are stored at once, apart from the card's own save, so during an insert or a
    // modification the page gets worker 0 and shows none. The wishes below follow the same rule.
    m_absences->showWorker(m_registry.hasWorker() && looking ? r.integer(kCodice) : 0,
        looking,
        m_session.gs_new(),
        m_session.gs_modify(),
        m_session.gs_kill());
    m_wishes->showWorker(
        m_registry.hasWorker() && looking ? r.integer(kCodice) : 0, looking, m_session.gs_new(), m_session.gs_kill());
    showLimit(looking ? m_registry.storedLimit() : m_registry.limit());
}

QList<QCheckBox*> EmployeeForm::limitChecks() const
{
    // The callers use these pointers directly, so m_columnAllowed must hold a box for every number
    // in kColumns; value() would give null for one that is absent.
    QList<QCheckBox*> out { m_orgAllowed[0], m_orgAllowed[1] };
    for (int column : WorkerLimits::kColumns)
        out << m_columnAllowed.value(column);
    return out;
}

void EmployeeForm::showLimit(const WorkerLimit& limit)
{
    m_loading = true;
    m_maxShifts->setValue(limit.maxShifts);
    m_maxNights->setValue(limit.maxNights);
    // Index 0 is organisation A and 1 is B, as in WorkerLimit.
    for (int org = 0; org < 2; ++org)
        m_orgAllowed[std::size_t(org)]->setChecked(limit.organisations[std::size_t(org)]);
    for (int column : WorkerLimits::kColumns)
        m_columnAllowed.value(column)->setChecked(limit.columns.contains(column));
    m_loading = false;
}

void EmployeeForm::showCycle(const WeeklyPattern::Rotation& cycle)
{
    m_loading = true;
    const bool looking = m_registry.mode() == Mode::Looking;
    m_weeks->setValue(cycle.weeks());
    // A date box cannot show an invalid date, so a cycle without a start displays a fixed Monday.
    m_cycleStart->setDate(cycle.start.isValid() ? cycle.start : QDate(2000, 1, 3));
    // A start date means something only when weeks alternate. With a single week the date, its
    // label and the week tabs are all hidden.
    m_cycleStart->setEnabled(!looking && cycle.weeks() > 1);
    m_cycleStart->setVisible(cycle.weeks() > 1);
    if (auto* startLabel = findChild<QLabel*>(QStringLiteral("LabelInizio")))
        startLabel->setVisible(cycle.weeks() > 1);
    // Tabs are taken from or added at the end until there is one per week, so the earlier ones
    // keep their place: going from 4 weeks to 2 removes the fourth and then the third.
    while (m_weekBar->count() > cycle.weeks())
        m_weekBar->removeTab(m_weekBar->count() - 1);
    while (m_weekBar->count() < cycle.weeks())
        m_weekBar->addTab(QStringLiteral("Settimana %1").arg(m_weekBar->count() + 1));
    m_weekBar->setVisible(cycle.weeks() > 1);
    // m_week counts from 0. If the fourth week (3) was open and the cycle now has two, it becomes
    // 1, the last one; without this the lookup below would run past the end of cycle.later.
    m_week = qBound(0, m_week, cycle.weeks() - 1);
    m_weekBar->setCurrentIndex(m_week);
    const Record& r = m_registry.worker();
    const QStringList& fields = WeeklyPattern::fields();
    for (int i = 0; i < fields.size(); ++i) {
        // The first week lives in the worker's own record and the others in cycle.later, which
        // therefore lags by one: m_week 1 reads later.at(0).
        const QString text = m_week == 0 ? r.text(fields.at(i)) : cycle.later.at(m_week - 1).at(i);
        // serviceRow() counts from 1 and the box from 0; a row of 0 becomes -1, nothing chosen.
        m_pattern.value(fields.at(i))->setCurrentIndex(serviceRow(text) - 1);
    }
    m_loading = false;
}

void EmployeeForm::patternEdited(const QString& field, int row)
{
    const QString text = Support().service.value(row); // the row's own text, padded to 20
    // Follows the same split as showCycle(). fieldEdited() tests m_loading itself, so only the
    // branch for later weeks needs its own test.
    if (m_week == 0)
        fieldEdited(field, text);
    else if (!m_loading)
        m_registry.setLaterValue(m_week + 1, int(WeeklyPattern::fields().indexOf(field)), text);
}

void EmployeeForm::fieldEdited(const QString& field, const QVariant& value)
{
    if (!m_loading)
        m_registry.setValue(field, value);
}

bool EmployeeForm::event(QEvent* e)
{
    // Each activation shows the worker as it now stands, changes of other stations included.
    if (e->type() == QEvent::WindowActivate && m_registry.mode() == Mode::Looking) {
        // Limited to view mode, because closing a message box during an edit activates the window
        // too, and the values being typed must not be replaced by the stored ones.
        m_registry.reread();
        refresh();
    }
    return QDialog::event(e);
}

void EmployeeForm::selectEntity()
{
    // The answer is not needed: the finder leaves the shared table on the chosen worker, or on the
    // earlier one after a cancel, and refresh() shows whichever it is.
    Forms::runEmployeeFinder(m_session, this, FinderSearch::SeekMode::ByName, m_registry.nameKey());
    refresh();
}

void EmployeeForm::newEntity()
{
    // The menus change before the registry is asked, so a refusal has to put them back.
    menuContext(m_session, MenuContext::Editing);
    if (auto r = m_registry.beginAdding(); !r) {
        Messages::stop(this, r.error());
        menuContext(m_session, MenuContext::Viewing);
        return;
    }
    // Must come before setFocus(): in view mode the surname box is disabled and could not take the
    // focus.
    showMode();
    m_edits.value(Field::tcognome)->setFocus();
}

void EmployeeForm::modifyEntity()
{
    // Checked before the menus change, so there is nothing to put back.
    if (!m_registry.hasWorker()) {
        Messages::stop(this, EmployeeRegistry::kNoWorker);
        return;
    }
    menuContext(m_session, MenuContext::Editing);
    if (auto r = m_registry.beginEditing(); !r) {
        Messages::stop(this, r.error());
        menuContext(m_session, MenuContext::Viewing);
        return;
    }
    showMode();
    m_edits.value(Field::tcognome)->setFocus();
}

void EmployeeForm::killEntity()
{
    if (!m_registry.hasWorker()) {
        Messages::stop(this, EmployeeRegistry::kNoWorker);
        return;
    }
    menuContext(m_session, MenuContext::Editing);
    const Record& worker = m_registry.worker();
    const bool excluded = worker.integer(Field::escludi) != 0;
    // Excluding is offered only for a worker not yet excluded and to a user who may modify.
    // removalQuestion() adds its sentence about it under the same condition, so the two must stay
    // in step.
    switch (WorkerRemovalDialog::ask(this, removalQuestion(), !excluded && m_registry.mayModify)) {
    case WorkerRemovalDialog::Choice::Delete:
        if (auto r = m_registry.removeCurrent(); !r) {
            // A refusal carries its own reason for the user; other errors get a general sentence
            // and the advice to try later.
            if (r.kind() == ErrorKind::Refused)
                Messages::stop(this, r.error());
            else
                failure(this, r.error(), QStringLiteral("Eliminazione momentaneamente non possibile."));
        } else {
            Forms::publishAfterChange(m_session, this); // his published files go
        }
        break;
    case WorkerRemovalDialog::Choice::Exclude: {
        // The worker stays in the archive and on the cards; the generations leave him out.
        Result<void> r = m_registry.beginEditing();
        // Setting the flag and saving follow only if the edit could begin. Whichever step fails,
        // its error ends up in r and is told once below.
        if (r)
            r = m_registry.setValue(Field::escludi, qlonglong(1))
                ? m_registry.save()
                : makeError(ErrorKind::Database, QStringLiteral("Aggiornamento momentaneamente non possibile."));
        if (!r) {
            // The form itself never left view mode, so an edit still open after a failure must be
            // cancelled; otherwise the registry would go on editing behind buttons meant for
            // browsing.
            if (m_registry.mode() != Mode::Looking)
                m_registry.cancel();
            if (r.kind() == ErrorKind::Refused || r.kind() == ErrorKind::Invalid)
                Messages::stop(this, r.error());
            else
                failure(this, r.error(), QStringLiteral("Aggiornamento momentaneamente non possibile."));
        }
        break;
    }
    case WorkerRemovalDialog::Choice::Keep:
        break;
    }
    // Reached after every choice, failed ones included, so the menus always return and the form
    // shows where the registry now stands.
    menuContext(m_session, MenuContext::Viewing);
    refresh();
}

void EmployeeForm::importWorkers()
{
    if (m_registry.mode() != Mode::Looking)
        return;
    // The registry is read again only when at least one worker came in.
    if (Forms::runWorkerImport(m_session, m_registry, this) > 0)
        m_registry.reread();
    refresh();
}

QString EmployeeForm::removalQuestion() const
{
    // A deleted worker's name stays on the cards, which store names; say how much of it is still to
    // come, and that excluding him keeps all of it true.
    const Record& worker = m_registry.worker();
    // The cards are searched by this displayed name and not by the code, so it has to be built in
    // the same way as the names they store.
    const QString name = Assignment::displayName(worker.text(Field::tcognome), worker.text(Field::tnome)).trimmed();
    const QDate today = Clock::today();
    QString shifts;
    // A failed count does not stop the deletion: it is logged, and the question says that the
    // shifts cannot be counted now.
    if (auto upcoming = WorkerShifts::upcoming(*m_session.infoBase(), name, today); !upcoming) {
        logFailure(upcoming.error(), lcForms());
        shifts = QStringLiteral("I suoi turni nelle schede non si possono contare ora.");
    } else if (upcoming.value().total == 0) {
        shifts = QStringLiteral("Non ha turni nelle schede dal %1 in poi.").arg(shownDate(today));
    } else {
        // One entry for each month, as "month: count"; months with 3 and 1 shifts stand in
        // brackets after a total of 4.
        QStringList months;
        for (const auto& [month, count] : upcoming.value().months)
            months << QStringLiteral("%1: %2").arg(month.toString(QStringLiteral("MM-yyyy"))).arg(count);
        const int total = upcoming.value().total;
        shifts = QStringLiteral("Ha %1 nelle schede dal %2 in poi (%3): restano nelle schede col suo nome.")
                     .arg(total == 1 ? QStringLiteral("1 turno") : QStringLiteral("%1 turni").arg(total),
                         shownDate(today),
                         months.join(QStringLiteral(", ")));
    }
    QString text = QStringLiteral("Conferma l'eliminazione del turnista %1 (codice %2)?\n\n%3")
                       .arg(name)
                       .arg(worker.integer(Field::codice))
                       .arg(shifts);
    // Names the alternative only when the dialog really offers its button.
    if (worker.integer(Field::escludi) == 0 && m_registry.mayModify)
        text += QStringLiteral("\n\nIn alternativa Escludi lo toglie dalle generazioni e lo lascia nell'archivio.");
    return text;
}

void EmployeeForm::previousPressed()
{
    // The button reads "Precedente" in view mode and "Conferma Modifiche" during an edit.
    if (m_registry.mode() == Mode::Looking)
        previous();
    else
        save();
}

void EmployeeForm::nextPressed()
{
    // Likewise "Successivo" in view mode and "Annulla" during an edit.
    if (m_registry.mode() == Mode::Looking)
        next();
    else
        cancel();
}

void EmployeeForm::save()
{
    // Read before save(), which changes the mode when it succeeds; it only decides the wording of
    // a failure.
    const bool adding = m_registry.mode() == Mode::Adding;
    if (auto r = m_registry.save(); !r) {
        // An invalid value brings its own explanation. A duplicate gets no advice to retry, since
        // the same data would fail again.
        if (r.kind() == ErrorKind::Invalid)
            Messages::stop(this, r.error());
        else if (r.kind() == ErrorKind::DuplicateKey)
            failure(this, r.error(), QStringLiteral("Informazioni già presenti "), QString());
        else if (adding)
            failure(this, r.error(), QStringLiteral("Aggiunta momentaneamente non possibile."));
        else
            failure(this, r.error(), QStringLiteral("Aggiornamento momentaneamente non possibile."));
        // The form keeps its edit buttons and the menus stay in Editing, so the user can correct
        // the values and save again, or cancel.
        refresh();
        return;
    }
    showMode();
    menuContext(m_session, MenuContext::Viewing);
}

void EmployeeForm::cancel()
{
    // The registry comes first, because showMode() reads the mode from it and then shows the
    // stored values again.
    m_registry.cancel();
    showMode();
    menuContext(m_session, MenuContext::Viewing);
}

void EmployeeForm::previous()
{
    // At the first worker the user is told so, and the form is filled again in any case.
    if (m_registry.previous() == EmployeeRegistry::Move::FirstWorker)
        Messages::stop(this, EmployeeRegistry::kFirst);
    refresh();
}

void EmployeeForm::next()
{
    if (m_registry.next() == EmployeeRegistry::Move::LastWorker)
        Messages::stop(this, EmployeeRegistry::kLast);
    refresh();
}

void EmployeeForm::addAddressCommand()
{
    m_address
        = Commands::button(this, QStringLiteral("NewAddress"), QLatin1Char('D'), QStringLiteral("Nuovo Indirizzo"));
    m_address->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(m_address, &QPushButton::clicked, this, &EmployeeForm::newAddress);
    // Beside the import, in whatever row the form keeps its commands.
    const std::function<bool(QLayout*)> place = [&](QLayout* layout) {
        // Items that are widgets or spacers have no layout, so the recursion ends on null there.
        if (!layout)
            return false;
        // indexOf() is -1 when the button is not directly in this box. Only box layouts can take a
        // widget at a position, so a grid is searched for inner layouts but never used itself.
        if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(m_import) >= 0) {
            box->insertWidget(box->indexOf(m_import) + 1, m_address);
            return true;
        }
        for (int i = 0; i < layout->count(); ++i) {
            if (place(layout->itemAt(i)->layout()))
                return true;
        }
        return false;
    };
    // If no box holds the import button, the new one goes at the end of the main layout, so that
    // it is still reachable.
    if (!place(layout()))
        layout()->addWidget(m_address);
}

void EmployeeForm::newAddress()
{
    // The same conditions under which showMode() shows the button.
    if (m_registry.mode() != Mode::Looking || !m_session.gs_modify())
        return;
    if (!m_registry.hasWorker()) {
        Messages::stop(this, EmployeeRegistry::kNoWorker);
        return;
    }
    const Record& worker = m_registry.worker();
    // Code and name are kept as copies: worker refers to the registry's own record, while these
    // are still needed after the question and the publication.
    const qint64 code = worker.integer(kCodice);
    const QString name = Assignment::displayName(worker.text(Field::tcognome), worker.text(Field::tnome));
    // Asked first because the present address stops working, and whoever uses it needs the new
    // one.
    if (DecisionDialog::ask(this,
            QStringLiteral("Dare a %1 un nuovo indirizzo per la pagina e il calendario dei turni?\n"
                           "L'indirizzo di ora non funzionerà più.")
                .arg(name))
        != Answer::Success)
        return;
    // renew() commits a write of its own, so the new name is already stored when the publication
    // below starts. If it fails, the old name stays valid and nothing is published.
    auto token = WorkerTokens::renew(*m_session.infoBase(), code);
    if (!token) {
        failure(this, token.error(), QStringLiteral("Aggiornamento momentaneamente non possibile."));
        return;
    }
    Forms::publishAfterChange(m_session, this);
    // The folder is taken from the first row of gmemory. If the table cannot be read or is empty,
    // the folder stays blank and the message gives the file name alone, since the new address is
    // already in force.
    const auto options = m_session.infoBase()->selectAll(Table::gmemory);
    const QString folder
        = options && !options.value().isEmpty() ? Publication::folderOf(options.value().first()) : QString();
    const QString page = token.value() + QStringLiteral(".html");
    Messages::show(this,
        Messages::Icon::Information,
        kUserTitle,
        { QStringLiteral("Nuovo indirizzo di %1:").arg(name),
            folder.isEmpty() ? page : QDir::toNativeSeparators(QDir(folder).filePath(page)) });
}

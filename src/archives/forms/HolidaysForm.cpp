/*
 * A modal dialog that lists the holidays and lets the user add, change, delete and finally choose
 * one. HolidayArchive holds the current record and the mode, and the form follows it:
 * hasUnsavedWork() decides whether the list or the entry fields are live. Choosing a row moves the
 * archive and showCurrent copies its record into the fields. After any change of mode setMode
 * switches the widgets, then redraw reloads the list if needed. Leaving through closeWith records
 * the answer before the dialog ends.
 */
#include "archives/forms/HolidaysForm.h"

#include "archives/HolidayArchive.h"
#include "access/Rights.h"
#include "common/Log.h"
#include "archives/forms/ArchiveWidgets.h"
#include "common/forms/CommandButton.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "common/forms/RecordListModel.h"
#include "infobase/Record.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace ArchiveWidgets;

namespace {
const QString kHdate = Field::hdate;
const QString kHdesc = Field::hdesc;

// Reports a failed write with the caller's own sentence, followed by the shared kRetry line.
void failed(QWidget* parent, const Error& error, const QString& what, const QString& title)
{
    Messages::failure(parent, error, Messages::Icon::Exclamation, title, { what, kRetry });
}
// The year whose national holidays the user wants; nothing when the user gives up.
std::optional<int> askYear(QWidget* parent, int year)
{
    // The dialog lives on the stack and owns its widgets, so the year has to be read from the box
    // before this function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("NationalHolidays"));
    dialog.setWindowTitle(QStringLiteral("Festività Nazionali"));
    auto* label = new QLabel(QStringLiteral("Anno delle festività nazionali da aggiungere:"), &dialog);
    auto* box = new QSpinBox(&dialog);
    box->setObjectName(QStringLiteral("anno"));
    // A proposed year outside the range is clamped: 1500 would be shown as 1583.
    box->setRange(1583, 9999); // the Gregorian Easter
    box->setValue(year);
    label->setBuddy(box);
    auto* ok = Commands::button(&dialog, QStringLiteral("Confirm"), QLatin1Char('C'), QStringLiteral("Conferma"));
    auto* no = Commands::button(&dialog, QStringLiteral("Annul"), QLatin1Char('A'), QStringLiteral("Annulla"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(box, 0, Qt::AlignLeft);
    layout->addLayout(buttons);
    box->setFocus();
    // The proposed year is selected, so typing replaces it and Enter, through the default button,
    // accepts it.
    box->selectAll();
    // The cancel button and Esc both end here, so the caller has a single case to test.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return box->value();
}
} // namespace

// Builds the widgets, then the archive's order and its registration, and only then calls setMode
// and redraw, which need all of these in place.
HolidaysForm::HolidaysForm(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_archive(*session.table(Table::lmh))
{
    setObjectName(QStringLiteral("usm_lmh"));
    setWindowTitle(QStringLiteral("Festività Locale e Mobili"));
    setModal(true);

    auto* title = new QLabel(QStringLiteral("Festività Locali e Mobili"), this);
    title->setObjectName(QStringLiteral("Title"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);

    // Each column is a title and a function that turns a record into text. The third asks the
    // archive for the yearly mark by date, as it is not read from the record, and this is why
    // redraw reads the marks before it sets the rows.
    m_model = new RecordListModel(
        { { QStringLiteral(" Data "), [](const Record& r) { return HolidayArchive::dateText(r.date(kHdate)); } },
            { QStringLiteral(" Descrizione"), [](const Record& r) { return r.trimmed(kHdesc); } },
            { QStringLiteral(" Ogni anno"),
                [this](const Record& r) {
                    return m_archive.everyYear(r.date(kHdate)) ? QStringLiteral("Sì") : QString();
                } } },
        this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 100);
    // The spare width goes to the description, column 1, and not to the last column; the date and
    // the yearly mark keep their fixed widths.
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->setColumnWidth(2, 80);
    m_list->setMinimumSize(440, 260);
    // Only the first header sorts by date. The other two both sort by description, since the
    // yearly mark has no order of its own.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        orderBy(section == 0 ? kHdate : kHdesc);
    });
    // Covers a click on the row that is already current, for which currentChanged does not fire. A
    // click on another row reaches rowChosen twice, the second time with the same record.
    connect(m_list, &QTableView::clicked, this, &HolidaysForm::rowChosen);
    // Follows the arrow keys as well as the mouse. It must come after setModel, which gives the
    // view a new selection model and would leave this connection on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        rowChosen(index);
    });
    // Same as the button that closes and selects. The first click of the pair has already moved
    // the archive to the row.
    connect(m_list, &QTableView::doubleClicked, this, [this] {
        if (!m_archive.hasUnsavedWork())
            closeWith(Answer::Success);
    });

    auto* dateLabel = new QLabel(QStringLiteral("Data"), this);
    m_date = new QLineEdit(this);
    m_date->setObjectName(kHdate);
    // With a mask, text() keeps the separators: an empty field reads "--" and not an empty string,
    // and that is what typedDate receives.
    m_date->setInputMask(QStringLiteral("99-99-9999"));
    m_date->setFixedWidth(100);
    dateLabel->setBuddy(m_date);
    auto* descLabel = new QLabel(QStringLiteral(" Descrizione"), this);
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(kHdesc);
    m_desc->setMaxLength(60);
    upperCaseAsTyped(m_desc);
    descLabel->setBuddy(m_desc);
    m_every = new QCheckBox(QStringLiteral("&Ogni anno"), this);
    m_every->setObjectName(QStringLiteral("EveryYear"));
    m_every->setToolTip(QStringLiteral("La festività torna ogni anno successivo, come il santo patrono"));

    m_add = Commands::button(this, QStringLiteral("AddEntity"), QLatin1Char('I'), QStringLiteral("Nuova"));
    m_modify = Commands::button(this, QStringLiteral("ModifyEntity"), QLatin1Char('M'), QStringLiteral("Modifica"));
    m_delete = Commands::button(this, QStringLiteral("DeleteEntity"), QLatin1Char('E'), QStringLiteral("Elimina"));
    m_confirm = Commands::button(this, QStringLiteral("Confirm"), QLatin1Char('C'), QStringLiteral("Conferma"));
    m_annul = Commands::button(this, QStringLiteral("Annul"), QLatin1Char('A'), QStringLiteral("Annulla"));
    m_exitClose = Commands::button(
        this, QStringLiteral("Exit_Close"), QLatin1Char('X'), QStringLiteral("Chiude e Non Seleziona"));
    // Shares the letter C with the confirm button; setMode never shows the two together.
    m_closeSelect = Commands::button(
        this, QStringLiteral("CLose_Select"), QLatin1Char('C'), QStringLiteral("Chiude e Seleziona"));
    m_national = new QPushButton(QStringLiteral("Festività &Nazionali ..."), this);
    m_national->setObjectName(QStringLiteral("NationalHolidays"));
    m_national->setToolTip(QStringLiteral("Aggiunge le festività nazionali mancanti di un anno"));
    connect(m_national, &QPushButton::clicked, this, &HolidaysForm::addNational);
    connect(m_add, &QPushButton::clicked, this, &HolidaysForm::addEntity);
    connect(m_modify, &QPushButton::clicked, this, &HolidaysForm::modifyEntity);
    connect(m_delete, &QPushButton::clicked, this, &HolidaysForm::deleteEntity);
    connect(m_confirm, &QPushButton::clicked, this, &HolidaysForm::confirm);
    connect(m_annul, &QPushButton::clicked, this, &HolidaysForm::annul);
    connect(m_exitClose, &QPushButton::clicked, this, [this] { closeWith(Answer::Fail); });
    connect(m_closeSelect, &QPushButton::clicked, this, [this] { closeWith(Answer::Success); });

    auto* entry = new QGridLayout;
    entry->addWidget(dateLabel, 0, 0);
    entry->addWidget(m_date, 0, 1, Qt::AlignLeft);
    entry->addWidget(descLabel, 1, 0);
    entry->addWidget(m_desc, 1, 1);
    entry->addWidget(m_every, 2, 1);
    entry->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { m_add, m_modify, m_delete, m_national, m_confirm, m_annul })
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_exitClose);
    buttons->addWidget(m_closeSelect);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);

    (void)m_archive.orderBy(kHdate);
    // Registers the archive with two callbacks. The first copies the typed fields into the
    // archive's entry, the second brings the widgets back in line with the archive's mode. Both
    // use the widgets through their members, so the registration comes after these are created.
    m_openWork = session.openWork().add(m_archive,
        { [this] {
             // A date that cannot be read is passed on as a null QDate, without a message, so the
             // description and the yearly mark are still handed over.
             const auto typed = HolidayArchive::typedDate(m_date->text());
             m_archive.setEntry(typed ? typed.value() : QDate(), m_desc->text());
             m_archive.setEveryYearEntry(m_every->isChecked());
         },
            [this] {
                setMode();
                redraw();
            } });
    setMode();
    redraw();
    m_list->setFocus();
}

HolidaysForm::~HolidaysForm() = default;

// Brings buttons, fields and list in line with the archive. It does not change the mode itself, so
// it must be called after each step that may have changed it.
void HolidaysForm::setMode()
{
    const bool looking = !m_archive.hasUnsavedWork();
    // Hide before showing: a button shown while the other set is still up widens the window for good.
    const QList<QPushButton*> browsing { m_add, m_modify, m_delete, m_national, m_exitClose, m_closeSelect };
    const QList<QPushButton*> entering { m_confirm, m_annul };
    for (QPushButton* b : looking ? entering : browsing)
        b->setVisible(false);
    for (QPushButton* b : looking ? browsing : entering)
        b->setVisible(true);
    // The fields and the list are enabled in turn: while an entry is open the list is locked, so
    // the current record cannot change under it.
    m_date->setEnabled(!looking);
    m_desc->setEnabled(!looking);
    m_every->setEnabled(!looking);
    m_list->setEnabled(looking);
}

// Reloads the list and puts the selection back on the archive's current record. It does not change
// the mode, and may be called with an entry open.
void HolidaysForm::redraw()
{
    // A failure to read the yearly marks is only logged; the holidays themselves are still listed.
    if (auto marked = m_archive.readMarks(); !marked)
        logFailure(marked.error(), lcForms());
    m_model->setRows(m_archive.rows());
    // The position is looked up by record id because a new order, an addition or a deletion can
    // move the row. When the record is not in the list, no row is selected.
    const int row = m_model->rowOf(m_archive.currentId());
    if (row >= 0) {
        // Without the block, setCurrentIndex would fire currentChanged and send rowChosen back to
        // the archive for a record it already stands on.
        const QSignalBlocker block(m_list->selectionModel());
        m_list->setCurrentIndex(m_model->index(row, 0));
        m_list->scrollTo(m_model->index(row, 0));
    }
    // While an entry is open the fields hold what the user typed and must not be overwritten.
    if (!m_archive.hasUnsavedWork())
        showCurrent();
}

// Copies the archive's current record into the fields. The yearly mark is asked for by the
// record's date.
void HolidaysForm::showCurrent()
{
    const Record& r = m_archive.current();
    m_date->setText(HolidayArchive::dateText(r.date(kHdate)));
    m_desc->setText(r.trimmed(kHdesc));
    m_every->setChecked(m_archive.everyYear(r.date(kHdate)));
}

void HolidaysForm::rowChosen(const QModelIndex& index)
{
    // An invalid index can arrive when the list loses its current row, for example when its rows
    // are replaced.
    if (m_archive.hasUnsavedWork() || !index.isValid())
        return;
    // The fields change only if the archive really moved, so they do not show a record other than
    // the current one.
    if (m_archive.goTo(m_model->idAt(index.row())))
        showCurrent();
}

// Sorts the list by the given field. The archive's current record stays selected, as redraw finds
// it again by id.
void HolidaysForm::orderBy(const QString& tag)
{
    if (m_archive.hasUnsavedWork())
        return;
    (void)m_archive.orderBy(tag);
    redraw();
    m_list->setFocus();
}

// Reads the date field into date. On a date that cannot be read it explains why, puts the cursor
// back in the field, leaves date untouched and returns false.
bool HolidaysForm::enteredDate(QDate& date)
{
    auto typed = HolidayArchive::typedDate(m_date->text());
    if (!typed) {
        Messages::stop(this, typed.message());
        m_date->setFocus();
        return false;
    }
    date = typed.value();
    return true;
}

// Checks one right, given as a Rights position such as Insert or Modify, and tells the user when
// it is missing. Callers only have to return on false.
bool HolidaysForm::allowed(int position)
{
    // The same rights as brivo-cli's holiday commands: without one the form only shows.
    if (m_session.rights.has(position))
        return true;
    Messages::stop(this, Rights::refusal(m_session.gs_username, position));
    return false;
}

// Opens an empty entry. Besides the button, confirm calls it after each successful addition, so
// holidays can be typed one after another.
void HolidaysForm::addEntity()
{
    if (!allowed(Rights::Insert))
        return;
    m_archive.startAdding();
    // Must come before setFocus: the date field is disabled while browsing, and a disabled widget
    // does not take the focus.
    setMode();
    m_date->clear();
    m_desc->clear();
    m_every->setChecked(false);
    m_date->setFocus();
    // In a masked field the cursor can otherwise stand in the middle of the blanks; typing has to
    // begin at the first digit.
    m_date->setCursorPosition(0);
}

void HolidaysForm::modifyEntity()
{
    if (!allowed(Rights::Modify))
        return;
    // The archive may refuse. Nothing on screen has been switched yet, so returning leaves the
    // form browsing.
    if (auto r = m_archive.startEditing(); !r) {
        Messages::stop(this, r.message());
        return;
    }
    setMode();
    // Fills the fields again from the archive's record, in case startEditing has brought in newer
    // values than those displayed.
    showCurrent();
    m_date->setFocus();
    m_date->setCursorPosition(0);
}

// Asks once for the deletion and, when the archive has a further question about a yearly holiday,
// a second time about its return. Refusing the second question does not stop the deletion.
void HolidaysForm::deleteEntity()
{
    if (!allowed(Rights::Delete))
        return;
    // Gives either the question to put to the user or the reason why the record cannot be deleted.
    auto question = m_archive.deleteQuestion();
    if (!question) {
        Messages::stop(this, question.message());
        return;
    }
    if (DecisionDialog::ask(this, question.value()) == Answer::Success) {
        // A holiday that comes back every year never stops doing so unasked; going on is the answer
        // that needs no confirm.
        HolidayArchive::Recurrence recurrence = HolidayArchive::Recurrence::MovesOn;
        // The second dialog opens only if recurrenceQuestion() returns something. Any answer but
        // Success keeps MovesOn.
        if (const auto ask = m_archive.recurrenceQuestion(); ask && DecisionDialog::ask(this, *ask) == Answer::Success)
            recurrence = HolidayArchive::Recurrence::Ends;
        if (auto r = m_archive.removeCurrent(recurrence); !r)
            failed(this,
                r.error(),
                QStringLiteral("Eliminazione momentaneamente non possibile."),
                QStringLiteral("Messaggio"));
    }
    // Reached after a deletion, a failed one and a refusal alike: in each case the first record
    // becomes the current one.
    m_archive.first();
    redraw();
}

// Stores the open entry. A bad date or a duplicate leaves the entry open with its text, so the
// user can correct it; otherwise the archive's mode after the write decides what is shown.
void HolidaysForm::confirm()
{
    QDate date;
    if (!enteredDate(date))
        return;
    // Read before the write, because m_archive.confirm can change the mode, and both the error
    // text and the next step depend on what was being done.
    const bool adding = m_archive.mode() == HolidayArchive::Mode::Adding;
    // The mark is stored in the same write as the holiday.
    m_archive.setEveryYearEntry(m_every->isChecked());
    auto r = m_archive.confirm(date, m_desc->text());
    if (!r) {
        // Returns before setMode and redraw, so the typed values stay and only the date needs
        // changing.
        if (r.kind() == ErrorKind::DuplicateKey) {
            Messages::stop(this, r.message());
            m_date->setFocus();
            return;
        }
        // A holiday deleted meanwhile by another station simply leaves the list.
        if (r.kind() != ErrorKind::NotFound)
            failed(this,
                r.error(),
                adding ? QStringLiteral("Aggiunta momentaneamente non possibile.")
                       : QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
                kUserTitle);
    }
    // A failed addition stays open with the values typed; everything else is back to browsing.
    setMode();
    // If the archive is still in an entry, the list is left as it is and the fields keep their
    // values.
    if (m_archive.mode() == HolidayArchive::Mode::Looking)
        redraw();
    // A successful addition opens the next empty entry at once; annul or Esc ends the series.
    if (r && adding)
        addEntity();
}

// Adds the national holidays of one year that are still missing. It writes directly, without
// opening an entry, so it is allowed only while browsing.
void HolidaysForm::addNational()
{
    if (m_archive.hasUnsavedWork() || !allowed(Rights::Insert))
        return;
    // The archive proposes the year, starting from the session's gs_anno; the user can change it
    // or give up.
    const std::optional<int> chosen = askYear(this, m_archive.nationalYear(m_session.gs_anno));
    if (!chosen)
        return;
    auto added = m_archive.addNational(*chosen);
    if (!added) {
        failed(this, added.error(), QStringLiteral("Aggiunta momentaneamente non possibile."), kUserTitle);
        return;
    }
    // The count is that of the holidays actually added, so a year already complete can report 0.
    Messages::show(this,
        Messages::Icon::Information,
        kUserTitle,
        { QStringLiteral("Festività nazionali del %1: %2 aggiunte.").arg(*chosen).arg(added.value()) });
    redraw();
    m_list->setFocus();
}

// Drops the open entry and shows the current record again. It does nothing while browsing, so
// closeEvent can call it without checking.
void HolidaysForm::annul()
{
    if (m_archive.mode() == HolidayArchive::Mode::Looking)
        return;
    m_archive.annul();
    setMode();
    redraw();
    m_list->setFocus();
}

// Stores the answer before ending the dialog, so it is ready when exec() returns. The base class
// reject is named explicitly: the form's own reject calls this method and the two would call each
// other without end.
void HolidaysForm::closeWith(Answer answer)
{
    m_answer = answer;
    if (answer == Answer::Success)
        accept();
    else
        QDialog::reject();
}

void HolidaysForm::reject()
{
    // Esc abandons an edit first; only while browsing does it close the form.
    if (m_archive.hasUnsavedWork())
        annul();
    else
        closeWith(Answer::Fail);
}

// The window's close box leaves in one step, even with an entry open. QDialog's own handler would
// call reject(), which during an entry only drops the entry and keeps the form on screen.
void HolidaysForm::closeEvent(QCloseEvent* event)
{
    annul();
    m_answer = Answer::Fail;
    event->accept();
}

/*
 * Shows the users in a table with the rights of the current row below it, and runs the commands to
 * add, modify, delete and print. The three commands that change users follow one path: get the
 * USERS cursor, ask through a dialog, let UserAccounts do the write, pass an error to
 * showFailure() and read the list again with reload(). The list is a copy of the table, so a
 * change shows only after reload(). Whether the user at work is the administrator is settled once
 * in the constructor and decides which buttons appear and what modifyUser() may store.
 */
#include "access/forms/UsersForm.h"

#include "access/EditorResult.h"
#include "access/Passwords.h"
#include "access/Rights.h"
#include "access/UserAccounts.h"
#include "access/forms/AccessForms.h"
#include "access/forms/AccessWidgets.h"
#include "access/forms/LogAuthForm.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/forms/CommandButton.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "common/forms/RecordListModel.h"
#include "infobase/Cursor.h"
#include "reports/forms/ReportForms.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kAttention = QStringLiteral("ATTENZIONE !!!");
}

UsersForm::UsersForm(Session& session, const QString& userAtWork, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_userAtWork(userAtWork.trimmed().toUpper())
    , m_administrator(UserAccounts::isAdministrator(userAtWork))
{
    setObjectName(QStringLiteral("users"));
    setWindowTitle(QStringLiteral("Sicurezza e Autorizzazioni"));
    setModal(true);

    // Makes a column reader for one field. The name is captured by value as a QString, because the
    // model goes on calling the reader long after the constructor has returned.
    const auto trimmed
        = [](const char* field) { return [f = QString::fromLatin1(field)](const Record& r) { return r.trimmed(f); }; };
    const auto day = [](const char* field) {
        return [f = QString::fromLatin1(field)](const Record& r) { return shownDate(r.date(f)); };
    };
    m_model = new RecordListModel({ { QStringLiteral(" Profile"), trimmed("uprofile") },
                                      { QStringLiteral(" Codice Utente"), trimmed("uname") },
                                      { QStringLiteral(" Sigla"), trimmed("sigla") },
                                      { QStringLiteral(" Val. Dal"), day("vdal") },
                                      { QStringLiteral(" Val. Al"), day("val") },
                                      { QStringLiteral(" Nome Utente"), trimmed("luname") },
                                      // Who still has the older digest, or no password at all.
                                      { QStringLiteral(" Chiave di Accesso"), &Passwords::stateText } },
        this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("UserList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    // A code or a sign is one word: never broken over two lines.
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setMinimumSize(780, 260);
    // Has to come after setModel(), which creates the selection model. Giving the view another
    // model later would bring a new selection model, and this connection would have to be made
    // again.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &UsersForm::showRights);

    auto* allowed = new QGroupBox(QStringLiteral("Operazioni Permesse"), this);
    auto* grid = new QGridLayout(allowed);
    // Created without rights; showRights() ticks them for the current row.
    m_rights = AccessWidgets::rightBoxes(allowed, QString());
    for (int i = 0; i < Rights::kCount; ++i) {
        QCheckBox* box = m_rights[static_cast<std::size_t>(i)];
        // Shown, never changed here: no focus, no clicks.
        box->setFocusPolicy(Qt::NoFocus);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(box, 0, i);
    }

    m_new = Commands::button(this, QStringLiteral("New"), QLatin1Char('I'), QStringLiteral("Aggiungi"));
    m_modify = Commands::button(this, QStringLiteral("Modify"), QLatin1Char('M'), QStringLiteral("Modifica"));
    m_kill = Commands::button(this, QStringLiteral("Kill"), QLatin1Char('E'), QStringLiteral("Elimina"));
    m_print = Commands::button(
        this, QStringLiteral("PrintList"), QLatin1Char('P'), QStringLiteral("Stampa la Lista degli Utenti"));
    QPushButton* close
        = Commands::button(this, QStringLiteral("CloseWindow"), QLatin1Char('X'), QStringLiteral("Chiudi"));
    connect(m_new, &QPushButton::clicked, this, &UsersForm::addUser);
    connect(m_modify, &QPushButton::clicked, this, &UsersForm::modifyUser);
    connect(m_kill, &QPushButton::clicked, this, &UsersForm::killUser);
    connect(m_print, &QPushButton::clicked, this, [this] { Forms::printUserList(m_session, this); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { m_new, m_modify, m_kill, m_print })
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Lista UTENTI autorizzati"), this));
    layout->addWidget(m_list);
    layout->addWidget(allowed);
    layout->addLayout(buttons);

    // Must follow the creation of the rights boxes: reload() selects a row, which calls
    // showRights(), and that goes through m_rights.
    reload();
    setButtonsVisibility();
}

UsersForm::~UsersForm() = default;

void UsersForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setButtonsVisibility();
    m_list->setFocus();
}

void UsersForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        setButtonsVisibility();
}

// Modify is there for everyone, because modifyUser() asks a user who is not the administrator for
// code and password first. The other three are for the administrator alone. Called again whenever
// the window is shown or activated.
void UsersForm::setButtonsVisibility()
{
    m_new->setVisible(m_administrator);
    m_kill->setVisible(m_administrator);
    m_print->setVisible(m_administrator);
    m_modify->setVisible(true);
}

// Gives 0 when no row is current, which callers take as nothing selected. An invalid index has row
// -1, so the range test covers the empty list too.
qint64 UsersForm::currentId() const
{
    const int row = m_list->currentIndex().row();
    return row >= 0 && row < m_model->rowCount() ? m_model->rows().at(row).id() : 0;
}

// Reads the users again and puts the selection back on the row with keepId. Rows are found by id
// because their positions may have shifted after an insertion or a deletion. If the id is absent
// the first row is taken: with three users and an unknown id, rowOf() gives -1 and row becomes 0.
// An empty list gets no selection.
void UsersForm::reload(qint64 keepId)
{
    Cursor* users = m_session.table(Table::USERS);
    if (!users)
        return;
    m_model->setRows(UserAccounts::listed(*users));
    int row = m_model->rowOf(keepId);
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0) {
        m_list->setCurrentIndex(m_model->index(row, 0));
        m_list->scrollTo(m_model->index(row, 0)); // a user just added is at the end of the list
    }
    // Also called directly, since an empty list selects no row and sends no signal, while the
    // boxes must still lose the ticks of the user shown before.
    showRights();
}

void UsersForm::showRights()
{
    const int row = m_list->currentIndex().row();
    // The rights are read with text() and not with trimmed(), here and in modifyUser(), so the
    // string reaches Rights with its blanks.
    const QString rights
        = row >= 0 && row < m_model->rowCount() ? m_model->rows().at(row).text(Field::urights) : QString();
    const auto flags = Rights::flags(rights);
    // Box i belongs to flag i; both follow the order of the rights list.
    for (std::size_t i = 0; i < m_rights.size(); ++i)
        m_rights[i]->setChecked(flags[i]);
}

// Picks the weight of the message by the kind of error. A duplicate code or a missing user is
// plain information, a refusal is a stop, and everything else, Conflict and Database included, is
// shown as a failed write with the lines from commitFailureLines(). A new ErrorKind falls into
// that last group unless it gets its own case.
void UsersForm::showFailure(const Error& error)
{
    switch (error.kind) {
    case ErrorKind::DuplicateKey:
    case ErrorKind::NotFound:
        Messages::failure(this, error, Messages::Icon::Information, kAttention);
        break;
    case ErrorKind::Refused:
        Messages::stop(this, error);
        break;
    default:
        Messages::failure(this,
            error,
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            UserAccounts::commitFailureLines());
        break;
    }
}

// An invalid end date here means that the box was left empty, because LogAuthForm does not confirm
// a date it cannot read. The user is then told up to which day the account holds, since the form
// itself showed no date.
void UsersForm::noteOpenEnd(const EditorResult& e)
{
    if (e.val.isValid())
        return;
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Nessuna data di fine validità: l'utente %1 vale fino al %2.")
                .arg(e.code.trimmed().toUpper(), UserAccounts::kOpenEnd.toString(QStringLiteral("dd-MM-yyyy"))),
            QStringLiteral("La data si cambia con Alt+M.") });
}

// Opens the mask without identity or dates. rightsStored keeps its default of true, so the rights
// and the validity period can be filled in.
void UsersForm::addUser()
{
    Cursor* users = m_session.table(Table::USERS);
    if (!users)
        return;
    LogAuthForm::Input input;
    input.title = QStringLiteral("Inserimento Nuovo Utente Autorizzato");
    input.rights = QString(10, QLatin1Char(' '));
    const EditorResult e = LogAuthForm::run(input, m_session.isl_ruoli, this);
    // Refused has one cause in LogAuthForm, two different passwords. The mask is already closed by
    // then, so the command has to be started again.
    if (e.outcome == ResultOutcome::Refused) {
        Messages::stop(this, QStringLiteral("Le due Chiavi di Accesso NON SONO UGUALI !"));
        return;
    }
    if (e.outcome != ResultOutcome::Confirmed)
        return;
    const auto added = UserAccounts::add(*users, e, Clock::now());
    if (!added) {
        showFailure(added.error());
        return;
    }
    // add() returns the id of the new row, which lets reload() select it and scroll to it. The
    // note about the end date comes after that, over the refreshed list.
    reload(added.value());
    noteOpenEnd(e);
}

void UsersForm::modifyUser()
{
    Cursor* users = m_session.table(Table::USERS);
    if (!users || currentId() <= 0)
        return;
    qint64 selected = currentId();
    // The id returned by confirmUser() replaces the selected one. If row A is selected but the
    // code and password of B are typed, B is the record opened and saved.
    if (!m_administrator) {
        // The record modified is the one whose password was typed.
        const std::optional<qint64> confirmed = Forms::confirmUser(m_session,
            this,
            QStringLiteral("Digita i codici di accesso riservati"),
            m_model->rows().at(m_model->rowOf(selected)).trimmed(Field::uname));
        if (!confirmed)
            return;
        selected = *confirmed;
    }
    const auto started = UserAccounts::startModifying(*users, selected);
    if (!started) {
        showFailure(started.error());
        reload(); // another station deleted the user
        return;
    }
    // The mask is filled from the record that startModifying() returned and not from the row in
    // the list, which may be older than the table.
    const Record r = started.value();
    LogAuthForm::Input input;
    input.title = QStringLiteral("Modifica Utente Autorizzato");
    input.code = r.trimmed(Field::uname);
    input.luname = r.trimmed(Field::luname);
    input.rights = r.text(Field::urights);
    input.role = r.trimmed(Field::uprofile);
    input.sigla = r.trimmed(Field::sigla);
    input.vdal = r.date(Field::vdal);
    input.val = r.date(Field::val);
    input.clist = r.trimmed(Field::clist);
    // The same flag goes to UserAccounts::modify() below, so the boxes open for typing and the
    // fields that are stored stay in step. Change both together.
    input.rightsStored = m_administrator;
    const EditorResult e = LogAuthForm::run(input, m_session.isl_ruoli, this);
    if (e.outcome == ResultOutcome::Refused) {
        Messages::stop(this, QStringLiteral("Le due PassWord di Accesso non sono uguali !"));
        return;
    }
    if (e.outcome != ResultOutcome::Confirmed)
        return;
    const auto saved = UserAccounts::modify(*users, selected, e, m_administrator, Clock::now());
    if (!saved) {
        showFailure(saved.error());
        // After a Conflict or a Database error the list may no longer match the table, so it is
        // read again just as after a success. Other errors leave it as it is.
        if (saved.kind() != ErrorKind::Conflict && saved.kind() != ErrorKind::Database)
            return;
    }
    m_list->setFocus();
    reload(selected);
    // Skipped for other users: the period in their mask is disabled and not stored, so there is
    // nothing new to tell about it.
    if (saved && m_administrator)
        noteOpenEnd(e);
}

// Deletes the current user after a confirmation. The administrator's row is turned down before the
// question is asked, with the code put in upper case so that its spelling in the table does not
// matter.
void UsersForm::killUser()
{
    Cursor* users = m_session.table(Table::USERS);
    if (!users)
        return;
    const qint64 id = currentId();
    if (id > 0) {
        const QString code = m_model->rows().at(m_model->rowOf(id)).trimmed(Field::uname);
        if (code.toUpper() == UserAccounts::kAdministrator) {
            Messages::stop(this, QStringLiteral("L'AMMINISTRATORE non può essere eliminato !"));
        } else if (DecisionDialog::ask(
                       this, QStringLiteral("Conferma l'eliminazione di ") + code + QStringLiteral(" ? "))
            == Answer::Success) {
            // An error is shown, but the method goes on to reload(), so a row that another station
            // has already deleted disappears from the list too.
            if (auto r = UserAccounts::remove(*users, id); !r)
                showFailure(r.error());
        }
    }
    setButtonsVisibility();
    m_list->setFocus();
    reload(); // back on the first user
}

/*
 * Runs the login dialog in its two kinds and leaves the answer in m_result. confirm() makes sure
 * that the USERS table is open, then goes to confirmExternal() or confirmInternal(). Both let
 * Authentication decide, turn away a password that must be renewed, have an accepted one upgraded
 * in the table, and close the form through done(). Only the external way can lead on to
 * changePassword(), which runs KeyChangeForm and stores the new password. The outcome in m_result
 * matters more than the dialog code, because userId() gives the row only when that outcome is
 * Confirmed.
 */
#include "access/forms/LoginForm.h"

#include "access/Authentication.h"
#include "access/UserAccounts.h"
#include "access/forms/AccessWidgets.h"
#include "access/forms/KeyChangeForm.h"
#include "common/Clock.h"
#include "common/forms/CommandButton.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

LoginForm::LoginForm(Session& session,
    const QString& title,
    LoginKind kind,
    int stationType,
    const QString& defaultUser,
    QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_kind(kind)
    , m_stationType(stationType)
{
    setObjectName(QStringLiteral("login"));
    setWindowTitle(title.trimmed());
    setModal(true);

    m_code = AccessWidgets::upperBox(this, QStringLiteral("uname"), 20);
    // Put in upper case here, so that the proposed code looks the same as one typed into this box.
    m_code->setText(defaultUser.toUpper());
    m_password = AccessWidgets::passwordBox(this, QStringLiteral("upass"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome Utente"), m_code);
    form->addRow(QStringLiteral("Chiave di Accesso"), m_password);

    m_checkIB = new QCheckBox(QStringLiteral("Verifica Base Informativa "), this);
    m_checkIB->setObjectName(QStringLiteral("CheckIB"));
    m_changePA = new QCheckBox(QStringLiteral("Cambia Chiave di Accesso"), this);
    m_changePA->setObjectName(QStringLiteral("ChangePA"));
    // Every tick or untick is written at once; untouched stays blank.
    connect(m_checkIB, &QCheckBox::toggled, this, [this](bool on) {
        m_result.checkFlag = on ? QLatin1Char('1') : QLatin1Char('0');
    });

    QPushButton* confirm = Commands::button(
        this, QStringLiteral("Conferma"), QLatin1Char('C'), QStringLiteral("Conferma quanto digitato"));
    QPushButton* cancel
        = Commands::button(this, QStringLiteral("Annulla"), QLatin1Char('A'), QStringLiteral("Annulla e Chiude"));
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, &LoginForm::confirm);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_result.outcome = ResultOutcome::Cancelled;
        reject();
    });

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(m_checkIB);
    boxes->addWidget(m_changePA);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

LoginForm::~LoginForm() = default;

void LoginForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The two boxes belong to the external login on station type 1 alone. Elsewhere they stay
    // hidden and unticked, and the check flag is never written by a tick.
    const bool boxes = m_kind == LoginKind::External && m_stationType == 1;
    m_checkIB->setVisible(boxes);
    m_changePA->setVisible(boxes);
    m_code->setFocus();
}

void LoginForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Qt sends ActivationChange both when the window gains activation and when it loses it;
    // isActiveWindow() keeps the first case only. Coming back from another window therefore puts
    // the cursor on the user code, even if the password was being typed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_code->setFocus();
}

void LoginForm::stop(const QString& text)
{
    Messages::show(this, Messages::Icon::Stop, QStringLiteral("ATTENZIONE !!!"), { text });
}

// The table is tested here once for both ways: each of them fetches the cursor again and uses it
// without a test of its own.
void LoginForm::confirm()
{
    if (!m_session.table(Table::USERS))
        return; // without the table nothing can be checked: the form stays open
    if (m_kind == LoginKind::External)
        confirmExternal();
    else
        confirmInternal();
}

namespace {
// A refusal after the lookup: the code and the check flag stay, nothing else.
LoginResult refusedAs(const LoginResult& accepted)
{
    // Built afresh rather than by changing the accepted result, so a field added to LoginResult
    // later stays out of a refusal unless it is copied here.
    LoginResult refused;
    refused.code = accepted.code;
    refused.checkFlag = accepted.checkFlag;
    refused.outcome = ResultOutcome::Refused;
    return refused;
}
} // namespace

void LoginForm::confirmExternal()
{
    Cursor* users = m_session.table(Table::USERS);
    const QString code = m_code->text();
    const QString password = m_password->text();
    const LoginDecision d
        = Authentication::loginExternal(*m_session.infoBase(), users->rows(), code, password, Clock::now());
    // A decision may come without a user record, for which 0 is kept. Even a real id stays hidden
    // behind userId() until the outcome is Confirmed.
    m_userId = d.user.isNull() ? 0 : d.user.id();
    // resultOf() replaces m_result as a whole, so the flag written by the check box is set aside
    // first and put back afterwards.
    const QChar checkFlag = m_result.checkFlag;
    m_result = Authentication::resultOf(d, code);
    m_result.checkFlag = checkFlag;
    // Whatever is not Accepted ends here: the message of the decision is shown and the form
    // closes, with no second try in the same dialog.
    if (d.outcome != LoginDecision::Outcome::Accepted) {
        stop(d.message);
        done(QDialog::Rejected);
        return;
    }
    // Must stay ahead of upgradeStoredPassword(): after it, a text that merely collides with the
    // old digest would be handed over to be stored as the user's password.
    if (d.mustRenew) {
        // The older digest accepts texts that merely collide with the password: it proves nothing
        // beyond that the user may ask the administrator for a new one.
        Authentication::logRefusal(code, QStringLiteral("chiave nel formato precedente, da rinnovare"));
        stop(Authentication::kRenewByAdministrator);
        m_result = refusedAs(m_result);
        done(QDialog::Rejected);
        return;
    }
    (void)Authentication::upgradeStoredPassword(*users, d.user.id(), password, Clock::now());
    if (d.mustChange) {
        // A password the administrator set (and so knows): the owner chooses his own before working.
        Messages::show(this,
            Messages::Icon::Information,
            QStringLiteral("ATTENZIONE !!!"),
            { QStringLiteral("La Chiave di Accesso è stata impostata dall'amministratore: sceglierne una nuova.") });
        m_changePA->setChecked(false);
        if (!changePassword(d.user))
            m_result = refusedAs(m_result);
        // The dialog code is Accepted whether or not a new password was stored. The difference is
        // in m_result, which refusedAs() has turned into a refusal when the change was cancelled
        // or could not be saved.
        done(QDialog::Accepted);
        return;
    }
    if (m_kind == LoginKind::External && m_stationType == 1 && m_changePA->isChecked()) {
        m_changePA->setChecked(false);
        // Set before the change form opens, so the outcome is Refused and userId() is 0 however
        // that form ends. A login with this box ticked serves to change the password and does not
        // let the user in.
        m_result.outcome = ResultOutcome::Refused;
        m_result.checkFlag = QLatin1Char('0');
        (void)changePassword(d.user);
    }
    done(QDialog::Accepted);
}

// Shows the user's data in KeyChangeForm and writes the password confirmed there to the row with
// the id of r. It returns false both when the form ends without confirmation and when the write
// fails; only the failed write brings a message from here.
bool LoginForm::changePassword(const Record& r)
{
    Cursor* users = m_session.table(Table::USERS);
    const KeyChangeForm::Input input { QStringLiteral("Modifica Parola Chiave Utente Autorizzato"),
        r.trimmed(Field::uname),
        r.trimmed(Field::uprofile),
        r.trimmed(Field::sigla),
        r.date(Field::vdal),
        r.date(Field::val) };
    const KeyChangeResult k = KeyChangeForm::run(input, m_session.isl_ruoli, this);
    if (k.outcome != ResultOutcome::Confirmed)
        return false;
    if (auto saved = UserAccounts::setPassword(*users, r.id(), k.password, Clock::now()); !saved) {
        Messages::show(this,
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            UserAccounts::commitFailureLines());
        return false;
    }
    return true;
}

// Unlike the external way, an ordinary refusal closes the form without a word, and d.mustChange is
// not looked at. m_result is replaced without saving the check flag, since the box that writes it
// is hidden in this kind.
void LoginForm::confirmInternal()
{
    Cursor* users = m_session.table(Table::USERS);
    const QString code = m_code->text();
    const LoginDecision d
        = Authentication::loginInternal(*m_session.infoBase(), users->rows(), code, m_password->text(), Clock::now());
    if (d.outcome == LoginDecision::Outcome::Throttled)
        stop(d.message); // the one thing said here: without it the refusal would make no sense
    if (d.outcome == LoginDecision::Outcome::Accepted && d.mustRenew) {
        // A colliding text must not open the record for a change of its own password.
        Authentication::logRefusal(code, QStringLiteral("chiave nel formato precedente, da rinnovare"));
        stop(Authentication::kRenewByAdministrator);
        // No record data goes into this result, only the code as typed, in upper case.
        LoginResult refused;
        refused.code = code.toUpper();
        refused.outcome = ResultOutcome::Refused;
        m_result = refused;
        done(QDialog::Rejected);
        return;
    }
    if (d.outcome == LoginDecision::Outcome::Accepted) {
        (void)Authentication::upgradeStoredPassword(*users, d.user.id(), m_password->text(), Clock::now());
        m_userId = d.user.id();
    }
    m_result = Authentication::resultOf(d, code);
    done(d.outcome == LoginDecision::Outcome::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

/*
 * Asks for a new password twice and returns it only when both entries agree. The constructor fills
 * an IdentityBox whose other fields are disabled and keeps pointers to its two password boxes;
 * confirm() checks them and fills m_result, and run() wraps the whole exchange for the login.
 * Storing the password is left to the caller.
 */
#include "access/forms/KeyChangeForm.h"

#include "access/forms/AccessWidgets.h"
#include "common/forms/CommandButton.h"
#include "common/forms/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KeyChangeForm::KeyChangeForm(const Input& input, const QStringList& roles, QWidget* parent)
    : QDialog(parent)
    , m_input(input)
{
    setObjectName(QStringLiteral("keychange"));
    setWindowTitle(input.title.trimmed());
    setModal(true);

    auto* group = new IdentityBox(IdentityBox::Kind::PasswordChange,
        { input.code, QString(), input.role, input.sigla, input.vdal, input.val },
        roles,
        this);
    // Borrowed pointers: the boxes belong to the group, which belongs to this dialog.
    m_first = group->first();
    m_second = group->second();

    QPushButton* confirm = Commands::button(
        this, QStringLiteral("Conferma"), QLatin1Char('C'), QStringLiteral("Conferma quanto digitato"));
    QPushButton* cancel
        = Commands::button(this, QStringLiteral("Annulla"), QLatin1Char('X'), QStringLiteral("Annulla e Chiude"));
    connect(confirm, &QPushButton::clicked, this, &KeyChangeForm::confirm);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Set before reject(), since the caller looks at the outcome and not at the dialog's
        // return code.
        m_result.outcome = ResultOutcome::Cancelled;
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    m_first->setFocus();
}

KeyChangeForm::~KeyChangeForm() = default;

void KeyChangeForm::confirm()
{
    // Blanks at the ends are dropped for the two checks only: " ABC" and "ABC" agree, and the
    // first box's text is handed back as typed.
    const QString first = m_first->text().trimmed();
    const QString second = m_second->text().trimmed();
    if (first.isEmpty() || second.isEmpty()) {
        Messages::show(this,
            Messages::Icon::Exclamation,
            QStringLiteral("ATTENZIONE !!!"),
            { QStringLiteral("Campo/i della parola chiave non specificato !!!") });
        return;
    }
    if (first != second) {
        Messages::show(this,
            Messages::Icon::Exclamation,
            QStringLiteral("ATTENZIONE !!!"),
            { QStringLiteral("Chiavi di Accesso Diverse !") });
        return;
    }
    m_result.code = m_input.code;
    m_result.password = m_first->text();
    m_result.outcome = ResultOutcome::Confirmed;
    accept();
}

KeyChangeResult KeyChangeForm::run(const Input& input, const QStringList& roles, QWidget* parent)
{
    // The form lives on the stack, so its result is copied out through encode() and decode()
    // before it is destroyed.
    KeyChangeForm form(input, roles, parent);
    form.exec();
    return KeyChangeResult::decode(form.result().encode());
}

/*
 * Fills the entry mask from the input and turns what is typed into an EditorResult. The
 * constructor keeps pointers to the boxes it gets from IdentityBox and rightBoxes(), and confirm()
 * reads them back. Missing entries or an unreadable date bring a message and leave the form open,
 * before m_result is touched. Two different passwords do close it, with the outcome Refused, and
 * it is left to the caller to tell the user.
 */
#include "access/forms/LogAuthForm.h"

#include "access/Rights.h"
#include "access/forms/AccessWidgets.h"
#include "common/forms/CommandButton.h"
#include "common/forms/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LogAuthForm::LogAuthForm(const Input& input, const QStringList& roles, QWidget* parent)
    : QDialog(parent)
    , m_input(input)
{
    setObjectName(QStringLiteral("logauth"));
    setWindowTitle(input.title.trimmed());
    setModal(true);

    auto* ident = new IdentityBox(IdentityBox::Kind::UserEditor,
        { input.code, input.luname, input.role, input.sigla, input.vdal, input.val },
        roles,
        this);
    m_code = ident->code();
    m_luname = ident->luname();
    m_first = ident->first();
    m_second = ident->second();
    m_role = ident->role();
    m_sigla = ident->sigla();
    m_from = ident->from();
    m_to = ident->to();

    auto* allowed = new QGroupBox(QStringLiteral(" Operazioni Permesse "), this);
    auto* grid = new QGridLayout(allowed);
    m_rights = AccessWidgets::rightBoxes(allowed, input.rights);
    // Fills downwards, three boxes to a column: index 4 goes to row 1, column 1.
    for (int i = 0; i < Rights::kCount; ++i)
        grid->addWidget(m_rights[static_cast<std::size_t>(i)], i % 3, i / 3);

    // Disabled boxes still show the stored values, and confirm() reads them like the others, so
    // they go back as they came in.
    m_from->setEnabled(input.rightsStored);
    m_to->setEnabled(input.rightsStored);
    for (QCheckBox* box : m_rights)
        box->setEnabled(input.rightsStored);

    QPushButton* confirm = Commands::button(
        this, QStringLiteral("Conferma"), QLatin1Char('C'), QStringLiteral("Conferma quanto digitato"));
    QPushButton* cancel
        = Commands::button(this, QStringLiteral("Annulla"), QLatin1Char('X'), QStringLiteral("Annulla e Chiude"));
    connect(confirm, &QPushButton::clicked, this, &LogAuthForm::confirm);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Starts from an empty result, so that the caller gets the outcome and none of the typed
        // values.
        m_result = EditorResult {};
        m_result.outcome = ResultOutcome::Cancelled;
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ident);
    layout->addWidget(allowed);
    layout->addLayout(buttons);
    m_code->setFocus();
}

LogAuthForm::~LogAuthForm() = default;

void LogAuthForm::confirm()
{
    // A stored role that is not in the roles list leaves the drop-down without a selection. It
    // then counts as missing, and the form cannot be confirmed until a role is chosen.
    const QString role = m_role->currentIndex() >= 0 ? m_role->currentText().trimmed() : QString();
    if (role.isEmpty() || m_code->text().trimmed().isEmpty() || m_sigla->text().trimmed().isEmpty()) {
        Messages::show(this,
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Informazioni specificate incomplete !") });
        return;
    }
    // An empty date box passes this test, and its date() is then handed back as an invalid date.
    if (!m_from->isReadable() || !m_to->isReadable()) {
        Messages::show(this,
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Data di attivazione non valida !") });
        return;
    }
    m_result = EditorResult {};
    // Compared without outer blanks, so "abc" and "abc " agree. Two empty boxes agree as well.
    if (m_first->text().trimmed() != m_second->text().trimmed()) {
        m_result.outcome = ResultOutcome::Refused;
        accept();
        return;
    }
    std::array<bool, Rights::kCount> flags {};
    for (int i = 0; i < Rights::kCount; ++i)
        flags[static_cast<std::size_t>(i)] = m_rights[static_cast<std::size_t>(i)]->isChecked();
    m_result.outcome = ResultOutcome::Confirmed;
    m_result.code = m_code->text().trimmed().toUpper();
    m_result.password = m_first->text();
    m_result.rights = Rights::fromFlags(flags);
    m_result.role = role;
    m_result.sigla = m_sigla->text();
    m_result.vdal = m_from->date();
    m_result.val = m_to->date();
    m_result.luname = m_luname->text();
    m_result.clist = m_input.clist; // handed back unchanged
    accept();
}

EditorResult LogAuthForm::run(const Input& input, const QStringList& roles, QWidget* parent)
{
    LogAuthForm form(input, roles, parent);
    form.exec();
    return EditorResult::decode(form.result().encode());
}

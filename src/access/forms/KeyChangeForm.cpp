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

    auto* group = new QGroupBox(QStringLiteral("Codici Identificativi e di Accesso Utente"), this);
    auto* form = new QFormLayout(group);
    QLineEdit* code = AccessWidgets::upperBox(group, QStringLiteral("uname"), 20);
    code->setText(input.code.trimmed());
    code->setEnabled(false);
    m_first = AccessWidgets::passwordBox(group, QStringLiteral("upass"));
    m_second = AccessWidgets::passwordBox(group, QStringLiteral("upass2"));
    QComboBox* role = AccessWidgets::roleList(group, QStringLiteral("uprofile"), roles, input.role);
    role->setEnabled(false);
    QLineEdit* sigla = AccessWidgets::upperBox(group, QStringLiteral("sigla"), 10);
    sigla->setText(input.sigla.trimmed());
    sigla->setEnabled(false);
    auto* from = new DateBox(group);
    from->setObjectName(QStringLiteral("vdal"));
    from->setDate(input.vdal);
    from->setEnabled(false);
    auto* to = new DateBox(group);
    to->setObjectName(QStringLiteral("val"));
    to->setDate(input.val);
    to->setEnabled(false);
    QHBoxLayout* period = AccessWidgets::periodRow(group, from, to);
    form->addRow(QStringLiteral("Nome Utente"), code);
    form->addRow(QStringLiteral("Chiave di Accesso"), m_first);
    form->addRow(QStringLiteral("Ridigita Chiave"), m_second);
    form->addRow(QStringLiteral("Ruolo Operativo"), role);
    form->addRow(QStringLiteral("Sigla"), sigla);
    form->addRow(QStringLiteral("Attivazione"), period);

    QPushButton* confirm = Commands::button(this, QStringLiteral("Conferma"), QLatin1Char('C'),
                                                        QStringLiteral("Conferma quanto digitato"));
    QPushButton* cancel = Commands::button(this, QStringLiteral("Annulla"), QLatin1Char('X'),
                                                       QStringLiteral("Annulla e Chiude"));
    connect(confirm, &QPushButton::clicked, this, &KeyChangeForm::confirm);
    connect(cancel, &QPushButton::clicked, this, [this] {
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
    const QString first = m_first->text().trimmed();
    const QString second = m_second->text().trimmed();
    if (first.isEmpty() || second.isEmpty()) {
        Messages::show(this, Messages::Icon::Exclamation, QStringLiteral("ATTENZIONE !!!"),
                       {QStringLiteral("Campo/i della parola chiave non specificato !!!")});
        return;
    }
    if (first != second) {
        Messages::show(this, Messages::Icon::Exclamation, QStringLiteral("ATTENZIONE !!!"),
                       {QStringLiteral("Chiavi di Accesso Diverse !")});
        return;
    }
    m_result.code = m_input.code;
    m_result.password = m_first->text();
    m_result.outcome = ResultOutcome::Confirmed;
    accept();
}

KeyChangeResult KeyChangeForm::run(const Input& input, const QStringList& roles, QWidget* parent)
{
    KeyChangeForm form(input, roles, parent);
    form.exec();
    return KeyChangeResult::decode(form.result().encode());
}

#include "archives/forms/ArchiveWidgets.h"

#include "shell/forms/FormRegistry.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {
// A validator may rewrite what is typed before the box takes it: every letter becomes upper case.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

namespace ArchiveWidgets {

QPushButton* commandButton(QWidget* parent, const QString& name, QChar key, const QString& tooltip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    setCommand(b, key, tooltip);
    return b;
}

void setCommand(QPushButton* button, QChar key, const QString& tooltip)
{
    button->setText(QStringLiteral("Alt+&") + key);
    button->setToolTip(tooltip);
}

void upperCaseAsTyped(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

void menuContext(Session& session, const QString& context)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(w)) {
            Forms::DBMCT(session, *window, context);
            return;
        }
    }
}

} // namespace ArchiveWidgets

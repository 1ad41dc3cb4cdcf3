#include "common/forms/CommandButton.h"

#include <QPushButton>

namespace Commands {

QPushButton* button(QWidget* parent, const QString& name, QChar key, const QString& toolTip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // Enter in a box never presses a command by accident.
    b->setAutoDefault(false);
    recaption(b, key, toolTip);
    return b;
}

void recaption(QPushButton* button, QChar key, const QString& toolTip)
{
    button->setText(QStringLiteral("Alt+&") + key);
    button->setToolTip(toolTip);
}

} // namespace Commands

/*
 * Helpers for the archive forms: one fits an upper-case validator, the other finds the main window
 * and sets its menus.
 */
#include "archives/forms/ArchiveWidgets.h"

#include "common/forms/UpperCaseValidator.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace ArchiveWidgets {

// setValidator does not take ownership; the edit as parent deletes it.
void upperCaseAsTyped(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

void menuContext(Session&, MenuContext context)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(w)) {
            window->setMenus(context);
            return;
        }
    }
}

} // namespace ArchiveWidgets

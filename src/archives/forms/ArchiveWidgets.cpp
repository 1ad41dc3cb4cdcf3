/*
 * Gives a line edit an upper-casing validator, which the edit owns as its parent, and passes menu
 * changes to the session's callback when one is set.
 */
#include "archives/forms/ArchiveWidgets.h"

#include "common/forms/UpperCaseValidator.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>

namespace ArchiveWidgets {

void upperCaseAsTyped(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

void menuContext(Session& session, MenuContext context)
{
    if (session.setMenus)
        session.setMenus(context);
}

} // namespace ArchiveWidgets

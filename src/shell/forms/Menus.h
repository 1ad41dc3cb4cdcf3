#pragma once

#include <QString>

class MainWindow;
class Session;

// The menu sets by context and role.
namespace Menus {
bool isAdministrator(const Session& session); // gs_ruolo, trimmed and upper-cased, is exactly AMMINISTRATORE
// End of work from either first menu: on result 2 the program ends.
void endOfWork(Session& session, MainWindow& window);
} // namespace Menus

namespace Forms {
// Sets the menu bar of the main window for a context ("BASE_CONTEXT", "BASE_BASE", "NULL").
void DBMCT(Session& session, MainWindow& window, const QString& context);
} // namespace Forms

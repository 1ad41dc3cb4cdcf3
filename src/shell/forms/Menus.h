#pragma once

#include <QString>

class MainWindow;
class Session;

// The menu sets by context and role; DBMCT itself is the entry point in FormRegistry.h.
namespace Menus {
bool isAdministrator(const Session& session); // gs_ruolo, trimmed and upper-cased, is exactly AMMINISTRATORE
// End of work from either first menu: on result 2 the program ends.
void endOfWork(Session& session, MainWindow& window);
} // namespace Menus

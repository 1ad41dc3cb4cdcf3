#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;
class Session;
enum class MenuContext;

// Small pieces every archive form shares.
namespace ArchiveWidgets {

// Turns what is typed into upper case as it is typed, keeping the cursor where it was.
void upperCaseAsTyped(QLineEdit* edit);

// The menu bar of the main window for a context (editing while an edit runs, viewing afterwards);
// nothing when no main window is around (a form opened on its own).
void menuContext(Session& session, MenuContext context);

inline const QString kVersion = QStringLiteral("Ver. 005.20111008");
inline const QString kStopTitle = QStringLiteral("ATTENZIONE !!!");
inline const QString kUserTitle = QStringLiteral("Messaggio per l'Utente");
inline const QString kRetry = QStringLiteral("Riprovare più tardi ...");

} // namespace ArchiveWidgets

#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;
class Session;

// Small pieces every archive form shares.
namespace ArchiveWidgets {

// Turns what is typed into upper case as it is typed, keeping the cursor where it was.
void upperCaseAsTyped(QLineEdit* edit);

// The menu bar of the main window for a context ("BASE_BASE" while an edit runs, "BASE_CONTEXT"
// afterwards); nothing when no main window is around (a form opened on its own).
void menuContext(Session& session, const QString& context);

inline const QString kVersion = QStringLiteral("Ver. 005.20111008");
inline const QString kStopTitle = QStringLiteral("ATTENZIONE !!!");
inline const QString kUserTitle = QStringLiteral("Messaggio per l'Utente");
inline const QString kRetry = QStringLiteral("Riprovare più tardi ...");

} // namespace ArchiveWidgets

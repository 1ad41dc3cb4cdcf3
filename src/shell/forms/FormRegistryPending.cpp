// Entry points whose forms have not been built yet. Each says so plainly; none pretends to be the
// form. A subsystem that builds its form removes the entry from here.
#include "shell/forms/FormRegistry.h"

#include "shell/Session.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Messages.h"

#include <QLabel>

namespace {
void notYet(QWidget* parent, const QString& what)
{
    Messages::show(parent, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"),
                   {QStringLiteral("%1 non è ancora disponibile in questa versione.").arg(what)});
}
} // namespace

namespace Forms {

QString runLogin(Session&, QWidget* parent, const QString&, int, int, const QString&, const QString&, const QString&)
{
    notYet(parent, QStringLiteral("L'accesso riservato"));
    // Outcome 3 at position 42: the start-up ends.
    QString result(240, QLatin1Char(' '));
    result[41] = QLatin1Char('3');
    return result;
}

void runUserManagement(Session&, QWidget* parent, const QString&)
{
    notYet(parent, QStringLiteral("La gestione utenti"));
}

} // namespace Forms

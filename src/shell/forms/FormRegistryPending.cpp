// Entry points whose forms have not been built yet. Each says so plainly; none pretends to be the
// form. A subsystem that builds its form removes the entry from here.
#include "shell/forms/FormRegistry.h"

#include "shell/Session.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Messages.h"

#include <QLabel>

namespace {
// The caller passes the subject of the sentence, article included and capitalised, since it opens
// the message: "La guida" gives "La guida non è ancora disponibile in questa versione." The verb
// is singular, so the subject must be too.
void notYet(QWidget* parent, const QString& what)
{
    Messages::show(parent, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"),
                   {QStringLiteral("%1 non è ancora disponibile in questa versione.").arg(what)});
}
} // namespace

namespace Forms {

// Does nothing and shows no message, so a start of the program is not held up by a notice.
void runSessionStart(Session&, QWidget*) {}

QWidget* showSplash(Session&)
{
    return nullptr;
}

void runStationSettings(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("La Stazione di Lavoro"));
}

// Leaves the menus as they are: the window and the context are ignored, and no message is shown.
void DBMCT(Session&, MainWindow&, const QString&) {}

// Answers 2, session ended, without asking; 1 would send the user back to work. No commit and no
// copy take place here.
int runEndWork(Session&, QWidget*)
{
    return 2;
}

void runSigillum(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("Sigillum"));
}

void openHelp(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("La guida"));
}

void runHolidays(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("L'archivio delle festività"));
}

void runGlobalOptions(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("La configurazione globale"));
}

void runEmployees(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("L'archivio dei turnisti"));
}

// After the notice the answer is Fail, so the caller does not go on as if an employee had been
// found. The seek mode and the text are not used.
Answer runEmployeeFinder(Session&, QWidget* parent, int, const QString&)
{
    notYet(parent, QStringLiteral("La ricerca dei turnisti"));
    return Answer::Fail;
}

// The caller needs a widget to put in the main window, so the notice is a centred label instead of
// a message box. The window is its parent and so owns it.
QWidget* createWorkcard(Session&, MainWindow& window)
{
    auto* label = new QLabel(QStringLiteral("La scheda di lavoro mensile non è ancora disponibile in questa versione."),
                             &window);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void runWorksheetPrint(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("La stampa del foglio di lavoro"));
}

void runStatistics(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("La sinossi del foglio di lavoro"));
}

void runWorkerList(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("L'elenco dei turnisti"));
}

void printUserList(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("La stampa degli utenti"));
}

void runCalendar(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("Il calendario"));
}

void runCalculator(Session&, QWidget* parent)
{
    notYet(parent, QStringLiteral("La calcolatrice"));
}

} // namespace Forms

// Draws the pictures of the help page from the real forms (make help): a demo base in a scratch
// folder, the main window and every form opened on it offscreen, each grabbed into a PNG.
// Usage: help_pictures OUTPUT_FOLDER
#include "access/UserAccounts.h"
#include "access/forms/AccessForms.h"
#include "archives/AbsenceArchive.h"
#include "archives/forms/ArchiveForms.h"
#include "common/Clock.h"
#include "common/forms/Messages.h"
#include "reports/forms/ReportForms.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "shell/forms/EndWorkForm.h"
#include "shell/forms/FirstDayForm.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"
#include "shell/forms/SigillumForm.h"
#include "shell/forms/StationForms.h"
#include "utilities/forms/CalcEntry.h"
#include "utilities/forms/CalendarForm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {

// Set once in main, before the first picture is saved.
QDir g_out;
// A picture that fails is counted and the work goes on; main turns a count above zero into exit
// code 1.
int g_failures = 0;

void save(QWidget* w, const QString& name)
{
    const QString file = g_out.filePath(name + QStringLiteral(".png"));
    // A null widget counts as a failure too, so callers may pass on what a lookup gave them.
    if (!w || !w->grab().save(file)) {
        QTextStream(stderr) << "immagine non scritta: " << file << Qt::endl;
        ++g_failures;
    }
}

// Runs a command that opens a modal form, grabs the form once it is on screen and closes it.
void grabWhenShown(const QString& name, int triesLeft)
{
    // The modal form blocks its opener, but its own event loop still serves timers, and that is
    // where this runs. A form not yet visible gets another 200 ms.
    QTimer::singleShot(200, qApp, [name, triesLeft] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || !form->isVisible()) {
            // Starting from 25 there are 26 looks in all, about 5.2 seconds, before the form is
            // given up.
            if (triesLeft > 0) {
                grabWhenShown(name, triesLeft - 1);
                return;
            }
            QTextStream(stderr) << "nessuna finestra per " << name << Qt::endl;
            ++g_failures;
            // Ends the event loops still running, so that a command waiting in one can return.
            QApplication::exit(1);
            return;
        }
        save(form, name);
        // Some forms refuse the close box (as their users must use the commands): end the dialog.
        if (auto* dialog = qobject_cast<QDialog*>(form))
            dialog->done(QDialog::Rejected);
        else
            form->close();
    });
}

// The timer must be set before open(), which returns only when the form is closed; the other way
// round nothing would ever close it. Each call therefore finishes before the next form opens, and
// the lambdas may refer to main's locals.
void shoot(const QString& name, const std::function<void()>& open)
{
    grabWhenShown(name, 25);
    open();
}

void shootMenu(MainWindow& window, const QString& name)
{
    // Looked up by object name at each call, because main has the menu built again for another
    // role between the two pictures.
    auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("fendra"));
    if (!menu) {
        ++g_failures;
        return;
    }
    // popup() returns at once, unlike exec(), so the menu can be grabbed from here after its
    // events are processed.
    menu->popup(window.mapToGlobal(QPoint(10, 30)));
    QApplication::processEvents();
    save(menu, name);
    menu->hide();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which chooses its platform when constructed. A value set by
    // the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already taken out the options it knows, so exactly the output folder must
    // remain.
    if (argc != 2)
        return 2;
    initBrivoResources();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    g_out = QDir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(g_out.path()))
        return 1;
    Messages::setRecorder([](const Messages::Shown&) {});
    // Fixed before the demo base and the windows are made, so that what reads this clock gives the
    // same pictures on any day.
    Clock::setFixed(QDateTime(QDate(2026, 12, 7), QTime(9, 0)));

    // Declared before the session and so destroyed after it: the folder is deleted once nothing
    // uses its files.
    QTemporaryDir home;
    if (auto demo = Setup::createDemo(home.path(), {}, QStringLiteral("GUIDA")); !demo) {
        QTextStream(stderr) << demo.message() << Qt::endl;
        return 1;
    }
    Session session(home.path());
    if (!session.openStation() || !session.openInfoBase() || !session.openAllTables())
        return 1;
    // Sets user and role directly instead of going through a login, before the window and its menu
    // are built.
    session.gs_username = UserAccounts::kAdministrator;
    session.gs_ruolo = UserAccounts::kAdministrator;
    // A worker away for a few days of the month shown: the card marks the cells that still name them.
    Absence leave;
    leave.codice = 1;
    // These days lie in the month of the fixed clock, and the absence is saved before the window
    // opens.
    leave.from = QDate(2026, 12, 9);
    leave.to = QDate(2026, 12, 11);
    leave.kind = QStringLiteral("Ferie Anno Corrente");
    if (auto r = AbsenceArchive::save(*session.table(QStringLiteral("absence")), leave); !r) {
        QTextStream(stderr) << r.message() << Qt::endl;
        return 1;
    }

    MainWindow window(session);
    window.setManagerFactory(Forms::createWorkcard);
    window.setMenuBuilder(Forms::DBMCT);
    window.setWindowTitle(QStringLiteral("|| Brivo - Ardesco ||"));
    window.resize(1280, 860);
    window.show();
    window.startMainLoop();
    // startMainLoop has returned by now; pending layout and paint events are handled here so that
    // the grab shows the finished card.
    QApplication::processEvents();
    save(&window, QStringLiteral("scheda"));
    shootMenu(window, QStringLiteral("menu-amministratore"));

    shoot(QStringLiteral("primo-avvio"), [&] {
        // The error is made up for the picture, since the demo base does exist; its path is only
        // text to display.
        FirstDayForm first(session,
            Error { ErrorKind::NotFound,
                QStringLiteral("Nessuna base di informazioni nella cartella /home/turni/.local/share/fendra/brivo"),
                {} },
            &window);
        first.exec();
    });
    shoot(QStringLiteral("accesso"), [&] { Forms::runSessionStart(session, &window); });
    shoot(QStringLiteral("login"), [&] {
        Forms::runLogin(session,
            &window,
            QStringLiteral("Digitare i codici di accesso riservati"),
            LoginKind::External,
            1,
            UserAccounts::kAdministrator,
            QString(),
            UserAccounts::kAdministrator);
    });
    shoot(QStringLiteral("sicurezza"), [&] { Forms::runUserManagement(session, &window, session.gs_username); });
    shoot(QStringLiteral("stazione"), [&] { Forms::runStationSettings(session, &window); });
    shoot(QStringLiteral("opzioni"), [&] { Forms::runGlobalOptions(session, &window); });
    shoot(QStringLiteral("sigillum"), [&] { Forms::runSigillum(session, &window); });
    shoot(QStringLiteral("festivita"), [&] { Forms::runHolidays(session, &window); });
    shoot(QStringLiteral("turnisti"), [&] { Forms::runEmployees(session, &window); });
    shoot(QStringLiteral("elenco-turnisti"), [&] { Forms::runWorkerList(session, &window); });
    shoot(QStringLiteral("foglio-di-lavoro"), [&] { Forms::runWorksheetPrint(session, &window); });
    shoot(QStringLiteral("sinossi"), [&] { Forms::runStatistics(session, &window); });
    shoot(QStringLiteral("turni-turnista"),
        [&] { Forms::runWorkerShifts(session, &window, QStringLiteral("ROSSI Mario"), 2026, 12); });
    shoot(QStringLiteral("registro-annuale"), [&] { Forms::runYearLedger(session, &window); });
    shoot(QStringLiteral("fine-attivita"), [&] { Forms::runEndWork(session, &window); });

    // The other roles' first menu and the desk utilities it opens.
    session.gs_ruolo = QStringLiteral("UTENTE OPERATIVO");
    Forms::DBMCT(session, window, QStringLiteral("BASE_CONTEXT"));
    QApplication::processEvents();
    shootMenu(window, QStringLiteral("menu-utenti"));
    shoot(QStringLiteral("calendario"), [&] { Forms::runCalendar(session, &window); });
    Forms::runCalculator(session, &window); // stays open beside the work, not modal
    QApplication::processEvents();
    // Not being modal, the calculator cannot be caught by shoot(); it is found by its object name
    // among the window's children.
    if (QWidget* calc = window.findChild<QWidget*>(QStringLiteral("Calculator")))
        save(calc, QStringLiteral("calcolatrice"));
    else
        ++g_failures;
    return g_failures == 0 ? 0 : 1;
}

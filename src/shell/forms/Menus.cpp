/*
 * Builds the menu bar for a context and the user's role, and runs the commands behind it. DBMCT
 * clears away the earlier set, then adds the first menu, the edit menu and, while a card is
 * viewed, the archive and print menus. Commands that work on the archives release the roster card
 * first, so that the main loop reloads it afterwards. Some shortcuts belong to the window rather
 * than the bar, and are found again by object name when the next set replaces them.
 */
#include "shell/forms/Menus.h"

#include "access/UserAccounts.h"
#include "access/forms/AccessForms.h"
#include "archives/forms/ArchiveForms.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/Messages.h"
#include "reports/forms/ReportForms.h"
#include "shell/Session.h"
#include "shell/forms/EndWorkForm.h"
#include "shell/forms/Help.h"
#include "shell/forms/LegacyImportForm.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/SigillumForm.h"
#include "shell/forms/StationForms.h"
#include "utilities/forms/CalcEntry.h"
#include "utilities/forms/CalendarForm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVector>

namespace {
QAction* bar(QMenu* menu, const QString& name, const QString& prompt, std::function<void()> action)
{
    QAction* a = menu->addAction(prompt);
    a->setObjectName(name);
    // The menu is the context of the connection, so a command cannot fire once its menu has been
    // deleted.
    QObject::connect(a, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return a;
}

// Adds a popup to the bar and names both parts: the popup itself, and the action that stands for
// it in the bar.
QMenu* pad(QMenuBar* menuBar, const QString& module, const QString& popup, const QString& prompt)
{
    QMenu* m = menuBar->addMenu(prompt);
    m->setObjectName(popup);
    m->menuAction()->setObjectName(module);
    return m;
}

// Archive command: the roster card is released, every window hidden, the form run modally, the
// windows shown again; the main loop then brings a freshly loaded roster card back.
std::function<void()> archive(Session& s, MainWindow& w, void (*form)(Session&, QWidget*))
{
    // Session and window are held by reference and must outlive the menu that keeps this command.
    return [&s, &w, form] {
        // A card or a worker being changed holds its transaction: releasing the card now would drop
        // the work. The edit context has no such command; this stands behind it.
        if (s.transactionLevel() > 0) {
            Messages::stop(&w, QStringLiteral("Confermare o annullare prima la modifica in corso."));
            return;
        }
        // The release only schedules the card's deletion. Qt holds that back while the form's
        // nested event loop runs, so the new card is created after the form has closed and shows
        // what the form changed.
        w.releaseManager();
        HiddenWindows::run([&] { form(s, &w); });
    };
}

// Calls the slot by name on the widget with the focus, so any widget with a cut, copy or paste
// slot is served without a cast. With no focus widget nothing happens.
void editCommand(const char* slot)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus)
        QMetaObject::invokeMethod(focus, slot);
}

void firstMenu(Session& s, MainWindow& w, QMenuBar* menuBar)
{
    const bool admin = Menus::isAdministrator(s);
    QMenu* m = pad(menuBar,
        admin ? QStringLiteral("MENU01") : QStringLiteral("MENU01User"),
        QStringLiteral("fendra"),
        QStringLiteral("Fendra"));
    // "Fendra" has no P: its Alt+P is a window shortcut that opens the pad.
    auto* open = new QAction(&w);
    // DBMCT finds the action by this name to remove it. Without that, each rebuild would add
    // another Alt+P to the window, and Qt triggers none of several equal shortcuts.
    open->setObjectName(QStringLiteral("padshortcut"));
    open->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    QObject::connect(open, &QAction::triggered, menuBar, [menuBar, m] { menuBar->setActiveAction(m->menuAction()); });
    w.addAction(open);

    bar(m, QStringLiteral("sigillum"), QStringLiteral("Sigillum ..."), [&s, &w] { Forms::runSigillum(s, &w); });
    if (admin) {
        // The administrator too gets the help, which the other roles have beside Sigillum.
        bar(m, QStringLiteral("help"), QStringLiteral("Informazioni sul Prodotto/ HELP ..."), [&s, &w] {
            Forms::openHelp(s, &w);
        });
        m->addSeparator();
        // Unlike the archive commands, this one hides the windows without releasing the card or
        // testing for an open transaction.
        bar(m, QStringLiteral("sicurezza"), QStringLiteral("Sicurezza/Privatezza ..."), [&s, &w] {
            HiddenWindows::run([&] { Forms::runUserManagement(s, &w, s.gs_username); });
        });
        m->addSeparator();
        bar(m, QStringLiteral("stazione"), QStringLiteral("Stazione di Lavoro ..."), [&s, &w] {
            Forms::runStationSettings(s, &w);
        });
        bar(m, QStringLiteral("gsets"), QStringLiteral("Configurazione ed Opzioni Globali ..."), [&s, &w] {
            Forms::runGlobalOptions(s, &w);
        });
        // Goes through archive() because the import can replace the tables the card on view was
        // loaded from.
        bar(m,
            QStringLiteral("importalegacy"),
            QStringLiteral("Importa da Versione Precedente ..."),
            archive(s, w, Forms::runLegacyImport));
    } else {
        bar(m, QStringLiteral("help"), QStringLiteral("Informazioni sul Prodotto/ HELP ..."), [&s, &w] {
            Forms::openHelp(s, &w);
        });
        m->addSeparator();
        bar(m, QStringLiteral("calendario"), QStringLiteral("Calendario ..."), [&s, &w] { Forms::runCalendar(s, &w); });
        bar(m, QStringLiteral("calcolatrice"), QStringLiteral("Calcolatrice ..."), [&s, &w] {
            Forms::runCalculator(s, &w);
        });
        m->addSeparator();
        bar(m, QStringLiteral("stazione"), QStringLiteral("Stazione di Lavoro ..."), [&s, &w] {
            Forms::runStationSettings(s, &w);
        });
        bar(m, QStringLiteral("gsets"), QStringLiteral("Configurazione ed Opzioni ..."), [&s, &w] {
            Forms::runGlobalOptions(s, &w);
        });
    }
    m->addSeparator();
    bar(m, QStringLiteral("fineattivita"), QStringLiteral("Fine Attività ..."), [&s, &w] { Menus::endOfWork(s, w); });
}

void editMenu(QMenuBar* menuBar)
{
    QMenu* m = pad(menuBar, QStringLiteral("MENU02"), QStringLiteral("modifica"), QStringLiteral("&Modifica"));
    m->addSeparator();
    const struct
    {
        const char* name;
        const char* prompt;
        QKeySequence::StandardKey key;
        const char* slot;
    } items[] = { { "taglia", "Taglia\tCTRL+X", QKeySequence::Cut, "cut" },
        { "copia", "Copia\tCTRL+C", QKeySequence::Copy, "copy" },
        { "incolla", "Incolla\tCTRL+V", QKeySequence::Paste, "paste" } };
    for (const auto& it : items) {
        // The slot name is copied into the command because the items array is gone when the
        // command runs; the string literal it points to stays valid.
        QAction* a = bar(
            m, QString::fromLatin1(it.name), QString::fromLatin1(it.prompt), [slot = it.slot] { editCommand(slot); });
        a->setShortcut(it.key);
    }
}
} // namespace

namespace Menus {

bool isAdministrator(const Session& session)
{
    return session.gs_ruolo.trimmed().toUpper() == UserAccounts::kAdministrator;
}

// Closing takes three steps in this order. The window ignores a close event until allowClose has
// been called, and the same flag keeps the main loop from opening another card. quit() then ends
// the event loop that runBrivo waits in. Any result other than 2 leaves the session running.
void endOfWork(Session& session, MainWindow& window)
{
    if (Forms::runEndWork(session, &window) != 2)
        return;
    window.allowClose();
    window.close();
    QCoreApplication::quit();
}

} // namespace Menus

namespace Forms {

void DBMCT(Session& s, MainWindow& w, const QString& context)
{
    // An unknown name returns before anything is touched, so the menu bar in force stays whole.
    const std::optional<MenuContext> known = menuContextNamed(context);
    if (!known)
        return;
    w.setMenuContext(*known);
    QMenuBar* menuBar = w.menuBar();
    menuBar->clear();
    // The popups of the earlier set go with it (clear() leaves them to the bar).
    for (QMenu* old : menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Detached at once, so that the next rebuild does not find it among the bar's children.
        // The deletion is deferred because this function may be running from a command of that
        // very popup.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // These shortcuts were added to the window, so clearing the bar does not remove them. The loop
    // walks a copy of the list, which makes removal inside it possible; actions with other names
    // are kept.
    for (QAction* a : w.actions()) {
        if (a->objectName() == QLatin1String("padshortcut") || a->objectName() == QLatin1String("padkey")) {
            w.removeAction(a);
            a->deleteLater();
        }
    }
    // The window's constructor hides the bar, so the first set built is also what makes it appear.
    menuBar->show();
    // This context gets a single entry without a popup, and returns before the pad shortcuts are
    // made, so Alt+2 to Alt+5 open nothing here.
    if (*known == MenuContext::Null) {
        QAction* a = menuBar->addAction(QStringLiteral("&Caricamento/Editing Pratica"));
        a->setObjectName(QStringLiteral("MENUNULL"));
        return;
    }
    firstMenu(s, w, menuBar);
    editMenu(menuBar);
    // While a record is being edited these two menus are left out, and with them the commands that
    // would release the card.
    if (*known == MenuContext::Viewing) {
        QMenu* archives
            = pad(menuBar, QStringLiteral("MENU08"), QStringLiteral("archividib"), QStringLiteral("&Archivi di Base"));
        bar(archives,
            QStringLiteral("festivita"),
            QStringLiteral("Festività Locali e Mobili ..."),
            archive(s, w, Forms::runHolidays));
        archives->addSeparator();
        bar(archives, QStringLiteral("turnisti"), QStringLiteral("Turnisti ..."), archive(s, w, Forms::runEmployees));
        QMenu* prints = pad(menuBar, QStringLiteral("MENU09"), QStringLiteral("stampe"), QStringLiteral("&Stampe"));
        bar(prints,
            QStringLiteral("elencoturnisti"),
            QStringLiteral("Elenco Turnisti ..."),
            archive(s, w, Forms::runWorkerList));
        // Reads the stored cards only: the card on view stays as it is.
        bar(prints, QStringLiteral("registroannuale"), QStringLiteral("&Registro Annuale dei Turni ..."), [&s, &w] {
            Forms::runYearLedger(s, &w);
        });
        bar(prints, QStringLiteral("oremese"), QStringLiteral("&Ore del Mese ..."), [&s, &w] {
            Forms::runMonthHours(s, &w);
        });
        bar(prints, QStringLiteral("prospetto"), QStringLiteral("&Prospetto per Turnista ..."), [&s, &w] {
            Forms::runPeopleSheet(s, &w);
        });
    }
    // F2 to F5 (Alt+2 to Alt+5) open the pads from the left, whatever letters the card's buttons
    // take: on the card on view Alt+P, Alt+M, Alt+A and Alt+S press its buttons instead.
    const QList<QAction*> pads = menuBar->actions();
    // The position in the bar gives the key: i = 0 makes Alt+2 open the first pad, and i = 3 makes
    // Alt+5 open the fourth. While editing there are two pads, so the loop stops after Alt+3.
    for (int i = 0; i < pads.size() && i < 4; ++i) {
        auto* open = new QAction(&w);
        open->setObjectName(QStringLiteral("padkey"));
        open->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(Qt::Key_2 + i))));
        // The guarded pointer turns null if the pad is deleted, and the second test covers a pad
        // that still exists but has left the bar.
        QObject::connect(open, &QAction::triggered, menuBar, [menuBar, pad = QPointer<QAction>(pads.at(i))] {
            if (pad && menuBar->actions().contains(pad))
                menuBar->setActiveAction(pad);
        });
        w.addAction(open);
    }
}

} // namespace Forms

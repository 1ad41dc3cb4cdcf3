#include "shell/forms/Startup.h"

#include "shell/ProgramFolder.h"
#include "shell/Session.h"
#include "shell/Environment.h"
#include "shell/StartupSteps.h"
#include "shell/Vocabulary.h"
#include "shell/forms/FormRegistry.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Messages.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>

int runBrivo(QApplication& app, QStringList args)
{
    const QString home = ProgramFolder::resolve(args);
    QDir().mkpath(home);
    QDir::setCurrent(home);
    Session session(home);

    MainWindow window(session);
    window.showMaximized();
    window.setWindowTitle(QStringLiteral("|| Brivo - Ardesco ||"));
    session.xapptitle = window.windowTitle();

    if (auto r = session.openStation(); !r) {
        Messages::stop(&window, r.message());
        return 1;
    }
    session.gs_ibcheck = false;
    session.em_number = 0;
    session.em_msg.clear();
    Support();

    Forms::runSessionStart(session, &window);

    session.computeInfoPath();
    session.gs_isserver = true;
    session.gs_anno = int(session.memory().record().integer(QStringLiteral("gsanno")));

    if (auto r = session.openInfoBase(); !r) {
        QStringList lines{r.message()};
        lines << QStringLiteral("Verificare il percorso in \"Stazione di Lavoro\" o creare la base con brivo-cli init.");
        Messages::show(&window, Messages::Icon::Stop, QStringLiteral("ATTENZIONE !!!"), lines);
        return 1;
    }

    session.gs_username.clear();
    session.gs_sigla.clear();
    session.gs_clist.clear();
    session.gs_ruolo = session.memory().trimmed(QStringLiteral("ruolo")).toUpper();
    session.gs_new = session.gs_modify = session.gs_kill = true;
    session.isl_ruoli = Session::roles();

    QWidget* splash = Forms::showSplash(session);
    for (;;) {
        const QString result = Forms::runLogin(session, &window, QStringLiteral("Digitare i codici di accesso riservati"),
                                               1, session.gs_isserver ? 1 : 2,
                                               session.memory().trimmed(QStringLiteral("uname")), QString(),
                                               session.memory().trimmed(QStringLiteral("uprofile")));
        const auto outcome = StartupSteps::applyLoginResult(session, result);
        if (outcome == StartupSteps::LoginOutcome::Cancelled) {
            delete splash;
            return 0;
        }
        if (outcome == StartupSteps::LoginOutcome::Accepted)
            break;
    }
    delete splash;

    StartupSteps::storeLastUser(session);
    session.allocateDayArrays();
    if (auto r = SetCustomEnv(session, session.gs_infopath); !r) {
        Messages::stop(&window, r.message());
        return 1;
    }

    window.setManagerFactory(Forms::createWorkcard);
    window.setMenuBuilder(Forms::DBMCT);
    window.startMainLoop();
    return app.exec();
}

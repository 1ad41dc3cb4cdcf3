#include "shell/forms/Startup.h"

#include "access/forms/AccessForms.h"
#include "common/Log.h"
#include "common/Vocabulary.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Location.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Environment.h"
#include "shell/InfoBaseCheck.h"
#include "shell/LiveSession.h"
#include "shell/ProgramFolder.h"
#include "shell/Session.h"
#include "shell/StartupSteps.h"
#include "shell/forms/FirstDayForm.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"
#include "shell/forms/StationForms.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>

#include <memory>

namespace Forms {
Result<void> setWorkingEnvironment(Session& session, QWidget* parent)
{
    if (!(session.gs_ibcheck && session.gs_isserver))
        return SetCustomEnv(session, session.gs_infopath);
    // The check works on connections of its own on a thread of its own; the window keeps painting
    // the progress message, tables done of those to do.
    InfoMsg::Progress tables;
    CheckHooks hooks;
    hooks.tables = [&tables](int done, int total) {
        if (tables)
            tables(done, total);
    };
    hooks.runner = [&](const std::function<void()>& work) {
        InfoMsg::runInBackground(QStringLiteral("Operazioni in corso ..."),
            session.vrelease,
            parent,
            [&](const InfoMsg::Progress& progress) {
                tables = progress;
                work();
            });
    };
    return SetCustomEnv(session, session.gs_infopath, hooks);
}
} // namespace Forms

int runBrivo(QApplication& app, QStringList args)
{
    const QString home = ProgramFolder::resolve(args);
    QDir().mkpath(home);
    QDir::setCurrent(home); // forms, pictures and reports resolve from the program folder
    Log::open(home, QString::fromLatin1(kStationFile));
    Session session(home);

    // The session's keys, on whatever window has the focus.
    KeyFilter keys(session);
    app.installEventFilter(&keys);

    MainWindow window(session);
    keys.setMainWindow(&window);
    window.setWindowTitle(QString());
    window.showMaximized();
    window.setWindowTitle(QStringLiteral("|| Brivo - Ardesco ||"));
    session.xapptitle = window.windowTitle();
    // The dressed window is painted now, before the station and the forms that follow are opened:
    // the user sees the program at once. Keys and clicks wait for the forms that take them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    if (auto r = Forms::openStationAtStart(session, &window); !r) {
        Messages::stop(&window, r.error());
        return 1;
    }
    session.gs_ibcheck = false;
    session.em_number = 0;
    session.em_msg.clear();
    Support();

    Forms::runSessionStart(session, &window);
    session.computeInfoPath();
    session.gs_isserver = true;
    session.gs_anno = int(session.memory().record().integer(Field::gsanno));

    if (!session.table(Table::USERS)) {
        // A station without its base offers to make one, to use one or the demonstration base.
        if (const std::optional<int> code = Forms::openInfoBaseAtStart(session, &window))
            return *code;
        session.computeInfoPath();
        session.gs_anno = int(session.memory().record().integer(Field::gsanno));
    }
    session.gs_username.clear();
    session.gs_sigla.clear();
    session.gs_clist.clear();
    session.gs_ruolo = session.memory().trimmed(Field::ruolo).toUpper();
    session.rights = Rights::untilLogin();
    session.isl_ruoli = Session::roles();

    std::unique_ptr<QWidget> splash(Forms::showSplash(session, &window));
    for (;;) {
        const LoginResult result = Forms::runLogin(session,
            &window,
            QStringLiteral("Digitare i codici di accesso riservati"),
            LoginKind::External,
            session.gs_isserver ? 1 : 2,
            session.memory().trimmed(Field::uname),
            QString(),
            session.memory().trimmed(Field::uprofile));
        const auto outcome = StartupSteps::applyLoginResult(session, result);
        if (outcome == StartupSteps::LoginOutcome::Cancelled)
            return 0;
        if (outcome == StartupSteps::LoginOutcome::Accepted)
            break;
    }
    splash.reset();

    StartupSteps::storeLastUser(session);
    session.allocateDayArrays();
    const Result<void> env = Forms::setWorkingEnvironment(session, &window);
    if (!env) {
        Messages::stop(&window, env.error());
        return 1;
    }
    // What the check repaired, with its counts, or why it could not: never a silent success.
    if (!session.checkSummary.isEmpty())
        Messages::show(&window,
            session.em_number == InfoBaseCheck::kRepairedNumber ? Messages::Icon::Information
                                                                : Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            session.checkSummary);
    // Other stations see this session while it lasts; a check elsewhere leaves its tables alone.
    LiveSession live(session);

    window.setManagerFactory(Forms::createWorkcard);
    window.setMenuBuilder(Forms::DBMCT);
    session.gs_manager.clear();
    window.startMainLoop();
    const int code = app.exec();
    live.end();
    return code;
}

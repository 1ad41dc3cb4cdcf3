// The desktop program's memory as a user meets it, in a process of its own: the peak through the
// login with the main window on screen, then what it holds with the roster form and a card open.
// Prints "name KiB" lines for brivo-bench; the bench home comes from BRIVO_BENCH_HOME.
#include "BenchData.h"

#include "access/Authentication.h"
#include "common/Clock.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long procStatus(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

void pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initBrivoResources();
    const QString home = BenchData::home(BenchData::kHomeVariable);
    if (home.isEmpty())
        return 1;
    Session session(home);
    if (!session.openStation() || !session.openInfoBase()) {
        std::fprintf(stderr, "session not opened\n");
        return 1;
    }
    MainWindow window(session);
    window.show();
    pump();
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak from here on
    const LoginDecision d = Authentication::loginExternal(*session.infoBase(),
        session.table(QStringLiteral("USERS"))->rows(),
        BenchData::kUser,
        BenchData::kPassword,
        Clock::now());
    if (d.outcome != LoginDecision::Outcome::Accepted) {
        std::fprintf(stderr, "login refused\n");
        return 1;
    }
    session.applyLogin(Authentication::resultOf(d, BenchData::kUser));
    const long loginPeak = procStatus("VmHWM");
    if (!session.openAllTables()) {
        std::fprintf(stderr, "tables not opened\n");
        return 1;
    }
    auto* form = new WorkcardForm(session, window);
    window.setCentralWidget(form);
    pump();
    std::printf("gui-login-peak %ld\ngui-held %ld\n", loginPeak, procStatus("VmRSS"));
    return 0;
}

#include "common/Clock.h"
#include "shell/ProgramFolder.h"
#include "shell/ProgramInfo.h"
#include "shell/Resources.h"
#include "shell/forms/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWindow>

#include <cstdlib>

namespace {

// The start-up benchmark times the program to its first window on screen: with the variable
// BRIVO_EXIT_AT_FIRST_SHOW set, it leaves as soon as that window has been shown and painted.
class FirstShowExit : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()
            && qobject_cast<QWindow*>(watched)->isExposed()) {
            // Delivered from here, so that the window is painted before the program leaves.
            qApp->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            std::_Exit(0);
        }
        return false;
    }
};

} // namespace

#include <cstdio>

namespace {

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    // Answered before any window system is needed, so that they work on a machine without a screen.
    if (raw.contains(QLatin1String("--version")) || raw.contains(QLatin1String("--help"))) {
        QCoreApplication app(argc, argv);
        print(stdout,
            raw.contains(QLatin1String("--help"))
                ? ProgramInfo::desktopHelp()
                : ProgramInfo::versionLines(QStringLiteral("brivo")).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return 0;
    }
    // Without a screen Qt would abort with its own English message.
    if (const QString why = ProgramInfo::missingDisplay(raw); !why.isEmpty()) {
        print(stderr, why + QLatin1Char('\n'));
        return 1;
    }
    ProgramFolder::restrictNewFiles();
    Clock::readZoneOnce();
    // Qt's own dialogs (the folder choice) take dates from the system locale: Italian ones, whatever
    // the station's settings, unless the user chose otherwise for every category.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && !qEnvironmentVariable("LC_TIME").startsWith(QLatin1String("it")))
        qputenv("LC_TIME", "it_IT.UTF-8");
    QApplication app(argc, argv);
    FirstShowExit firstShowExit;
    if (qEnvironmentVariableIsSet("BRIVO_EXIT_AT_FIRST_SHOW"))
        app.installEventFilter(&firstShowExit);
    initBrivoResources();
    QApplication::setOrganizationName(QStringLiteral("fendra"));
    QApplication::setApplicationName(QStringLiteral("brivo"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Qt's own dialogs (printer, file choice) in Italian.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian),
            QStringLiteral("qtbase"),
            QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    return runBrivo(app, args);
}

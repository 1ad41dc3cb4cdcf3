#include "shell/ProgramFolder.h"
#include "shell/Resources.h"
#include "shell/forms/Startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    ProgramFolder::restrictNewFiles();
    // Qt's own dialogs (the folder choice) take dates from the system locale: Italian ones, whatever
    // the station's settings, unless the user chose otherwise for every category.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && !qEnvironmentVariable("LC_TIME").startsWith(QLatin1String("it")))
        qputenv("LC_TIME", "it_IT.UTF-8");
    QApplication app(argc, argv);
    initBrivoResources();
    QApplication::setOrganizationName(QStringLiteral("fendra"));
    QApplication::setApplicationName(QStringLiteral("brivo"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Qt's own dialogs (printer, file choice) in Italian.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    return runBrivo(app, args);
}

/*
 * Builds the texts the programs print about themselves, and the message for a start without a
 * display. Each answer is worked out at the call and nothing is kept. The SQLite version comes
 * from a query on a throwaway in-memory database, so it is that of the library the Qt driver
 * really runs.
 */
#include "shell/ProgramInfo.h"

#include "infobase/Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtGlobal>

namespace ProgramInfo {

QString version() { return QStringLiteral(BRIVO_VERSION); }

QString sqliteVersion()
{
    // Qt keeps connections in a global list by name, and adding a name twice replaces the first
    // one; a fresh UUID keeps this one apart from the session's connections.
    const QString name = QStringLiteral("version-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString found;
    {
        // The inner block destroys the query and the database handle before removeDatabase, which
        // otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.isValid() && db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next())
                found = q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

QStringList versionLines(const QString& program)
{
    const QString sqlite = sqliteVersion();
    // qVersion() tells the Qt library loaded at run time, which may be newer than the one compiled
    // against. An empty SQLite version is shown as a driver that is not installed.
    return { program + QLatin1Char(' ') + version(),
        QStringLiteral("Schema della base di informazioni: versione %1").arg(Schema::version()),
        QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("SQLite: %1").arg(sqlite.isEmpty() ? QStringLiteral("driver non installato") : sqlite) };
}

QString desktopHelp()
{
    return QStringLiteral("Uso: brivo [--home CARTELLA]\n"
                          "Pianifica il ruolo mensile dei turnisti di due organizzazioni.\n"
                          "\n"
                          "Opzioni:\n"
                          "  --home CARTELLA  cartella del programma (tabella della stazione, cache,\n"
                          "                   copie di fine lavoro); in mancanza, la variabile BRIVO_HOME\n"
                          "                   o la cartella dei dati dell'utente\n"
                          "  --version        mostra le versioni del programma, dello schema, di Qt e di SQLite\n"
                          "  --help           mostra questo aiuto\n"
                          "\n"
                          "Senza una base di informazioni (al primo avvio) propone di crearne una nuova,\n"
                          "di usarne una esistente o di creare la base dimostrativa, poi chiede l'accesso.\n"
                          "\n"
                          "Il programma ha bisogno di uno schermo; senza, usare brivo-cli.\n");
}

QString missingDisplay(const QStringList& args)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // A platform chosen on the command line, such as "-platform offscreen", may need no display,
    // so it ends the check before the environment is looked at.
    for (const QString& a : args) {
        if (a == QLatin1String("-platform") || a.startsWith(QLatin1String("-platform=")))
            return {};
    }
    // A variable set to an empty text counts as unset. One of the three with a value is enough;
    // whether the display answers is not tried here.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    return QStringLiteral("brivo: nessuno schermo disponibile (DISPLAY e WAYLAND_DISPLAY non sono impostate).\n"
                          "Avviare il programma da una sessione grafica; senza schermo usare brivo-cli.");
#else
    Q_UNUSED(args);
    return {};
#endif
}

} // namespace ProgramInfo

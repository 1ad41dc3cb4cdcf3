#include "cli/Cli.h"

#include "cli/ArchiveCommands.h"
#include "cli/CardCommands.h"
#include "cli/CliContext.h"
#include "cli/ReportCommands.h"
#include "cli/SetupCommands.h"
#include "cli/ShellCommands.h"
#include "cli/UserCommands.h"
#include "shell/ProgramFolder.h"

namespace {

struct CommandEntry
{
    const char* name;
    CliCommand run;
    const char* help;
};

// Every command of brivo-cli; each subsystem keeps its commands in its own file.
const CommandEntry kCommands[] = {
    {"init", cmdInit, "init --infobase CARTELLA|URI [--admin-password-file FILE] [--orga NOME] [--orga01 NOME] [--admin-only]"},
    {"demo", cmdDemo, "demo [--infobase CARTELLA|URI] [--admin-password-file FILE]"},
    {"employee", cmdEmployee, "employee list [--format text|csv] --user CODICE [--password-file FILE]"},
    {"holiday", cmdHoliday, "holiday list | add DATA [DESCRIZIONE] | delete DATA --user CODICE [--password-file FILE]"},
    {"card", cmdCard,
     "card list | show ANNO MESE [--org A|B] [--format text|csv] | new ANNO MESE [--generate] | generate ANNO MESE | "
     "delete ANNO MESE  --user CODICE [--password-file FILE]"},
    {"check", cmdCheck, "check [--verify-only] [--user CODICE --password-file FILE]"},
    {"backup", cmdBackup, "backup [--to CARTELLA] --user CODICE [--password-file FILE]"},
    {"stats", cmdStats, "stats ANNO MESE [--format text|csv] [--output FILE] --user CODICE [--password-file FILE]"},
    {"print", cmdPrint,
     "print worksheet ANNO MESE --org A|B | stats ANNO MESE | workers | users  --output FILE.pdf --user CODICE "
     "[--password-file FILE]"},
    {"user", cmdUser, "user list --user CODICE [--password-file FILE]   (solo AMMINISTRATORE)"},
    {"passwd", cmdPasswd,
     "passwd --user CODICE [--password-file FILE] [--new-password-file FILE]   (vecchia chiave, poi la nuova due volte)"},
};

void printUsage(QTextStream& s)
{
    s << "Uso: brivo-cli [--home CARTELLA] COMANDO [argomenti]" << Qt::endl << "Comandi:" << Qt::endl;
    for (const CommandEntry& c : kCommands)
        s << "  " << c.help << Qt::endl;
}

} // namespace

int runCli(QStringList args, QTextStream& out, QTextStream& err)
{
    const QString home = ProgramFolder::resolve(args);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    for (const CommandEntry& c : kCommands) {
        if (command == QLatin1String(c.name)) {
            CliContext ctx{args, home, out, err};
            return c.run(ctx);
        }
    }
    err << QStringLiteral("Comando sconosciuto: %1").arg(command) << Qt::endl;
    printUsage(err);
    return 2;
}

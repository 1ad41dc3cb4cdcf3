/*
 * Turns a brivo-cli command line into one call of a command function. A single static table holds
 * each command's name, function, accepted forms and note; the help text, the syntax check and the
 * dispatch all read it, so they cannot disagree. runCli settles the home folder and the log first,
 * answers the version and help requests, then finds the entry, checks the remaining words and runs
 * the function with a filled CliContext. checkCommandLine does the same lookup and check but runs
 * nothing.
 */
#include "cli/Cli.h"

#include "cli/ArchiveCommands.h"
#include "cli/WishCommands.h"
#include "cli/CardCommands.h"
#include "cli/CliContext.h"
#include "cli/CliSyntax.h"
#include "cli/EmployeeCommands.h"
#include "cli/ExportCommands.h"
#include "cli/LegacyCommands.h"
#include "cli/OptionsCommands.h"
#include "cli/PublishCommands.h"
#include "cli/ReportCommands.h"
#include "cli/SetupCommands.h"
#include "cli/ShellCommands.h"
#include "cli/UserCommands.h"
#include "common/Log.h"
#include "infobase/Location.h"
#include "shell/ProgramFolder.h"
#include "shell/ProgramInfo.h"

#include <vector>

namespace {

// One row of the command table. The rows are written as brace lists, so the order of the fields is
// part of the table: moving one means changing every row.
struct CommandEntry
{
    // Compared exactly, case included, with the first word, so "Card" does not find "card". The
    // comparison reads it as Latin-1, which works because the names are plain ASCII.
    const char* name;
    // Called once the words have passed one of the forms, so it may rely on their number. What it
    // returns becomes the result of runCli.
    CliCommand run;
    std::vector<CliForm> forms; // every way of calling it; nothing else passes the checker
    const char* note; // a line after the usage, or nullptr
};

// Keeps the table rows short. It marks init, demo and station, the commands that run without a
// login; check is marked Optional, and the other forms name no login and take the default of
// CliForm.
constexpr CliLogin kNoLogin = CliLogin::None;
// What --csv-locale it does to a text that a spreadsheet would run as a formula.
constexpr const char* kCsvNote
    = "(--csv-locale it: per i fogli di calcolo italiani; un testo che comincia con =, +, -, @, "
      "tabulazione o ritorno a capo vi è scritto preceduto da un apostrofo)";

// Every command of brivo-cli; each subsystem keeps its commands in its own file.
const std::vector<CommandEntry>& commands()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid and later calls cost nothing. The order of the rows is the order of the printed
    // help. Names must be unique, because both lookups stop at the first match and a second row of
    // the same name would never be reached. A new command needs a row here and nothing else in the
    // functions below.
    static const std::vector<CommandEntry> all = {
        { "init",
            cmdInit,
            { { "",
                "",
                { required(option("--infobase", "CARTELLA|URI")),
                    option("--admin-password-file", "FILE"),
                    option("--orga", "NOME"),
                    option("--orga01", "NOME"),
                    flag("--admin-only") },
                kNoLogin } },
            nullptr },
        { "demo",
            cmdDemo,
            { { "", "", { option("--infobase", "CARTELLA|URI"), option("--admin-password-file", "FILE") }, kNoLogin } },
            nullptr },
        { "station",
            cmdStation,
            { { "", "", { required(option("--infobase", "CARTELLA|URI")) }, kNoLogin } },
            "(una base di informazioni già presente: nulla viene creato)" },
        { "employee",
            cmdWorker,
            { { "list", "", { choice("--format", "text|csv") } },
                { "show", "CODICE" },
                { "add", "", workerOptions() },
                { "set", "CODICE", workerOptions() },
                { "delete", "CODICE" },
                { "new-address", "CODICE" },
                { "import", "FILE", { flag("--dry-run") } } },
            "(TURNO: uno dei turni del registro, \"-\" nessuno; wd01..wd07 la prima organizzazione da lunedì a "
            "domenica, wd101..wd107 la seconda; --settimanaN: i 14 turni della settimana N della rotazione, separati "
            "da \";\"; --organizzazioni A,B; --turni-ammessi: turni o numeri 1,2,3,6,7 della griglia, \"-\" nessuno; "
            "import: un foglio .xlsx o .csv con le intestazioni Cognome, Nome, Escludi, ..., "
            "\"<organizzazione> Lunedì\" ..., Settimane, \"dal lunedì\", \"Settimana 2 <organizzazione> Lunedì\" ... e "
            "i limiti)" },
        { "holiday",
            cmdHoliday,
            { { "list", "", { option("--year", "AAAA"), choice("--format", "text|csv") } },
                { "add", "DATA [DESCRIZIONE...]", { flag("--every-year") } },
                { "delete", "DATA", { flag("--end-every-year") } },
                { "national", "ANNO" } },
            "(DATA: gg-mm-aaaa o aaaa-mm-gg)" },
        { "absence",
            cmdAbsence,
            { { "list", "[CODICE]" }, { "add", "CODICE DAL AL TIPO [NOTA...]" }, { "delete", "CODICE DAL" } },
            "(DAL, AL: gg-mm-aaaa o aaaa-mm-gg; TIPO: la descrizione, ad esempio \"Malattia\", o il suo numero)" },
        { "wish",
            cmdWish,
            { { "list", "[CODICE]" }, { "add", "CODICE DATA DESIDERIO [NOTA...]" }, { "delete", "CODICE DATA" } },
            "(DATA: gg-mm-aaaa o aaaa-mm-gg; DESIDERIO: \"Non disponibile\", \"Preferisce Libero\", \"Preferisce "
            "Mattino\", "
            "\"Preferisce Pomeriggio\", \"Preferisce Notte\" o il suo numero da 1 a 5)" },
        { "card",
            cmdCard,
            { { "list" },
                { "show",
                    "ANNO MESE",
                    { choice("--org", "A|B"),
                        choice("--format", "text|csv|xlsx"),
                        choice("--csv-locale", "it"),
                        option("--output", "FILE") } },
                { "new", "ANNO MESE", { flag("--generate") } },
                { "generate", "ANNO MESE" },
                { "delete", "ANNO MESE" },
                { "history", "ANNO MESE", { choice("--format", "text|csv") } },
                { "check", "ANNO MESE", { choice("--format", "text|csv") } },
                { "plan",
                    "ANNO MESE",
                    { flag("--apply"), choice("--format", "text|csv"), option("--time-limit", "S") } },
                { "set", "ANNO MESE GIORNO A|B COLONNA [NOME...]" },
                { "lock", "ANNO MESE GIORNO A|B COLONNA" },
                { "unlock", "ANNO MESE GIORNO A|B COLONNA" },
                { "candidates", "ANNO MESE GIORNO A|B COLONNA", { choice("--format", "text|csv") } },
                { "copy", "DA_ANNO DA_MESE A_ANNO A_MESE" },
                { "close", "ANNO MESE" },
                { "reopen", "ANNO MESE", { required(option("--reason", "TESTO")) } },
                { "versions", "ANNO MESE", { choice("--format", "text|csv") } },
                { "diff", "ANNO MESE V1 V2", { choice("--format", "text|csv") } },
                { "version-file",
                    "ANNO MESE V",
                    { required(option("--output", "FILE.pdf")),
                        choice("--file", "worksheet|hours"),
                        choice("--org", "A|B") } } },
            "(copy: una scheda nuova dai turni di un'altra, giorno della settimana su giorno della settimana; "
            "COLONNA: 1, 2, 3, 6 o 7 come la griglia numera i turni; close: il mese chiuso non si modifica più "
            "finché reopen non lo riapre; version-file: il foglio di lavoro, o con --file hours le ore, "
            "archiviato con la versione V)" },
        { "check",
            cmdCheck,
            { { "",
                "",
                { flag("--verify-only"), flag("--verbose"), flag("--force"), option("--infobase", "CARTELLA|URI") },
                CliLogin::Optional } },
            "(senza --verify-only serve l'utente AMMINISTRATORE; --infobase: dove sta la base quando MEMORY.sqlite "
            "non lo dice più)" },
        { "backup", cmdBackup, { { "", "", { option("--to", "CARTELLA") } } }, nullptr },
        { "restore",
            cmdRestore,
            { { "", "", { required(option("--from", "COPIA")), required(option("--infobase", "CARTELLA")) } } },
            "(una copia di fine lavoro in una cartella nuova; serve l'AMMINISTRATORE della copia)" },
        { "stats",
            cmdStats,
            { { "",
                "ANNO MESE",
                { choice("--format", "text|csv|xlsx"), choice("--csv-locale", "it"), option("--output", "FILE") } } },
            kCsvNote },
        { "ledger",
            cmdLedger,
            { { "",
                "ANNO",
                { choice("--format", "text|csv|xlsx"), choice("--csv-locale", "it"), option("--output", "FILE") } } },
            kCsvNote },
        { "hours",
            cmdHours,
            { { "",
                "ANNO MESE",
                { option("--worker", "CODICE"),
                    choice("--format", "text|csv|xlsx"),
                    choice("--csv-locale", "it"),
                    option("--output", "FILE") } } },
            "(ore notturne nella fascia delle opzioni globali; ore domenicali e festive: quelle che cadono in "
            "quei giorni)" },
        { "print",
            cmdPrint,
            { { "worksheet",
                  "ANNO MESE",
                  { required(choice("--org", "A|B")), required(option("--output", "FILE.pdf")) } },
                { "stats", "ANNO MESE", { required(option("--output", "FILE.pdf")) } },
                { "hours", "ANNO MESE", { option("--worker", "CODICE"), required(option("--output", "FILE.pdf")) } },
                { "people", "ANNO MESE", { choice("--paper", "A4|A3"), required(option("--output", "FILE.pdf")) } },
                { "ledger", "ANNO", { required(option("--output", "FILE.pdf")) } },
                { "worker", "CODICE ANNO [MESE]", { required(option("--output", "FILE.pdf")) } },
                { "workers", "", { required(option("--output", "FILE.pdf")) } },
                { "users", "", { required(option("--output", "FILE.pdf")) } } },
            "(worker: i turni di un turnista nel mese, o nell'anno senza MESE)" },
        { "export",
            cmdExport,
            { { "ical", "ANNO MESE", { option("--worker", "CODICE"), required(option("--output", "FILE.ics")) } } },
            "(un evento per turno, con gli orari delle opzioni globali)" },
        { "import-legacy",
            cmdImportLegacy,
            { { "",
                "CARTELLA",
                { option("--infobase", "CARTELLA|URI"), flag("--replace"), option("--station", "MEMORY.DBF") } } },
            "(le tabelle DBF della versione precedente, in una transazione; solo AMMINISTRATORE)" },
        { "export-legacy",
            cmdExportLegacy,
            { { "", "CARTELLA" } },
            "(le tabelle come file DBF della versione precedente, in una cartella nuova; solo AMMINISTRATORE)" },
        { "publish",
            cmdPublish,
            { { "", "" } },
            "(i turni di questo mese e dei due seguenti nella Cartella di Pubblicazione delle opzioni globali)" },
        { "options",
            cmdOptions,
            { { "list", "", { choice("--format", "text|csv") } }, { "set", "CAMPO VALORE..." } },
            "(i campi del modulo delle opzioni globali; set: con il diritto di modifica, VALORE come il modulo lo "
            "accetta, i tipi di assenza fra virgole o - per nessuno)" },
        { "user",
            cmdUser,
            { { "list" }, { "reset", "UTENTE", { option("--new-password-file", "FILE") } } },
            "(solo AMMINISTRATORE; reset UTENTE: una chiave nuova, che l'utente cambia al primo accesso)" },
        { "passwd",
            cmdPasswd,
            { { "", "", { option("--new-password-file", "FILE") } } },
            "(vecchia chiave, poi la nuova due volte)" },
    };
    return all;
}

// The usage of one command, stored in its context for when its line is wrong. It is made from the
// same forms the checker uses, so it shows what is accepted.
QString usageOf(const CommandEntry& c)
{
    QString text = CliSyntax::usage(c.name, c.forms);
    // Some rows, such as backup, have no note, and their usage ends with the forms. The notes hold
    // accented words such as "lunedì", so they are decoded as UTF-8 and not as Latin-1 like the
    // names.
    if (c.note)
        text += QStringLiteral("\n     ") + QString::fromUtf8(c.note);
    return text;
}

// Writes to the stream it is given, because help that was asked for goes to the normal output and
// help after a mistake to the error output.
void printUsage(QTextStream& s)
{
    s << "Uso: brivo-cli [--home CARTELLA] COMANDO [argomenti]" << Qt::endl
      << "     brivo-cli --version | --help" << Qt::endl
      << "Comandi:" << Qt::endl;
    for (const CommandEntry& c : commands()) {
        // A command can fill several lines, one call of synopsis giving them all. The notes are
        // left out here; they appear only in the usage of a single command.
        for (const QString& line : CliSyntax::synopsis(c.name, c.forms))
            s << "  " << line << Qt::endl;
    }
}

} // namespace

int runCli(QStringList args, QTextStream& out, QTextStream& err)
{
    // Has to come before any look at the words: the usage allows --home ahead of the command,
    // while the code below takes the first word to be the command itself.
    const QString home = ProgramFolder::resolve(args);
    // Opened before the first branch, so even a version request or an unknown command runs with
    // the log in place. It needs the home folder found just above.
    Log::open(home, QString::fromLatin1(kStationFile));
    // Counts only when it stands alone. With a further word after it, "--version" goes on to the
    // table lookup and is reported as an unknown command.
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        for (const QString& line : ProgramInfo::versionLines(QStringLiteral("brivo-cli")))
            out << line << Qt::endl;
        return 0;
    }
    // The empty test must come first, since first() on an empty list is not allowed. Words after
    // help are ignored, so "help card" prints the whole list too.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        // The same text serves two cases. With no words it is a mistake: error output and 2, so a
        // script notices. When asked for, it is a normal answer: standard output and 0.
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    // Takes the command off the list, so args now holds only its own words. For "card show 2024 3"
    // the checker below receives "show", "2024" and "3".
    const QString command = args.takeFirst();
    for (const CommandEntry& c : commands()) {
        if (command != QLatin1String(c.name))
            continue;
        // The usage text and both streams are in place before the words are parsed, because
        // ctx.usage is already needed to report a line that does not pass.
        CliContext ctx { {}, {}, {}, home, usageOf(c), out, err };
        // The first command of a new site: given bare, it says what it needs, not only its syntax.
        if (c.run == cmdInit && args.isEmpty())
            return ctx.usage(initNeeds());
        CliParsed parsed;
        QString error;
        // The gate before each command function. On failure the error text is shown with the usage
        // and nothing is run; on success parsed holds the action, the words and the options.
        // Functions such as cmdCard index their words without testing the count, so a form
        // loosened in the table has to be matched by a test there.
        if (!CliSyntax::check(c.name, c.forms, args, parsed, error))
            return ctx.usage(error);
        // Copied only after the check has passed, so a command never sees a half-parsed line.
        ctx.action = parsed.action;
        ctx.args = parsed.words;
        ctx.options = parsed.options;
        return c.run(ctx);
    }
    // Reached when no name matched. The wrong word is named first and the full list follows, both
    // on the error output, so standard output stays empty for a program that reads it.
    err << QStringLiteral("Comando sconosciuto: %1").arg(command) << Qt::endl;
    printUsage(err);
    return 2;
}

// Tells whether a line would pass, without opening the log or running a command. It knows table
// commands only: --home, --version and help are handled in runCli, and here they count as unknown.
// On true, parsed has been through the checker; on false, error holds the text to show.
bool checkCommandLine(const QStringList& args, CliParsed& parsed, QString& error)
{
    // Guards the first() calls below, which need at least one word.
    if (args.isEmpty()) {
        error = QStringLiteral("Indicare il comando.");
        return false;
    }
    // The list is const here, so mid(1) passes a copy without the command where runCli removes the
    // word itself. The checker gets the same words either way. The first matching row decides, and
    // its result is returned as it is.
    for (const CommandEntry& c : commands()) {
        if (args.first() == QLatin1String(c.name))
            return CliSyntax::check(c.name, c.forms, args.mid(1), parsed, error);
    }
    // No row matched. The message has the same wording as in runCli, but it goes back to the
    // caller and is not printed.
    error = QStringLiteral("Comando sconosciuto: %1").arg(args.first());
    return false;
}

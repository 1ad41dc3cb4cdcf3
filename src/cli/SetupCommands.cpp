/*
 * Creates an information base, real or for demonstration, or points the station at one that
 * exists. The commands gather options and passwords, leave the work to Setup, and print its result
 * or its error. All that can be checked here, such as a missing path or two passwords that differ,
 * is checked before Setup is called, so these mistakes change nothing on disk.
 */
#include "cli/SetupCommands.h"

#include "access/UserAccounts.h"
#include "infobase/Location.h"
#include "shell/Setup.h"

#include <QDir>

QString initNeeds()
{
    return QStringLiteral(
        "brivo-cli init crea una base di informazioni nuova e vi punta questa stazione. Servono:\n"
        "  --infobase CARTELLA       la cartella della base (condivisa dalle stazioni), oppure\n"
        "  --infobase postgresql://utente@host:porta/base   un database vuoto su un server PostgreSQL\n"
        "                            (la password del server in ~/.pgpass, mai nell'indirizzo)\n"
        "  la password dell'utente AMMINISTRATORE: chiesta due volte, o la prima riga di\n"
        "  --admin-password-file FILE\n"
        "Facoltativi: --orga NOME e --orga01 NOME, i nomi delle due organizzazioni;\n"
        "  --admin-only ridà l'utente AMMINISTRATORE a una base che già c'è.\n"
        "Esempio: brivo-cli init --infobase /srv/brivo --orga \"Clinica San Marco\" --orga01 \"Poliambulatorio\"\n"
        "Per usare una base che c'è già: brivo-cli station --infobase CARTELLA|URI; per provare: brivo-cli demo.");
}

int cmdInit(CliContext& ctx)
{
    InitOptions o;
    o.ibpath = ctx.take(QStringLiteral("--infobase"));
    const QString pwFile = ctx.take(QStringLiteral("--admin-password-file"));
    const bool adminOnly = ctx.takeFlag(QStringLiteral("--admin-only"));
    // The names are assigned only when their options are given, so that otherwise the fields keep
    // the values InitOptions starts with.
    if (ctx.has(QStringLiteral("--orga")))
        o.orga = ctx.take(QStringLiteral("--orga"));
    if (ctx.has(QStringLiteral("--orga01")))
        o.orga01 = ctx.take(QStringLiteral("--orga01"));
    // Tested before the password, so that nobody types it twice only to learn that the path is
    // missing.
    if (o.ibpath.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("Indicare la cartella o l'indirizzo della base di informazioni."));

    if (!pwFile.isEmpty()) {
        QString error;
        if (!CliInput::readPasswordFile(pwFile, o.adminPassword, error))
            return ctx.fail(error);
    } else {
        // The prompts go to ctx.err, which keeps them out of the command's normal output. The
        // password is asked twice because a typing mistake would otherwise become the
        // administrator's password; one read from a file is taken as it is.
        const auto first = CliInput::promptPassword(QStringLiteral("Password dell'amministratore: "), ctx.err);
        if (!first)
            return ctx.fail(first.error());
        const auto second = CliInput::promptPassword(QStringLiteral("Ripetere la password: "), ctx.err);
        if (!second)
            return ctx.fail(second.error());
        if (first.value() != second.value())
            return ctx.fail(QStringLiteral("Le due password non coincidono: nulla è stato creato."));
        o.adminPassword = first.value();
    }
    // This path works on a base that is already there and returns before initInfoBase, which would
    // create one.
    if (adminOnly) {
        auto done = Setup::addAdministrator(ctx.programFolder, o);
        if (!done)
            return ctx.fail(done.error());
        for (const QString& line : done.value())
            ctx.out << line << Qt::endl;
        ctx.out << QStringLiteral("Questa stazione ora usa questa base.") << Qt::endl;
        return 0;
    }
    if (auto r = Setup::initInfoBase(ctx.programFolder, o); !r) {
        // A base that is there but has lost its administrator can still be opened again.
        if (r.kind() == ErrorKind::Refused) {
            // Both tests are needed: has says that the base could be examined, its value whether
            // the administrator is in it. If the examination itself fails, the first error is
            // reported without the hint.
            if (auto has = Setup::hasAdministrator(ctx.programFolder, o.ibpath); has && !has.value()) {
                // A copy is extended, so the original kind and message are kept and the advice
                // follows on a new line.
                Error said = r.error();
                said.message += QLatin1Char('\n')
                    + QStringLiteral("Non contiene l'utente %1: per crearlo usare\n"
                                     "  brivo-cli init --infobase %2 --admin-only [--admin-password-file FILE]")
                          .arg(UserAccounts::kAdministrator, Location::shown(o.ibpath));
                return ctx.fail(said);
            }
        }
        return ctx.fail(r.error());
    }
    // Needed only for the message. The base exists by now, so a path that cannot be resolved is
    // shown as typed and the command still succeeds.
    auto loc = Location::fromIbpath(o.ibpath, ctx.programFolder);
    ctx.out << QStringLiteral("Base di informazioni creata in %1.").arg(loc ? loc->display : o.ibpath) << Qt::endl;
    ctx.out << QStringLiteral("Utente: %1 (ruolo %1). Questa stazione ora usa la nuova base.")
                   .arg(UserAccounts::kAdministrator)
            << Qt::endl;
    return 0;
}

// An empty chosen password asks createDemo to supply one, and the password it returns is then
// shown. One read from a file is never printed, since the user has it already.
int cmdDemo(CliContext& ctx)
{
    const QString ibpath = ctx.take(QStringLiteral("--infobase"));
    const QString pwFile = ctx.take(QStringLiteral("--admin-password-file"));
    QString chosen;
    if (!pwFile.isEmpty()) {
        QString error;
        if (!CliInput::readPasswordFile(pwFile, chosen, error))
            return ctx.fail(error);
        // Without this test an empty first line in the file would look like no choice at all, and
        // a password the user did not ask for would be set.
        if (chosen.trimmed().isEmpty())
            return ctx.fail(QStringLiteral("La password dell'amministratore non può essere vuota."));
    }
    auto password = Setup::createDemo(ctx.programFolder, ibpath, chosen);
    if (!password)
        return ctx.fail(password.error());
    auto loc = Location::fromIbpath(ibpath, ctx.programFolder);
    ctx.out << QStringLiteral("Base di informazioni dimostrativa creata in %1.").arg(loc ? loc->display : ibpath)
            << Qt::endl;
    if (chosen.isEmpty()) {
        // Shown once: nothing else keeps it in the clear.
        ctx.out << QStringLiteral("Utente: %1  Password: %2").arg(UserAccounts::kAdministrator, password.value())
                << Qt::endl;
        ctx.out << QStringLiteral("Annotare la password: non verrà mostrata di nuovo.") << Qt::endl;
    }
    return 0;
}

// The path goes to useInfoBase unchecked, and its errors are reported as they come. On success it
// returns the location in the form to be shown.
int cmdStation(CliContext& ctx)
{
    auto shown = Setup::useInfoBase(ctx.programFolder, ctx.take(QStringLiteral("--infobase")));
    if (!shown)
        return ctx.fail(shown.error());
    ctx.out << QStringLiteral("Questa stazione ora usa la base di informazioni in %1.").arg(shown.value()) << Qt::endl;
    return 0;
}

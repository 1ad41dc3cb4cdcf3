#include "cli/ShellCommands.h"

#include "access/Authentication.h"
#include "cli/CliSession.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "shell/Clock.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Mirroring.h"
#include "shell/Restore.h"
#include "shell/Session.h"
#include "shell/Setup.h"

#include <QDir>

#include <functional>

namespace {

// The user rows as far as they can be read: the repair must be possible when a table is damaged.
Result<QVector<Record>> readableUsers(const QString& ibpath, const QString& programFolder)
{
    auto loc = Location::fromIbpath(ibpath, programFolder);
    if (!loc)
        return loc.error();
    QVector<Record> users;
    if (loc->isPostgres()) {
        auto db = Database::openInfoBase(loc.value(), Database::Open::Existing);
        if (!db)
            return db.error();
        auto rows = db.value()->selectAll(QStringLiteral("USERS"));
        if (!rows)
            return rows.error();
        return rows.value();
    }
    const TableDef& def = Schema::users();
    for (const QVariantList& row : InfoBaseCheck::salvageRows(loc->file, def).rows) {
        if (row.value(2).toInt() != 0)
            continue;
        Record r(&def);
        r.setId(row.value(0).toLongLong());
        r.setRowVersion(row.value(1).toLongLong());
        for (int i = 0; i < def.fields().size(); ++i)
            r.setValue(i, Database::fromStorage(def.field(i).type, row.value(i + 3)));
        users.push_back(r);
    }
    return users;
}

// `counted` names the base whose failed attempts the login counts; empty for users read from a copy.
Result<void> authenticateAdministrator(CliContext& ctx, const std::function<Result<QVector<Record>>()>& readUsers,
                                       const QString& counted = {})
{
    const QString code = ctx.take(QStringLiteral("--user"));
    const QString passwordFile = ctx.take(QStringLiteral("--password-file"));
    auto typed = CliInput::loginPassword(passwordFile, ctx.err);
    if (!typed)
        return typed.error();
    const QString password = typed.value();
    auto users = readUsers();
    if (!users)
        return users.error();
    // The failed attempts are counted in the base; a damaged file is left exactly as it was found
    // (its copy kept aside must show the damage), so the login over its salvaged rows counts nothing.
    std::unique_ptr<Database> db;
    if (auto loc = Location::fromIbpath(counted, ctx.programFolder);
        !counted.isEmpty() && loc && (loc->isPostgres() || InfoBaseCheck::checkFile(loc->file).consistent)) {
        if (auto opened = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("login")); opened)
            db = std::move(opened.value());
    }
    const LoginDecision d = db ? Authentication::loginExternal(*db, users.value(), code, password, Clock::now())
                               : Authentication::decideExternal(users.value(), code, password, Clock::today());
    if (d.outcome != LoginDecision::Outcome::Accepted)
        return makeError(ErrorKind::Refused, d.message);
    if (d.mustRenew)
        return makeError(ErrorKind::Refused, Authentication::kRenewWithPasswd);
    Session probe(ctx.programFolder);
    probe.gs_username = d.user.trimmed(QStringLiteral("uname")).toUpper();
    return requireAdministrator(probe);
}

} // namespace

int cmdCheck(CliContext& ctx)
{
    const bool verifyOnly = ctx.takeFlag(QStringLiteral("--verify-only"));
    if (!verifyOnly && ctx.take(QStringLiteral("--user")).trimmed().isEmpty())
        return ctx.usage(QStringLiteral("Indicare l'utente con --user CODICE (la riparazione è riservata "
                                        "all'utente AMMINISTRATORE)."));
    QString ibpath;
    {
        Session station(ctx.programFolder);
        if (auto r = station.openStation(); !r)
            return ctx.fail(r.message());
        ibpath = station.gs_infopath;
    }
    if (!verifyOnly) {
        if (auto r = authenticateAdministrator(ctx, [&] { return readableUsers(ibpath, ctx.programFolder); }, ibpath); !r)
            return ctx.fail(r.message());
    }

    InfoBaseCheck::Options options;
    options.verifyOnly = verifyOnly;
    options.progress = [&](const QString& line) { ctx.out << line << Qt::endl; };
    const InfoBaseCheck::Report report = InfoBaseCheck::run(ctx.programFolder, ibpath, options);
    if (verifyOnly && report.damaged)
        return ctx.fail(QStringLiteral("La base di informazioni è danneggiata: nulla è stato modificato. "
                                       "Eseguire brivo-cli check (senza --verify-only) per ripararla."));
    if (!report.ok())
        return ctx.fail(QStringLiteral("Controllo terminato con %1 errori; l'ultimo: %2")
                            .arg(report.errors.size())
                            .arg(report.errors.last().message));
    ctx.out << (report.repaired ? QStringLiteral("Controllo terminato: base di informazioni riparata e ricostruita.")
                                : verifyOnly ? QStringLiteral("Controllo terminato: base di informazioni integra.")
                                             : QStringLiteral("Controllo terminato: base di informazioni ricostruita."))
            << Qt::endl;
    return 0;
}

int cmdBackup(CliContext& ctx)
{
    const QString to = ctx.take(QStringLiteral("--to"));
    auto session = openCliSession(ctx);
    if (!session)
        return ctx.fail(session.message());
    Session& s = *session.value();
    const QString destination = to.trimmed().isEmpty() ? Mirroring::destinationFolder(s) : to.trimmed();
    ctx.out << QStringLiteral("Duplica su %1 in corso ...").arg(destination) << Qt::endl;
    Mirroring::Report report;
    PH_InfoBaseMirroring(s, Mirroring::sourceFolder(s), destination, {}, &report);
    for (const QString& t : std::as_const(report.copied))
        ctx.out << QStringLiteral("%1: copiata").arg(t) << Qt::endl;
    for (const QString& f : std::as_const(report.failed))
        ctx.err << QStringLiteral("%1: NON copiata").arg(f) << Qt::endl;
    if (!report.generation.isEmpty())
        ctx.out << QStringLiteral("Copia completa in %1").arg(QDir::toNativeSeparators(report.generation)) << Qt::endl;
    if (!report.ok())
        return ctx.fail(QStringLiteral("Copia incompleta: %1 tabelle non copiate (vedere %2).")
                            .arg(report.failed.size())
                            .arg(QDir::toNativeSeparators(Mirroring::logFile(s))));
    ctx.out << QStringLiteral("Copia terminata: %1 tabelle in %2.").arg(report.copied.size()).arg(destination) << Qt::endl;
    return 0;
}

int cmdRestore(CliContext& ctx)
{
    const QString from = ctx.take(QStringLiteral("--from")).trimmed();
    const QString target = ctx.take(QStringLiteral("--infobase")).trimmed();
    ctx.out << QStringLiteral("Controllo della copia in %1 ...").arg(QDir::toNativeSeparators(Location::folderPath(from)))
            << Qt::endl;
    const Restore::CopyCheck check = Restore::checkCopy(Location::folderPath(from));
    for (const Restore::TableState& t : check.tables) {
        if (t.problem.isEmpty())
            ctx.out << QStringLiteral("%1: integra, %2 righe").arg(t.table).arg(t.rows) << Qt::endl;
        else
            ctx.err << QStringLiteral("%1: %2").arg(t.table, t.problem) << Qt::endl;
    }
    if (!check.ok()) {
        QString hint;
        if (const QStringList kept = Mirroring::generations(from); !kept.isEmpty())
            hint = QStringLiteral(" Copie complete in %1: la più recente è %2.")
                       .arg(QDir::toNativeSeparators(Mirroring::generationsFolder(from)), QDir::toNativeSeparators(kept.first()));
        return ctx.fail(QStringLiteral("La copia non è utilizzabile: nulla è stato ripristinato.") + hint);
    }
    // The copy's own administrator restores it: the new base holds that copy's users.
    if (auto r = authenticateAdministrator(ctx, [&] { return Restore::copyUsers(Location::folderPath(from)); }); !r)
        return ctx.fail(r.message());
    auto done = Restore::restore(from, target);
    if (!done)
        return ctx.fail(done.message());
    for (const QString& line : std::as_const(done->lines))
        ctx.out << line << Qt::endl;
    ctx.out << QStringLiteral("Base di informazioni ripristinata in %1.").arg(QDir::toNativeSeparators(done->file)) << Qt::endl
            << QStringLiteral("Per usarla indicare la cartella in \"Stazione di Lavoro\" oppure: brivo-cli station "
                              "--infobase %1")
                   .arg(QDir::toNativeSeparators(Location::folderPath(target)))
            << Qt::endl;
    return 0;
}

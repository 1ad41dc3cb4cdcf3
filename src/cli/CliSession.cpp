#include "cli/CliSession.h"

#include "access/Authentication.h"
#include "access/Rights.h"
#include "access/UserAccounts.h"
#include "common/Clock.h"
#include "common/Log.h"
#include "infobase/Location.h"

Result<std::unique_ptr<Session>>
openCliSession(CliContext& ctx, CliUse use, const std::optional<QStringList>& tables, const QString& infoBase)
{
    const QString code = ctx.take(QStringLiteral("--user"));
    const QString passwordFile = ctx.take(QStringLiteral("--password-file"));
    auto session = std::make_unique<Session>(ctx.programFolder);
    if (auto r = session->openStation(); !r)
        return r.error();
    if (!infoBase.trimmed().isEmpty()) {
        const QString ib = infoBase.trimmed();
        session->gs_infopath = Location::isPostgresUri(ib) ? ib : Location::folderPath(ib) + QLatin1Char('/');
    }
    if (auto r = session->openInfoBase(); !r)
        return r.error();
    {
        if (code.trimmed().isEmpty())
            return makeError(ErrorKind::Invalid, QStringLiteral("Indicare l'utente con --user CODICE."));
        auto typed = CliInput::loginPassword(passwordFile, ctx.err);
        if (!typed)
            return typed.error();
        const QString password = typed.value();
        Cursor* users = session->table(Table::USERS);
        const LoginDecision d
            = Authentication::loginExternal(*session->infoBase(), users->rows(), code, password, Clock::now());
        if (d.outcome != LoginDecision::Outcome::Accepted)
            return makeError(ErrorKind::Refused, d.message);
        if (d.mustRenew)
            return makeError(ErrorKind::Refused, Authentication::kRenewByAdministrator);
        if (d.mustChange && use != CliUse::ChangesOwnPassword)
            return makeError(ErrorKind::Refused, Authentication::kChangeWithPasswd);
        session->applyLogin(Authentication::resultOf(d, d.user.trimmed(Field::uname)));
        // A command that may write counts as a live station while it runs, so that a check on another
        // station leaves the base alone meanwhile (its row goes when the session ends). A reader needs
        // no row: during a repair it reads the old or the new file, never half of one.
        if (use != CliUse::ReadsOnly) {
            if (auto r = session->registerLive(); !r)
                return r.error();
        }
        // A hash of older costs is made again now; a failed write leaves it for next time.
        logIfFailed(Authentication::upgradeStoredPassword(*users, d.user.id(), password, Clock::now()), lcCli());
    }
    if (auto r = tables ? session->openTables(*tables) : session->openAllTables(); !r)
        return r.error();
    return session;
}

Result<void> requireRight(const Session& session, int position)
{
    if (session.rights.has(position))
        return {};
    return makeError(ErrorKind::Refused, Rights::refusal(session.gs_username, position));
}

Result<void> requireAdministrator(const Session& session)
{
    if (session.gs_username == UserAccounts::kAdministrator)
        return {};
    return makeError(ErrorKind::Refused, QStringLiteral("Operazione riservata all'utente AMMINISTRATORE."));
}

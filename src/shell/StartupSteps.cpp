#include "shell/StartupSteps.h"

#include "shell/Session.h"

namespace StartupSteps {

LoginOutcome applyLoginResult(Session& session, const QString& loginResult)
{
    const QString r = loginResult.leftJustified(240, QLatin1Char(' '));
    const QChar outcome = r.at(41);
    if (outcome == QLatin1Char('3'))
        return LoginOutcome::Cancelled;
    if (outcome != QLatin1Char('1'))
        return LoginOutcome::Again;
    session.gs_username = r.mid(0, 20).trimmed();
    session.gs_ibcheck = r.at(40) == QLatin1Char('1');
    session.gs_new = r.at(42) == QLatin1Char('1');
    session.gs_modify = r.at(43) == QLatin1Char('1');
    session.gs_kill = r.at(44) == QLatin1Char('1');
    session.gs_ruolo = r.mid(60, 39).trimmed();
    session.gs_sigla = r.mid(119, 10).trimmed();
    session.gs_clist = r.mid(200, 40).trimmed();
    return LoginOutcome::Accepted;
}

void storeLastUser(Session& session)
{
    Cursor* memory = session.table(QStringLiteral("MEMORY"));
    if (!memory || memory->eof())
        return;
    memory->setValue(QStringLiteral("uprofile"), session.gs_ruolo);
    memory->setValue(QStringLiteral("uname"), session.gs_username);
    if (!memory->commit())
        memory->revert();
}

} // namespace StartupSteps

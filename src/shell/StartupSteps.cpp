/*
 * Turns the outcome of a login into session state, then notes the user in the station record.
 */
#include "shell/StartupSteps.h"

#include "access/LoginResult.h"
#include "shell/Session.h"

namespace StartupSteps {

LoginOutcome applyLoginResult(Session& session, const LoginResult& r)
{
    if (r.outcome == ResultOutcome::Cancelled)
        return LoginOutcome::Cancelled;
    // Any outcome but Confirmed or Cancelled asks for another login, with the session untouched.
    if (r.outcome != ResultOutcome::Confirmed)
        return LoginOutcome::Again;
    session.applyLogin(r);
    return LoginOutcome::Accepted;
}

void storeLastUser(Session& session)
{
    // With no open table or no current record there is nowhere to note the user, and the step is
    // skipped.
    Cursor* memory = session.table(Table::MEMORY);
    if (!memory || memory->eof())
        return;
    StationSettings& station = session.stationSettings();
    station.set(Field::uprofile, session.gs_ruolo);
    station.set(Field::uname, session.gs_username);
    if (!station.confirm())
        station.discard(); // silently: the session goes on with the values in memory
}

} // namespace StartupSteps

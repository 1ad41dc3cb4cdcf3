#pragma once

#include "common/Result.h"

#include <QString>

class Session;
struct LoginResult;

// The start-up steps that need no form, in the order the program takes them.
namespace StartupSteps {
enum class LoginOutcome { Accepted, Cancelled, Again };
// Takes the login result into the session when accepted.
LoginOutcome applyLoginResult(Session& session, const LoginResult& r);
// Keeps the accepted user and role in the station record; a failed commit is rolled back silently.
void storeLastUser(Session& session);
} // namespace StartupSteps

#pragma once

#include "shell/Result.h"

#include <QString>

class Session;

// Working environment for the session and, when the login asked for it, the check and rebuild of
// the information base; then every table is opened.
Result<void> SetCustomEnv(Session& session, const QString& xi_ibpath);

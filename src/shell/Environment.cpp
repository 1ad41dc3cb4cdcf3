#include "shell/Environment.h"

#include "shell/Session.h"

Result<void> SetCustomEnv(Session& session, const QString& xi_ibpath)
{
    Q_UNUSED(xi_ibpath);
    return session.openAllTables();
}

#include "shell/Environment.h"

#include "common/Vocabulary.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Session.h"

#include <QLocale>

Result<void> SetCustomEnv(Session& session, const QString& xi_ibpath, const CheckHooks& hooks)
{
    Q_UNUSED(xi_ibpath); // the session's gs_infopath names the same base; a URI is not a folder
    // Dates, numbers and texts are read and written the Italian way for the whole session.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    Support();
    if (session.gs_ibcheck && session.gs_isserver)
        InfoBaseCheck::runAtStartup(session, hooks);
    return session.openAllTables();
}

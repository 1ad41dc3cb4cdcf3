#include "common/Workplace.h"

#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace Workplace {

QString systemUser()
{
#ifdef Q_OS_UNIX
    // The account itself, not what the environment claims: a service may run without USER.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    for (const char* name : { "USER", "USERNAME", "LOGNAME" }) {
        if (const QString v = qEnvironmentVariable(name).trimmed(); !v.isEmpty())
            return v;
    }
    return {};
}

QString userAtHost()
{
    const QString host = QSysInfo::machineHostName();
    const QString user = systemUser();
    return user.isEmpty() ? host : user + QLatin1Char('@') + host;
}

} // namespace Workplace

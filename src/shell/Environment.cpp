#include "shell/Environment.h"

#include "shell/InfoBaseCheck.h"
#include "shell/Session.h"
#include "shell/Vocabulary.h"

#include <QLocale>

const WorkingEnvironment& workingEnvironment()
{
    static const WorkingEnvironment env;
    return env;
}

QString shownDate(const QDate& date)
{
    return date.isValid() ? date.toString(workingEnvironment().dateFormat) : QString();
}

QString shownTime(const QTime& time)
{
    // The C locale's AM and PM whatever the system's language, as the session prints them.
    return time.isValid() ? QLocale::c().toString(time, workingEnvironment().timeFormat) : QString();
}

QString shownStamp(const QDateTime& stamp)
{
    return stamp.isValid() ? QLocale::c().toString(stamp, workingEnvironment().dateTimeFormat) : QString();
}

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

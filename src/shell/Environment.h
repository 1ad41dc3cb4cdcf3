#pragma once

#include "shell/Result.h"

#include <QDateTime>
#include <QString>

#include <functional>

class Session;

// The settings every form of the session works under. Fixed for the whole session.
struct WorkingEnvironment
{
    QString dateFormat = QStringLiteral("dd-MM-yyyy");        // four-digit years, day first
    QString timeFormat = QStringLiteral("hh:mm:ss AP");       // 12-hour clock
    QString dateTimeFormat = QStringLiteral("dd-MM-yyyy hh:mm:ss AP");
    int decimals = 4;            // computed numbers show at least four decimals
    bool deletedHidden = true;   // rows marked deleted are never seen (the cursors' rule)
    bool exactComparison = false; // "=" on texts compares as far as the right-hand text reaches
    bool nearSeek = false;
};
const WorkingEnvironment& workingEnvironment();

// Dates, times and stamps as every form, list, report and command shows them: the session's
// formats above (05-03-2011, 09:30:00 AM). Empty for an invalid value.
QString shownDate(const QDate& date);
QString shownTime(const QTime& time);
QString shownStamp(const QDateTime& stamp);

// Called with a short line of what the check is doing, so a window can keep its progress alive.
using ProgressHook = std::function<void(const QString& line)>;
// Called with the tables done so far and the tables to do.
using TablesHook = std::function<void(int done, int total)>;
// Runs the work it is given and returns once that is done: on a thread of its own while a window
// keeps painting, for instance. Without one the work runs on the caller's thread.
using WorkRunner = std::function<void(const std::function<void()>& work)>;

// How the check of the start-up reports and where it runs. The hooks are called from the thread
// the runner uses.
struct CheckHooks
{
    ProgressHook lines;
    TablesHook tables;
    WorkRunner runner;
};

// Working environment for the session and, when the login asked for it (gs_ibcheck on a server
// station), the check, repair and rebuild of the information base; then every table is opened.
// Errors of the rebuild are recorded by SetErrorMonitor and do not stop it; a failure to open the
// tables afterwards is returned.
Result<void> SetCustomEnv(Session& session, const QString& xi_ibpath, const CheckHooks& hooks = {});

#pragma once

#include "common/Dates.h"
#include "common/Result.h"

#include <QDateTime>
#include <QString>

#include <functional>

class Session;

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

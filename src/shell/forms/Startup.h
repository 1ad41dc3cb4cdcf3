#pragma once

#include "common/Result.h"

#include <QStringList>

class QApplication;
class QWidget;
class Session;

// The desktop program from its first step to the main loop; returns the exit code.
int runBrivo(QApplication& app, QStringList args);

namespace Forms {
// The working environment after the login and, when asked for, the check of the information base,
// run off this thread under the progress message; then every table is opened.
Result<void> setWorkingEnvironment(Session& session, QWidget* parent);
} // namespace Forms

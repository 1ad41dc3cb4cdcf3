#pragma once

#include "common/Result.h"

#include <QString>

class Session;

// The developer's status report of the environment: open tables and settings in force. It never
// holds a secret: no password, digest or database credential is written.
namespace StatusReport {
QString text(const Session& session);
// Writes "infobase.txt" into the developer folder of the program folder; returns the file written.
Result<QString> write(const Session& session);
} // namespace StatusReport

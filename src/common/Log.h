#pragma once

#include "common/Result.h"

#include <QLoggingCategory>
#include <QString>

// One category per floor that has failures to write down (the calculator has none):
// QT_LOGGING_RULES="brivo.infobase.debug=true" and the like pick them.
Q_DECLARE_LOGGING_CATEGORY(lcInfobase)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcAccess)
Q_DECLARE_LOGGING_CATEGORY(lcArchives)
Q_DECLARE_LOGGING_CATEGORY(lcRoster)
Q_DECLARE_LOGGING_CATEGORY(lcReports)
Q_DECLARE_LOGGING_CATEGORY(lcForms)
Q_DECLARE_LOGGING_CATEGORY(lcCli)

// The program's log: brivo.log in the program folder, where the technical cause of every failure a
// user is told about ends up. The file is kept below kFileLimit bytes by turning it into brivo.log.1
// (and .1 into .2, up to kGenerations); it never holds a password, a hash or a digest.
namespace Log {
inline constexpr qint64 kFileLimit = 1024 * 1024;
inline constexpr int kGenerations = 3;

QString fileName(const QString& programFolder);
// Sends every message of the process to brivo.log from now on; messages of the brivo.* categories
// go there only, the others also where they went before. The file is made at the first line, and
// only once the folder holds `onlyBeside` (when given): a folder that is not yet a program folder
// gets nothing. False when the folder is missing: the program works on without a log.
bool open(const QString& programFolder, const QString& onlyBeside = {});
// Back to the handler in use before open(); the file is closed.
void close();
// Removes from a text what must never reach the log: Argon2id strings of the password column.
QString scrubbed(const QString& text);
} // namespace Log

// The one place where a failure shown to the user is written down with its cause, under the
// category of the floor it happened on.
void logFailure(const Error& error, const QLoggingCategory& category);
// A step whose failure the work goes on past (a tidy-up, an order restored, a best effort) is still
// written down, under the category of the floor that took it.
template <typename T> void logIfFailed(const Result<T>& result, const QLoggingCategory& category)
{
    if (!result)
        logFailure(result.error(), category);
}

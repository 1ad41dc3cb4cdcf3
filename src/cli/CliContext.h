#pragma once

#include "common/Result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

// What every command of brivo-cli gets once the checker has accepted its command line: the action
// word ("list", "add"; empty for a command without one), the words after it, the options given,
// the program folder and the two streams. Exit codes: 0 done, 1 refused or failed, 2 wrong usage.
struct CliContext
{
    QString action;
    QStringList args; // the words after the action
    QHash<QString, QString> options;
    QString programFolder;
    QString usageText; // the command's own "Uso: ..." lines
    QTextStream& out;
    QTextStream& err;

    // The value of "--name VALUE" or "--name=VALUE"; empty when absent.
    QString take(const QString& name) const { return options.value(name); }
    // The value, or fallback when the option was not given.
    QString value(const QString& name, const QString& fallback) const { return options.value(name, fallback); }
    bool has(const QString& name) const { return options.contains(name); }
    bool takeFlag(const QString& name) const { return options.contains(name); }
    // The error's message on stderr, its kind, message and cause written to brivo.log; returns 1.
    // A bare message is written down as a refusal.
    int fail(const QString& message);
    int fail(const Error& error);
    int usage(const QString& message); // message and the usage on stderr, returns 2
};

namespace CliInput {
// The most a password file may hold before the line end that closes its lines.
inline constexpr qint64 kPasswordFileLimit = 1024;
// The first `count` lines of the file without their line ends, as if typed in a password box (fewer
// when the file has fewer). Nothing past them is read. False when the file cannot be
// read, or when those lines do not end within the first KiB (a device that never ends among them).
bool readPasswordLines(const QString& file, int count, QStringList& lines, QString& error);
// First line of the file, as above; false when unreadable or too long.
bool readPasswordFile(const QString& file, QString& password, QString& error);
// Asks on the terminal without echo and reads one line of standard input, at most a KiB; refused
// when the line is longer (a stream that never ends).
Result<QString> promptPassword(const QString& prompt, QTextStream& err);
// The login password: the first line of passwordFile when given, else typed at "Chiave di Accesso: ".
Result<QString> loginPassword(const QString& passwordFile, QTextStream& err);
} // namespace CliInput

using CliCommand = int (*)(CliContext&);

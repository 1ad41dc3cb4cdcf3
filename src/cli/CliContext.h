#pragma once

#include "shell/Result.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What every command of brivo-cli gets: its own arguments (command word removed), the program
// folder, and the two streams. Exit codes: 0 done, 1 refused or failed, 2 wrong usage.
struct CliContext
{
    QStringList args;
    QString programFolder;
    QTextStream& out;
    QTextStream& err;

    // "--name VALUE" or "--name=VALUE"; removes it from args. Empty when absent.
    QString take(const QString& name);
    bool has(const QString& name) const;
    bool takeFlag(const QString& name);
    int fail(const QString& message); // message on stderr, returns 1
    int usage(const QString& message); // returns 2
};

namespace CliInput {
// First line of the file without its line end, as if typed in a password box; false when unreadable.
bool readPasswordFile(const QString& file, QString& password, QString& error);
// Asks on the terminal without echo; empty when there is no terminal.
QString promptPassword(const QString& prompt, QTextStream& err);
// The login password: the first line of passwordFile when given, else typed at "Chiave di Accesso: ".
Result<QString> loginPassword(const QString& passwordFile, QTextStream& err);
} // namespace CliInput

using CliCommand = int (*)(CliContext&);

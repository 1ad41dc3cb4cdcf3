#pragma once

#include "cli/CliSyntax.h"

#include <QStringList>
#include <QTextStream>

// brivo-cli without the process around it: arguments after the program name.
int runCli(QStringList args, QTextStream& out, QTextStream& err);

// What runCli checks of a command before any login or file: the command word first, then its words
// and options. False with the Italian reason for a line runCli would refuse with its usage
// (--help and --version, which runCli answers before any command, are not commands here).
bool checkCommandLine(const QStringList& args, CliParsed& parsed, QString& error);

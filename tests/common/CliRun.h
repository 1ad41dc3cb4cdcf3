#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a program run by a test left behind: its exit code (-1 when it crashed or did not end
// within two minutes) and what it wrote on its two outputs.
struct CliRun
{
    int code = -1;
    QString out;
    QString err;
};

// Runs `program` with `args` and `input` on its standard input (closed after it, so a program that
// asks for more reads the end of the input).
CliRun runProgram(const QString& program,
    const QStringList& args,
    const QByteArray& input = {},
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
// brivo-cli of this build.
CliRun runCliProgram(const QStringList& args, const QByteArray& input = {});
// brivo-cli of this build with the program folder `home` (--home first).
CliRun runCliAt(const QString& home, const QStringList& args, const QByteArray& input = {});

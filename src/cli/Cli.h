#pragma once

#include <QStringList>
#include <QTextStream>

// brivo-cli without the process around it: arguments after the program name.
int runCli(QStringList args, QTextStream& out, QTextStream& err);

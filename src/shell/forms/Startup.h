#pragma once

#include <QStringList>

class QApplication;

// The desktop program from its first step to the main loop; returns the exit code.
int runBrivo(QApplication& app, QStringList args);

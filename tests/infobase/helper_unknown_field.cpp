// Reads and writes a field that the worker table does not have, as a misspelt name in the code
// would, and prints what it got back: `null false` when the program goes on.
#include "infobase/Record.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Record worker(&Schema::employee());
    const QVariant read = worker.value(QStringLiteral("ano"));
    const bool written = worker.setValue(QStringLiteral("ano"), 2024);
    QTextStream(stdout) << (read.isValid() ? "valid" : "null") << ' ' << (written ? "true" : "false") << Qt::endl;
    return 0;
}

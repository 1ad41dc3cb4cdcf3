#include "cli/Cli.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("fendra"));
    QCoreApplication::setApplicationName(QStringLiteral("brivo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int rc = runCli(args, out, err);
    out.flush();
    err.flush();
    return rc;
}

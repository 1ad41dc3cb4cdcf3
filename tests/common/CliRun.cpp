/*
 * Starts a program, feeds its input, waits for it and collects what it left; the CLI variants only
 * add the path of the built program and then the home folder, each calling the one before.
 */
#include "CliRun.h"

#include <QProcess>

CliRun
runProgram(const QString& program, const QStringList& args, const QByteArray& input, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (p.waitForStarted() && !input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    CliRun r;
    // A hung program is killed and reaped, leaving code at -1, and whatever it had written is
    // still collected.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.code = p.exitCode();
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

CliRun runCliProgram(const QStringList& args, const QByteArray& input)
{
    return runProgram(QStringLiteral(BRIVO_CLI_PATH), args, input);
}

CliRun runCliAt(const QString& home, const QStringList& args, const QByteArray& input)
{
    return runCliProgram(QStringList { QStringLiteral("--home"), home } + args, input);
}

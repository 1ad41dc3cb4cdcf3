/*
 * Turns a command's failure into stderr text and an exit code, and reads passwords as bounded
 * input from a file or from standard input. loginPassword picks the source: a named file goes
 * through readPasswordFile to readPasswordLines, otherwise promptPassword reads one line with
 * readLimitedLine. Both ways share kPasswordFileLimit, drop trailing carriage returns and end in
 * PasswordHash::normalise, so the login gets its text in the same form from either.
 */
#include "cli/CliContext.h"

#include "access/PasswordHash.h"
#include "common/Log.h"

#include <QFile>

#include <cstdio>
#include <string>
#include <iostream>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

int CliContext::fail(const QString& message) { return fail(makeError(ErrorKind::Refused, message)); }

int CliContext::fail(const Error& error)
{
    logFailure(error, lcCli());
    err << error.message << Qt::endl;
    return 1;
}

int CliContext::usage(const QString& message)
{
    err << message << Qt::endl;
    if (!usageText.isEmpty())
        err << usageText << Qt::endl;
    return 2;
}

namespace CliInput {

bool readPasswordLines(const QString& file, int count, QStringList& lines, QString& error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Impossibile leggere il file della password: %1").arg(file);
        return false;
    }
    // Byte by byte up to the limit: a pipe or a device gives nothing more than was asked for.
    QByteArray head;
    int ends = 0;
    while (ends < count) {
        char c = 0;
        // End of file and a read error both stop here; what was read so far still counts as the
        // last line.
        if (!f.getChar(&c))
            break;
        // Tested before the append, so 1024 bytes pass, line ends included, and the 1025th refuses
        // the file.
        if (head.size() >= kPasswordFileLimit) {
            error = QStringLiteral("Il file della password %1 è troppo lungo: la password va sulla prima riga "
                                   "(al massimo %2 byte).")
                        .arg(file)
                        .arg(kPasswordFileLimit);
            return false;
        }
        head.append(c);
        if (c == '\n')
            ++ends;
    }
    QList<QByteArray> parts = head.split('\n');
    // "a\nb\n" splits into "a", "b" and an empty part, which is dropped; "a\nb" keeps both. An
    // empty file leaves no lines.
    if (head.isEmpty() || head.endsWith('\n'))
        parts.removeLast(); // what follows the last line end is no line
    lines.clear();
    for (QByteArray line : parts.mid(0, count)) {
        while (line.endsWith('\r'))
            line.chop(1);
        lines << PasswordHash::normalise(QString::fromUtf8(line));
    }
    return true;
}

bool readPasswordFile(const QString& file, QString& password, QString& error)
{
    QStringList lines;
    if (!readPasswordLines(file, 1, lines, error))
        return false;
    // An empty file gives an empty password here, not an error.
    password = lines.value(0);
    return true;
}

namespace {
// One line of standard input, at most the limit: a stream that never ends is not read to its end.
bool readLimitedLine(std::string& line)
{
    line.clear();
    // End of input closes the line as a line feed does. On a refusal the rest of the line stays
    // unread.
    for (int c = std::cin.get(); c != EOF && c != '\n'; c = std::cin.get()) {
        if (qint64(line.size()) >= kPasswordFileLimit)
            return false;
        line.push_back(char(c));
    }
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
} // namespace

Result<QString> promptPassword(const QString& prompt, QTextStream& err)
{
    err << prompt << Qt::flush;
    std::string line;
    bool whole = true;
#ifdef Q_OS_WIN
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // Fails for a pipe or a redirected file, so the mode is changed and put back only on a real
    // console.
    const bool console = GetConsoleMode(h, &mode);
    if (console)
        SetConsoleMode(h, mode & ~ENABLE_ECHO_INPUT);
    whole = readLimitedLine(line);
    if (console)
        SetConsoleMode(h, mode);
#else
    termios old {};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    // The result is kept, not returned at once, because the echo must come back on either outcome.
    whole = readLimitedLine(line);
    if (tty)
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
#endif
    // The user's Enter was not echoed, so the line break is written here.
    err << Qt::endl;
    if (!whole)
        return makeError(ErrorKind::Invalid,
            QStringLiteral("La password digitata è troppo lunga (al massimo %1 byte).").arg(kPasswordFileLimit));
    return PasswordHash::normalise(QString::fromStdString(line));
}

Result<QString> loginPassword(const QString& passwordFile, QTextStream& err)
{
    if (passwordFile.isEmpty())
        return promptPassword(QStringLiteral("Chiave di Accesso: "), err);
    QString password;
    QString error;
    if (!readPasswordFile(passwordFile, password, error))
        return makeError(ErrorKind::Io, error);
    return password;
}

} // namespace CliInput

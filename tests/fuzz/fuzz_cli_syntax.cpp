// The command-line checker of brivo-cli on any line: the bytes, split at NUL, are the arguments
// after the program name (UTF-8, as the programs read them). The checker must answer every line
// with a verdict, give a reason for each refusal and pass only clean texts on to a command.
#include "cli/Cli.h"
#include "cli/CliSyntax.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList args;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    for (const char* p = begin; p <= end; ++p) {
        if (p == end || *p == '\0') {
            args << QString::fromUtf8(begin, p - begin);
            begin = p + 1;
        }
    }
    CliParsed parsed;
    QString error;
    if (!checkCommandLine(args, parsed, error)) {
        if (error.isEmpty())
            std::abort(); // a refusal the user is not told the reason of
        return 0;
    }
    for (const QString& w : parsed.words) {
        if (!CliSyntax::isCleanText(w))
            std::abort();
    }
    for (auto it = parsed.options.cbegin(); it != parsed.options.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("--")) || !CliSyntax::isCleanText(it.value()))
            std::abort();
    }
    return 0;
}

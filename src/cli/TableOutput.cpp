/*
 * Turns a command's table into standard output, a text or CSV file, or a workbook. read() has to
 * run first, because write() picks its branch from the format, output and locale stored there. The
 * table comes as two callbacks, and write() calls only the one its branch needs.
 */
#include "cli/TableOutput.h"

#include "common/OutputTarget.h"
#include "common/SavedFile.h"

#include <QDir>
#include <QSaveFile>

bool TableOutput::read(CliContext& ctx, int& exitCode)
{
    format = ctx.value(QStringLiteral("--format"), QStringLiteral("text")).toLower();
    output = ctx.take(QStringLiteral("--output"));
    locale = Spreadsheet::csvLocale(ctx.take(QStringLiteral("--csv-locale")));
    if (xlsx() && output.isEmpty()) {
        exitCode = ctx.usage(QStringLiteral("Con --format xlsx serve --output FILE.xlsx."));
        return false;
    }
    if (ctx.has(QStringLiteral("--csv-locale")) && !csv()) {
        exitCode = ctx.usage(QStringLiteral("--csv-locale vale solo con --format csv."));
        return false;
    }
    return true;
}

int TableOutput::write(CliContext& ctx,
    const std::function<QString()>& text,
    const std::function<QVector<Spreadsheet::Sheet>()>& sheets,
    const QString& written) const
{
    // Asked before either callback runs, so a refused target costs no work on the table.
    if (const QString why = OutputTarget::refusal(output); !why.isEmpty())
        return ctx.fail(makeError(ErrorKind::Refused, why));
    if (xlsx()) {
        if (auto r = Spreadsheet::writeXlsx(sheets(), output); !r)
            return ctx.fail(r.error());
    } else if (output.isEmpty()) {
        ctx.out << text();
        ctx.out.flush();
        return 0;
    } else {
        QSaveFile file(output);
        // The CSV file start goes only into a file; CSV on standard output is the bare text.
        const QByteArray bytes = (csv() ? Spreadsheet::csvFileStart(locale) : QByteArray()) + text().toUtf8();
        // QSaveFile replaces the target at commit, so a failed open or write leaves an earlier
        // file as it was.
        if (!file.open(QIODevice::WriteOnly) || !SavedFile::write(file, bytes) || !SavedFile::commit(file))
            return ctx.fail(makeError(ErrorKind::Io,
                SavedFile::failure(file,
                    output,
                    QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(output))),
                file.errorString()));
    }
    ctx.out << written.arg(QDir::toNativeSeparators(output)) << Qt::endl;
    return 0;
}

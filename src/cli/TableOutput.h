#pragma once

#include "cli/CliContext.h"
#include "reports/Spreadsheet.h"

#include <functional>

// The output options a command that prints a table shares: --format text|csv|xlsx, --output FILE
// and --csv-locale it. A workbook needs a file; the locale speaks only of CSV.
struct TableOutput
{
    QString format; // "text", "csv" or "xlsx"
    QString output; // empty: standard output
    Spreadsheet::CsvLocale locale = Spreadsheet::CsvLocale::Plain;

    // Reads the options; false (with the usage already written, exit code 2) when they do not go together.
    bool read(CliContext& ctx, int& exitCode);
    bool csv() const { return format == QLatin1String("csv"); }
    bool xlsx() const { return format == QLatin1String("xlsx"); }
    // Writes text (text or csv) to standard output or the file, or the sheets as a workbook; says
    // `written` (with %1 the file) when a file was written. The exit code of the command.
    int write(CliContext& ctx,
        const std::function<QString()>& text,
        const std::function<QVector<Spreadsheet::Sheet>()>& sheets,
        const QString& written) const;
};

/*
 * Asks for a file, settles its kind, writes the sheets and tells the outcome. The kind is fixed
 * before the extension is added, because it depends on whether the user typed one. Refusal, CSV
 * and workbook all leave their outcome in one result, so failure and success are each told in one
 * place.
 */
#include "reports/forms/SheetExport.h"

#include "common/OutputTarget.h"
#include "common/SavedFile.h"
#include "common/forms/FileChoice.h"
#include "common/forms/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace SheetExport {

bool run(QWidget* parent,
    const QString& title,
    const QString& suggestedName,
    const QVector<Spreadsheet::Sheet>& sheets,
    Kinds kinds)
{
    const QString workbook = QStringLiteral("Foglio di calcolo (*.xlsx)");
    const QString italianCsv = QStringLiteral("CSV per fogli di calcolo italiani (*.csv)");
    const QString plainCsv = QStringLiteral("CSV con virgola e punto decimale (*.csv)");
    // Qt separates the filters of a file dialog with two semicolons.
    const QString filters = kinds == Kinds::WorkbookOnly
        ? workbook
        : QStringList { workbook, italianCsv, plainCsv }.join(QStringLiteral(";;"));
    QString chosen;
    QString file = FileChoice::save(parent, title, suggestedName + QStringLiteral(".xlsx"), filters, &chosen);
    if (file.isEmpty())
        return false;
    // The name's ending decides; a name without one takes the kind of the filter chosen.
    const QString suffix = QFileInfo(file).suffix().toLower();
    // With CSV allowed, "Turni.csv" is CSV under any filter, while "Turni" is CSV under a CSV
    // filter and becomes "Turni.xlsx" under the workbook one.
    const bool csv
        = kinds != Kinds::WorkbookOnly && (suffix == QLatin1String("csv") || (suffix.isEmpty() && chosen != workbook));
    if (suffix.isEmpty())
        file += csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");

    Result<void> written;
    // Comes first, so a refused file is not even opened.
    if (const QString why = OutputTarget::refusal(file); !why.isEmpty())
        written = makeError(ErrorKind::Refused, why);
    else if (csv) {
        // Plain only when that very filter was chosen: a name ending in .csv typed under the
        // workbook filter gives the Italian form.
        const auto locale = chosen == plainCsv ? Spreadsheet::CsvLocale::Plain : Spreadsheet::CsvLocale::Italian;
        QSaveFile out(file);
        // An empty sheet stands in for an empty list, on which first() must not be called.
        const QByteArray bytes = Spreadsheet::csvFileStart(locale)
            + Spreadsheet::csv(sheets.isEmpty() ? Spreadsheet::Sheet() : sheets.first(), locale).toUtf8();
        // QSaveFile writes to a temporary file and replaces the target at commit, so an existing
        // file survives a failed open or write. The chain stops at the first step that fails.
        if (!out.open(QIODevice::WriteOnly) || !SavedFile::write(out, bytes) || !SavedFile::commit(out))
            written = makeError(ErrorKind::Io,
                SavedFile::failure(
                    out, file, QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(file))),
                out.errorString());
    } else {
        // The workbook receives the full list of sheets, not just the first.
        written = Spreadsheet::writeXlsx(sheets, file);
    }
    if (!written) {
        Messages::failure(parent,
            written.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Esportazione non riuscita."), written.message() });
        return false;
    }
    Messages::show(parent,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Esportazione completata:"), QDir::toNativeSeparators(file) });
    return true;
}

} // namespace SheetExport

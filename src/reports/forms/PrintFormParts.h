#pragma once

#include "reports/forms/ReportOutput.h"

#include <functional>

struct Report;

class QAbstractItemModel;
class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QString;
class QTableView;

// The parts every print form shares: the close, preview and print buttons, and the version label.
namespace PrintFormParts {
// Command1 "Alt+X" closes the form; PreviewInfo "Alt+A" and PrintInfo "Alt+P" call `run`.
QLayout* buttons(QDialog* form, std::function<void(ReportOutput::Target)> run);
// One more command after the print buttons of that row, captioned "Alt+F" with F as its access key.
QPushButton* addButton(QLayout* row, QDialog* form, const QString& name, const QString& caption, const QString& tip);
// ExportSheet "Alt+F" after the print buttons of that row, calling `exportSheet`.
QPushButton* addSheetButton(QLayout* row, QDialog* form, const QString& tip, std::function<void()> exportSheet);
// The report `make` gives, built under the progress window, to the preview or the printer, the
// other windows hidden meanwhile.
void runReport(QDialog* form,
    ReportOutput::Target target,
    const std::function<Report()>& make,
    const QString& vrelease);
// SavePdf "Alt+D" right after the preview and print buttons of that row, calling `save`.
QPushButton* addPdfButton(QLayout* row, QDialog* form, std::function<void()> save);
// The report as a PDF in a file the user chooses (`suggested` proposed, ".pdf" added when the name
// has no suffix), written under the progress window; the outcome is said, `written` naming the file
// with %1. False when the user cancelled or the file was not written.
bool savePdf(QDialog* form,
    const Report& report,
    const QString& suggested,
    const QString& written,
    const QString& vrelease);
QLabel* versionLabel(QDialog* form, const QString& text);
// Modal, above the other windows, closable.
void dress(QDialog* form, const QString& objectName, const QString& caption);
// The report's rows as a read-only grid "Grid", whole rows selected, rows as high as the text.
void showRows(QTableView* grid, QAbstractItemModel* model);
} // namespace PrintFormParts

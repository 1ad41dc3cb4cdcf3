#pragma once

#include "reports/Spreadsheet.h"

class QWidget;

// A table a form hands to a spreadsheet: the user picks the file and its kind (a workbook, CSV for
// Italian spreadsheets, plain CSV); the outcome is told in a message.
namespace SheetExport {
enum class Kinds {
    WorkbookOnly, // several sheets: CSV would hold one of them
    WorkbookOrCsv,
};
// False when the user cancels or the file cannot be written (the failure is shown). A CSV holds the
// first sheet.
bool run(QWidget* parent,
    const QString& title,
    const QString& suggestedName,
    const QVector<Spreadsheet::Sheet>& sheets,
    Kinds kinds);
} // namespace SheetExport

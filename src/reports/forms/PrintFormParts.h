#pragma once

#include "reports/forms/ReportOutput.h"

#include <functional>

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
QLabel* versionLabel(QDialog* form, const QString& text);
// Modal, above the other windows, closable.
void dress(QDialog* form, const QString& objectName, const QString& caption);
// The report's rows as a read-only grid "Grid", whole rows selected, rows as high as the text.
void showRows(QTableView* grid, QAbstractItemModel* model);
} // namespace PrintFormParts

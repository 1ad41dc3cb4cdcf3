#pragma once

class QDialog;
class QPushButton;
class QTableWidget;
class QWidget;

// The shape the card's list dialogs share (Storia, Verifica Turni): a line that says what is listed,
// the table, and the close button at the right, the dialog as wide as its columns within bounds.
namespace ListDialog {
void arrange(QDialog* dialog, QWidget* intro, QTableWidget* table, QPushButton* close);
} // namespace ListDialog

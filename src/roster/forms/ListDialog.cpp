/*
 * Lays out a list dialog from widgets the caller has already made, and sizes it from the table's
 * columns.
 */
#include "roster/forms/ListDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ListDialog {

void arrange(QDialog* dialog, QWidget* intro, QTableWidget* table, QPushButton* close)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(intro);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    // The columns must have their widths by now. A sum of 500 opens at the minimum of 640, one of
    // 1500 at 1100.
    int width = table->verticalHeader()->width() + 40;
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    dialog->resize(std::clamp(width, 640, 1100), 460);
    table->setFocus();
}

} // namespace ListDialog

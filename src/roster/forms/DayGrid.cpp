/*
 * Shows a DayModel as a table that fills its width and height, and decides which gestures open an
 * editor. Editing runs through the view's usual path: the model's flags say whether a cell may
 * open, and DayDelegate builds the editor and writes the result back. openCell and Enter both
 * check those flags before they ask for an editor.
 */
#include "roster/forms/DayGrid.h"

#include "roster/forms/DayDelegate.h"
#include "roster/forms/DayModel.h"

#include <QHeaderView>
#include <QKeyEvent>

DayGrid::DayGrid(DayModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
{
    // The model comes first, because the resize mode of the Day column below needs that section to
    // exist.
    setModel(model);
    // A view does not own its delegate; the grid as parent is what deletes it.
    setItemDelegate(new DayDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    // Rows share the height there is; below their minimum the form scrolls, the grid never does.
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This has to follow the Stretch set for the whole header, which would otherwise take the Day
    // column back in.
    horizontalHeader()->setSectionResizeMode(DayModel::Day, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(DayModel::Day, fontMetrics().horizontalAdvance(QStringLiteral("00 Mm")) + 16);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // Room for the header and 31 rows at their default height: rows of 20 need 620 plus the header
    // and 4 for the frame.
    setMinimumHeight(horizontalHeader()->sizeHint().height() + 31 * verticalHeader()->defaultSectionSize() + 4);
}

QWidget* DayGrid::openCell(int day, int column)
{
    // Days count from 1 and rows from 0, so day 5 is row 4.
    const QModelIndex at = m_model->index(day - 1, column);
    setCurrentIndex(at);
    if (!(m_model->flags(at) & Qt::ItemIsEditable))
        return nullptr;
    edit(at);
    // The delegate names its editor after the cell, so it can also be found as a child, for
    // instance "m05".
    return indexWidget(at) ? indexWidget(at) : findChild<QWidget*>(DayModel::cellName(column, day));
}

void DayGrid::showEditable(bool editable)
{
    // A card being edited reads differently from a card on view.
    if (property("editable").isValid() && property("editable").toBool() == editable)
        return; // a style sheet change re-polishes the whole grid
    setProperty("editable", editable);
    setStyleSheet(editable ? QStringLiteral("QTableView { background-color: rgb(255, 255, 230); }") : QString());
}

void DayGrid::keyPressEvent(QKeyEvent* event)
{
    // While an editor is open, or on a cell that cannot be edited, Enter keeps the table's usual
    // handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && currentIndex().isValid() && (m_model->flags(currentIndex()) & Qt::ItemIsEditable)) {
        edit(currentIndex());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

#pragma once

#include <QStyledItemDelegate>

// Editors of the day cells: a drop-down of the Worker list (no free text, no empty row) for the
// duty slots, a plain line for the day note. Each editor carries its cell's family name ("m05").
class DayDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Roles of the drop-down's rows: the worker's name as the card keeps it (the row's text), and the
    // mark said after it in the list (" (assente)", " (a riposo)", " (già in turno)"), whose reason
    // is the row's tool tip.
    static constexpr int NameRole = Qt::UserRole + 1;
    static constexpr int MarkRole = Qt::UserRole + 2;

    // The cell as the style draws it, then its marks: a lock at the right for a cell the planner
    // keeps, a corner for a wish (red: a day not wanted, blue: a soft wish unmet).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

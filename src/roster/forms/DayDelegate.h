#pragma once

#include <QStyledItemDelegate>

// Editors of the day cells: a drop-down of the Worker list (no free text, no empty row) for the
// duty slots, a plain line for the day note. Each editor carries its cell's family name ("m05").
class DayDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

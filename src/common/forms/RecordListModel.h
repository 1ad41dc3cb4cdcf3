#pragma once

#include "infobase/Record.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>

// A read-only list of records for the forms: one column per field, optionally with the row
// of one record highlighted.
class RecordListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString header;
        std::function<QString(const Record&)> text;
    };

    explicit RecordListModel(QVector<Column> columns, QObject* parent = nullptr);

    void setRows(QVector<Record> rows);
    const QVector<Record>& rows() const { return m_rows; }
    int rowOf(qint64 id) const; // -1 when not listed
    qint64 idAt(int row) const; // 0 outside the list

    // The row shown in `colour`; every other row is white. 0 highlights nothing.
    void setHighlight(qint64 id, const QColor& colour);
    qint64 highlighted() const { return m_highlight; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<Column> m_columns;
    QVector<Record> m_rows;
    qint64 m_highlight = 0;
    QColor m_colour;
};

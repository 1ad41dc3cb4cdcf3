/*
 * Feeds a Qt table view from a vector of records, asking each column's text function for the cell
 * text on demand. setRows replaces the whole list under a model reset, while setHighlight signals
 * only the rows it touches. The highlight is kept as a record id, not as a row number, so it stays
 * with its record when the list is replaced.
 */
#include "common/forms/RecordListModel.h"

RecordListModel::RecordListModel(QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void RecordListModel::setRows(QVector<Record> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RecordListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id() == id)
            return i;
    }
    return -1;
}

qint64 RecordListModel::idAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).id() : 0; }

void RecordListModel::setHighlight(qint64 id, const QColor& colour)
{
    const int before = rowOf(m_highlight);
    m_highlight = id;
    m_colour = colour;
    const int now = rowOf(id);
    // A record that is no longer listed gives -1 and signals nothing, so an old highlight may
    // belong to a list already replaced.
    for (int row : { before, now }) {
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), { Qt::BackgroundRole });
    }
}

// A table has no child rows, so a valid parent gets 0.
int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Record& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(index.column()).text(r);
    case Qt::BackgroundRole:
        if (m_highlight == 0)
            return {};
        return r.id() == m_highlight ? m_colour : QColor(Qt::white);
    default:
        return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns.at(section).header : QVariant();
    return {};
}

/*
 * Presents a set of records as a flat read-only table for a view. setRows() replaces the whole
 * content and the other methods answer from that copy, so later changes in the table show only
 * after another setRows().
 */
#include "access/forms/UserListModel.h"

UserListModel::UserListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void UserListModel::setRows(QVector<Record> rows)
{
    // The swap has to stay between the two reset calls, which tell views that their old indexes
    // are void.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int UserListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id() == id)
            return i;
    }
    return -1;
}

int UserListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UserListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const Record& r = m_rows.at(index.row());
    auto day = [&](const char* f) {
        const QDate d = r.date(QString::fromLatin1(f));
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    switch (index.column()) {
    case Profile:
        return r.trimmed(QStringLiteral("uprofile"));
    case Code:
        return r.trimmed(QStringLiteral("uname"));
    case Sigla:
        return r.trimmed(QStringLiteral("sigla"));
    case From:
        return day("vdal");
    case To:
        return day("val");
    case Name:
        return r.trimmed(QStringLiteral("luname"));
    default:
        return {};
    }
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Same order as the Column enum: a new column needs an entry here, in the enum and in data().
    static const char* const headers[] = {" Profile", " Codice Utente", " Sigla", " Val. Dal", " Val. Al",
                                          " Nome Utente"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QVariant();
}

#pragma once

#include "infobase/Record.h"

#include <QAbstractTableModel>
#include <QVector>

// The users list: one row per record of USERS, in the order given, read-only.
class UserListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Profile, Code, Sigla, From, To, Name, ColumnCount };

    explicit UserListModel(QObject* parent = nullptr);
    void setRows(QVector<Record> rows);
    const Record& row(int r) const { return m_rows.at(r); }
    int rowOf(qint64 id) const; // -1 when absent

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<Record> m_rows;
};

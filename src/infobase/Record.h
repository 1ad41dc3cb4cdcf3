#pragma once

#include "infobase/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <initializer_list>
#include <utility>

// A field name outside its table is a slip of the code, never of the data: it is logged, and it
// stops the program in a debug build and wherever BRIVO_STRICT_NAMES is set (every test run).
void unknownField(const char* where, const TableDef& table, const QString& field);

// One row of a table as the program sees it: values in field order, already converted from storage
// (texts as QString, numbers as qlonglong/double, dates as QDate/QDateTime, invalid when empty).
class Record
{
public:
    Record() = default;
    explicit Record(const TableDef* def);

    const TableDef* def() const { return m_def; }
    bool isNull() const { return m_def == nullptr; }
    qint64 id() const { return m_id; }
    qint64 rowVersion() const { return m_rowVersion; }
    void setId(qint64 id) { m_id = id; }
    void setRowVersion(qint64 v) { m_rowVersion = v; }

    QVariant value(const QString& field) const;
    QVariant value(int index) const { return m_values.value(index); }
    void setValue(int index, const QVariant& v) { m_values[index] = v; }
    bool setValue(const QString& field, const QVariant& v); // false for an unknown field
    // Each field in turn; false at the first that cannot be set (those before it keep their value).
    bool setValues(std::initializer_list<std::pair<QString, QVariant>> values);

    QString text(const QString& field) const; // as stored
    QString trimmed(const QString& field) const; // surrounding blanks removed
    qint64 integer(const QString& field) const;
    double number(const QString& field) const;
    QDate date(const QString& field) const;
    QDateTime dateTime(const QString& field) const;

private:
    const TableDef* m_def = nullptr;
    QVector<QVariant> m_values;
    qint64 m_id = 0;
    qint64 m_rowVersion = 0;
};

#include "infobase/Record.h"

Record::Record(const TableDef* def)
    : m_def(def)
{
    m_values.reserve(def->fields().size());
    for (int i = 0; i < def->fields().size(); ++i)
        m_values.push_back(def->blankValue(i));
}

QVariant Record::value(const QString& field) const
{
    if (!m_def)
        return {};
    const int i = m_def->fieldIndex(field);
    // A name outside the table is a slip of the code, never of the data: the names are Field's.
    Q_ASSERT_X(i >= 0, "Record::value", qPrintable(m_def->name() + QLatin1Char('.') + field));
    return i < 0 ? QVariant() : m_values.at(i);
}

bool Record::setValue(const QString& field, const QVariant& v)
{
    if (!m_def)
        return false;
    const int i = m_def->fieldIndex(field);
    Q_ASSERT_X(i >= 0, "Record::setValue", qPrintable(m_def->name() + QLatin1Char('.') + field));
    if (i < 0)
        return false;
    m_values[i] = v;
    return true;
}

bool Record::setValues(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto& [field, v] : values) {
        if (!setValue(field, v))
            return false;
    }
    return true;
}

QString Record::text(const QString& field) const { return value(field).toString(); }

QString Record::trimmed(const QString& field) const { return value(field).toString().trimmed(); }

qint64 Record::integer(const QString& field) const { return value(field).toLongLong(); }

double Record::number(const QString& field) const { return value(field).toDouble(); }

QDate Record::date(const QString& field) const { return value(field).toDate(); }

QDateTime Record::dateTime(const QString& field) const { return value(field).toDateTime(); }

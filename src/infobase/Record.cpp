/*
 * Holds one row in a vector that runs parallel to the fields of its TableDef. Access by name goes
 * through TableDef::fieldIndex, and the typed getters convert what value() returns. A Record made
 * without a definition answers with invalid values and refuses to be set, without reporting an
 * unknown field.
 */
#include "infobase/Record.h"

#include "common/Log.h"

void unknownField(const char* where, const TableDef& table, const QString& field)
{
#ifdef QT_NO_DEBUG
    // Static, so the variable is read once and a later change to it has no effect on the running
    // process.
    static const bool fatal = qEnvironmentVariableIntValue("BRIVO_STRICT_NAMES") != 0;
#else
    const bool fatal = true;
#endif
    if (fatal)
        qFatal("%s: %s.%s is not a field", where, qPrintable(table.name()), qPrintable(field));
    qCCritical(lcInfobase) << where << table.name() + QLatin1Char('.') + field << "is not a field";
}

Record::Record(const TableDef* def)
    : m_def(def)
{
    // One blank per field keeps both vectors the same length, so an index from fieldIndex is valid
    // in m_values.
    m_values.reserve(def->fields().size());
    for (int i = 0; i < def->fields().size(); ++i)
        m_values.push_back(def->blankValue(i));
}

QVariant Record::value(const QString& field) const
{
    if (!m_def)
        return {};
    const int i = m_def->fieldIndex(field);
    if (i < 0) {
        unknownField("Record::value", *m_def, field);
        return {};
    }
    return m_values.at(i);
}

bool Record::setValue(const QString& field, const QVariant& v)
{
    if (!m_def)
        return false;
    const int i = m_def->fieldIndex(field);
    if (i < 0) {
        unknownField("Record::setValue", *m_def, field);
        return false;
    }
    // The value is stored as given, with no conversion to the field's type.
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

// A value that cannot be converted gives 0, the same as a blank number.
qint64 Record::integer(const QString& field) const { return value(field).toLongLong(); }

double Record::number(const QString& field) const { return value(field).toDouble(); }

QDate Record::date(const QString& field) const { return value(field).toDate(); }

QDateTime Record::dateTime(const QString& field) const { return value(field).toDateTime(); }

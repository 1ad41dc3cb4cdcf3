/*
 * Edits the single gmemory record in one buffered edit. The constructor opens the edit, set() and
 * setShiftTime() write into the buffer, and a successful confirm(), discard() or save() ends it by
 * clearing m_edit, after which set() answers false. The static readers work on any record and need
 * no editor.
 */
#include "archives/GlobalOptions.h"

#include "infobase/Cursor.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"

GlobalOptions::GlobalOptions(Cursor& gmemory)
    : m_gmemory(gmemory)
{
    m_gmemory.first();
    m_edit.emplace(m_gmemory);
    // Appended after the edit is opened, so the new row belongs to it and goes when the edit is
    // dropped.
    if (m_gmemory.eof())
        m_gmemory.append();
}

GlobalOptions::~GlobalOptions() = default;

const Record& GlobalOptions::record() const { return m_gmemory.record(); }

QString GlobalOptions::text(const QString& field) const { return m_gmemory.trimmed(field); }

double GlobalOptions::value(const QString& field) const { return m_gmemory.record().number(field); }

bool GlobalOptions::set(const QString& field, const QVariant& value)
{
    return m_edit && m_gmemory.setValue(field, value);
}

bool GlobalOptions::setShiftTime(const QString& field, QTime time)
{
    return time.isValid() && set(field, ShiftTimes::shown(time));
}

Result<void> GlobalOptions::confirm()
{
    // Once the edit is over there is nothing left to write, which counts as success.
    if (!m_edit)
        return {};
    if (auto r = m_edit->commit(); !r)
        return r;
    m_edit.reset();
    m_gmemory.first();
    return {};
}

void GlobalOptions::discard()
{
    m_edit.reset();
    m_gmemory.first();
}

Result<void> GlobalOptions::save()
{
    auto r = confirm();
    if (!r)
        discard();
    return r;
}

int GlobalOptions::maxNights(const Record& gmemory)
{
    if (gmemory.isNull() || gmemory.def()->fieldIndex(Field::maxnotti) < 0)
        return kDefaultMaxNights;
    const qint64 n = gmemory.integer(Field::maxnotti);
    // A number outside 1 to 31, such as 0 or 40, gives the default.
    return n >= 1 && n <= 31 ? int(n) : kDefaultMaxNights;
}

namespace {

QTime readTime(const Record& gmemory, const QString& field, QTime fallback)
{
    if (gmemory.isNull())
        return fallback;
    const QTime t = ShiftTimes::parse(gmemory.trimmed(field));
    return t.isValid() ? t : fallback;
}

} // namespace

QTime GlobalOptions::nightStart(const Record& gmemory)
{
    return readTime(gmemory, Field::ti_fnot, defaultNightStart());
}

QTime GlobalOptions::nightEnd(const Record& gmemory) { return readTime(gmemory, Field::tf_fnot, defaultNightEnd()); }

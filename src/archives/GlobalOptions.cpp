/*
 * Edits the one options record through a single edit, opened by the constructor and closed by a
 * successful confirm() or by discard(), after which set() answers false.
 */
#include "archives/GlobalOptions.h"

#include "infobase/Cursor.h"

GlobalOptions::GlobalOptions(Cursor& gmemory)
    : m_gmemory(gmemory)
{
    m_gmemory.first();
    // Opened before the append, so that a record added here is part of the edit.
    m_edit.emplace(m_gmemory);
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
    if (!m_edit)
        return {};
    // A failed commit returns with m_edit still set, so the values typed stay and confirm() can be
    // tried again.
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

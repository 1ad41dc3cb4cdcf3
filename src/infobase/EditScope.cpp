/*
 * Begins a database transaction on construction and closes it through a successful commit or a
 * rollback, with m_open barring a second close.
 */
#include "infobase/EditScope.h"

#include "infobase/Cursor.h"
#include "infobase/Database.h"

EditScope::EditScope(Cursor& own)
    : m_own(own)
    , m_db(*own.database())
{
    m_db.beginTransaction();
}

EditScope::~EditScope() { rollback(); }

Result<void> EditScope::commit(const QString& assignCode) { return commit(assignCode, {}); }

Result<void> EditScope::commit(const QString& assignCode, const std::function<Result<void>()>& insideWrite)
{
    if (!m_open)
        return makeError(ErrorKind::Database, QStringLiteral("Errore interno: modifica già chiusa."));
    auto r = m_own.commit(assignCode, insideWrite);
    // On failure m_open stays set, so the destructor still rolls the changes back.
    if (!r)
        return r;
    m_open = false;
    m_db.endTransaction();
    return {};
}

void EditScope::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_db.rollback(m_own);
}

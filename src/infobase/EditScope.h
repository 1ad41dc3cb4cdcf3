#pragma once

#include "common/Result.h"

#include <QString>

#include <functional>

class Cursor;
class Database;

// One logical edit of a cursor's buffer, as an editor holds it while a person types: it opens the
// session's transaction level when made and closes it exactly once, by commit() or, when that
// never succeeds, by dropping what its cursor buffered as it goes away. Another editor's buffer
// (the card under a dialog opened from the menu) is never touched.
class EditScope
{
public:
    explicit EditScope(Cursor& own);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

    bool isOpen() const { return m_open; }
    Cursor& cursor() const { return m_own; }

    // Writes the buffer. On success the scope is closed; on failure it stays open with the edits
    // kept, so the person may try again or cancel.
    Result<void> commit(const QString& assignCode = {});
    Result<void> commit(const QString& assignCode, const std::function<Result<void>()>& insideWrite);
    // Drops the cursor's buffer and closes the scope.
    void rollback();

private:
    Cursor& m_own;
    Database& m_db;
    bool m_open = true;
};

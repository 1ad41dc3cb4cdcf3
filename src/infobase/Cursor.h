#pragma once

#include "common/Result.h"
#include "infobase/Record.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

class Database;

// An ordered, buffered view of one table, as a form uses it: a record pointer with begin/end states,
// skip, go-to and seek on a tag. Edits, appends and delete marks stay in the buffer until commit(),
// which writes them in one short transaction and fails as a whole when another station changed or
// deleted a buffered row meanwhile. Deleted rows are never seen.
class Cursor
{
public:
    Cursor(Database& db, const QString& table);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const TableDef& def() const { return *m_def; }
    Database* database() const { return m_db; }

    // Loads the order afresh from the database; keeps the current row when it is still there,
    // otherwise goes to the first row.
    Result<void> open(const QString& tag = {}, bool descending = false);
    Result<void> setOrder(const QString& tag, bool descending = false);
    Result<void> requery() { return setOrder(m_tag, m_descending); }
    const QString& order() const { return m_tag; }
    bool descending() const { return m_descending; }

    int count() const { return static_cast<int>(m_order.size()); }
    bool isEmpty() const { return m_order.isEmpty(); }
    bool bof() const { return m_bof; }
    bool eof() const { return m_index >= count(); }
    int position() const { return eof() ? 0 : m_index + 1; } // 1-based place in the current order
    qint64 recno() const; // id of the current row; 0 at end of table

    // Movement re-reads the row it lands on, so another station's committed change shows.
    void first();
    void last();
    void skip(int n = 1); // before the first: bof(), stays on the first; past the last: eof()
    bool goTo(qint64 id); // false when no visible row has that id (the pointer does not move)
    void goEof();

    enum class Match { Prefix, Exact };
    // Searches the current tag from the first row: Prefix finds the first key that begins with `key`.
    // Without `near` a failed seek goes to end of table; with it, to the first key after `key`.
    bool seek(const QString& key, Match match = Match::Prefix, bool near = false);

    // The current row: buffered values when it has pending changes; a blank record at end of table.
    const Record& record() const;
    QVariant value(const QString& field) const { return record().value(field); }
    QString trimmed(const QString& field) const { return record().trimmed(field); }

    bool setValue(const QString& field, const QVariant& v); // false at eof or unknown field
    // Each field in turn; false at the first that cannot be set (those before it stay buffered).
    bool setValues(std::initializer_list<std::pair<QString, QVariant>> values);
    void append(); // a blank row becomes current
    bool markDeleted(); // the current row leaves the order; the pointer stays on the next row
    bool isModified() const { return !m_buffer.isEmpty(); }
    bool isModified(qint64 id) const { return m_buffer.contains(id); }

    // Commits every buffered change. `assignCode`, when given, names an integer field that appended
    // rows get as max+1 of the rows not deleted, computed under a whole-table lock inside the write.
    Result<void> commit(const QString& assignCode = {});
    // The same with work run inside the write, after the table is locked and the new codes given
    // (buffered() shows them) and before the rows are written, so that what it reads cannot change
    // meanwhile (a uniqueness rule the tags do not enforce) and what it writes beside the rows
    // stands or falls with them. An error from it fails the commit with that error.
    Result<void> commit(const QString& assignCode, const std::function<Result<void>()>& insideWrite);
    void revert(); // drops the buffer; appended rows vanish
    // The rows the next commit writes (deletions aside), in the order their first change came.
    QVector<Record> buffered() const;

    // Every visible row in the current order, buffered values included (for lists and reports).
    QVector<Record> rows() const;

private:
    friend class Database;
    void dbGone() { m_db = nullptr; }

    struct Entry
    {
        qint64 id;
        QString key;
    };
    enum class State { Modified, Appended, Deleted };
    struct Buffered
    {
        Record record;
        State state = State::Modified;
        QVector<int> dirty;
    };

    void sortOrder();
    void load(); // the current row from the database unless buffered
    QString keyOf(const Record& r) const;
    int indexOf(qint64 id) const;

    Database* m_db;
    const TableDef* m_def;
    QString m_tag;
    bool m_descending = false;
    QVector<Entry> m_order;
    int m_index = 0;
    bool m_bof = true;
    Record m_current;
    Record m_blank;
    QHash<qint64, Buffered> m_buffer;
    QVector<qint64> m_bufferOrder; // ids in the order their first change came
    qint64 m_nextTempId = -1;
};

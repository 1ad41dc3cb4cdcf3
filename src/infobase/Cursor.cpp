/*
 * Keeps a table's rows as a sorted list of id and key pairs, with an index into it as the record
 * pointer and a buffer of pending changes looked up by id. setOrder() builds the list, load()
 * reads the row under the pointer, and record() prefers the buffered copy to the one read. Nothing
 * reaches the table before commit(), which replays the buffer in one write and then turns
 * temporary ids into stored ones. The list is empty until the cursor is opened.
 */
#include "infobase/Cursor.h"

#include "common/Log.h"
#include "infobase/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

Cursor::Cursor(Database& db, const QString& table)
    : m_db(&db)
    , m_def(db.table(table))
{
    Q_ASSERT_X(m_def, "Cursor", "unknown table");
    m_blank = Record(m_def);
    m_current = m_blank;
    // The database keeps this pointer so that, if it is destroyed first, it can clear m_db; the
    // destructor then has nothing to detach from.
    m_db->attach(this);
}

Cursor::~Cursor()
{
    if (m_db)
        m_db->detach(this);
}

QString Cursor::keyOf(const Record& r) const
{
    // Without a tag each row gets the same empty key, so sortOrder() falls back on the id alone.
    if (m_tag.isEmpty())
        return {};
    const TagDef* t = m_def->tag(m_tag);
    return t ? t->key(r) : QString();
}

Result<void> Cursor::open(const QString& tag, bool descending) { return setOrder(tag, descending); }

Result<void> Cursor::setOrder(const QString& tag, bool descending)
{
    if (!m_db)
        return makeError(ErrorKind::Database, QStringLiteral("Base di informazioni chiusa."));
    if (!tag.isEmpty() && !m_def->tag(tag))
        return makeError(ErrorKind::NotFound, QStringLiteral("Indice sconosciuto: %1").arg(tag));
    // Both are read from the old order before it is replaced. An order still empty does not count
    // as end of table, so a first opening lands on the first row instead of past the last.
    const qint64 keep = recno();
    const bool wasEof = eof() && !m_order.isEmpty();
    m_tag = tag;
    m_descending = descending;

    // Read only what the order needs: ids and the key fields. Rows are read whole when visited.
    QStringList cols { QStringLiteral("id") };
    QVector<int> keyFields;
    if (const TagDef* t = m_def->tag(m_tag)) {
        for (const QString& f : t->fields) {
            cols << Database::quoted(f);
            keyFields << m_def->fieldIndex(f);
        }
    }
    QSqlQuery q(m_db->sql());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE deleted = 0")
                    .arg(cols.join(QStringLiteral(", ")), Database::quoted(m_def->name()))))
        return makeError(ErrorKind::Database,
            QStringLiteral("Lettura della tabella %1 non riuscita.").arg(m_def->name()),
            q.lastError().text());
    QVector<Entry> order;
    // One record serves for all the keys: just the tag's fields are filled, again for each row.
    // Column 0 is the id, so key field i comes from column i + 1.
    Record partial(m_def);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (m_buffer.contains(id))
            continue; // buffered rows are added below with their pending values
        for (int i = 0; i < keyFields.size(); ++i)
            partial.setValue(
                keyFields.at(i), Database::fromStorage(m_def->field(keyFields.at(i)).type, q.value(i + 1)));
        order.push_back({ id, keyOf(partial) });
    }
    q.finish();
    // Buffered rows come from memory, without asking whether they are still stored: one deleted by
    // another station stays in view until commit() meets the conflict.
    for (qint64 id : std::as_const(m_bufferOrder)) {
        const Buffered& b = m_buffer.value(id);
        if (b.state != State::Deleted)
            order.push_back({ id, keyOf(b.record) });
    }
    m_order = std::move(order);
    sortOrder();

    // An appended row has a negative id, so the test is for nonzero, not for positive: the pointer
    // stays on it through a requery.
    const int at = keep != 0 ? indexOf(keep) : -1;
    if (at >= 0)
        m_index = at;
    else if (wasEof)
        m_index = count();
    else
        m_index = 0;
    m_bof = m_order.isEmpty();
    load();
    return {};
}

void Cursor::sortOrder()
{
    // Appended rows carry negative ids until stored: they sort after stored rows with the same key.
    auto rank = [](qint64 id) { return id < 0 ? std::numeric_limits<qint64>::max() + id : id; };
    // Descending turns round the key and the tie alike: with equal keys, ids 3 and 8 come as 8, 3.
    const bool desc = m_descending;
    const auto before = [&](const Entry& a, const Entry& b) {
        if (a.key != b.key)
            return desc ? b.key < a.key : a.key < b.key;
        return desc ? rank(b.id) < rank(a.id) : rank(a.id) < rank(b.id);
    };
    // After most commits nothing has moved: one look is cheaper than a sort.
    if (!std::is_sorted(m_order.begin(), m_order.end(), before))
        std::stable_sort(m_order.begin(), m_order.end(), before);
}

int Cursor::indexOf(qint64 id) const
{
    for (int i = 0; i < m_order.size(); ++i) {
        if (m_order.at(i).id == id)
            return i;
    }
    return -1;
}

qint64 Cursor::recno() const { return eof() ? 0 : m_order.at(m_index).id; }

void Cursor::load()
{
    // When an entry is removed the next one slides into its place, so the same index is tried
    // again. With ids 5, 6, 7 and the pointer on 6, deleted elsewhere, the order becomes 5, 7 and
    // index 1 is row 7.
    while (!eof()) {
        const qint64 id = m_order.at(m_index).id;
        if (m_buffer.contains(id) || !m_db)
            return;
        auto row = m_db->readRow(*m_def, id);
        if (row) {
            m_current = row.value();
            return;
        }
        if (row.kind() != ErrorKind::NotFound) {
            // Keep the last known values rather than losing the pointer on a transient read error.
            return;
        }
        // Deleted by another station since the order was read: it leaves the order.
        m_order.removeAt(m_index);
    }
    m_current = m_blank;
}

void Cursor::first()
{
    m_index = 0;
    m_bof = m_order.isEmpty();
    load();
}

void Cursor::last()
{
    m_index = m_order.isEmpty() ? 0 : count() - 1;
    m_bof = m_order.isEmpty();
    load();
}

void Cursor::goEof()
{
    m_index = count();
    m_bof = m_order.isEmpty();
    m_current = m_blank;
}

void Cursor::skip(int n)
{
    // Three rows, pointer at index 1: skip(5) gives min(3, 6) = 3, end of table; skip(-1) gives
    // index 0 with bof() false; skip(-2) would give -1, so it stays at 0 and sets bof(). From the
    // end, skip(-1) comes to the last row.
    if (n >= 0) {
        m_index = std::min(count(), m_index + n);
        m_bof = m_order.isEmpty();
    } else if (m_index + n < 0) {
        m_index = 0;
        m_bof = true;
    } else {
        m_index += n;
        m_bof = false;
    }
    load();
}

bool Cursor::goTo(qint64 id)
{
    const int at = indexOf(id);
    if (at < 0)
        return false;
    m_index = at;
    m_bof = false;
    load();
    return true;
}

bool Cursor::seek(const QString& key, Match match, bool near)
{
    for (int i = 0; i < m_order.size(); ++i) {
        const QString& k = m_order.at(i).key;
        if (match == Match::Exact ? k == key : k.startsWith(key)) {
            m_index = i;
            m_bof = false;
            load();
            return true;
        }
    }
    int at = count();
    // The comparison turns round when descending, so the row found is the next one along the
    // order. With ascending keys A and C, seeking B puts the pointer on C, but the answer is still
    // false.
    if (near) {
        for (int i = 0; i < m_order.size(); ++i) {
            const QString& k = m_order.at(i).key;
            if (m_descending ? k < key : k > key) {
                at = i;
                break;
            }
        }
    }
    m_index = at;
    m_bof = false;
    load();
    return false;
}

// The reference points into the buffer or to m_current, and both change with edits and movement: a
// caller that wants to keep the values must copy the record.
const Record& Cursor::record() const
{
    if (eof())
        return m_blank;
    const qint64 id = m_order.at(m_index).id;
    auto it = m_buffer.constFind(id);
    return it != m_buffer.constEnd() ? it->record : m_current;
}

bool Cursor::setValues(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto& [field, v] : values) {
        if (!setValue(field, v))
            return false;
    }
    return true;
}

bool Cursor::setValue(const QString& field, const QVariant& v)
{
    const int f = m_def->fieldIndex(field);
    if (f < 0)
        unknownField("Cursor::setValue", *m_def, field);
    if (f < 0 || eof())
        return false;
    const qint64 id = m_order.at(m_index).id;
    auto it = m_buffer.find(id);
    // The first change copies the row as last read, its version included; commit() compares that
    // version with the stored one to notice another station's change.
    if (it == m_buffer.end()) {
        it = m_buffer.insert(id, Buffered { m_current, State::Modified, {} });
        m_bufferOrder.push_back(id);
    }
    it->record.setValue(f, v);
    if (!it->dirty.contains(f))
        it->dirty.push_back(f);
    if (m_def->tag(m_tag) && m_def->tag(m_tag)->fields.contains(field)) {
        // A key field changed: the row takes its new place, the pointer follows it.
        m_order[m_index].key = keyOf(it->record);
        sortOrder();
        m_index = indexOf(id);
    }
    return true;
}

void Cursor::append()
{
    // Temporary ids count down and are not used again after a commit or revert. The blank row is
    // sorted in by its blank key and moves when setValue() fills the tag's fields; left untouched,
    // it is still inserted at commit.
    const qint64 id = m_nextTempId--;
    Record r(m_def);
    r.setId(id);
    m_buffer.insert(id, Buffered { r, State::Appended, {} });
    m_bufferOrder.push_back(id);
    m_order.push_back({ id, keyOf(r) });
    sortOrder();
    m_index = indexOf(id);
    m_bof = false;
}

bool Cursor::markDeleted()
{
    if (eof())
        return false;
    const qint64 id = m_order.at(m_index).id;
    auto it = m_buffer.find(id);
    // An appended row just leaves the buffer, for the table has nothing to delete. A stored one
    // keeps its record, because the delete mark is written against the row version in it.
    if (it == m_buffer.end()) {
        m_buffer.insert(id, Buffered { m_current, State::Deleted, {} });
        m_bufferOrder.push_back(id);
    } else if (it->state == State::Appended) {
        m_buffer.erase(it);
        m_bufferOrder.removeAll(id);
    } else {
        it->state = State::Deleted;
    }
    m_order.removeAt(m_index);
    load();
    return true;
}

QVector<Record> Cursor::buffered() const
{
    QVector<Record> out;
    for (qint64 id : m_bufferOrder) {
        if (m_buffer.value(id).state != State::Deleted)
            out.push_back(m_buffer.value(id).record);
    }
    return out;
}

void Cursor::revert()
{
    if (m_buffer.isEmpty())
        return;
    const qint64 keep = recno();
    m_buffer.clear();
    m_bufferOrder.clear();
    // Appended rows vanish; rows marked deleted come back; keys return to their stored values.
    if (m_db)
        logIfFailed(setOrder(m_tag, m_descending), lcInfobase());
    if (keep > 0)
        goTo(keep);
}

QVector<Record> Cursor::rows() const
{
    QVector<Record> out;
    out.reserve(m_order.size());
    // One read of the table, then the cursor's order with buffered values in place.
    QHash<qint64, Record> stored;
    if (m_db) {
        auto all = m_db->selectAll(m_def->name());
        if (all) {
            for (const Record& r : all.value())
                stored.insert(r.id(), r);
        }
    }
    // Rows that another station deleted since the order was read are passed over; rows it added
    // are not in the order yet and wait for a requery.
    for (const Entry& e : m_order) {
        if (auto it = m_buffer.constFind(e.id); it != m_buffer.constEnd())
            out.push_back(it->record);
        else if (auto st = stored.constFind(e.id); st != stored.constEnd())
            out.push_back(st.value());
    }
    return out;
}

Result<void> Cursor::commit(const QString& assignCode) { return commit(assignCode, {}); }

Result<void> Cursor::commit(const QString& assignCode, const std::function<Result<void>()>& insideWrite)
{
    if (!m_db)
        return makeError(ErrorKind::Database, QStringLiteral("Base di informazioni chiusa."));
    if (m_buffer.isEmpty())
        return {};
    const int codeField = assignCode.isEmpty() ? -1 : m_def->fieldIndex(assignCode);
    const bool lockTable = codeField >= 0 || insideWrite;
    if (auto r = m_db->beginWrite(lockTable ? QStringList { m_def->name() } : QStringList {}); !r)
        return r;

    QVector<qint64> assigned; // appended rows whose code this commit gave, reset if it fails
    // The buffer stays, so the commit can be tried again. The codes go back to 0 because another
    // station may take those numbers meanwhile, and a row with a nonzero code would not be given a
    // new one.
    auto fail = [&](const Error& e) -> Result<void> {
        m_db->rollbackWrite();
        for (qint64 id : std::as_const(assigned))
            m_buffer[id].record.setValue(codeField, qlonglong(0));
        return e;
    };

    if (codeField >= 0) {
        // The new code is read and written while the table is locked (on SQLite the whole file is,
        // from BEGIN IMMEDIATE), so two stations can never take the same one.
        auto max = m_db->scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE deleted = 0")
                                    .arg(Database::quoted(assignCode), Database::quoted(m_def->name())));
        if (!max)
            return fail(max.error());
        // With 41 the highest stored code, two appended rows with code 0 get 42 and 43 in the
        // order they were appended; one that brings its own code keeps it. An empty table gives 0,
        // so the first code is 1.
        qint64 next = max.value().toLongLong();
        for (qint64 id : std::as_const(m_bufferOrder)) {
            Buffered& b = m_buffer[id];
            if (b.state == State::Appended && b.record.value(codeField).toLongLong() == 0) {
                b.record.setValue(codeField, ++next);
                assigned.push_back(id);
            }
        }
    }

    // After the codes, so that what is written beside a new row can name it; before the rows, so that
    // it still reads them as stored.
    if (insideWrite) {
        if (auto r = insideWrite(); !r)
            return fail(r.error());
    }

    QHash<qint64, qint64> newIds;
    for (qint64 id : std::as_const(m_bufferOrder)) {
        const Buffered& b = m_buffer.value(id);
        switch (b.state) {
        case State::Modified: {
            if (b.dirty.isEmpty())
                break;
            auto n = m_db->updateRow(*m_def, id, b.record.rowVersion(), b.dirty, b.record);
            if (!n)
                return fail(n.error());
            // The update asks for the version that was read. If that was 3 and another station has
            // since saved, the row is at 4, nothing matches, and the whole commit is undone, rows
            // already written included.
            if (n.value() == 0)
                return fail(makeError(ErrorKind::Conflict,
                    QStringLiteral("La scheda è stata modificata o eliminata da un'altra stazione."),
                    QStringLiteral("%1 id %2 rowversion %3").arg(m_def->name()).arg(id).arg(b.record.rowVersion())));
            break;
        }
        case State::Appended: {
            auto newId = m_db->insertRow(b.record);
            if (!newId)
                return fail(newId.error());
            newIds.insert(id, newId.value());
            break;
        }
        case State::Deleted: {
            auto n = m_db->markDeletedRow(*m_def, id, b.record.rowVersion());
            if (!n)
                return fail(n.error());
            if (n.value() == 0)
                return fail(makeError(ErrorKind::Conflict,
                    QStringLiteral("La scheda è stata modificata o eliminata da un'altra stazione."),
                    QStringLiteral("%1 id %2").arg(m_def->name()).arg(id)));
            break;
        }
        }
    }
    // commitWrite() rolls back by itself when it fails, so just the codes are left to undo here.
    if (auto r = m_db->commitWrite(); !r) {
        for (qint64 id : std::as_const(assigned))
            m_buffer[id].record.setValue(codeField, qlonglong(0));
        return r;
    }

    // Stored: the order takes the real ids and the keys of the values written (a code assigned
    // here included); the pointer stays on its row.
    for (Entry& e : m_order) {
        // The key is made before the id changes, as the buffer still knows an appended row by its
        // temporary id.
        if (auto b = m_buffer.constFind(e.id); b != m_buffer.constEnd())
            e.key = keyOf(b->record);
        if (auto it = newIds.constFind(e.id); it != newIds.constEnd())
            e.id = it.value();
    }
    const qint64 current = eof() ? 0 : m_order.at(m_index).id;
    // The row just written is known exactly (its version matched): no need to read it back.
    Record written;
    for (auto it = m_buffer.cbegin(); it != m_buffer.cend(); ++it) {
        const qint64 id = newIds.value(it.key(), it.key());
        if (id == current && it->state != State::Deleted) {
            written = it->record;
            written.setId(id);
            // An inserted row starts at version 1 and an update adds 1, so a row read at 3 is now
            // at 4. Left at 3, it would make the next commit of this row look like a conflict.
            written.setRowVersion(
                it->state == State::Appended ? 1 : it->record.rowVersion() + (it->dirty.isEmpty() ? 0 : 1));
        }
    }
    // Emptied before load(), which does not read a row that is still buffered.
    m_buffer.clear();
    m_bufferOrder.clear();
    sortOrder();
    if (current != 0)
        m_index = indexOf(current);
    if (!written.isNull())
        m_current = written;
    else
        load();
    return {};
}

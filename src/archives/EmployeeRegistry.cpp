/*
 * Moves through the workers and edits them on a cursor owned by the caller. An edit begins with
 * beginAdding or beginEditing, takes values through the setters and ends with save or cancel;
 * moving between modes this way keeps one edit open at a time. The worker's fields sit in the
 * cursor's buffer, while his weekly cycle and limits are drafts held here. save, addAll and
 * removeCurrent write these companion records inside the commit of the worker's row, so they
 * succeed or fail together.
 */
#include "archives/EmployeeRegistry.h"

#include "archives/AbsenceArchive.h"
#include "archives/WishArchive.h"
#include "archives/WorkerTokens.h"
#include "common/Clock.h"
#include "common/Log.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"

namespace {
const QString kCodice = Field::codice;
const QString kByCode = QStringLiteral("v1");
const QString kByName = QStringLiteral("v2");

Error refused() { return makeError(ErrorKind::Refused, QStringLiteral("Operazione non consentita all'utente.")); }
} // namespace

EmployeeRegistry::EmployeeRegistry(Cursor& employee)
    : m_employee(employee)
{
}

// An edit still open when the registry goes is dropped by its scope, never left half-written.
EmployeeRegistry::~EmployeeRegistry() = default;

bool EmployeeRegistry::hasWorker() const { return !m_employee.eof(); }

const Record& EmployeeRegistry::worker() const { return m_employee.record(); }

// Surname and name are joined without a separator and in upper case, the case findFrom also uses
// for its search text.
QString EmployeeRegistry::nameKey() const
{
    return m_employee.trimmed(Field::tcognome).toUpper() + m_employee.trimmed(Field::tnome).toUpper();
}

// A failed change of order is only logged, and the move goes on in the order the cursor has.
EmployeeRegistry::Move EmployeeRegistry::previous()
{
    if (m_employee.order() != kByCode)
        logIfFailed(m_employee.setOrder(kByCode), lcArchives());
    if (m_employee.bof())
        return Move::FirstWorker;
    m_employee.skip(-1);
    return Move::Moved;
}

EmployeeRegistry::Move EmployeeRegistry::next()
{
    // Past the last worker the last one stays shown.
    if (m_employee.eof()) {
        m_employee.skip(-1);
        return Move::LastWorker;
    }
    m_employee.skip(1);
    // The end is noticed only after stepping past the last worker, so the step is taken back to
    // keep a worker current.
    if (m_employee.eof()) {
        m_employee.skip(-1);
        return Move::LastWorker;
    }
    return Move::Moved;
}

// Does nothing during an edit, so the cursor is not repositioned under a buffered row.
void EmployeeRegistry::reread()
{
    if (m_mode != Mode::Looking)
        return;
    if (const qint64 id = m_employee.recno(); id > 0)
        m_employee.goTo(id);
}

// Null text goes straight to the first worker, and so does text that matches nobody. The name
// order stays in force afterwards; previous sets the code order again.
void EmployeeRegistry::findFrom(const QString& text)
{
    logIfFailed(m_employee.setOrder(kByName), lcArchives());
    if (text.isNull() || !m_employee.seek(text.trimmed().toUpper(), Cursor::Match::Prefix))
        m_employee.first();
}

// The prefix is used as given and the order is not set here, so the caller passes upper case and
// calls findFrom first.
bool EmployeeRegistry::seekName(const QString& prefix)
{
    // Taken before the seek, which may move the cursor even when it finds nothing.
    const qint64 at = m_employee.recno();
    if (m_employee.seek(prefix, Cursor::Match::Prefix))
        return true;
    // No match: the worker the list shows stays current, so ENTER confirms what is highlighted.
    if (at > 0)
        m_employee.goTo(at);
    else
        m_employee.goEof();
    return false;
}

Result<void> EmployeeRegistry::beginAdding()
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, kBusy);
    if (!mayNew)
        return refused();
    // Noted before the append moves the cursor, so that cancel can return to the worker shown.
    m_beforeAdding = m_employee.recno();
    m_edit.emplace(m_employee);
    m_employee.append();
    m_mode = Mode::Adding;
    // The drafts of an earlier edit remain after save or cancel, so they are emptied here;
    // otherwise a new worker would inherit them.
    m_rotation = {};
    m_rotationChanged = false;
    m_limit = {};
    m_limitChanged = false;
    return {};
}

Result<void> EmployeeRegistry::beginEditing()
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, kBusy);
    if (!mayModify)
        return refused();
    if (m_employee.eof())
        return makeError(ErrorKind::NotFound, kNoWorker);
    const qint64 code = m_employee.record().integer(kCodice);
    // Both reads come before the edit is opened, so a failure leaves the registry in Looking mode
    // with nothing to undo.
    auto stored = WeeklyPattern::readRotation(*m_employee.database(), code);
    if (!stored)
        return stored.error();
    auto limit = WorkerLimits::read(*m_employee.database(), code);
    if (!limit)
        return limit.error();
    m_edit.emplace(m_employee);
    m_mode = Mode::Editing;
    m_rotation = stored.value();
    m_rotationChanged = false;
    m_limit = limit.value();
    m_limitChanged = false;
    return {};
}

// A failed read looks the same as no stored cycle. This suits display; beginEditing does its own
// read because it must report the failure.
WeeklyPattern::Rotation EmployeeRegistry::storedRotation() const
{
    if (m_employee.eof())
        return {};
    auto stored = WeeklyPattern::readRotation(*m_employee.database(), m_employee.record().integer(kCodice));
    return stored ? stored.value() : WeeklyPattern::Rotation {};
}

WorkerLimit EmployeeRegistry::storedLimit() const
{
    if (m_employee.eof())
        return {};
    auto stored = WorkerLimits::read(*m_employee.database(), m_employee.record().integer(kCodice));
    return stored ? stored.value() : WorkerLimit {};
}

bool EmployeeRegistry::setLimit(const WorkerLimit& limit)
{
    if (m_mode == Mode::Looking)
        return false;
    m_limit = limit;
    m_limitChanged = true;
    return true;
}

// The first week is not in the later list, so three weeks keep two entries there. Fewer weeks
// discard the values of those cut off, and one week empties the list but keeps the start date.
bool EmployeeRegistry::setWeeks(int weeks)
{
    if (m_mode == Mode::Looking || weeks < 1 || weeks > WeeklyPattern::kMaxWeeks)
        return false;
    m_rotation.later.resize(weeks - 1);
    if (weeks > 1 && !m_rotation.start.isValid()) {
        // A new cycle starts with the week it is made in.
        const QDate today = Clock::today();
        // Goes back to Monday: on a Thursday, day 4, it adds -3 days; on a Monday 0; on a Sunday,
        // day 7, -6.
        m_rotation.start = today.addDays(1 - today.dayOfWeek());
    }
    m_rotationChanged = true;
    return true;
}

// Takes any valid date; checkRotation has its say when save runs.
bool EmployeeRegistry::setCycleStart(const QDate& monday)
{
    if (m_mode == Mode::Looking || !monday.isValid())
        return false;
    m_rotation.start = monday;
    m_rotationChanged = true;
    return true;
}

// Week 2 is entry 0 of the later list, and a week holds 14 values, 0 to 13. The week must already
// exist, so setWeeks comes first.
bool EmployeeRegistry::setLaterValue(int week, int index, const QString& value)
{
    if (m_mode == Mode::Looking || week < 2 || week > m_rotation.weeks() || index < 0 || index >= 14)
        return false;
    m_rotation.later[week - 2][index] = value;
    m_rotationChanged = true;
    return true;
}

// The code is refused because a new worker receives it in the commit, and the absences and other
// records of a stored worker are tied to it.
bool EmployeeRegistry::setValue(const QString& field, const QVariant& value)
{
    if (m_mode == Mode::Looking || field == kCodice)
        return false;
    return m_employee.setValue(field, value);
}

// On failure the edit stays open with its buffer and drafts, so the user can correct and save
// again or cancel.
Result<void> EmployeeRegistry::save()
{
    if (m_mode == Mode::Looking || !m_edit)
        return makeError(ErrorKind::Invalid, QStringLiteral("Nessun turnista in lavorazione."));
    // Checked before anything is written, and only when touched, so an old cycle does not block a
    // change to other fields.
    if (m_rotationChanged) {
        if (auto r = WeeklyPattern::checkRotation(m_rotation); !r)
            return r;
    }
    const bool adding = m_mode == Mode::Adding;
    // A new worker's code may have been another's: his cycle and limits are written whatever they are.
    const bool rotation = adding || m_rotationChanged;
    const bool limit = adding || m_limitChanged;
    std::function<Result<void>()> beside;
    if (rotation || limit) {
        // The worker's own row is written too, so its version guards the cycle and the limits
        // against a change of another station.
        if (!adding)
            m_employee.setValue(kCodice, m_employee.record().value(kCodice));
        // The code is read inside the commit because a new worker has none before. It is put into
        // copies, which leaves the drafts unchanged for another attempt.
        beside = [this, rotation, limit]() -> Result<void> {
            Database& db = *m_employee.database();
            const qint64 code = m_employee.record().integer(kCodice);
            if (rotation) {
                WeeklyPattern::Rotation cycle = m_rotation;
                cycle.codice = code;
                if (auto r = WeeklyPattern::writeRotation(db, cycle); !r)
                    return r;
            }
            if (limit) {
                WorkerLimit l = m_limit;
                l.codice = code;
                if (auto r = WorkerLimits::write(db, l); !r)
                    return r;
            }
            return {};
        };
    }
    if (auto r = m_edit->commit(adding ? kCodice : QString(), beside); !r)
        return r;
    m_edit.reset();
    m_mode = Mode::Looking;
    m_rotationChanged = false;
    m_limitChanged = false;
    return {};
}

// Stores all the drafts in one commit or none of them, and returns the codes in the order of the
// drafts. An error names the draft by its label or, without one, by its position from 1.
Result<QVector<qint64>> EmployeeRegistry::addAll(const QVector<Draft>& drafts)
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, kBusy);
    if (!mayNew)
        return refused();
    if (drafts.isEmpty())
        return QVector<qint64> {};
    const qint64 before = m_employee.recno();
    const auto atDraft = [&drafts](int i, const Error& e) {
        const QString label
            = drafts.at(i).label.isEmpty() ? QStringLiteral("turnista %1").arg(i + 1) : drafts.at(i).label;
        return makeError(e.kind, QStringLiteral("%1: %2").arg(label, e.message), e.cause);
    };
    // Cycles are checked for every draft before the first row is appended, so a bad one needs no
    // rollback. A single week is passed without a check.
    for (int i = 0; i < drafts.size(); ++i) {
        if (drafts.at(i).rotation.weeks() > 1) {
            if (auto r = WeeklyPattern::checkRotation(drafts.at(i).rotation); !r)
                return atDraft(i, r.error());
        }
    }
    EditScope edit(m_employee);
    for (int i = 0; i < drafts.size(); ++i) {
        m_employee.append();
        const QHash<QString, QVariant>& values = drafts.at(i).values;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key() == kCodice || !m_employee.setValue(it.key(), it.value())) {
                // The rollback comes before the move, so that the cursor has no pending rows when
                // it returns to the worker shown before.
                edit.rollback();
                if (before > 0)
                    m_employee.goTo(before);
                return atDraft(
                    i, makeError(ErrorKind::Invalid, QStringLiteral("Il campo %1 non si imposta.").arg(it.key())));
            }
        }
    }
    QVector<qint64> codes;
    const auto beside = [this, &drafts, &codes, &atDraft]() -> Result<void> {
        Database& db = *m_employee.database();
        // The buffered rows are taken to be in the order they were appended: row i belongs to
        // draft i, and by now carries its new code.
        const QVector<Record> rows = m_employee.buffered();
        // Starts afresh on each run of the closure, so codes from an earlier run cannot remain.
        codes.clear();
        for (int i = 0; i < drafts.size() && i < rows.size(); ++i) {
            const qint64 code = rows.at(i).integer(kCodice);
            WeeklyPattern::Rotation cycle = drafts.at(i).rotation;
            cycle.codice = code;
            WorkerLimit limit = drafts.at(i).limit;
            limit.codice = code;
            Result<void> r = WeeklyPattern::writeRotation(db, cycle);
            if (r)
                r = WorkerLimits::write(db, limit);
            if (!r)
                return atDraft(i, r.error());
            codes << code;
        }
        return {};
    };
    if (auto r = edit.commit(kCodice, beside); !r) {
        edit.rollback();
        if (before > 0)
            m_employee.goTo(before);
        return r.error();
    }
    return codes;
}

// Ending the scope is what discards the buffer. Only a cancelled addition moves the cursor, and
// only if a worker was current before it.
void EmployeeRegistry::cancel()
{
    if (m_mode == Mode::Looking)
        return;
    const bool adding = m_mode == Mode::Adding;
    m_edit.reset();
    m_mode = Mode::Looking;
    if (adding && m_beforeAdding > 0)
        m_employee.goTo(m_beforeAdding);
}

Result<void> EmployeeRegistry::removeCurrent()
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, kBusy);
    if (!mayKill)
        return refused();
    if (m_employee.eof())
        return makeError(ErrorKind::NotFound, kNoWorker);
    const qint64 shown = m_employee.recno();
    // Read before the row is marked deleted; the closure keeps its own copy of the code.
    const qint64 code = m_employee.record().integer(kCodice);
    Database& db = *m_employee.database();
    EditScope scope(m_employee);
    m_employee.markDeleted();
    // The first drop that fails ends the sequence and fails the whole commit, so neither the
    // worker nor any of his records is lost.
    const auto withItsRecords = [&db, code]() -> Result<void> {
        if (auto r = AbsenceArchive::dropWorker(db, code); !r)
            return r;
        if (auto r = WishArchive::dropWorker(db, code); !r)
            return r;
        if (auto r = WorkerLimits::dropWorker(db, code); !r)
            return r;
        if (auto r = WorkerTokens::dropInsideWrite(db, code); !r)
            return r;
        return WeeklyPattern::dropRotation(db, code);
    };
    if (auto r = scope.commit({}, withItsRecords); !r) {
        scope.rollback();
        m_employee.goTo(shown);
        return r;
    }
    // Steps to the worker before the deleted one, so that the form has a neighbour to show.
    m_employee.skip(-1);
    return {};
}

// The cursor keeps this order afterwards, so the call affects later moves as well as the rows
// returned.
Result<QVector<Record>> EmployeeRegistry::byCode()
{
    if (auto r = m_employee.setOrder(kCodice); !r)
        return r.error();
    return m_employee.rows();
}

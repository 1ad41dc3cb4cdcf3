#include "archives/EmployeeRegistry.h"

#include "infobase/Cursor.h"

namespace {
const QString kCodice = QStringLiteral("codice");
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

QString EmployeeRegistry::nameKey() const
{
    return m_employee.trimmed(QStringLiteral("tcognome")).toUpper()
        + m_employee.trimmed(QStringLiteral("tnome")).toUpper();
}

EmployeeRegistry::Move EmployeeRegistry::previous()
{
    if (m_employee.order() != kByCode)
        (void)m_employee.setOrder(kByCode);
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
    if (m_employee.eof()) {
        m_employee.skip(-1);
        return Move::LastWorker;
    }
    return Move::Moved;
}

void EmployeeRegistry::reread()
{
    if (m_mode != Mode::Looking)
        return;
    if (const qint64 id = m_employee.recno(); id > 0)
        m_employee.goTo(id);
}

void EmployeeRegistry::findFrom(const QString& text)
{
    (void)m_employee.setOrder(kByName);
    if (text.isNull() || !m_employee.seek(text.trimmed().toUpper(), Cursor::Match::Prefix))
        m_employee.first();
}

bool EmployeeRegistry::seekName(const QString& prefix)
{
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
    m_beforeAdding = m_employee.recno();
    m_edit.emplace(m_employee);
    m_employee.append();
    m_mode = Mode::Adding;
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
    m_edit.emplace(m_employee);
    m_mode = Mode::Editing;
    return {};
}

bool EmployeeRegistry::setValue(const QString& field, const QVariant& value)
{
    if (m_mode == Mode::Looking || field == kCodice)
        return false;
    return m_employee.setValue(field, value);
}

Result<void> EmployeeRegistry::save()
{
    if (m_mode == Mode::Looking || !m_edit)
        return makeError(ErrorKind::Invalid, QStringLiteral("Nessun turnista in lavorazione."));
    if (auto r = m_edit->commit(m_mode == Mode::Adding ? kCodice : QString()); !r)
        return r;
    m_edit.reset();
    m_mode = Mode::Looking;
    return {};
}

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
    EditScope scope(m_employee);
    m_employee.markDeleted();
    if (auto r = scope.commit(); !r) {
        scope.rollback();
        m_employee.goTo(shown);
        return r;
    }
    m_employee.skip(-1);
    return {};
}

Result<QVector<Record>> EmployeeRegistry::byCode()
{
    if (auto r = m_employee.setOrder(kCodice); !r)
        return r.error();
    return m_employee.rows();
}

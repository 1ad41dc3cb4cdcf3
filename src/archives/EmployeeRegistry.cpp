#include "archives/EmployeeRegistry.h"

#include "archives/AbsenceArchive.h"
#include "archives/WorkerTokens.h"
#include "common/Clock.h"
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

QString EmployeeRegistry::nameKey() const
{
    return m_employee.trimmed(Field::tcognome).toUpper() + m_employee.trimmed(Field::tnome).toUpper();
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
    m_rotation = {};
    m_rotationChanged = false;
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
    auto stored = WeeklyPattern::readRotation(*m_employee.database(), m_employee.record().integer(kCodice));
    if (!stored)
        return stored.error();
    m_edit.emplace(m_employee);
    m_mode = Mode::Editing;
    m_rotation = stored.value();
    m_rotationChanged = false;
    return {};
}

WeeklyPattern::Rotation EmployeeRegistry::storedRotation() const
{
    if (m_employee.eof())
        return {};
    auto stored = WeeklyPattern::readRotation(*m_employee.database(), m_employee.record().integer(kCodice));
    return stored ? stored.value() : WeeklyPattern::Rotation {};
}

bool EmployeeRegistry::setWeeks(int weeks)
{
    if (m_mode == Mode::Looking || weeks < 1 || weeks > WeeklyPattern::kMaxWeeks)
        return false;
    m_rotation.later.resize(weeks - 1);
    if (weeks > 1 && !m_rotation.start.isValid()) {
        // A new cycle starts with the week it is made in.
        const QDate today = Clock::today();
        m_rotation.start = today.addDays(1 - today.dayOfWeek());
    }
    m_rotationChanged = true;
    return true;
}

bool EmployeeRegistry::setCycleStart(const QDate& monday)
{
    if (m_mode == Mode::Looking || !monday.isValid())
        return false;
    m_rotation.start = monday;
    m_rotationChanged = true;
    return true;
}

bool EmployeeRegistry::setLaterValue(int week, int index, const QString& value)
{
    if (m_mode == Mode::Looking || week < 2 || week > m_rotation.weeks() || index < 0 || index >= 14)
        return false;
    m_rotation.later[week - 2][index] = value;
    m_rotationChanged = true;
    return true;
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
    if (m_rotationChanged) {
        if (auto r = WeeklyPattern::checkRotation(m_rotation); !r)
            return r;
    }
    if (auto r = m_edit->commit(m_mode == Mode::Adding ? kCodice : QString()); !r)
        return r;
    m_edit.reset();
    m_mode = Mode::Looking;
    if (!m_rotationChanged)
        return {};
    // The worker is stored and has its code: the later weeks follow in a write of their own.
    m_rotationChanged = false;
    m_rotation.codice = m_employee.record().integer(kCodice);
    Cursor rotation(*m_employee.database(), Table::rotation);
    Result<void> stored = rotation.open(QStringLiteral("v1"));
    if (stored)
        stored = WeeklyPattern::saveRotation(rotation, m_rotation);
    if (!stored)
        return makeError(stored.kind(),
            QStringLiteral("Turnista registrato, ma le settimane successive della rotazione no: %1")
                .arg(stored.message()),
            stored.error().cause);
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
    const qint64 code = m_employee.record().integer(kCodice);
    Database& db = *m_employee.database();
    EditScope scope(m_employee);
    m_employee.markDeleted();
    const auto withItsRecords = [&db, code]() -> Result<void> {
        if (auto r = AbsenceArchive::dropWorker(db, code); !r)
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
    m_employee.skip(-1);
    return {};
}

Result<QVector<Record>> EmployeeRegistry::byCode()
{
    if (auto r = m_employee.setOrder(kCodice); !r)
        return r.error();
    return m_employee.rows();
}

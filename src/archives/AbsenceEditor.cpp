/*
 * Keeps the list of one worker's absences in step with the table while they are added, changed and
 * deleted. showWorker sets the worker and fills the list; the commands then act on that worker,
 * and on listed ids only. Each command makes sure the cursor is open, writes through
 * AbsenceArchive and reads the list again, so callers must take the list anew after a command.
 */
#include "archives/AbsenceEditor.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Log.h"
#include "infobase/SchemaNames.h"

namespace {
Error noneChosen()
{
    return Error { ErrorKind::NotFound,
        QStringLiteral("Non è stata effetuata alcuna selezione."),
        QStringLiteral("no worker shown, or the period is not listed") };
}

} // namespace

AbsenceEditor::AbsenceEditor(Database& db)
    : m_absence(db, Table::absence)
{
    // A failure is answered by the first command, which tries again.
    if (auto r = ensureOpen(); !r)
        logFailure(r.error(), lcArchives());
}

// The flag is set only after a successful open, which is what makes the next command try again.
Result<void> AbsenceEditor::ensureOpen()
{
    if (m_open)
        return {};
    if (auto r = m_absence.open(QStringLiteral("v1")); !r)
        return r;
    m_open = true;
    return {};
}

void AbsenceEditor::showWorker(qint64 codice)
{
    m_codice = codice;
    reload();
}

// The old list and the old failure go first, so a failed read never shows another worker's
// periods. The read uses the database and not the cursor's rows, so it does not wait for
// ensureOpen.
void AbsenceEditor::reload()
{
    m_absences.clear();
    m_readFailure.reset();
    if (m_codice <= 0)
        return;
    auto stored = AbsenceArchive::list(*m_absence.database(), m_codice);
    if (stored)
        m_absences = stored.value();
    else
        m_readFailure = stored.error();
}

// Returns a copy, which stays valid when a reload replaces the list.
std::optional<Absence> AbsenceEditor::find(qint64 id) const
{
    for (const Absence& a : m_absences) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

std::optional<QString> AbsenceEditor::farQuestion(const Absence& period, int workYear)
{
    const int year = workYear > 0 ? workYear : Clock::today().year();
    const QDate far = AbsenceArchive::farEnd(period, year);
    if (!far.isValid())
        return std::nullopt;
    return AbsenceArchive::farText(far, year) + QStringLiteral("\nRegistrare comunque l'assenza?");
}

std::optional<QString> AbsenceEditor::deleteQuestion(qint64 id) const
{
    const std::optional<Absence> a = find(id);
    if (!a)
        return std::nullopt;
    return QStringLiteral("Conferma l'eliminazione dell'assenza \n%1 %2 - %3 ?")
        .arg(a->kind, shownDate(a->from), shownDate(a->to));
}

// The id and worker in the argument are overwritten, so the caller fills only dates, kind and
// note. After a refusal the list is left as it was. If the reload fails, the row id is still
// returned and the reason is in readFailure.
Result<qint64> AbsenceEditor::add(Absence period)
{
    if (m_codice <= 0)
        return noneChosen();
    if (auto r = ensureOpen(); !r)
        return r.error();
    period.id = 0;
    period.codice = m_codice;
    auto saved = AbsenceArchive::save(m_absence, period);
    if (saved)
        reload();
    return saved;
}

Result<qint64> AbsenceEditor::change(qint64 id, Absence period)
{
    if (m_codice <= 0 || !find(id))
        return noneChosen();
    if (auto r = ensureOpen(); !r)
        return r.error();
    period.id = id;
    period.codice = m_codice;
    auto saved = AbsenceArchive::save(m_absence, period);
    // Done after a failure too: the save may have failed because the row is gone, and the list
    // must then lose it.
    reload();
    return saved;
}

Result<void> AbsenceEditor::remove(qint64 id)
{
    if (m_codice <= 0 || !find(id))
        return noneChosen();
    if (auto r = ensureOpen(); !r)
        return r;
    auto removed = AbsenceArchive::removeId(m_absence, id);
    reload();
    return removed;
}

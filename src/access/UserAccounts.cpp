/*
 * Adds, changes and deletes users through a shared cursor on the USERS table, and prepares the
 * lists shown and printed. The writing functions share one path: find the row and refuse what is
 * not allowed, open an EditScope, fill the buffer, then call commitAll. A failure after the scope
 * is open must roll back before returning, since the cursor outlives the call. Codes and roles are
 * trimmed and upper-cased both when stored and when compared. A modification starts with
 * startModifying, and modify then works on the row read there.
 */
#include "access/UserAccounts.h"

#include "access/Authentication.h"
#include "access/Passwords.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/EditScope.h"
#include "common/Log.h"

#include <algorithm>

namespace {

const QString kCommitFailed = QStringLiteral("Registrazione modifiche momentaneamente non possibile.");
const QString kFieldsNotSet = QStringLiteral("the user record did not take its fields");

QString upperTrim(const QString& s) { return s.trimmed().toUpper(); }

// Commits the USERS buffer as one session transaction; a failure drops that buffer only.
Result<void> commitAll(EditScope& edit)
{
    if (auto r = edit.commit(); !r) {
        edit.rollback();
        // The kind and cause of the commit's error are kept; only the message is replaced by the
        // one meant for the user.
        return makeError(r.kind(), kCommitFailed, r.error().cause);
    }
    return {};
}

// Does not move when the cursor already stands on the row, because modify counts on the row as it
// was read when the modification began.
bool moveTo(Cursor& users, qint64 id) { return users.recno() == id || users.goTo(id); }

} // namespace

namespace UserAccounts {

QDate lastDay(const EditorResult& e) { return e.val.isValid() ? e.val : kOpenEnd; }

bool isAdministrator(const QString& userAtWork) { return upperTrim(userAtWork) == kAdministrator; }

// Both sides are normalised, so "rossi " finds a row holding "ROSSI". The result is an index into
// the given rows, not a row id.
int findByCodeAndRole(const QVector<Record>& rows, const QString& code, const QString& role)
{
    const QString c = upperTrim(code);
    const QString r = upperTrim(role);
    for (int i = 0; i < rows.size(); ++i) {
        if (upperTrim(rows.at(i).text(Field::uname)) == c && upperTrim(rows.at(i).text(Field::uprofile)) == r)
            return i;
    }
    return -1;
}

QVector<Record> listed(Cursor& users)
{
    const QString order = users.order();
    if (order.isEmpty())
        return users.rows();
    // Kept before the order is dropped, since both must be handed back to restore it.
    const bool descending = users.descending();
    QVector<Record> rows;
    // If the order cannot be dropped the failure is logged and the list comes back empty, rather
    // than in a wrong order.
    if (auto r = users.setOrder({}); r)
        rows = users.rows();
    else
        logFailure(r.error(), lcAccess());
    // Runs even when dropping the order failed: other users of the shared cursor expect to find
    // their order again.
    if (auto r = users.setOrder(order, descending); !r)
        logFailure(r.error(), lcAccess());
    return rows;
}

Result<Record> startModifying(Cursor& users, qint64 id)
{
    // Deleted meanwhile by another station: the cursor's order may still hold the row.
    if (id <= 0 || !users.database()->readRow(users.def(), id) || !users.goTo(id)) {
        // Refreshes the cursor so that it no longer offers the lost row. A failure here is only
        // logged, as the caller gets NotFound either way.
        if (auto r = users.requery(); !r)
            logFailure(r.error(), lcAccess());
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    }
    return users.record();
}

Result<qint64> add(Cursor& users, const EditorResult& e, const QDateTime& now)
{
    // Tested before the append, so a duplicate leaves nothing to undo.
    if (findByCodeAndRole(users.rows(), e.code, e.role) >= 0)
        return makeError(ErrorKind::DuplicateKey, QStringLiteral("Utente Autorizzato già presente !"));
    EditScope edit(users);
    users.append();
    if (!users.setValues({ { Field::uprofile, upperTrim(e.role) },
            { Field::uname, upperTrim(e.code) },
            { Field::luname, upperTrim(e.luname) },
            { Field::urights, e.rights },
            { Field::sigla, upperTrim(e.sigla) },
            { Field::vdal, e.vdal },
            { Field::val, lastDay(e) },
            { Field::clist, upperTrim(e.clist) } })) {
        edit.rollback();
        return makeError(ErrorKind::Database, kCommitFailed, kFieldsNotSet);
    }
    // Hashing comes before the commit, so when it fails the whole new row is dropped instead of a
    // user being saved without the password typed for him.
    if (!e.password.trimmed().isEmpty() && !Passwords::write(users, e.password, now)) {
        edit.rollback();
        return makeError(ErrorKind::Database, kCommitFailed, QStringLiteral("hashing failed"));
    }
    if (auto r = commitAll(edit); !r)
        return r.error();
    return users.recno();
}

Result<void> modify(Cursor& users, qint64 selectedId, const EditorResult& e, bool administrator, const QDateTime& now)
{
    const QVector<Record> rows = users.rows();
    const int found = findByCodeAndRole(rows, e.code, e.role);
    // Code and role must already belong to the selected row, so this function cannot rename a user
    // or change his role. ROSSI retyped as ROSSINI ends here when nobody has that code and role,
    // and at the next test when another row has them.
    if (found < 0)
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    if (rows.at(found).id() != selectedId)
        return makeError(ErrorKind::DuplicateKey, QStringLiteral("Utente Autorizzato già presente !"));
    if (!moveTo(users, selectedId))
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    // The one user who manages the others must never be locked out by his own change.
    if (administrator && upperTrim(users.record().text(Field::uname)) == kAdministrator) {
        // The new period is tried on a copy, so a refusal leaves the cursor's buffer untouched. A
        // last day of yesterday, for example, is refused.
        Record after = users.record();
        if (!after.setValues({ { Field::vdal, e.vdal }, { Field::val, lastDay(e) } }))
            return makeError(ErrorKind::Database, kCommitFailed, kFieldsNotSet);
        if (!Authentication::isValidOn(after, now.date()))
            return makeError(ErrorKind::Refused, kAdministratorValidity);
    }
    EditScope edit(users);
    // These four fields are written for whoever makes the change; period, list text and rights
    // wait for the administrator's branch below.
    if (!users.setValues({ { Field::uprofile, upperTrim(e.role) },
            { Field::uname, upperTrim(e.code) },
            { Field::luname, upperTrim(e.luname) },
            { Field::sigla, upperTrim(e.sigla) } })) {
        edit.rollback();
        return makeError(ErrorKind::Database, kCommitFailed, kFieldsNotSet);
    }
    // A password the administrator sets for someone else is his to know: its owner changes it.
    const Passwords::Change change = administrator && upperTrim(users.record().text(Field::uname)) != kAdministrator
        ? Passwords::Change::AtNextLogin
        : Passwords::Change::NotAsked;
    if (!e.password.trimmed().isEmpty() && !Passwords::write(users, e.password, now, change)) {
        edit.rollback();
        return makeError(ErrorKind::Database, kCommitFailed, QStringLiteral("hashing failed"));
    }
    // For anyone else the editor's values for these fields are ignored without an error, and the
    // rest of the change is still committed.
    if (administrator
        && !users.setValues({ { Field::vdal, e.vdal },
            { Field::val, lastDay(e) },
            { Field::clist, upperTrim(e.clist) },
            { Field::urights, e.rights } })) {
        edit.rollback();
        return makeError(ErrorKind::Database, kCommitFailed, kFieldsNotSet);
    }
    return commitAll(edit);
}

Result<void> remove(Cursor& users, qint64 id)
{
    if (!moveTo(users, id))
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    // Looks at the current row, so it must follow moveTo; it comes before the EditScope, when
    // there is nothing to roll back.
    if (upperTrim(users.record().text(Field::uname)) == kAdministrator)
        return makeError(ErrorKind::Refused, QStringLiteral("L'AMMINISTRATORE non può essere eliminato !"));
    EditScope edit(users);
    users.markDeleted();
    return commitAll(edit);
}

Result<void> setPassword(Cursor& users, qint64 id, const QString& password, const QDateTime& now)
{
    if (!moveTo(users, id))
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    EditScope edit(users);
    // Without a Change argument the new stored form has no mark, so setting a password here also
    // ends a pending demand to change it.
    if (!Passwords::write(users, password, now)) {
        edit.rollback();
        return makeError(ErrorKind::Database, kCommitFailed, QStringLiteral("hashing failed"));
    }
    return commitAll(edit);
}

Result<void> resetPassword(Cursor& users, qint64 id, const QString& password, const QDateTime& now)
{
    if (password.trimmed().isEmpty())
        return makeError(ErrorKind::Invalid, QStringLiteral("Campo/i della parola chiave non specificato !!!"));
    if (!moveTo(users, id))
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    // Decided by the code in the row, not by who is calling: AMMINISTRATORE is not asked to change
    // a password he has just chosen himself.
    const bool own = upperTrim(users.record().text(Field::uname)) == kAdministrator;
    EditScope edit(users);
    if (!Passwords::write(users, password, now, own ? Passwords::Change::NotAsked : Passwords::Change::AtNextLogin)) {
        edit.rollback();
        return makeError(ErrorKind::Database, kCommitFailed, QStringLiteral("hashing failed"));
    }
    return commitAll(edit);
}

QVector<Record> printList(QVector<Record> rows)
{
    // Sorts its own copy of the list. Role decides first: ZOE with role A comes before ANNA with
    // role B. Rows equal in both keep the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [](const Record& a, const Record& b) {
        const QString ra = upperTrim(a.text(Field::uprofile));
        const QString rb = upperTrim(b.text(Field::uprofile));
        if (ra != rb)
            return ra < rb;
        return upperTrim(a.text(Field::uname)) < upperTrim(b.text(Field::uname));
    });
    return rows;
}

// The first line is the same text commitAll puts into the error of a failed commit.
QStringList commitFailureLines() { return { kCommitFailed, QStringLiteral("Riprovare più tardi ...") }; }

} // namespace UserAccounts

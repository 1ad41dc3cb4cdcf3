/*
 * Decides whether a typed code and password open a session, working on user records already read
 * by the caller. Each login passes through beforePassword, which finds the record, and then
 * checkInto, which tests the password. The decide functions do just that, while the login
 * functions go through login(), which puts the failure count kept in the database between the two
 * steps. resultOf then turns the decision into the values handed back to the caller, and
 * upgradeStoredPassword may follow an accepted login.
 */
#include "access/Authentication.h"

#include "access/LoginThrottle.h"
#include "access/PasswordHash.h"
#include "access/Passwords.h"
#include "access/Rights.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/EditScope.h"

namespace Authentication {

bool isValidOn(const Record& user, const QDate& today)
{
    const QDate from = user.date(Field::vdal);
    const QDate to = user.date(Field::val);
    if (!to.isValid())
        return false;
    return (!from.isValid() || from <= today) && to >= today;
}

bool hasRight(const QString& rights, int position) { return Rights::granted(rights, position); }

bool checkPassword(const Record& user, const QString& typed) { return Passwords::check(user, typed); }

int findUser(const QVector<Record>& users, const QString& code)
{
    const QString wanted = code.trimmed().toUpper();
    for (int i = 0; i < users.size(); ++i) {
        if (users.at(i).trimmed(Field::uname).toUpper() == wanted)
            return i;
    }
    return -1;
}

namespace {

// Up to the password check: empty password, lookup, validity. Accepted means "check the password".
LoginDecision
beforePassword(const QVector<Record>& users, const QString& code, const QString& typed, const QDate* today)
{
    // A null today marks the internal login: the empty-password and validity checks are skipped
    // and the message stays blank.
    LoginDecision d;
    // Tested before the lookup, so an empty password gets the same answer for known and unknown
    // codes.
    if (today && typed.trimmed().isEmpty()) {
        d.outcome = LoginDecision::Outcome::EmptyPassword;
        d.message = QStringLiteral("Specificare una Password !!!");
        return d;
    }
    const int i = Authentication::findUser(users, code);
    if (i < 0) {
        d.outcome = LoginDecision::Outcome::UnknownUser;
        if (today)
            d.message = QStringLiteral("Nome Utente Errato !!!");
        return d;
    }
    // Copied before the validity check, so that an Inactive decision carries its record too.
    d.user = users.at(i);
    if (today && !Authentication::isValidOn(d.user, *today)) {
        d.outcome = LoginDecision::Outcome::Inactive;
        d.message = QStringLiteral("L'Utente risulta NON ATTIVO!!!");
        return d;
    }
    d.outcome = LoginDecision::Outcome::Accepted;
    return d;
}

// Expects a decision already Accepted with its user filled in. It changes the outcome only on a
// wrong password, so success keeps what beforePassword set.
void checkInto(LoginDecision& d, const QString& typed, bool external)
{
    if (!Passwords::check(d.user, typed)) {
        d.outcome = LoginDecision::Outcome::WrongPassword;
        if (external)
            d.message = QStringLiteral("Chiave di Accesso Errata !!!");
        return;
    }
    d.mustRenew = Passwords::isLegacy(d.user);
}

// The order matters: lookup first, because the count needs a record, then the waiting time, then
// the password. A refused attempt returns before the password check and adds nothing to the count.
LoginDecision login(Database& db,
    const QVector<Record>& users,
    const QString& code,
    const QString& password,
    const QDateTime& now,
    bool external)
{
    const QString typed = PasswordHash::normalise(password);
    const QDate today = now.date();
    LoginDecision d = beforePassword(users, code, typed, external ? &today : nullptr);
    if (d.outcome != LoginDecision::Outcome::Accepted)
        return d;
    if (PasswordHash::key(typed).isEmpty()) {
        d.outcome = LoginDecision::Outcome::WrongPassword; // never anybody's, and no guess to count
        return d;
    }
    // The stored name is used, not the typed one, so "admin" and " ADMIN " share one count.
    const QString uname = d.user.trimmed(Field::uname);
    // A count that cannot be read refuses the login as if the wait were still running, with a
    // message of its own. The failed read must be tested first, since value() is there only on
    // success.
    auto wait = LoginThrottle::secondsToWait(db, uname, now);
    if (!wait || wait.value() > 0) {
        d.outcome = LoginDecision::Outcome::Throttled;
        d.message = wait ? LoginThrottle::waitMessage(wait.value())
                         : QStringLiteral("Base di informazioni momentaneamente occupata. Riprovare più tardi ...");
        return d;
    }
    checkInto(d, typed, external);
    // A count that cannot be written changes nothing of this login's answer.
    if (d.outcome == LoginDecision::Outcome::WrongPassword)
        (void)LoginThrottle::recordFailure(db, uname, now);
    else
        (void)LoginThrottle::clear(db, uname);
    return d;
}

} // namespace

// Needs no database, so failed attempts are neither counted nor limited here; loginExternal adds
// that.
LoginDecision
decideExternal(const QVector<Record>& users, const QString& code, const QString& password, const QDate& today)
{
    const QString typed = PasswordHash::normalise(password);
    LoginDecision d = beforePassword(users, code, typed, &today);
    if (d.outcome == LoginDecision::Outcome::Accepted)
        checkInto(d, typed, true);
    return d;
}

LoginDecision decideInternal(const QVector<Record>& users, const QString& code, const QString& password)
{
    const QString typed = PasswordHash::normalise(password);
    LoginDecision d = beforePassword(users, code, typed, nullptr);
    if (d.outcome == LoginDecision::Outcome::Accepted)
        checkInto(d, typed, false);
    return d;
}

LoginDecision loginExternal(Database& db,
    const QVector<Record>& users,
    const QString& code,
    const QString& password,
    const QDateTime& now)
{
    return login(db, users, code, password, now, true);
}

LoginDecision loginInternal(Database& db,
    const QVector<Record>& users,
    const QString& code,
    const QString& password,
    const QDateTime& now)
{
    return login(db, users, code, password, now, false);
}

// Throttled gives the same result as a wrong password; only the decision's message tells them
// apart, and it is not copied. Inactive leaves the result as constructed, without even the code.
LoginResult resultOf(const LoginDecision& decision, const QString& typedCode)
{
    LoginResult r;
    switch (decision.outcome) {
    case LoginDecision::Outcome::EmptyPassword:
        r.outcome = ResultOutcome::Refused;
        break;
    case LoginDecision::Outcome::UnknownUser:
    case LoginDecision::Outcome::Throttled:
    case LoginDecision::Outcome::WrongPassword:
        r.code = typedCode.toUpper();
        r.outcome = ResultOutcome::Refused;
        break;
    case LoginDecision::Outcome::Inactive:
        break;
    case LoginDecision::Outcome::Accepted:
        r.code = typedCode.toUpper();
        r.outcome = ResultOutcome::Confirmed;
        r.rights = decision.user.trimmed(Field::urights);
        r.role = decision.user.trimmed(Field::uprofile);
        r.sigla = decision.user.trimmed(Field::sigla);
        r.clist = decision.user.trimmed(Field::clist);
        break;
    }
    return r;
}

Result<void> upgradeStoredPassword(Cursor& users, qint64 id, const QString& typed, const QDateTime& now)
{
    // Moves the cursor to the user's row, on which the check and the write below then act.
    if (!users.goTo(id))
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    // Nothing to do counts as success, and returning here avoids opening an edit.
    if (!Passwords::needsUpgrade(users.record()))
        return {};
    // Opened before the write so that a failed hash or a failed commit can both be rolled back,
    // leaving the stored password as it was.
    EditScope edit(users);
    if (!Passwords::write(users, typed, now)) {
        edit.rollback();
        return makeError(ErrorKind::Database, QStringLiteral("Impossibile cifrare la password."));
    }
    if (auto r = edit.commit(); !r) {
        edit.rollback();
        return r;
    }
    return {};
}

} // namespace Authentication

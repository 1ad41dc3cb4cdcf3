/*
 * Decides whether a user code and password may log in and turns the decision into the result
 * handed to the caller. Two paths share the lookup and validity step: the decide functions check
 * the password directly and touch no database, while the login functions run that check inside
 * LoginThrottle::guardedCheck and log each refusal. One LoginDecision is filled along the way, and
 * resultOf then maps it to a LoginResult. Re-hashing a stored password is a separate step on a
 * cursor, meant to follow an accepted login.
 */
#include "access/Authentication.h"

#include "access/LoginThrottle.h"
#include "access/PasswordHash.h"
#include "access/Passwords.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/EditScope.h"
#include "common/Log.h"

#include <QSysInfo>

namespace Authentication {

// With vdal 10 March and val 20 March, both of those days pass and 21 March fails. If vdal lies
// after val, no day passes.
bool isValidOn(const Record& user, const QDate& today)
{
    const QDate from = user.date(Field::vdal);
    const QDate to = user.date(Field::val);
    if (!to.isValid())
        return false;
    return (!from.isValid() || from <= today) && to >= today;
}

bool checkPassword(const Record& user, const QString& typed) { return Passwords::check(user, typed); }

// Both sides are trimmed and upper-cased, so " rossi " finds ROSSI. The scan runs in row order, so
// with duplicate codes the first row wins. The index holds only for the vector passed in.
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
    // A non-null today also marks the external login: it switches on the empty-password test, the
    // validity test and the messages. With nullptr only the lookup can refuse.
    LoginDecision d;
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
    // Stored before the validity test, so an Inactive decision also carries the record.
    d.user = users.at(i);
    if (today && !Authentication::isValidOn(d.user, *today)) {
        d.outcome = LoginDecision::Outcome::Inactive;
        d.message = QStringLiteral("L'Utente risulta NON ATTIVO!!!");
        return d;
    }
    d.outcome = LoginDecision::Outcome::Accepted;
    return d;
}

// Expects a decision that beforePassword left as Accepted: a match keeps that outcome, a mismatch
// downgrades it. The two flags are set only after a match.
void checkInto(LoginDecision& d, const QString& typed, bool external)
{
    if (!Passwords::check(d.user, typed)) {
        d.outcome = LoginDecision::Outcome::WrongPassword;
        if (external)
            d.message = QStringLiteral("Chiave di Accesso Errata !!!");
        return;
    }
    d.mustRenew = Passwords::isLegacy(d.user);
    d.mustChange = Passwords::mustChange(d.user);
}

QString reasonOf(LoginDecision::Outcome outcome)
{
    switch (outcome) {
    case LoginDecision::Outcome::EmptyPassword:
        return QStringLiteral("password vuota");
    case LoginDecision::Outcome::UnknownUser:
        return QStringLiteral("codice sconosciuto");
    case LoginDecision::Outcome::Inactive:
        return QStringLiteral("fuori dal periodo di validità");
    case LoginDecision::Outcome::Throttled:
        return QStringLiteral("sospeso per troppi tentativi errati");
    case LoginDecision::Outcome::WrongPassword:
        return QStringLiteral("password errata");
    case LoginDecision::Outcome::Accepted:
        break;
    }
    return {};
}

// Hands the decision back unchanged so that login can log and return in one expression. An empty
// password is logged too, although no lookup took place.
LoginDecision logged(LoginDecision d, const QString& code, bool external)
{
    if (d.outcome != LoginDecision::Outcome::Accepted)
        Authentication::logRefusal(
            code, reasonOf(d.outcome) + (external ? QString() : QStringLiteral(" (conferma nella gestione utenti)")));
    return d;
}

LoginDecision login(Database& db,
    const QVector<Record>& users,
    const QString& code,
    const QString& password,
    const QDateTime& now,
    bool external)
{
    const QString typed = PasswordHash::normalise(password);
    // The validity period is judged by the calendar date of now, while the throttle works from the
    // same moment in UTC seconds.
    const QDate today = now.date();
    LoginDecision d = beforePassword(users, code, typed, external ? &today : nullptr);
    if (d.outcome != LoginDecision::Outcome::Accepted)
        return logged(d, code, external);
    // Because this returns ahead of guardedCheck, a code already on hold gets WrongPassword here,
    // not Throttled.
    if (PasswordHash::key(typed).isEmpty()) {
        d.outcome = LoginDecision::Outcome::WrongPassword; // never anybody's, and no guess to count
        return logged(d, code, external);
    }
    // Counting uses the record's own code, and unknown codes have returned earlier, so invented
    // codes never create a count.
    const QString uname = d.user.trimmed(Field::uname);
    // The lambda runs during this call, within the write that holds the count, so capturing locals
    // by reference is fine. Example: with four failures stored, a fifth wrong password stores a
    // 30-second hold but is still answered as WrongPassword; a try 10 seconds later comes back
    // Held with 20 seconds left.
    const LoginThrottle::Attempt a
        = LoginThrottle::guardedCheck(db, uname, now, [&] { return Passwords::check(d.user, typed); });
    switch (a.outcome) {
    case LoginThrottle::Attempt::Outcome::Held:
        d.outcome = LoginDecision::Outcome::Throttled;
        d.message = LoginThrottle::waitMessage(a.wait);
        return logged(d, code, external);
    // Also reached when a wrong password was checked but its failure could not be stored. The user
    // gets the same answer either way, and the cause goes only to the log.
    case LoginThrottle::Attempt::Outcome::Busy:
        d.outcome = LoginDecision::Outcome::Throttled;
        d.message = QStringLiteral("Base di informazioni momentaneamente occupata. Riprovare più tardi ...");
        qCWarning(lcAccess).noquote() << QStringLiteral("Conteggio degli accessi non disponibile: %1").arg(a.cause);
        return logged(d, code, external);
    case LoginThrottle::Attempt::Outcome::Checked:
        break;
    }
    // The value of right means something only for Checked, which is why the switch comes first.
    if (!a.right) {
        d.outcome = LoginDecision::Outcome::WrongPassword;
        if (external)
            d.message = QStringLiteral("Chiave di Accesso Errata !!!");
        return logged(d, code, external);
    }
    // The outcome stays Accepted with either flag set, so callers must look at the flags as well.
    d.mustRenew = Passwords::isLegacy(d.user);
    d.mustChange = Passwords::mustChange(d.user);
    return d;
}

} // namespace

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

void logRefusal(const QString& code, const QString& reason)
{
    // The code as typed, cut to its box's width and on one line: it is outside input.
    QString shown = code.trimmed().toUpper().left(20);
    // Trimming removes only outer whitespace; a line break inside the code would still split the
    // log entry. "AB", newline, "CD" is logged as AB?CD.
    for (QChar& c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    // The three-argument arg replaces all markers in one pass, so a typed code containing "%2" is
    // logged as it stands.
    qCWarning(lcAccess).noquote() << QStringLiteral("Accesso rifiutato: utente \"%1\", stazione %2, motivo: %3")
                                         .arg(shown, QSysInfo::machineHostName(), reason);
}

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
    // Keeps the defaults: a Blank outcome, distinct from Refused, and no code.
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
    if (!users.goTo(id))
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    // Tests the record as the cursor now reads it, not the copy in the decision. Returning success
    // here means a caller cannot tell "nothing to do" from "re-hashed".
    if (!Passwords::needsUpgrade(users.record()) || Passwords::mustChange(users.record()))
        return {};
    EditScope edit(users);
    if (!Passwords::write(users, typed, now)) {
        edit.rollback();
        return makeError(ErrorKind::Database, QStringLiteral("Impossibile cifrare la password."));
    }
    // A failed commit is rolled back before its error is returned, so the new hash does not linger
    // as a pending edit.
    if (auto r = edit.commit(); !r) {
        edit.rollback();
        return r;
    }
    return {};
}

} // namespace Authentication

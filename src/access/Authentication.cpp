#include "access/Authentication.h"

#include "access/PasswordHash.h"
#include "access/Passwords.h"
#include "access/Rights.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"

namespace Authentication {

bool isValidOn(const Record& user, const QDate& today)
{
    const QDate from = user.date(QStringLiteral("vdal"));
    const QDate to = user.date(QStringLiteral("val"));
    if (!to.isValid())
        return false;
    return (!from.isValid() || from <= today) && to >= today;
}

bool hasRight(const QString& rights, int position)
{
    return Rights::granted(rights, position);
}

bool checkPassword(const Record& user, const QString& typed)
{
    return Passwords::check(user, typed);
}

int findUser(const QVector<Record>& users, const QString& code)
{
    const QString wanted = code.trimmed().toUpper();
    for (int i = 0; i < users.size(); ++i) {
        if (users.at(i).trimmed(QStringLiteral("uname")).toUpper() == wanted)
            return i;
    }
    return -1;
}

LoginDecision decideExternal(const QVector<Record>& users, const QString& code, const QString& password,
                             const QDate& today)
{
    LoginDecision d;
    const QString typed = PasswordHash::normalise(password);
    if (typed.trimmed().isEmpty()) {
        d.outcome = LoginDecision::Outcome::EmptyPassword;
        d.message = QStringLiteral("Specificare una Password !!!");
        return d;
    }
    const int i = findUser(users, code);
    if (i < 0) {
        d.outcome = LoginDecision::Outcome::UnknownUser;
        d.message = QStringLiteral("Nome Utente Errato !!!");
        return d;
    }
    d.user = users.at(i);
    if (!isValidOn(d.user, today)) {
        d.outcome = LoginDecision::Outcome::Inactive;
        d.message = QStringLiteral("L'Utente risulta NON ATTIVO!!!");
        return d;
    }
    if (!checkPassword(d.user, typed)) {
        d.outcome = LoginDecision::Outcome::WrongPassword;
        d.message = QStringLiteral("Chiave di Accesso Errata !!!");
        return d;
    }
    d.outcome = LoginDecision::Outcome::Accepted;
    return d;
}

LoginDecision decideInternal(const QVector<Record>& users, const QString& code, const QString& password)
{
    LoginDecision d;
    const int i = findUser(users, code);
    if (i < 0) {
        d.outcome = LoginDecision::Outcome::UnknownUser;
        return d;
    }
    d.user = users.at(i);
    d.outcome = checkPassword(d.user, PasswordHash::normalise(password)) ? LoginDecision::Outcome::Accepted
                                                                         : LoginDecision::Outcome::WrongPassword;
    return d;
}

LoginResult resultOf(const LoginDecision& decision, const QString& typedCode)
{
    LoginResult r;
    switch (decision.outcome) {
    case LoginDecision::Outcome::EmptyPassword:
        r.outcome = ResultOutcome::Refused;
        break;
    case LoginDecision::Outcome::UnknownUser:
    case LoginDecision::Outcome::WrongPassword:
        r.code = typedCode.toUpper();
        r.outcome = ResultOutcome::Refused;
        break;
    case LoginDecision::Outcome::Inactive:
        break;
    case LoginDecision::Outcome::Accepted:
        r.code = typedCode.toUpper();
        r.outcome = ResultOutcome::Confirmed;
        r.rights = decision.user.trimmed(QStringLiteral("urights"));
        r.role = decision.user.trimmed(QStringLiteral("uprofile"));
        r.sigla = decision.user.trimmed(QStringLiteral("sigla"));
        r.clist = decision.user.trimmed(QStringLiteral("clist"));
        break;
    }
    return r;
}

Result<void> upgradeStoredPassword(Cursor& users, qint64 id, const QString& typed, const QDateTime& now)
{
    if (!users.goTo(id))
        return makeError(ErrorKind::NotFound, QStringLiteral("Utente Autorizzato non presente !"));
    if (!Passwords::needsUpgrade(users.record()))
        return {};
    Database* db = users.database();
    db->beginTransaction();
    if (!Passwords::write(users, typed, now)) {
        db->rollback(users);
        return makeError(ErrorKind::Database, QStringLiteral("Impossibile cifrare la password."));
    }
    if (auto r = users.commit(); !r) {
        db->rollback(users);
        return r;
    }
    db->endTransaction();
    return {};
}

} // namespace Authentication

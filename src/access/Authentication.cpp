#include "access/Authentication.h"

#include "access/PasswordHash.h"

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
    return position >= 1 && position <= rights.size() && rights.at(position - 1) == QLatin1Char('1');
}

bool checkPassword(const Record& user, const QString& typed)
{
    return PasswordHash::verify(user.text(QStringLiteral("upass")), typed);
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

} // namespace Authentication

#pragma once

#include "infobase/Record.h"

#include <QDate>
#include <QString>
#include <QVector>

// The external login's decision over the USERS rows (in table order, deleted rows left out).
struct LoginDecision
{
    enum class Outcome { EmptyPassword, UnknownUser, Inactive, WrongPassword, Accepted };
    Outcome outcome = Outcome::UnknownUser;
    Record user;     // the record found (all outcomes after the lookup)
    QString message; // the login form's message for a refusal; empty when accepted
};

namespace Authentication {
// Today within [vdal, val], both inclusive; an empty vdal sets no lower bound; an empty val is never valid.
bool isValidOn(const Record& user, const QDate& today);
// Only "1" grants; position 1..6.
bool hasRight(const QString& rights, int position);
// Checks a typed password against the record's stored password.
bool checkPassword(const Record& user, const QString& typed);
// First record whose code (trimmed, upper case) equals the typed one exactly; -1 when none.
int findUser(const QVector<Record>& users, const QString& code);
LoginDecision decideExternal(const QVector<Record>& users, const QString& code, const QString& password,
                             const QDate& today);
} // namespace Authentication

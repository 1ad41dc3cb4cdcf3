#pragma once

#include "access/FixedText.h"

#include <QString>

// The login form's two kinds: external at start-up (validity period, empty password refused,
// messages, the check boxes on a server station), internal from the user management (none of those).
enum class LoginKind { External = 1, Internal = 2 };

// What the login form hands its caller: 240 characters, outcome at 42.
//   1-20 code as typed (upper case)   41 check flag (" " untouched, "1", "0")   42 outcome
//   43-60 rights   61-99 role   120-129 short sign   201-240 list text
// Positions 21-40 always stay blank: the stored password, in whatever form, never leaves the
// user record, and a five-digit digest would be as good as the password to anyone who saw it.
struct LoginResult
{
    static constexpr int kLength = 240;

    QString code;
    QChar checkFlag = QLatin1Char(' ');
    ResultOutcome outcome = ResultOutcome::Blank;
    QString rights;
    QString role;
    QString sigla;
    QString clist;

    QString encode() const;
    // Fields trimmed; rights loses only its trailing blanks, so its first character is position 43.
    static LoginResult decode(const QString& text);
};

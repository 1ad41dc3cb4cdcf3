#pragma once

#include "access/FixedText.h"

#include <QString>

// What the password change form hands the login: 254 characters.
//   1-20 code (trimmed, upper case)   21-40 the new password as typed   42 outcome
// The password lives only in memory, as far as the login, which hashes it at once.
struct KeyChangeResult
{
    static constexpr int kLength = 254;

    QString code;
    QString password;
    ResultOutcome outcome = ResultOutcome::Blank;

    QString encode() const;
    static KeyChangeResult decode(const QString& text); // password trimmed
};

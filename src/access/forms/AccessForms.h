#pragma once

#include "access/LoginResult.h"

#include <QString>

#include <optional>

class QWidget;
class Session;

// The access forms as the rest of the program opens them.
namespace Forms {
// Login. Returns what the login form hands its caller.
LoginResult runLogin(Session& session,
    QWidget* parent,
    const QString& title,
    LoginKind kind,
    int stationType,
    const QString& defaultUser,
    const QString& password,
    const QString& defaultRole);
// The internal login of the user management, proposing `defaultUser`: the row of the user whose
// password was typed, nothing when refused or given up.
std::optional<qint64> confirmUser(Session& session, QWidget* parent, const QString& title, const QString& defaultUser);
void runUserManagement(Session& session, QWidget* parent, const QString& username); // users
} // namespace Forms

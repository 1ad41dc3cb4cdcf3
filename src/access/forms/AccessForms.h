#pragma once

#include "access/LoginResult.h"

#include <QString>

class QWidget;
class Session;

// The access forms as the rest of the program opens them.
namespace Forms {
// Login. Returns the login result text (240 characters, outcome at position 42).
QString runLogin(Session& session,
    QWidget* parent,
    const QString& title,
    LoginKind kind,
    int stationType,
    const QString& defaultUser,
    const QString& password,
    const QString& defaultRole);
void runUserManagement(Session& session, QWidget* parent, const QString& username); // users
} // namespace Forms

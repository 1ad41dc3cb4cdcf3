// The access subsystem's entry points: login and user management.
#include "access/forms/AccessForms.h"
#include "access/forms/LoginForm.h"
#include "access/forms/UsersForm.h"
#include "shell/Session.h"

namespace Forms {

LoginResult runLogin(Session& session,
    QWidget* parent,
    const QString& title,
    LoginKind kind,
    int stationType,
    const QString& defaultUser,
    const QString&,
    const QString&)
{
    // The password and role arguments are not used: the password box always starts empty.
    LoginForm form(session, title, kind, stationType, defaultUser, parent);
    form.exec();
    return form.result();
}

std::optional<qint64> confirmUser(Session& session, QWidget* parent, const QString& title, const QString& defaultUser)
{
    LoginForm form(session, title, LoginKind::Internal, session.gs_isserver ? 1 : 2, defaultUser, parent);
    form.exec();
    if (form.userId() <= 0)
        return std::nullopt;
    return form.userId();
}

void runUserManagement(Session& session, QWidget* parent, const QString& username)
{
    UsersForm form(session, username, parent);
    form.exec();
}

} // namespace Forms

// The access subsystem's entry points: login and user management.
#include "access/forms/AccessForms.h"
#include "access/forms/LoginForm.h"
#include "access/forms/UsersForm.h"

namespace Forms {

QString runLogin(Session& session,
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
    return form.result().encode();
}

void runUserManagement(Session& session, QWidget* parent, const QString& username)
{
    UsersForm form(session, username, parent);
    form.exec();
}

} // namespace Forms

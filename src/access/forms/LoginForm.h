#pragma once

#include "access/LoginResult.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class Record;
class Session;

// "login": asks for a user code and a password and checks them against the open USERS table.
// External (start-up): empty password, validity period, messages, and on a server station the
// check boxes for the information-base check and the password change. Internal (user
// management): no messages, no period. Every decision closes the form.
class LoginForm : public QDialog
{
    Q_OBJECT
public:
    LoginForm(Session& session,
        const QString& title,
        LoginKind kind,
        int stationType,
        const QString& defaultUser,
        QWidget* parent = nullptr);
    ~LoginForm() override;

    const LoginResult& result() const { return m_result; }
    // The row of the user accepted; 0 unless the login was accepted.
    qint64 userId() const { return m_result.outcome == ResultOutcome::Confirmed ? m_userId : 0; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void confirm();
    void confirmExternal();
    void confirmInternal();
    // The password change for the user's record; true when a new password was stored.
    bool changePassword(const Record& user);
    void stop(const QString& text);

    Session& m_session;
    LoginKind m_kind;
    int m_stationType;
    LoginResult m_result;
    qint64 m_userId = 0;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_checkIB = nullptr;
    QCheckBox* m_changePA = nullptr;
};

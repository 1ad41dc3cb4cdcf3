#pragma once

#include "access/EditorResult.h"
#include "access/Rights.h"
#include "common/Result.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;
class QTableView;
class Session;
class RecordListModel;

// "users" (Sicurezza e Autorizzazioni): the list of USERS with the rights of the current row.
// The administrator user adds, modifies, deletes and prints; any other user may only modify a
// record whose password he types first. Values are entered in logauth; this form checks
// duplicates and writes through UserAccounts.
class UsersForm : public QDialog
{
    Q_OBJECT
public:
    UsersForm(Session& session, const QString& userAtWork, QWidget* parent = nullptr);
    ~UsersForm() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addUser();
    // Says that a user saved without a last day of validity got the open end.
    void noteOpenEnd(const EditorResult& e);
    void modifyUser();
    void killUser();
    void reload(qint64 keepId = 0);
    void showRights();
    void setButtonsVisibility();
    void showFailure(const Error& error);
    qint64 currentId() const;

    Session& m_session;
    QString m_userAtWork;
    bool m_administrator;
    RecordListModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    std::array<QCheckBox*, Rights::kCount> m_rights {};
    QPushButton* m_new = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_kill = nullptr;
    QPushButton* m_print = nullptr;
};

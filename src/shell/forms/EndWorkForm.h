#pragma once

#include <QDialog>

class QCheckBox;
class Session;

// "endwork": ends the session (result 2) or goes back to work (result 1).
class EndWorkForm : public QDialog
{
    Q_OBJECT
public:
    explicit EndWorkForm(Session& session, QWidget* parent = nullptr);
    int result() const { return m_result; }
    void endSession();

private:
    Session& m_session;
    QCheckBox* m_noCopy;
    int m_result = 1;
};

namespace Forms {
int runEndWork(Session& session, QWidget* parent); // 1 back to work, 2 session ended
} // namespace Forms

#pragma once

#include "common/forms/Messages.h"
#include "shell/Session.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/MainWindow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QPushButton;
class QWidget;
class WorkcardForm;

// Runs `step` on the modal window named `name` once it is up (the test is inside its exec()).
void whenModal(const QString& name, std::function<void(QWidget*)> step);

// The tests of the roster form: the main window on the monthly card, as start-up leaves it for the
// administrator, with the key filter and every message recorded in m_shown.
class CardWindowTest : public QObject
{
    Q_OBJECT
protected:
    // For initTestCase: the program's resources, the Italian locale, the recorder of the messages.
    void prepareCardTests();
    // For init: the demo (its workers, holidays and generated card of September 2019) made on
    // 7 September 2019 in a fresh folder, and the window on it.
    void openDemoWindow();
    // The session on the program folder `folder`, the window on it shown and active, no message yet.
    void openWindow(const QString& folder);
    // For cleanup: the window, the session and the folder go; the clock runs again.
    void closeWindow();

    WorkcardForm* form() const;
    QPushButton* button(const char* name) const;

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<KeyFilter> m_keys;
    QList<Messages::Shown> m_shown;
};

/*
 * Brings up the real main window on a session for the roster form tests and takes it down again.
 * openDemoWindow fixes the clock, makes the demo in a temporary folder and passes that folder to
 * openWindow, which opens the station, the base and the tables before it builds the window and the
 * key filter on the session. closeWindow goes the other way, filter and window first, then the
 * session, then the folder.
 */
#include "CardWindow.h"

#include "access/UserAccounts.h"
#include "common/Clock.h"
#include "common/forms/DecisionDialog.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Setup.h"
#include "shell/forms/Menus.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Call this before the action that opens the window, because exec() then holds the caller. The
// timer fires inside that nested event loop and arms itself again, 20 ms later each time, until
// the active modal window has the wanted name. The step has to close the window, or exec() does
// not return.
void whenModal(const QString& name, std::function<void(QWidget*)> step)
{
    QTimer::singleShot(20, qApp, [name, step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) {
            whenModal(name, step);
            return;
        }
        step(w);
    });
}

void CardWindowTest::prepareCardTests()
{
    initBrivoResources();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    Messages::setRecorder([this](const Messages::Shown& s) { m_shown << s; });
}

void CardWindowTest::openDemoWindow()
{
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    m_home = std::make_unique<QTemporaryDir>();
    auto demo = Setup::createDemo(m_home->path());
    QVERIFY2(demo, qPrintable(demo.message()));
    openWindow(m_home->path());
}

void CardWindowTest::openWindow(const QString& folder)
{
    m_session = std::make_unique<Session>(folder);
    QVERIFY(m_session->openStation());
    QVERIFY(m_session->openInfoBase());
    QVERIFY(m_session->openAllTables());
    m_session->gs_username = UserAccounts::kAdministrator;
    m_window = std::make_unique<MainWindow>(*m_session);
    // Every roster form of the test keeps its two day models under Qt's model checks.
    m_window->setManagerFactory([](Session& session, MainWindow& window) {
        QWidget* made = Forms::createWorkcard(session, window);
        if (auto* card = qobject_cast<WorkcardForm*>(made)) {
            for (char page : { 'A', 'B' }) {
                // The tester is made a child of the model it checks, so it is deleted along with
                // it.
                DayModel* model = card->grid(page)->dayModel();
                new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
            }
        }
        return made;
    });
    m_window->setMenuBuilder(Forms::DBMCT);
    m_keys = std::make_unique<KeyFilter>(*m_session);
    m_keys->setMainWindow(m_window.get());
    qApp->installEventFilter(m_keys.get());
    m_window->resize(1366, 768);
    m_window->show();
    m_window->startMainLoop();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(form());
    m_shown.clear();
    DecisionDialog::clearTestState();
}

void CardWindowTest::closeWindow()
{
    // A failed QVERIFY in openWindow returns early, so the filter and the window may still be null
    // here.
    if (m_keys)
        qApp->removeEventFilter(m_keys.get());
    m_keys.reset();
    if (m_window)
        m_window->allowClose();
    m_window.reset();
    m_session.reset();
    m_home.reset();
    Clock::setFixed({});
}

WorkcardForm* CardWindowTest::form() const
{
    return m_window ? qobject_cast<WorkcardForm*>(m_window->manager()) : nullptr;
}

QPushButton* CardWindowTest::button(const char* name) const
{
    // Call only while form() is not null. A name that no button has gives null.
    return form()->findChild<QPushButton*>(QString::fromLatin1(name));
}

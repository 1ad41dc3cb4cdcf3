/*
 * Drives the shell's windows, menus, keys and long jobs as a user would, and checks what is shown,
 * what is stored and which files are left. init() gives every data row a new base, session, key
 * filter and message list, and cleanup() takes them down again. A modal window holds up the code
 * that opens it, so the steps meant for it are queued beforehand, with whenModal() or
 * FolderChoice, and run from the window's own event loop. Menus are compared as one flat string,
 * and background jobs are watched by timers on the window thread.
 */
#include "../ShellFixture.h"
#include "common/TestInfoBase.h"
#include "common/TestSession.h"

#include "archives/forms/ArchiveWidgets.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Schema.h"
#include "shell/Mirroring.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/StatusReport.h"
#include "shell/forms/EndWorkForm.h"
#include "shell/forms/FolderChoice.h"
#include "shell/forms/Help.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"
#include "shell/forms/SigillumForm.h"
#include "shell/forms/Startup.h"
#include "shell/forms/StationForms.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QDialog>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>

namespace {
// Runs `step` on the modal window once it is up (the test's thread is inside its exec()).
void whenModal(std::function<void(QWidget*)> step)
{
    // Has to be called before the code that opens the window. The timer fires on the next pass of
    // the event loop and queues itself again as long as no modal window is active. The step is
    // copied, but what it captures by reference must live until it has run.
    QTimer::singleShot(0, qApp, [step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            whenModal(step);
            return;
        }
        step(w);
    });
}

// Flattens the bar into one string: pads joined by a semicolon, each with its text, a bar and its
// entries joined by commas, a separator being a dash. Pad A with x, a separator and y, followed by
// pad B without a menu, gives "A|x,-,y;B|".
QString describeMenus(QMenuBar* bar)
{
    QStringList pads;
    for (QAction* pad : bar->actions()) {
        QStringList bars;
        if (QMenu* m = pad->menu()) {
            for (QAction* a : m->actions())
                bars << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        pads << pad->text() + QLatin1Char('|') + bars.join(QLatin1Char(','));
    }
    return pads.join(QLatin1Char(';'));
}

// Test-side receiver of the help page's address.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Splits on single blanks and keeps the order: "BASE_BASE BASE_CONTEXT" gives two contexts,
// applied one after the other.
QStringList ctx(const char* names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); }

// Expected texts in the form describeMenus() gives. The administrator's first pad has the security
// and import entries, the users' pad has the calendar and the calculator instead, so the two
// strings tell which role was applied.
const QString kAdminFirst
    = QStringLiteral("Fendra|Sigillum ...,Informazioni sul Prodotto/ HELP ...,-,Sicurezza/Privatezza ...,-,Stazione di "
                     "Lavoro ...,Configurazione ed Opzioni Globali ...,Importa da Versione Precedente ...,-,"
                     "Fine Attività ...");
const QString kUserFirst = QStringLiteral("Fendra|Sigillum ...,Informazioni sul Prodotto/ HELP ...,-,Calendario "
                                          "...,Calcolatrice ...,-,Stazione di Lavoro ...,"
                                          "Configurazione ed Opzioni ...,-,Fine Attività ...");
const QString kEdit = QStringLiteral("&Modifica|-,Taglia\tCTRL+X,Copia\tCTRL+C,Incolla\tCTRL+V");
// Holds two pads, archives and prints, since they come and go together with the context.
const QString kArchives
    = QStringLiteral("&Archivi di Base|Festività Locali e Mobili ...,-,Turnisti ...;&Stampe|Elenco "
                     "Turnisti ...,&Registro Annuale dei Turni ...,&Ore del Mese ...,&Prospetto per Turnista ...");
} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for a function with a
// _data partner around each of its rows. A test may therefore change the role, the record or the
// base without putting it back.
class TestShellForms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menusFollowContextAndRole_data();
    void menusFollowContextAndRole();
    void aFormSetsTheMenusOfItsOwnSessionsWindow();
    void functionKeysActAsAltKeys_data();
    void functionKeysActAsAltKeys();
    void cardButtonsComeBeforeMenuPads_data();
    void cardButtonsComeBeforeMenuPads();
    void questionCannotBeClosedWithoutAnAnswer();
    void progressMessageCyclesAndStaysOnTop();
    void developerKeys();
    void archiveCommandBringsAFreshRosterBack();
    void archiveCommandWaitsForAnOpenEdit();
    void endOfWork_data();
    void endOfWork();
    void copyRunsWhileTheWindowKeepsPainting();
    void failedCopyIsToldAndTheSessionEnds();
    void checkRunsWhileTheWindowKeepsPainting();
    void folderChoiceAndClosingSequence_data();
    void folderChoiceAndClosingSequence();
    void sessionStartLeadsToTheSettings();
    void addressWithAPasswordNeverReachesTheStation_data();
    void addressWithAPasswordNeverReachesTheStation();
    void aStationSaveThatFailsIsSaid_data();
    void aStationSaveThatFailsIsSaid();
    void splashStaysOverTheMainWindowUnderTheLogin();
    void helpIsAlwaysTheProgramsOwnViewer();
    void look();

private:
    // The order matters: the session is opened on the base and the key filter works on the
    // session, so members are destroyed from the last to the first, as cleanup() also does by
    // hand.
    std::unique_ptr<TestInfoBase> m_ib;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<KeyFilter> m_keys;
    // Filled by the recorder set in init() and emptied there, so a test that compares its size
    // counts only the messages of its own row.
    QList<Messages::Shown> m_messages;
};

void TestShellForms::init()
{
    initBrivoResources();
    QString why;
    m_ib = TestInfoBase::create(QStringLiteral("sqlite"), &why);
    QVERIFY2(m_ib, qPrintable(why));
    {
        // The block ends the life of this connection before the session opens the same base.
        auto db = m_ib->connect();
        // developerKeys() depends on this filling: it expects the status report to say "employee:
        // 5 righe".
        QVERIFY(ShellFixture::fill(*db, 5, 1));
    }
    m_session = TestSession::open(*m_ib, &why);
    QVERIFY2(m_session, qPrintable(why));
    m_session->gs_username = QStringLiteral("AMMINISTRATORE");
    m_session->gs_ruolo = QStringLiteral("AMMINISTRATORE");
    m_keys = std::make_unique<KeyFilter>(*m_session);
    // Installed on the application, the filter sees the key events of every widget of this thread
    // before the widget does, so the tests can send keys to any window or field.
    qApp->installEventFilter(m_keys.get());
    m_messages.clear();
    Messages::setRecorder([this](const Messages::Shown& m) { m_messages << m; });
    // A cancelled folder choice falls back on the current folder, so it is set to a known one for
    // folderChoiceAndClosingSequence().
    QDir::setCurrent(m_ib->programFolder());
}

void TestShellForms::cleanup()
{
    // The filter goes first because it refers to the session, and the session goes before the base
    // it has open. The recorder captures this object and is removed so that no message is recorded
    // between tests.
    qApp->removeEventFilter(m_keys.get());
    m_keys.reset();
    Messages::setRecorder({});
    DecisionDialog::clearTestState();
    FolderChoice::clearTestState();
    m_session.reset();
    m_ib.reset();
}

void TestShellForms::menusFollowContextAndRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("contexts");
    QTest::addColumn<QString>("menus");
    QTest::newRow("the administrator gets his first menu and every pad")
        << "AMMINISTRATORE" << ctx("BASE_CONTEXT") << kAdminFirst + u';' + kEdit + u';' + kArchives;
    QTest::newRow("the role is trimmed and upper-cased before the test")
        << " amministratore " << ctx("BASE_CONTEXT") << kAdminFirst + u';' + kEdit + u';' + kArchives;
    QTest::newRow("a super user gets the users' first menu")
        << "SUPER UTENTE" << ctx("BASE_CONTEXT") << kUserFirst + u';' + kEdit + u';' + kArchives;
    // The contexts of a row are applied in turn to one window. BASE_BASE after BASE_CONTEXT must
    // take the archive and print pads away again, and the next row goes the other way.
    QTest::newRow("while a record changes only the first menu and the edit menu remain")
        << "UTENTE OPERATIVO" << ctx("BASE_CONTEXT BASE_BASE") << kUserFirst + u';' + kEdit;
    QTest::newRow("archives and prints come back when the change ends")
        << "UTENTE OPERATIVO" << ctx("BASE_BASE BASE_CONTEXT") << kUserFirst + u';' + kEdit + u';' + kArchives;
    // Nothing follows the bar in the expected text because this pad has no menu.
    QTest::newRow("the empty context has one pad without action")
        << "AMMINISTRATORE" << ctx("NULL") << "&Caricamento/Editing Pratica|";
    // BASE_BASE comes first so that the result can be told from both an empty bar and the full
    // one: the unknown name must leave exactly the menus of BASE_BASE.
    QTest::newRow("an unknown context changes nothing")
        << "AMMINISTRATORE" << ctx("BASE_BASE ALTRO") << kAdminFirst + u';' + kEdit;
}

void TestShellForms::menusFollowContextAndRole()
{
    QFETCH(QString, role);
    QFETCH(QStringList, contexts);
    QFETCH(QString, menus);
    // The role is set before DBMCT runs, as the first pad is chosen from it while the menus are
    // built.
    m_session->gs_ruolo = role;
    MainWindow window(*m_session);
    for (const QString& c : contexts)
        Forms::DBMCT(*m_session, window, c);
    QCOMPARE(describeMenus(window.menuBar()), menus);
    // The window is never shown, so isVisible() would be false. isVisibleTo() asks whether the bar
    // would show together with its window.
    QVERIFY(window.menuBar()->isVisibleTo(&window));
}

void TestShellForms::aFormSetsTheMenusOfItsOwnSessionsWindow()
{
    QString why;
    // Declared outside the block below so that this session outlives its window, which the last
    // call of the test needs.
    const std::unique_ptr<Session> other = TestSession::open(*m_ib, &why);
    QVERIFY2(other, qPrintable(why));
    other->gs_ruolo = QStringLiteral("AMMINISTRATORE");
    m_session->gs_ruolo = QStringLiteral("AMMINISTRATORE");
    {
        MainWindow first(*m_session);
        MainWindow second(*other);
        first.show();
        second.show();
        // The call names only the session, not the window. The checks that follow make sure that
        // the window of that session changes and the other one does not.
        ArchiveWidgets::menuContext(*other, MenuContext::Editing);
        QCOMPARE(second.menuContext(), MenuContext::Editing);
        QCOMPARE(describeMenus(second.menuBar()), kAdminFirst + u';' + kEdit);
        QCOMPARE(first.menuContext(), MenuContext::Viewing);
        // Viewing is the context a window reports from the start, before any menus have been
        // built, so the bar is still empty here.
        QVERIFY(first.menuBar()->actions().isEmpty());
        ArchiveWidgets::menuContext(*m_session, MenuContext::Null);
        QCOMPARE(first.menuContext(), MenuContext::Null);
        QCOMPARE(second.menuContext(), MenuContext::Editing);
    }
    // With its window gone, a form of the session changes nothing.
    ArchiveWidgets::menuContext(*other, MenuContext::Viewing);
}

void TestShellForms::cardButtonsComeBeforeMenuPads_data()
{
    // Every letter used here is claimed twice, by a button of the card and by a pad: S by Stampe,
    // M by Modifica, A by Archivi di Base, and P by the shortcut of the first pad. In each row one
    // of the columns clicked and pad is empty, which says who must get the key.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("hideButtons");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("pad");
    QTest::newRow("F7 moves back on the card, not into the Fendra pad") << int(Qt::Key_F7) << 0 << false << "P"
                                                                        << "";
    QTest::newRow("F8 moves on, not into the Stampe pad") << int(Qt::Key_F8) << 0 << false << "S"
                                                          << "";
    QTest::newRow("F10 modifies, not into the Modifica pad") << int(Qt::Key_F10) << 0 << false << "M"
                                                             << "";
    QTest::newRow("a typed Alt+A presses the card's button") << int(Qt::Key_A) << int(Qt::AltModifier) << false << "A"
                                                             << "";
    QTest::newRow("with the card's buttons hidden F7 opens the Fendra pad") << int(Qt::Key_F7) << 0 << true << ""
                                                                            << "MENU01";
}

void TestShellForms::cardButtonsComeBeforeMenuPads()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, hideButtons);
    QFETCH(QString, clicked);
    QFETCH(QString, pad);
    MainWindow window(*m_session);
    // Gives the filter the window whose pads the function keys may open. It is set back to null at
    // the end because the window is local to this test.
    m_keys->setMainWindow(&window);
    QString pressed;
    // The factory is called from startMainLoop(), so the card and its field exist only after that
    // call. Each button's text holds its mnemonic, "Alt+&P" for example, and a click adds its
    // letter to pressed, so a key handled twice would show as "PP".
    window.setManagerFactory([&](Session&, MainWindow& w) -> QWidget* {
        auto* card = new QWidget(&w);
        int x = 10;
        for (const char* letter : { "P", "S", "M", "A" }) {
            auto* b = new QPushButton(QStringLiteral("Alt+&%1").arg(QLatin1String(letter)), card);
            b->move(x, 10);
            // A hidden button does not answer its mnemonic, which leaves the key free for the pad
            // in the last row.
            b->setVisible(!hideButtons);
            x += 90;
            connect(b, &QPushButton::clicked, card, [&pressed, letter] { pressed += QLatin1String(letter); });
        }
        auto* edit = new QLineEdit(card);
        edit->setObjectName(QStringLiteral("typing"));
        edit->move(10, 60);
        return card;
    });
    window.setMenuBuilder(Forms::DBMCT);
    window.show();
    window.startMainLoop();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* edit = window.manager()->findChild<QLineEdit*>(QStringLiteral("typing"));
    // The keys are sent while a text field has the focus, as it is when a user types on the card.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // An empty string would match at once, so the test first waits long enough for an unwanted
    // click to arrive.
    if (clicked.isEmpty())
        QTest::qWait(200);
    QTRY_COMPARE(pressed, clicked);
    if (pad.isEmpty()) {
        QVERIFY(!window.menuBar()->activeAction());
    } else {
        QTRY_VERIFY(window.menuBar()->activeAction());
        QCOMPARE(window.menuBar()->activeAction()->objectName(), pad);
    }
    m_keys->setMainWindow(nullptr);
}

void TestShellForms::functionKeysActAsAltKeys_data()
{
    // The letters and the digit name the Alt key each function key stands for. F6 has an empty
    // entry: no button may be pressed by it.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clicked");
    QTest::newRow("F12 presses the button of Alt+X") << int(Qt::Key_F12) << "X";
    QTest::newRow("F11 presses the button of Alt+A") << int(Qt::Key_F11) << "A";
    QTest::newRow("F2 presses the button of Alt+2") << int(Qt::Key_F2) << "2";
    QTest::newRow("F9 presses the button of Alt+I") << int(Qt::Key_F9) << "I";
    QTest::newRow("F6 is no Alt key") << int(Qt::Key_F6) << "";
}

void TestShellForms::functionKeysActAsAltKeys()
{
    QFETCH(int, key);
    QFETCH(QString, clicked);
    // No main window is given to the filter here: the function keys must work in a dialog that
    // stands alone.
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    QString pressed;
    int x = 20;
    for (const char* letter : { "X", "A", "2", "I" }) {
        auto* b = new QPushButton(QStringLiteral("Alt+&%1").arg(QLatin1String(letter)), &dialog);
        b->move(x, 40);
        x += 80;
        connect(b, &QPushButton::clicked, &dialog, [&pressed, letter] { pressed += QLatin1String(letter); });
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key(key));
    // As with the card, the wait gives a wrong click time to happen before the empty result is
    // accepted.
    if (clicked.isEmpty())
        QTest::qWait(300);
    QTRY_COMPARE(pressed, clicked);
}

void TestShellForms::questionCannotBeClosedWithoutAnAnswer()
{
    {
        DecisionDialog d(QStringLiteral("Eliminare il turnista?"));
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(d.windowTitle(), QStringLiteral("ATTENZIONE !!!"));
        // The dialog puts a line break before the question, so its text starts with an empty
        // block.
        QCOMPARE(d.findChild<QPlainTextEdit*>(QStringLiteral("message"))->toPlainText(),
            QStringLiteral("\nEliminare il turnista?"));
    }
    {
        // The longest question of the roster reads on one line, its question mark not left alone below.
        DecisionDialog d(QStringLiteral("Conferma l'eliminazione delle SCHEDE DI LAVORO in visione ? "));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* box = d.findChild<QPlainTextEdit*>(QStringLiteral("message"));
        // The question is the last block because of the empty one before it. lineCount() counts
        // the lines after wrapping and has a meaning only once the text is laid out, hence the
        // wait for the window above.
        QCOMPARE(box->document()->lastBlock().layout()->lineCount(), 1);
    }
    // Esc and the window's close do not answer; F12 confirms, F11 cancels.
    for (const auto& [key, answer] :
        { std::pair { Qt::Key_F12, Answer::Success }, std::pair { Qt::Key_F11, Answer::Fail } }) {
        bool stillOpen = false;
        // ask() returns only after an answer, so all the keys are sent from this step. The key is
        // named again in the capture because a structured binding cannot be captured as it stands
        // before C++20.
        whenModal([&, key = key](QWidget* w) {
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClick(w, Qt::Key_Escape);
            w->close();
            // Noted after Esc and close() but before the real answer, and checked outside, since a
            // failed check in here would only leave the lambda.
            stillOpen = w->isVisible();
            // Sent to the widget that has the focus, as a real key press would be, or to the
            // window when none has it.
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key);
        });
        QCOMPARE(DecisionDialog::ask(nullptr, QStringLiteral("Procedere?")), answer);
        QVERIFY(stillOpen);
    }
}

void TestShellForms::progressMessageCyclesAndStaysOnTop()
{
    InfoMsg msg(QStringLiteral("  Operazioni in corso ...  "), m_session->vrelease);
    QVERIFY(msg.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(msg.windowFlags() & Qt::FramelessWindowHint);
    // The blanks around the text given to the constructor are trimmed.
    QCOMPARE(msg.message(), QStringLiteral("Operazioni in corso ..."));
    QCOMPARE(msg.heading(), QStringLiteral("ATTENDERE PREGO ..."));
    QStringList seen;
    // The heading starts with three dots and each tick moves it one step through a cycle of four:
    // none, one, two, three, and none again. Five ticks are the fewest that show the whole cycle
    // and its return.
    for (int i = 0; i < 5; ++i) {
        msg.tick();
        seen << msg.heading();
    }
    QCOMPARE(seen,
        QStringList({ QStringLiteral("ATTENDERE PREGO"),
            QStringLiteral("ATTENDERE PREGO ."),
            QStringLiteral("ATTENDERE PREGO .."),
            QStringLiteral("ATTENDERE PREGO ..."),
            QStringLiteral("ATTENDERE PREGO") }));
    QCOMPARE(msg.findChild<QLineEdit*>(QStringLiteral("vrelease"))->text(), m_session->vrelease);
    // Only its caller takes it away: Esc does not.
    msg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&msg));
    QTest::keyClick(&msg, Qt::Key_Escape);
    QVERIFY(msg.isVisible());
}

void TestShellForms::developerKeys()
{
    MainWindow window(*m_session);
    m_keys->setMainWindow(&window);
    window.setMenuBuilder(Forms::DBMCT);
    // This test does not start the main loop, so the menus are built by hand before the keys are
    // tried.
    Forms::DBMCT(*m_session, window, QStringLiteral("BASE_CONTEXT"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Ctrl+F5 writes the status report to a file in the program folder, which is read back here.
    QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier);
    const QString report = QDir(m_ib->programFolder()).filePath(QStringLiteral("developer/infobase.txt"));
    QFile f(report);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("gs_username   = AMMINISTRATORE")));
    QVERIFY(text.contains(QStringLiteral("employee: 5 righe")));
    // The report may hold neither the name upass nor the beginning of an encoded Argon2 hash.
    QVERIFY(!text.contains(QStringLiteral("upass")) && !text.contains(QStringLiteral("$argon")));

    // Two nested transactions, so that the level shown by Ctrl+F8 must be 2 and cannot be mistaken
    // for a plain yes or no.
    m_session->infoBase()->beginTransaction();
    m_session->infoBase()->beginTransaction();
    QTest::keyClick(&window, Qt::Key_F8, Qt::ControlModifier);
    QLabel* level = nullptr;
    // The level appears in a window of its own and not inside the main window, so it is looked for
    // among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("waitwindow") && w->isVisible())
            level = qobject_cast<QLabel*>(w);
    QVERIFY(level);
    QCOMPARE(level->text(), QStringLiteral("2"));
    // The pointer turns null when the label is deleted, which shows that the key press removed the
    // window and did not merely hide it.
    QPointer<QLabel> gone = level;
    QTest::keyClick(level, Qt::Key_Space);
    QTRY_VERIFY(!gone);

    // Ctrl+F7 shows the error the session holds and then clears it: the number is back at 0 and
    // the text is in the recorded message.
    m_session->em_number = 1702;
    m_session->em_msg = QStringLiteral("Tabella lmh in uso");
    QTest::keyClick(&window, Qt::Key_F7, Qt::ControlModifier);
    QCOMPARE(m_session->em_number, 0);
    QVERIFY(m_messages.last().lines.contains(QStringLiteral("Tabella lmh in uso")));

    // Ctrl+F6 is a switch: the first press takes all the pads away and the second brings them
    // back.
    QTest::keyClick(&window, Qt::Key_F6, Qt::ControlModifier);
    QVERIFY(window.menuBar()->actions().isEmpty());
    QTest::keyClick(&window, Qt::Key_F6, Qt::ControlModifier);
    QVERIFY(!window.menuBar()->actions().isEmpty());

    // F7 acts as Alt+P, which opens the first pad.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAction* opener = nullptr;
    // The shortcut is an action of the window itself and is found by its object name. The spy on
    // it counts how often F7 sets it off.
    for (QAction* a : window.actions())
        if (a->objectName() == QLatin1String("padshortcut"))
            opener = a;
    QVERIFY(opener);
    QSignalSpy opened(opener, &QAction::triggered);
    // Without Ctrl the same key opens the pad: it must set off the shortcut once and leave MENU01
    // active.
    QTest::keyClick(&window, Qt::Key_F7);
    QTRY_COMPARE(opened.count(), 1);
    QTRY_VERIFY(window.menuBar()->activeAction());
    QCOMPARE(window.menuBar()->activeAction()->objectName(), QStringLiteral("MENU01"));
}

void TestShellForms::archiveCommandWaitsForAnOpenEdit()
{
    MainWindow window(*m_session);
    window.setManagerFactory(
        [](Session&, MainWindow& w) -> QWidget* { return new QLabel(QStringLiteral("scheda"), &w); });
    window.setMenuBuilder(Forms::DBMCT);
    window.show();
    window.startMainLoop();
    // Turns null if the card is destroyed, so the checks below can tell a card left alone from one
    // replaced by another.
    QPointer<QWidget> card = window.manager();
    // An archive command still on the bar while an edit holds its transaction.
    m_session->infoBase()->beginTransaction();
    window.menuBar()
        ->findChild<QMenu*>(QStringLiteral("archividib"))
        ->findChild<QAction*>(QStringLiteral("turnisti"))
        ->trigger();
    // Replacing the card could be put off to the event loop, so the pending events are run before
    // the card is checked.
    QApplication::processEvents();
    QVERIFY(card);
    QCOMPARE(window.manager(), card.data());
    // The refused command must leave the edit's transaction open, neither ended nor nested deeper.
    QCOMPARE(m_session->transactionLevel(), 1);
    QCOMPARE(
        m_messages.last().lines, QStringList { QStringLiteral("Confermare o annullare prima la modifica in corso.") });
    // Closed here so that cleanup() does not drop a session with an open transaction.
    m_session->infoBase()->endTransaction();
}

void TestShellForms::archiveCommandBringsAFreshRosterBack()
{
    MainWindow window(*m_session);
    // Counts the calls of the factory: 1 after the main loop has started, 2 once the roster has
    // been built anew.
    int made = 0;
    window.setManagerFactory([&made](Session&, MainWindow& w) -> QWidget* {
        ++made;
        return new QLabel(QStringLiteral("scheda"), &w);
    });
    window.setMenuBuilder(Forms::DBMCT);
    window.show();
    window.startMainLoop();
    QCOMPARE(made, 1);
    QPointer<QWidget> first = window.manager();
    bool hiddenMeanwhile = false;
    // The registry opens modally over hidden windows; close it as soon as it shows.
    QTimer::singleShot(0, &window, [&] {
        hiddenMeanwhile = !window.isVisible();
        QTRY_VERIFY(QApplication::activeModalWidget());
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    window.menuBar()
        ->findChild<QMenu*>(QStringLiteral("archividib"))
        ->findChild<QAction*>(QStringLiteral("turnisti"))
        ->trigger();
    QVERIFY(hiddenMeanwhile);
    QVERIFY(window.isVisible());
    // The new roster may be built after trigger() has returned, so the test waits for it before it
    // looks at the old and the new card.
    QTRY_COMPARE(made, 2);
    QVERIFY(!first);
    QVERIFY(window.manager());
    QVERIFY(window.menuBar()->findChild<QMenu*>(QStringLiteral("archividib")));
}

void TestShellForms::endOfWork_data()
{
    // button is the object name of the button pressed and noCopy the state of the check box. Going
    // back to work must leave the open transaction and the changed record as they are. Ending must
    // settle both, with or without a copy.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("noCopy");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("copied");
    QTest::newRow("going back to work changes nothing") << "rientra" << false << false << false;
    QTest::newRow("ending with the copy disabled commits but copies nothing") << "fine" << true << true << false;
    QTest::newRow("ending copies every table into the backup folder") << "fine" << false << true << true;
}

void TestShellForms::endOfWork()
{
    QFETCH(QString, button);
    QFETCH(bool, noCopy);
    QFETCH(bool, ended);
    QFETCH(bool, copied);
    MainWindow window(*m_session);
    Forms::DBMCT(*m_session, window, QStringLiteral("BASE_CONTEXT"));
    Cursor* lmh = m_session->table(QStringLiteral("lmh"));
    m_session->infoBase()->beginTransaction();
    // Changes the record's buffer inside an open transaction, so that ending the work has
    // something to settle and going back has something to keep.
    lmh->setValue(QStringLiteral("hdesc"), QStringLiteral("Patrono"));
    // Queued before the menu command, because trigger() opens the dialog and comes back only when
    // it has been answered.
    whenModal([&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("endwork"));
        QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("disabilita"))->isVisibleTo(w));
        w->findChild<QCheckBox*>(QStringLiteral("disabilita"))->setChecked(noCopy);
        w->findChild<QPushButton*>(button)->click();
    });
    window.menuBar()
        ->findChild<QMenu*>(QStringLiteral("fendra"))
        ->findChild<QAction*>(QStringLiteral("fineattivita"))
        ->trigger();
    QCOMPARE(window.closeAllowed(), ended);
    // Level 0 and an unmodified record mean the change was settled. After "rientra" the level is
    // still 1 and the change is still in the buffer.
    QCOMPARE(m_session->transactionLevel(), ended ? 0 : 1);
    QCOMPARE(lmh->isModified(), !ended);
    // This test sets no ibbackup, and the copy is looked for in DATADUPLEX under the program
    // folder. The file of one table, lmh, stands for the whole copy.
    const QString backup = QDir(m_ib->programFolder()).filePath(QStringLiteral("DATADUPLEX"));
    QCOMPARE(QFileInfo::exists(QDir(backup).filePath(QStringLiteral("lmh.sqlite"))), copied);
}

namespace {
// Atomic because Qt calls the message handler on the thread that gives the warning, which may be
// the worker.
std::atomic<int> g_foreignConnection { 0 };
// Counts Qt's warnings about a database connection used from a thread other than the one that made
// it. A message handler is a plain function and cannot capture, hence the counter outside it.
// Other messages are dropped while it is installed.
void countForeignConnections(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QLatin1String("does not belong to the calling thread"))
        || message.contains(QLatin1String("in this thread")))
        ++g_foreignConnection;
}
} // namespace

void TestShellForms::copyRunsWhileTheWindowKeepsPainting()
{
    g_foreignConnection = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countForeignConnections);
    const QString backup = QDir(m_ib->programFolder()).filePath(QStringLiteral("riserva"));
    // Made on this thread, before the worker starts. The job below is given the plan and not the
    // session, so it has no need of the session's connection.
    const Mirroring::Plan plan = Mirroring::plan(*m_session, backup, Mirroring::tablesToCopy(*m_session));
    // What the window thread shows, noted by a timer of that thread.
    QMutex mutex;
    QStringList progressShown;
    QStringList headingsShown;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* msg = qobject_cast<InfoMsg*>(w);
            if (!msg || !msg->isVisible())
                continue;
            // Both lists are written here on the window thread and read by the worker in shown(),
            // so each access takes the mutex. The lock ends with each turn of the loop.
            QMutexLocker lock(&mutex);
            if (!msg->progress().isEmpty() && !progressShown.contains(msg->progress()))
                progressShown << msg->progress();
            if (!headingsShown.contains(msg->heading()))
                headingsShown << msg->heading();
            QVERIFY(QApplication::activeModalWidget() == msg); // nothing else can be started meanwhile
        }
    });
    watch.start();
    // Runs on the worker and waits until the window thread has noted what is expected. Each step
    // of the copy is thus held back until it has really been on screen, and the test does not
    // depend on how fast the tables are copied.
    auto shown = [&](const std::function<bool()>& what) {
        // A frozen window thread would never let this come true.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            {
                // The block gives the mutex back before the pause. Held through the sleep, it
                // would keep the watching timer from adding the very text that is waited for.
                QMutexLocker lock(&mutex);
                if (what())
                    return true;
            }
            QThread::msleep(2);
        }
        return false;
    };
    Mirroring::Report report;
    bool allShown = true;
    InfoMsg::runInBackground(QStringLiteral("Duplica su %1 in corso ...").arg(backup),
        m_session->vrelease,
        nullptr,
        [&](const InfoMsg::Progress& progress) {
            report = Mirroring::copy(plan, [&](const Mirroring::Step& step) {
                // Steps with a nonzero written are passed over without being shown or waited for.
                // The others set the text "Tabelle completate: n di total".
                if (step.written != 0)
                    return;
                progress(step.done, step.total);
                const QString text = QStringLiteral("Tabelle completate: %1 di %2").arg(step.done).arg(step.total);
                allShown &= shown([&] { return progressShown.contains(text); });
                // At the last step the worker also waits for a second heading. The heading changes
                // only when the message ticks, so this shows that the window's own timer was
                // running during the copy.
                if (step.done == step.total)
                    allShown &= shown([&] { return headingsShown.size() >= 2; });
            });
        });
    // The job is over once runInBackground() has returned, so report, allShown and the lists are
    // read from here on without the mutex.
    watch.stop();
    qInstallMessageHandler(previous);
    QVERIFY(allShown);
    // Every table of the base is copied.
    const qsizetype tables = Schema::infoBaseTables().size();
    // First and last are enough to show that the count began at 0 and reached the total. The steps
    // between were each awaited by the worker.
    QCOMPARE(progressShown.first(), QStringLiteral("Tabelle completate: 0 di %1").arg(tables));
    QCOMPARE(progressShown.last(), QStringLiteral("Tabelle completate: %1 di %1").arg(tables));
    // No connection made on one thread was used on another.
    QCOMPARE(g_foreignConnection.load(), 0);
    // The message window must be gone by now, not just hidden.
    QVERIFY(std::none_of(QApplication::topLevelWidgets().cbegin(),
        QApplication::topLevelWidgets().cend(),
        [](QWidget* w) { return qobject_cast<InfoMsg*>(w) != nullptr; }));
    // The same copy as ever.
    QVERIFY2(report.ok(), qPrintable(report.failed.join(QLatin1Char('\n'))));
    QCOMPARE(report.copied,
        QStringLiteral(
            "USERS gmemory lmh monthcrd employee absence rotation card_history lmh_year lmh_every card_sequence "
            "worker_limit card_lock wish card_version")
            .split(QLatin1Char(' ')));
    // The folder was new, so it holds one generation, the one this report names.
    QCOMPARE(Mirroring::generations(backup), QStringList { report.generation });
    for (const QString& t : std::as_const(report.copied))
        QVERIFY(QFileInfo::exists(QDir(backup).filePath(t + QStringLiteral(".sqlite"))));
}

void TestShellForms::failedCopyIsToldAndTheSessionEnds()
{
    // A file where the backup folder should be: no copy can be made.
    const QString blocked = QDir(m_ib->programFolder()).filePath(QStringLiteral("riserva"));
    QFile f(blocked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Stored before the end of work, so that the copy is tried at the blocked path and not in the
    // usual folder.
    m_session->memory().setValue(QStringLiteral("ibbackup"), blocked);
    QVERIFY(m_session->memory().commit());
    MainWindow window(*m_session);
    Forms::DBMCT(*m_session, window, QStringLiteral("BASE_CONTEXT"));
    whenModal([&](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("fine"))->click(); });
    window.menuBar()
        ->findChild<QMenu*>(QStringLiteral("fendra"))
        ->findChild<QAction*>(QStringLiteral("fineattivita"))
        ->trigger();
    // A failed copy does not keep the user in the program: he is told, and the window may close.
    QVERIFY(window.closeAllowed());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().icon, Messages::Icon::Exclamation);
    QCOMPARE(m_messages.first().title, QStringLiteral("Messaggio per l'Utente"));
    QCOMPARE(m_messages.first().lines.first(),
        QStringLiteral("La copia di riserva in %1 NON è riuscita.").arg(QDir::toNativeSeparators(blocked)));
    // All fifteen tables are named, in the same order as the list of copied tables in
    // copyRunsWhileTheWindowKeepsPainting().
    QCOMPARE(m_messages.first().lines.at(1),
        QStringLiteral("Tabelle non copiate: USERS, gmemory, lmh, monthcrd, employee, absence, rotation, card_history, "
                       "lmh_year, lmh_every, card_sequence, worker_limit, card_lock, wish, card_version."));
    QCOMPARE(m_messages.first().lines.last(), QStringLiteral("La sessione di lavoro termina."));
}

void TestShellForms::checkRunsWhileTheWindowKeepsPainting()
{
    g_foreignConnection = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countForeignConnections);
    // Another station writing: the check waits for it, and only this thread's timer lets it go.
    // A check run on this thread would wait in vain and find the base locked.
    const QString file = m_ib->location().file;
    bool released = false;
    QStringList progressShown;
    {
        // A second connection under its own name, made and used on this thread alone, plays the
        // part of the other station.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-station"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery q(other);
        // Holds the base until the COMMIT that the timer sends half a second later. The timer can
        // fire only if this thread keeps running events while the check waits.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, this, [&] {
            QSqlQuery(other).exec(QStringLiteral("COMMIT"));
            released = true;
        });
        release.start(500);
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // No mutex is needed here, unlike in the copy test: the list is touched by this
                // thread only, in the timer and after the check.
                if (auto* msg = qobject_cast<InfoMsg*>(w);
                    msg && msg->isVisible() && !msg->progress().isEmpty() && !progressShown.contains(msg->progress()))
                    progressShown << msg->progress();
            }
        });
        watch.start();
        m_session->gs_ibcheck = true;
        m_session->gs_isserver = true;
        // Comes back when the check is over. In the meantime both timers above have to fire, or
        // the base stays locked and no progress is noted.
        const Result<void> env = Forms::setWorkingEnvironment(*m_session, nullptr);
        QVERIFY2(env.ok(), qPrintable(env.message()));
        other.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, which is why
    // both were declared in the block that has just ended.
    QSqlDatabase::removeDatabase(QStringLiteral("other-station"));
    qInstallMessageHandler(previous);
    QVERIFY(released);
    // The total counts each table twice and adds one: fifteen tables give 2 * 15 + 1 = 31, so the
    // text looked for is "Tabelle completate: 1 di 31".
    QVERIFY2(
        // Each table of the base is checked and then opened, and the station's own table once.
        progressShown.contains(
            QStringLiteral("Tabelle completate: 1 di %1").arg(2 * Schema::infoBaseTables().size() + 1)),
        qPrintable(progressShown.join(u'|')));
    QCOMPARE(g_foreignConnection.load(), 0);
    // The same check as ever: nothing to report, the copy of the base beside it, every table open.
    QVERIFY2(m_session->em_number == 0, qPrintable(m_session->em_msg));
    QVERIFY(QFileInfo::exists(QDir(m_ib->location().folder).filePath(QStringLiteral("IBBK.sqlite"))));
    QVERIFY(m_session->table(QStringLiteral("lmh")) && m_session->table(QStringLiteral("USERS")));
    // Hidden entries are listed too, as the names begin with a dot. None of the check's working
    // files may remain beside the base.
    QCOMPARE(
        QDir(m_ib->location().folder).entryList({ QStringLiteral(".brivo-lavoro-*") }, QDir::AllEntries | QDir::Hidden),
        QStringList());
}

void TestShellForms::folderChoiceAndClosingSequence_data()
{
    QTest::addColumn<QString>("answer"); // "" cancels the dialog
    QTest::addColumn<bool>("sameAsBase"); // the backup folder typed as the base's own
    QTest::addColumn<bool>("withButton"); // closed with Alt+X, not the close box
    QTest::newRow("a chosen folder is written with one separator") << "/srv/dati/" << false << true;
    QTest::newRow("a cancelled choice gives the current folder") << "" << false << true;
    QTest::newRow("a backup folder equal to the base becomes its TREMAGO") << "/srv/dati" << true << true;
    QTest::newRow("the close box skips the closing sequence") << "/srv/dati" << true << false;
}

void TestShellForms::folderChoiceAndClosingSequence()
{
    QFETCH(QString, answer);
    QFETCH(bool, sameAsBase);
    QFETCH(bool, withButton);
    // A year of 0 in the record is shown as an empty field, not as "0", so the digits typed later
    // give exactly 2012.
    m_session->memory().setValue(QStringLiteral("gsanno"), 0);
    // A value that nothing in the form gives: if it is still there at the end, the closing
    // sequence did not run.
    m_session->gs_anno = 1999;
    StationSettingsForm form(*m_session);
    QVERIFY(form.findChild<QLineEdit*>(QStringLiteral("gsanno"))->text().isEmpty());
    // The choices are used up in the order they are queued, the base folder first and the backup
    // folder second, so the two clicks below must keep that order.
    FolderChoice::setNextFolders({ answer, sameAsBase ? answer : QStringLiteral("/srv/copia") });
    form.findChild<QToolButton*>(QStringLiteral("pickIbpath"))->click();
    form.findChild<QToolButton*>(QStringLiteral("pickIbbackup"))->click();
    // An empty answer stands for a cancelled dialog and gives the current folder with a separator
    // at its end. Both "/srv/dati" and "/srv/dati/" must come out as "/srv/dati/", with one
    // separator.
    const QString expected = answer.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator()
                                              : QStringLiteral("/srv/dati/");
    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("ibpath"))->text(), expected);
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("gsanno")), QStringLiteral("2012"));
    if (withButton)
        form.findChild<QPushButton*>(QStringLiteral("close"))->click();
    else
        form.reject();
    Cursor& m = m_session->memory();
    QCOMPARE(m.trimmed(QStringLiteral("ibpath")), expected);
    // The button takes the typed year into the session and stores the record. The close box does
    // neither: gs_anno stays 1999 and the change stays in the buffer.
    QCOMPARE(m_session->gs_anno, withButton ? 2012 : 1999);
    QCOMPARE(m.isModified(), !withButton);
    if (withButton) {
        // With both fields given "/srv/dati" the backup would fall on the base itself, so it is
        // moved into the folder TREMAGO below it. A different folder only gets its closing
        // separator.
        QCOMPARE(m.trimmed(QStringLiteral("ibbackup")),
            sameAsBase ? QStringLiteral("/srv/dati/TREMAGO/") : QStringLiteral("/srv/copia/"));
        // Read again from the station's database, which shows that the year was stored and not
        // merely kept in the buffer.
        auto stored = m_session->station()->selectAll(QStringLiteral("MEMORY"));
        QCOMPARE(stored.value().first().integer(QStringLiteral("gsanno")), 2012);
    }
}

void TestShellForms::addressWithAPasswordNeverReachesTheStation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withButton");
    // Digits after the colon make a valid host and port while they are being typed.
    QTest::newRow("user:password@, the close button") << "postgresql://brivo:1234secret@db/brivo" << true;
    QTest::newRow("user:password@, the close box") << "postgresql://brivo:1234secret@db/brivo" << false;
    QTest::newRow("a password parameter, the close box") << "postgresql://brivo@db/brivo?password=secret" << false;
}

void TestShellForms::addressWithAPasswordNeverReachesTheStation()
{
    QFETCH(QString, typed);
    QFETCH(bool, withButton);
    Cursor& m = m_session->memory();
    // Whatever is typed below, the record must still hold this address at the end.
    const QString before = m.trimmed(QStringLiteral("ibpath"));
    {
        StationSettingsForm form(*m_session);
        form.show();
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("ibpath"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        if (withButton) {
            form.findChild<QPushButton*>(QStringLiteral("close"))->click();
            QVERIFY(form.isVisible()); // refused: the form stays open
            QVERIFY(!m_messages.isEmpty());
            QVERIFY(m_messages.last().lines.join(u' ').contains(QLatin1String(".pgpass")));
        } else {
            // Moving the focus makes the field report that its editing is finished, the other
            // point at which the address could be taken over.
            form.findChild<QLineEdit*>(QStringLiteral("gsanno"))->setFocus(); // typing is done
        }
        form.reject();
    }
    QCOMPARE(m.trimmed(QStringLiteral("ibpath")), before);
    (void)m.commit();
    QFile station(QDir(m_ib->programFolder()).filePath(QLatin1String(kStationFile)));
    QVERIFY(station.open(QIODevice::ReadOnly));
    // Looks for the digits and not the whole password, because an address caught halfway would
    // hold only those.
    QVERIFY(!station.readAll().contains("1234"));

    // One written by an older version is neither shown nor reported by Ctrl+F5.
    m.setValue(QStringLiteral("ibpath"), QStringLiteral("postgresql://brivo:secret@db/brivo?password=secret"));
    // Takes the address just set into the session, so that the status report has a password it
    // could show.
    m_session->computeInfoPath();
    QVERIFY(!StatusReport::text(*m_session).contains(QLatin1String("secret")));
    StationSettingsForm again(*m_session);
    QCOMPARE(
        again.findChild<QLineEdit*>(QStringLiteral("ibpath"))->text(), QStringLiteral("postgresql://brivo@db/brivo"));
    // The address with the password was only in the buffer and is dropped without being stored.
    m.revert();
}

void TestShellForms::sessionStartLeadsToTheSettings()
{
    QStringList shown;
    whenModal([&](QWidget* w) {
        shown << w->objectName();
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("gsanno")), QStringLiteral("2013"));
        // The step for the second form is queued before the click that leads to it, since the
        // click may already open that form and wait in it.
        whenModal([&](QWidget* sets) {
            shown << sets->objectName();
            // The year typed in the first form must reach the second one without being typed
            // again.
            QCOMPARE(sets->findChild<QLineEdit*>(QStringLiteral("gsanno"))->text(), QStringLiteral("2013"));
            sets->findChild<QPushButton*>(QStringLiteral("close"))->click();
        });
        w->findChild<QPushButton*>(QStringLiteral("imposta"))->click();
    });
    Forms::runSessionStart(*m_session, nullptr);
    // The names are noted in the order the forms came up: the session start first, then the
    // settings.
    QCOMPARE(shown, QStringList({ QStringLiteral("access"), QStringLiteral("sets") }));
    QCOMPARE(m_session->gs_anno, 2013);
}

void TestShellForms::aStationSaveThatFailsIsSaid_data()
{
    QTest::addColumn<bool>("atSessionStart");
    QTest::newRow("the settings closed with Alt+X") << false;
    QTest::newRow("the session start's Inizio Sessione Lavoro") << true;
}

void TestShellForms::aStationSaveThatFailsIsSaid()
{
    QFETCH(bool, atSessionStart);
    // Both forms are handled as plain dialogs. They share the field gsanno and differ in the
    // button that saves, "inizio" or "close".
    std::unique_ptr<QDialog> form;
    if (atSessionStart)
        form = std::make_unique<SessionStartForm>(*m_session);
    else
        form = std::make_unique<StationSettingsForm>(*m_session);
    form->show();
    auto* year = form->findChild<QLineEdit*>(QStringLiteral("gsanno"));
    year->selectAll();
    QTest::keyClicks(year, QStringLiteral("2033"));
    // Another copy of the program on this station stores the record meanwhile.
    auto other = Database::openStation(m_ib->programFolder(), QStringLiteral("other"));
    QVERIFY(other);
    // Raises the stored rowversion behind the session's back. The session still holds the number
    // it read before, so its save no longer matches the stored record and fails.
    QVERIFY(other.value()->exec(QStringLiteral("UPDATE MEMORY SET rowversion = rowversion + 1")));
    form->findChild<QPushButton*>(QString::fromLatin1(atSessionStart ? "inizio" : "close"))->click();
    // The form closes although nothing was stored: the failure is told in one message and does not
    // hold the user back.
    QVERIFY(!form->isVisible());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().icon, Messages::Icon::Exclamation);
    QCOMPARE(m_messages.first().title, QStringLiteral("Messaggio per l'Utente"));
    QCOMPARE(m_messages.first().lines,
        (QStringList { QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
            QStringLiteral("Riprovare più tardi ...") }));
    // The year typed stays in the station record's buffer, as the session goes on with it.
    QVERIFY(m_session->memory().isModified());
    QCOMPARE(m_session->memory().record().integer(QStringLiteral("gsanno")), 2033);
}

void TestShellForms::splashStaysOverTheMainWindowUnderTheLogin()
{
    MainWindow window(*m_session);
    window.show();
    // The splash has the window as its parent but is owned here. Declared after the window, it is
    // destroyed first and leaves the parent's list of children, so it is not deleted twice.
    std::unique_ptr<QWidget> splash(Forms::showSplash(*m_session, &window));
    // A window of the main window's own is kept above it when a dialog over the main window raises it.
    QVERIFY(splash->isWindow());
    QCOMPARE(splash->windowType(), Qt::Dialog);
    QCOMPARE(splash->parentWidget(), &window);
    QVERIFY(splash->isVisible());
    QCOMPARE(splash->objectName(), QStringLiteral("topgate"));
}

void TestShellForms::helpIsAlwaysTheProgramsOwnViewer()
{
    // A desktop whose handler for files would open the page (in a text editor, as happened) is
    // never asked: the program shows the help itself.
    UrlCatcher catcher;
    // Qt now hands every file address opened through QDesktopServices to the catcher, by the name
    // of its slot. The handler is taken away right after the call, before the catcher goes out of
    // scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QWidget parent;
    Forms::openHelp(*m_session, &parent);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(catcher.urls.isEmpty());
    // The viewer is looked for among the children of the window passed in, so it must have been
    // created with that window as its parent.
    auto* viewer = parent.findChild<QDialog*>(QStringLiteral("helpviewer"));
    QVERIFY(viewer && viewer->isVisible());
    const QString text = viewer->findChild<QTextBrowser*>(QStringLiteral("helppage"))->toPlainText();
    for (const char* topic : { "Accesso", "Creare e compilare un mese", "Stampe", "Fine attività", "Tasti" })
        QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    // The page is shown without a copy of it being written to the program folder.
    QVERIFY(!QFileInfo::exists(QDir(m_ib->programFolder()).filePath(QStringLiteral("help"))));
}

void TestShellForms::look()
{
    // The shell's windows as their pictures show them: each one whole (no less than it asks for)
    // and showing what it is for. The pictures are written only where BRIVO_LOOK_DIR names a folder.
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    // Does nothing without a folder, so the checks of the windows run in every case and only the
    // pictures depend on the variable.
    auto shoot = [&](QWidget* w, const QString& name) {
        if (!dir.isEmpty())
            QVERIFY(w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    };
    auto save = [&](QWidget* w, const QString& name) {
        w->show();
        w->adjustSize();
        // Lets the pending layout and paint events run, so that the size compared and the picture
        // taken are the final ones.
        QTest::qWait(50);
        QVERIFY2(w->isVisible() && w->width() >= w->minimumSizeHint().width()
                && w->height() >= w->minimumSizeHint().height(),
            qPrintable(name));
        shoot(w, name);
    };
    DecisionDialog decision(QStringLiteral("Confermare l'eliminazione del turnista selezionato?"));
    save(&decision, QStringLiteral("decision"));
    QCOMPARE(decision.findChild<QPlainTextEdit*>(QStringLiteral("message"))->toPlainText().trimmed(),
        QStringLiteral("Confermare l'eliminazione del turnista selezionato?"));
    InfoMsg info(QStringLiteral("Operazioni in corso ..."), m_session->vrelease);
    save(&info, QStringLiteral("infomsg"));
    QCOMPARE(info.message(), QStringLiteral("Operazioni in corso ..."));
    QCOMPARE(info.progress(), QString());
    InfoMsg copying(QStringLiteral("Duplica su /srv/brivo/riserva in corso ..."), m_session->vrelease);
    // Set before the window is shown, so that the picture has the line with "2 di 5". The message
    // before this one was given no progress and must report an empty text.
    copying.setProgress(2, 5);
    save(&copying, QStringLiteral("infomsg-progress"));
    QVERIFY2(copying.progress().contains(QStringLiteral("2 di 5")), qPrintable(copying.progress()));
    SigillumForm sigillum(*m_session);
    save(&sigillum, QStringLiteral("sigillum"));
    // Set before the forms are made, so that they have a year to show.
    m_session->memory().setValue(QStringLiteral("gsanno"), 2011);
    SessionStartForm access(*m_session);
    save(&access, QStringLiteral("access"));
    StationSettingsForm sets(*m_session);
    save(&sets, QStringLiteral("sets"));
    EndWorkForm endwork(*m_session);
    save(&endwork, QStringLiteral("endwork"));
    SplashForm splash(*m_session);
    // The splash is given a size of its own and does not go through save(), where adjustSize()
    // would undo it.
    splash.resize(900, 600);
    splash.show();
    QTest::qWait(50);
    QVERIFY(splash.isVisible());
    shoot(&splash, QStringLiteral("topgate"));
    // The first pad as each role finds it: the administrator's security entry, the operator's tools.
    for (const char* role : { "AMMINISTRATORE", "UTENTE OPERATIVO" }) {
        m_session->gs_ruolo = QString::fromLatin1(role);
        MainWindow window(*m_session);
        window.setWindowTitle(QStringLiteral("|| Brivo - Ardesco ||"));
        window.resize(900, 520);
        Forms::DBMCT(*m_session, window, QStringLiteral("BASE_CONTEXT"));
        window.setCentralWidget(new QLabel(QStringLiteral("scheda di lavoro mensile"), &window));
        window.show();
        QTest::qWait(50);
        QMenu* fendra = window.menuBar()->findChild<QMenu*>(QStringLiteral("fendra"));
        QVERIFY(fendra);
        QStringList entries;
        for (QAction* a : fendra->actions())
            entries << a->objectName();
        // Only the administrator finds the security entry and only the operator the calculator.
        // Both must have the end of work.
        const bool admin = QLatin1String(role) == QLatin1String("AMMINISTRATORE");
        QCOMPARE(entries.contains(QStringLiteral("sicurezza")), admin);
        QCOMPARE(entries.contains(QStringLiteral("calcolatrice")), !admin);
        QVERIFY(entries.contains(QStringLiteral("fineattivita")));
        // popup() returns at once, unlike exec(), so the test can go on and take the picture while
        // the menu is open.
        fendra->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
        QTest::qWait(50);
        QVERIFY(fendra->isVisible());
        if (!dir.isEmpty()) {
            // An open menu is a window of its own and is missing from the picture of the main
            // window, so it is painted on just below the menu bar.
            QPixmap shot = window.grab();
            QPainter p(&shot);
            p.drawPixmap(0, window.menuBar()->height(), fendra->grab());
            // The painter has to finish before the picture it paints on is saved.
            p.end();
            // The first word of the role, in lower case, makes the name: "UTENTE OPERATIVO" gives
            // main-utente.png.
            QVERIFY(shot.save(QDir(dir).filePath(
                QStringLiteral("main-%1.png").arg(QString::fromLatin1(role).section(u' ', 0, 0).toLower()))));
        }
        // Closed before its window is destroyed at the end of this turn, so no open menu is left
        // for the next role.
        fendra->close();
    }
}

QTEST_MAIN(TestShellForms)
#include "tst_shellforms.moc"

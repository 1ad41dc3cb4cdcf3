/*
 * Holds the help page against the program it describes: menu prompts must occur in its text, its
 * pictures must match those shipped, and F1 must open it at the section for the form in focus. The
 * page is read from the resources, raw for tags and ids or as plain text for prompts. Each row
 * gets a new base and a session on it, and the forms under test are built on that session. The
 * viewer is found by object name among the top-level widgets or under the window that owns it.
 */
#include "common/TestInfoBase.h"
#include "common/TestSession.h"

#include "common/forms/Messages.h"
#include "shell/ProgramInfo.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "access/forms/UsersForm.h"
#include "archives/forms/EmployeeForm.h"
#include "archives/forms/GlobalOptionsForm.h"
#include "archives/forms/HolidaysForm.h"
#include "common/forms/DecisionDialog.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/forms/FirstDayForm.h"
#include "shell/forms/Help.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/StationForms.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"
#include "shell/forms/SigillumForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

// The help page says what the program has, and opens wherever the program runs.
class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void helpNamesEveryMenuCommand_data();
    void helpNamesEveryMenuCommand();
    void everyPictureIsShippedAndUsed();
    void withoutBrowserTheProgramShowsTheHelp();
    void f1OpensTheSectionOfTheFormInFocus_data();
    void f1OpensTheSectionOfTheFormInFocus();
    void sigillumShowsTheVersions();

private:
    // Declared before the session so that it is destroyed after it; cleanup keeps the same order.
    std::unique_ptr<TestInfoBase> m_ib;
    std::unique_ptr<Session> m_session;
    QList<Messages::Shown> m_messages;
};

namespace {

QString shippedPage()
{
    // A page that cannot be opened gives an empty string, which the callers' own checks turn into
    // a failure.
    QFile f(u":/help/index.html"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString pageText()
{
    // Rendering drops the tags and resolves the entities, and simplified() folds line breaks into
    // single spaces, so a prompt wrapped over two lines of HTML is still found.
    QTextDocument doc;
    doc.setHtml(shippedPage());
    return doc.toPlainText().simplified();
}

} // namespace

void TestHelp::init()
{
    initBrivoResources();
    QString why;
    m_ib = TestInfoBase::create(u"sqlite"_s, &why);
    QVERIFY2(m_ib, qPrintable(why));
    m_session = TestSession::open(*m_ib, &why);
    QVERIFY2(m_session, qPrintable(why));
    m_messages.clear();
    Messages::setRecorder([this](const Messages::Shown& m) { m_messages << m; });
}

void TestHelp::cleanup()
{
    Messages::setRecorder({});
    // topLevelWidgets() returns a list of its own, so deleting a viewer does not change the list
    // being walked. Viewers go first, while the session is still there.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"helpviewer")
            delete w;
    m_session.reset();
    m_ib.reset();
}

void TestHelp::helpNamesEveryMenuCommand_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("the administrator's menus") << u"AMMINISTRATORE"_s;
    QTest::newRow("the menus of every other role") << u"UTENTE OPERATIVO"_s;
}

void TestHelp::helpNamesEveryMenuCommand()
{
    QFETCH(QString, role);
    // Set before DBMCT builds the menus from this session.
    m_session->gs_ruolo = role;
    MainWindow window(*m_session);
    Forms::DBMCT(*m_session, window, u"BASE_CONTEXT"_s);
    const QString text = pageText();
    // Collected rather than checked one at a time, so a failure names all the missing prompts at
    // once.
    QStringList missing;
    for (QAction* pad : window.menuBar()->actions()) {
        QStringList prompts { pad->text() };
        if (pad->menu())
            for (QAction* a : pad->menu()->actions())
                if (!a->isSeparator())
                    prompts << a->text();
        for (QString p : prompts) {
            // Cuts the shortcut after the tab and the mnemonic mark: "&Stampa\tCtrl+P" is looked
            // up as "Stampa".
            p = p.section(u'\t', 0, 0).remove(u'&').trimmed();
            if (!text.contains(p))
                missing << p;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
}

void TestHelp::everyPictureIsShippedAndUsed()
{
    const QString page = shippedPage();
    QVERIFY(!page.isEmpty());
    QSet<QString> used;
    // Matches only tags written with src as the first attribute and in double quotes. A picture
    // written otherwise would count as shipped but not shown.
    QRegularExpression img(u"<img src=\"([^\"]+)\""_s);
    for (auto it = img.globalMatch(page); it.hasNext();) {
        const QString src = it.next().captured(1);
        used.insert(src);
        // A null image means a missing file or one that Qt cannot decode.
        QVERIFY2(!QImage(u":/help/"_s + src).isNull(), qPrintable(src));
    }
    QDirIterator shipped(u":/help/img"_s, QDir::Files);
    while (shipped.hasNext()) {
        // Brings the path into the form used by src: ":/help/img/scheda.png" loses its first seven
        // characters and becomes "img/scheda.png".
        const QString file = shipped.next().mid(QStringLiteral(":/help/").size());
        QVERIFY2(used.contains(file), qPrintable(file + u" is shipped but never shown"_s));
    }
    // With an expression that matched nothing and an empty picture folder both loops would pass
    // without checking anything; this lower bound prevents that.
    QVERIFY(used.size() >= 15);
}

void TestHelp::withoutBrowserTheProgramShowsTheHelp()
{
    // The offscreen platform has no desktop services: exactly a station without a browser.
    QWidget parent;
    Forms::openHelp(*m_session, &parent);
    QTextBrowser* page = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"helpviewer" && w->isVisible())
            page = w->findChild<QTextBrowser*>(u"helppage"_s);
    QVERIFY(page);
    QCOMPARE(page->documentTitle(), u"Brivo - Guida"_s);
    QVERIFY(page->toPlainText().contains(u"Informazioni sul Prodotto/ HELP ..."_s));
    // Its pictures load.
    QVERIFY(!page->document()->resource(QTextDocument::ImageResource, QUrl(u"img/scheda.png"_s)).isNull());
    // Falling back to the program's own viewer is no error, so the user is told nothing.
    QVERIFY(m_messages.isEmpty());
}

void TestHelp::f1OpensTheSectionOfTheFormInFocus_data()
{
    QTest::addColumn<QString>("form");
    // The id of an element in the page, which is also the fragment of the address the viewer
    // opens.
    QTest::addColumn<QString>("section");
    QTest::newRow("the roster card, from its grid") << u"ucm_workcard"_s << u"scheda"_s;
    QTest::newRow("the holidays") << u"usm_lmh"_s << u"festivita"_s;
    QTest::newRow("a question over the holidays tells of the holidays") << u"decision"_s << u"festivita"_s;
    QTest::newRow("the workers") << u"ucm_employee"_s << u"turnisti"_s;
    QTest::newRow("the users, for the administrator") << u"users"_s << u"utenti"_s;
    QTest::newRow("the global options") << u"gsets"_s << u"opzioni"_s;
    QTest::newRow("the session start") << u"access"_s << u"avvio"_s;
    QTest::newRow("the first day of a station") << u"primoavvio"_s << u"primo-avvio"_s;
    QTest::newRow("a menu open on the bar tells of the menus") << u"fendra"_s << u"menu"_s;
}

void TestHelp::f1OpensTheSectionOfTheFormInFocus()
{
    QFETCH(QString, form);
    QFETCH(QString, section);
    KeyFilter keys(*m_session);
    // Installed on the application, the filter sees the key before the widget it is sent to,
    // whichever form has the focus.
    qApp->installEventFilter(&keys);
    MainWindow window(*m_session);
    std::unique_ptr<QWidget> owned;
    // Declared after `owned` so that it is destroyed first. The dialog is a child of that form,
    // which would otherwise delete it and leave this pointer to delete it again.
    std::unique_ptr<QWidget> over;
    QWidget* shown = nullptr;
    if (form == u"ucm_workcard") {
        window.setManagerFactory(Forms::createWorkcard);
        window.setMenuBuilder(Forms::DBMCT);
        window.show();
        window.startMainLoop();
        QApplication::processEvents();
        shown = window.findChild<QWidget*>(u"ucm_workcard"_s);
    } else if (form == u"fendra") {
        Forms::DBMCT(*m_session, window, u"BASE_CONTEXT"_s);
        window.show();
        QMenu* menu = window.menuBar()->actions().first()->menu();
        // popup() returns at once, where exec() would block before F1 could be sent.
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        shown = menu;
    } else {
        if (form == u"usm_lmh" || form == u"decision")
            owned = std::make_unique<HolidaysForm>(*m_session);
        else if (form == u"ucm_employee")
            owned = std::make_unique<EmployeeForm>(*m_session);
        else if (form == u"users")
            owned = std::make_unique<UsersForm>(*m_session, u"AMMINISTRATORE"_s);
        else if (form == u"gsets")
            owned = std::make_unique<GlobalOptionsForm>(*m_session);
        else if (form == u"access")
            owned = std::make_unique<SessionStartForm>(*m_session);
        else
            owned = std::make_unique<FirstDayForm>(
                *m_session, Error { ErrorKind::NotFound, u"Nessuna base di informazioni"_s, {} });
        owned->show();
        shown = owned.get();
        // The question lies over the holidays form as its child, and has to lead to the section of
        // the form beneath it.
        if (form == u"decision") {
            over = std::make_unique<DecisionDialog>(u"Eliminare la festività?"_s, owned.get());
            over->show();
            shown = over.get();
        }
    }
    QVERIFY(shown);
    // A form in which no child has taken the focus receives the key itself.
    QWidget* focus = shown->focusWidget() ? shown->focusWidget() : shown;
    if (form == u"ucm_workcard") {
        // value(0) gives a null pointer when the card has no grid, which the next check reports;
        // indexing an empty list would assert.
        focus = shown->findChildren<QAbstractItemView*>().value(0);
        QVERIFY(focus);
    }
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F1);
    qApp->removeEventFilter(&keys);

    // The help of a menu belongs to the window under it: the menu goes.
    QWidget* owner = form == u"fendra" ? &window : shown->window();
    // Direct children only: this pins which window owns the viewer. For the question that is the
    // dialog itself, not the holidays form below.
    auto* viewer = owner->findChild<QDialog*>(u"helpviewer"_s, Qt::FindDirectChildrenOnly);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    auto* page = viewer->findChild<QTextBrowser*>(u"helppage"_s);
    QCOMPARE(page->source().fragment(), section);
    // The fragment alone would match even if the page had no such place, so the id is looked up in
    // the page as well.
    QVERIFY2(shippedPage().contains(u"id=\""_s + section + u'"'), qPrintable(section));
    if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
        viewer->grab().save(QDir(dir).filePath(u"help-"_s + section + u".png"_s));
    // Opened at the section, not at the top of the page.
    QVERIFY(page->verticalScrollBar()->value() > 0);
    // F1 again over the same window moves the same viewer.
    QCOMPARE(Help::showViewer(owner, u"tasti"_s), viewer);
    QCOMPARE(page->source().fragment(), u"tasti"_s);
    // Deleted while its owner still lives; Qt then takes it off the owner's list of children, so
    // it is not deleted twice.
    delete viewer;
}

void TestHelp::sigillumShowsTheVersions()
{
    QWidget parent;
    // Runs once runSigillum has entered its event loop, since that call blocks until the form
    // closes.
    QTimer::singleShot(0, this, [] {
        QWidget* form = QApplication::activeModalWidget();
        QVERIFY(form);
        auto* about = form->findChild<QPushButton*>(u"informazioni"_s);
        QVERIFY(about);
        QCOMPARE(about->text(), u"Alt+&I"_s);
        // The recorder takes the message, and closing the form afterwards is what lets runSigillum
        // return.
        about->click();
        form->close();
    });
    Forms::runSigillum(*m_session, &parent);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().title, u"Informazioni"_s);
    // Compared with what ProgramInfo gives, so a new version needs no change here.
    QCOMPARE(m_messages.first().lines, ProgramInfo::versionLines(u"Brivo"_s));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"

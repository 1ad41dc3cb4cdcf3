/*
 * Compares the help page built into the program with the program itself: the menus built for two
 * roles must be named in its text, its pictures must load and be used, and it must open in a
 * window of the program when no browser takes it. Before a test, init creates a SQLite base, opens
 * a session on it and starts recording messages; cleanup takes these down in reverse, the session
 * before its base. Two helpers read the page from the resources, so the comparisons use what is
 * shipped and not a copy on disk.
 */
#include "common/TestInfoBase.h"
#include "common/TestSession.h"

#include "common/forms/Messages.h"
#include "shell/ProgramInfo.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/forms/Help.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"
#include "shell/forms/SigillumForm.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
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
    void sigillumShowsTheVersions();

private:
    std::unique_ptr<TestInfoBase> m_ib;
    std::unique_ptr<Session> m_session;
    QList<Messages::Shown> m_messages;
};

namespace {

QString shippedPage()
{
    // An unreadable page gives an empty string and no error, so a caller has to check for it or
    // fail by its own comparison.
    QFile f(u":/help/index.html"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString pageText()
{
    QTextDocument doc;
    // The text document drops the tags and resolves entities, and simplified turns line breaks and
    // runs of blanks into one space, so a prompt wrapped over two source lines is still found.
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
    // The recorder captures this object, so cleanup has to remove it.
    Messages::setRecorder([this](const Messages::Shown& m) { m_messages << m; });
}

void TestHelp::cleanup()
{
    Messages::setRecorder({});
    // A viewer still open is deleted before the session is reset. The list is a copy, so deleting
    // does not disturb the loop.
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
    // Set before DBMCT builds the bar, because the menus depend on the role.
    m_session->gs_ruolo = role;
    MainWindow window(*m_session);
    Forms::DBMCT(*m_session, window, u"BASE_CONTEXT"_s);
    const QString text = pageText();
    QStringList missing;
    for (QAction* pad : window.menuBar()->actions()) {
        QStringList prompts { pad->text() };
        if (pad->menu())
            for (QAction* a : pad->menu()->actions())
                if (!a->isSeparator())
                    prompts << a->text();
        for (QString p : prompts) {
            // Drops the shortcut after the tab and the mnemonic sign: "Copia\tCTRL+C" is searched
            // as "Copia", "&Modifica" as "Modifica".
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
    // Matches src only as the first attribute and in double quotes. A picture written otherwise
    // counts as unused and fails in the second loop.
    QRegularExpression img(u"<img src=\"([^\"]+)\""_s);
    for (auto it = img.globalMatch(page); it.hasNext();) {
        const QString src = it.next().captured(1);
        used.insert(src);
        QVERIFY2(!QImage(u":/help/"_s + src).isNull(), qPrintable(src));
    }
    QDirIterator shipped(u":/help/img"_s, QDir::Files);
    while (shipped.hasNext()) {
        // Cuts the seven characters of the prefix, so ":/help/img/scheda.png" becomes
        // "img/scheda.png", as the page writes it.
        const QString file = shipped.next().mid(QStringLiteral(":/help/").size());
        QVERIFY2(used.contains(file), qPrintable(file + u" is shipped but never shown"_s));
    }
    // Without this floor, a pattern matching nothing and an empty picture folder would pass both
    // loops.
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
    // Its pictures load, and the pages a browser would open are in the program folder too.
    QVERIFY(!page->document()->resource(QTextDocument::ImageResource, QUrl(u"img/scheda.png"_s)).isNull());
    const QDir written(QDir(m_ib->programFolder()).filePath(u"help"_s));
    QVERIFY(QFile::exists(written.filePath(u"index.html"_s)));
    QVERIFY(!QImage(written.filePath(u"img/scheda.png"_s)).isNull());
    QVERIFY(m_messages.isEmpty());
}

void TestHelp::sigillumShowsTheVersions()
{
    QWidget parent;
    // Queued first because runSigillum blocks in the form's modal loop, where the timer fires.
    // Closing the form at the end lets that call return.
    QTimer::singleShot(0, this, [] {
        QWidget* form = QApplication::activeModalWidget();
        QVERIFY(form);
        auto* about = form->findChild<QPushButton*>(u"informazioni"_s);
        QVERIFY(about);
        QCOMPARE(about->text(), u"Alt+&I"_s);
        about->click();
        form->close();
    });
    Forms::runSigillum(*m_session, &parent);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().title, u"Informazioni"_s);
    QCOMPARE(m_messages.first().lines, ProgramInfo::versionLines(u"Brivo"_s));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"

/*
 * Drives the start of a station through its modal forms, from an empty or damaged program folder
 * to an open base and an accepted login. The Forms functions block while a form is up, so the
 * tests arm their steps with whenUp first; a timer then runs them inside the form's own event
 * loop, and the step for an inner dialog is armed before the click that opens it. What the program
 * reports through Messages is collected in m_messages, where the tests count it. Results are read
 * back from the Session and from the disk once the blocking call has returned.
 */
#include "common/TestInfoBase.h"

#include "access/forms/AccessForms.h"
#include "common/forms/Messages.h"
#include "infobase/Location.h"
#include "infobase/Schema.h"
#include "shell/Session.h"
#include "shell/Resources.h"
#include "shell/Setup.h"
#include "shell/StartupSteps.h"
#include "shell/forms/FirstDayForm.h"
#include "shell/forms/FolderChoice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Runs `step` on the modal window of that name once it is up (the test is inside its exec()).
void whenUp(const QString& name, std::function<void(QWidget*)> step)
{
    // The timer has no parent and deletes itself on both ways out. The count sits behind a
    // shared_ptr because the lambda captures by copy and has to add to the same number at each
    // tick.
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == name && w->isVisible()) {
            // Stopped before the step runs: a step may click a button that opens another modal
            // form, and in that nested loop this timer would fire again. deleteLater waits for the
            // loop it was called from, so the lambda and its captures outlive the step.
            timer->stop();
            timer->deleteLater();
            step(w);
        } else if (++*ticks > 500) {
            timer->stop();
            timer->deleteLater();
            qWarning("no modal form %s appeared", qPrintable(name));
            // Given up at tick 501, about five seconds at 10 ms a tick. Closing the modal window
            // that came up instead lets the blocked exec() return, so the test can go on to its
            // checks.
            if (w)
                w->close();
        }
    });
    timer->start(10);
}

void look(QWidget* w, const QString& name)
{
    // Pictures are taken only when BRIVO_LOOK_DIR is set. Without it the form is not even resized,
    // so a normal run leaves it as the program laid it out.
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->adjustSize();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void type(QWidget* form, const char* box, const QString& text)
{
    // The box is found by object name. A failed QVERIFY2 marks the test as failed but returns from
    // this helper only; the calling step goes on.
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(box));
    QVERIFY2(edit, box);
    // Emptied first, since typing would otherwise add to what the box holds. The text goes in key
    // by key, so the box's own key handling takes part, which setText would pass by.
    edit->clear();
    QTest::keyClicks(edit, text);
}

void click(QWidget* form, const char* button)
{
    auto* b = form->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    // When the button opens a dialog with exec(), this call comes back only after that dialog has
    // closed. Whatever must happen in the dialog has to be armed before.
    b->click();
}

const QString kPassword = QStringLiteral("PRIMO GIORNO");

// The first page of the b-tree `name` in the SQLite file, overwritten with garbage.
bool damageTree(const QString& file, const QString& name)
{
    // SQLite numbers its pages from 1, so 0 stands for "not found": the function then returns
    // false and leaves the file alone.
    int page = 0;
    const QString conn = QStringLiteral("pages");
    {
        // The inner block destroys the query and the handle before removeDatabase; with either
        // still alive Qt warns that the connection is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        QSqlQuery q(db);
        // dbstat is SQLite's virtual table of b-tree pages, and the lowest page number of the tree
        // is taken. Where SQLite is built without it the query fails, page stays 0 and the
        // caller's QVERIFY reports it.
        q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? ORDER BY pageno LIMIT 1"));
        q.addBindValue(name);
        if (q.exec() && q.next())
            page = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    QFile f(file);
    // Page n starts at byte (n - 1) * 4096, so page 3 starts at 8192. This holds for a file with
    // pages of 4096 bytes. The widening to qint64 comes before the product, which could overflow
    // an int.
    return page > 0 && f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * 4096)
        && f.write(QByteArray(4096, '\x5a')) == 4096;
}
} // namespace

class TestFirstDay : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstDayLeadsToTheLogin_data();
    void firstDayLeadsToTheLogin();
    void aLostBaseIsWarnedAndLeavingWritesNothing();
    void aDamagedStationFileIsRepairedAtStart_data();
    void aDamagedStationFileIsRepairedAtStart();

private:
    // Filled by the recorder while a row runs. The tests compare its size exactly, so one message
    // more or less in the program makes them fail.
    QList<Messages::Shown> m_messages;
};

void TestFirstDay::init()
{
    initBrivoResources();
    m_messages.clear();
    Messages::setRecorder([this](const Messages::Shown& s) { m_messages << s; });
    FolderChoice::clearTestState();
}

void TestFirstDay::cleanup()
{
    // The recorder holds `this`, so it is taken off after the row and cannot write into a test
    // object that is gone.
    Messages::setRecorder({});
    FolderChoice::clearTestState();
}

void TestFirstDay::firstDayLeadsToTheLogin_data()
{
    QTest::addColumn<QString>("backend");
    // Also the object name of the button clicked on the first form, so a new value needs a button
    // of that name.
    QTest::addColumn<QString>("choice");
    QTest::newRow("a new base in a folder chosen with the folder button") << u"sqlite"_s << u"crea"_s;
    QTest::newRow("a new base on the PostgreSQL server") << u"postgres"_s << u"crea"_s;
    QTest::newRow("a base other stations use, by its folder") << u"sqlite"_s << u"usa"_s;
    QTest::newRow("a base other stations use, by its address") << u"postgres"_s << u"usa"_s;
    QTest::newRow("the demonstration base") << u"sqlite"_s << u"demo"_s;
}

void TestFirstDay::firstDayLeadsToTheLogin()
{
    QFETCH(QString, backend);
    QFETCH(QString, choice);
    BRIVO_FETCH_EMPTY_INFOBASE(place, backend);
    // A newly installed station: its program folder holds nothing yet.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    if (choice == QLatin1String("usa")) {
        // Another station made the base.
        QTemporaryDir other;
        // The organisation differs from the names the other choices give, so the check on gmemory
        // further down proves that this very base was opened and not one newly made.
        InitOptions o;
        o.ibpath = place->ibpath();
        o.adminPassword = kPassword;
        o.orga = u"Clinica Altrove"_s;
        QVERIFY(Setup::initInfoBase(other.path(), o));
    }
    Session session(home.path());
    QVERIFY(session.openStation());
    const bool pg = backend == QLatin1String("postgres");
    // On PostgreSQL ibpath is an address, which absolutePath would turn into a meaningless folder,
    // so folder stays empty there.
    const QString folder = pg ? QString() : QDir(place->ibpath()).absolutePath();

    // Armed now, run inside openInfoBaseAtStart below. The locals can be captured by reference
    // because they outlive that call.
    whenUp(u"primoavvio"_s, [&](QWidget* first) {
        look(first, u"primoavvio"_s);
        // A first start: no warning about a base the station named before.
        QVERIFY(!first->findChild<QLabel*>(u"avviso"_s));
        const QString dialog = choice == QLatin1String("crea") ? u"nuovabase"_s
            : choice == QLatin1String("usa")                   ? u"basesistente"_s
                                                               : u"basedemo"_s;
        // The dialog name is local to the outer step, so the inner step takes a copy and does not
        // depend on that frame.
        whenUp(dialog, [&, dialog](QWidget* d) {
            look(d, dialog);
            if (choice == QLatin1String("usa")) {
                // A folder without a base is refused, and the box keeps what was typed.
                type(d, "ibpath", home.path());
                click(d, "conferma");
                QVERIFY(d->isVisible());
                // The refusal is the first of the two messages this test expects; the information
                // that closes a successful choice is the second.
                QCOMPARE(m_messages.size(), 1);
                QCOMPARE(m_messages.first().icon, Messages::Icon::Stop);
                type(d, "ibpath", pg ? place->ibpath() : folder);
                click(d, "conferma");
                return;
            }
            if (choice == QLatin1String("crea")) {
                if (pg) {
                    type(d, "ibpath", place->ibpath());
                } else {
                    // Sets beforehand the folder that the choice will return, so the click on the
                    // button needs no picker to be operated.
                    FolderChoice::setNextFolders({ folder });
                    d->findChild<QWidget*>(u"sfoglia"_s)->setFocus();
                    QTest::mouseClick(d->findChild<QWidget*>(u"sfoglia"_s), Qt::LeftButton);
                    QCOMPARE(d->findChild<QLineEdit*>(u"ibpath"_s)->text(), QDir::toNativeSeparators(folder));
                }
                type(d, "orga", u"Clinica del Lago"_s);
                type(d, "orga01", u"Ambulatorio Nord"_s);
            }
            // Two passwords that differ create nothing.
            type(d, "password", kPassword);
            // Differs from the right password in its last letter only, so a comparison of lengths
            // or beginnings would not be enough to refuse it. The demonstration base goes through
            // this check too.
            type(d, "password2", u"PRIMO GIORNI"_s);
            click(d, "conferma");
            QVERIFY(d->isVisible());
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(
                m_messages.first().lines, QStringList { u"Le due password non coincidono: nulla è stato creato."_s });
            type(d, "password2", kPassword);
            click(d, "conferma");
        });
        click(first, choice.toLatin1().constData());
    });
    // An empty optional means that the start goes on; a value is the exit code to leave with, as
    // in the test of the lost base.
    const std::optional<int> code = Forms::openInfoBaseAtStart(session, nullptr);
    QVERIFY(!code);
    QVERIFY(session.table(Table::USERS));
    // One refusal and one closing information, whichever choice was made.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().icon, Messages::Icon::Information);
    if (choice == QLatin1String("demo"))
        QCOMPARE(session.gs_infopath, session.gs_lrp);
    else
        QCOMPARE(session.memory().trimmed(Field::ibpath).isEmpty(), false);
    // Three names for three choices: this tells a base just made, one made elsewhere and the
    // demonstration apart.
    QCOMPARE(session.table(Table::gmemory)->trimmed(Field::orga),
        choice == QLatin1String("crea")      ? u"Clinica del Lago"_s
            : choice == QLatin1String("usa") ? u"Clinica Altrove"_s
                                             : u"Clinica San Marco"_s);

    // The login that follows takes the administrator with the password typed on the first day.
    // A base this station made proposes its administrator; one made elsewhere asks who logs in.
    const QString proposed = session.memory().trimmed(Field::uname);
    QCOMPARE(proposed, choice == QLatin1String("usa") ? QString() : u"AMMINISTRATORE"_s);
    whenUp(u"login"_s, [](QWidget* login) {
        type(login, "uname", u"AMMINISTRATORE"_s);
        type(login, "upass", kPassword);
        click(login, "Conferma");
    });
    const LoginResult result = Forms::runLogin(session,
        nullptr,
        u"Digitare i codici di accesso riservati"_s,
        LoginKind::External,
        1,
        proposed,
        QString(),
        session.memory().trimmed(Field::uprofile));
    // The login form only returns a result; the user name on the session is checked after that
    // result has been applied.
    QCOMPARE(StartupSteps::applyLoginResult(session, result), StartupSteps::LoginOutcome::Accepted);
    QCOMPARE(session.gs_username, u"AMMINISTRATORE"_s);
    QVERIFY(session.openAllTables());
}

void TestFirstDay::aLostBaseIsWarnedAndLeavingWritesNothing()
{
    QTemporaryDir home;
    // The station names a shared folder that is out of reach: the form warns before a new base.
    QVERIFY(Setup::initInfoBase(home.path(), { QDir(home.path()).filePath(u"condivisa"_s), kPassword }));
    // The base goes but the station file in home stays, still naming the folder. That is why
    // openStation succeeds and the loss shows only when the base is opened.
    QVERIFY(QDir(QDir(home.path()).filePath(u"condivisa"_s)).removeRecursively());
    Session session(home.path());
    QVERIFY(session.openStation());
    bool warned = false;
    whenUp(u"primoavvio"_s, [&](QWidget* first) {
        // Noted here and checked after the call, so the test also fails when the form never came
        // up.
        warned = first->findChild<QLabel*>(u"avviso"_s) != nullptr;
        // A dialog given up comes back to the choice; Alt+X there leaves.
        whenUp(u"nuovabase"_s, [](QWidget* d) { click(d, "annulla"); });
        // Returns once the inner step has cancelled the dialog, so the next check sees whether the
        // choice form is still there.
        click(first, "crea");
        QVERIFY(first->isVisible());
        click(first, "esci");
    });
    QCOMPARE(Forms::openInfoBaseAtStart(session, nullptr), std::optional<int>(0));
    QVERIFY(warned);
    // A base in the program folder or a shared folder made anew would hide the loss from the user;
    // neither may appear.
    QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(QLatin1String(kInfoBaseFile))));
    QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(u"condivisa"_s)));
    QVERIFY(m_messages.isEmpty());
}

void TestFirstDay::aDamagedStationFileIsRepairedAtStart_data()
{
    QTest::addColumn<QString>("tree"); // the b-tree of MEMORY.sqlite whose page is overwritten
    QTest::addColumn<bool>("placeLost");
    // With only the schema_version tree damaged, the MEMORY table can still be read and its ibpath
    // survives the repair. With the MEMORY tree overwritten the path is gone, hence placeLost.
    QTest::newRow("the settings can still be read, the station goes on to its base") << u"schema_version"_s << false;
    QTest::newRow("the settings are lost, where the base lies is asked for") << u"MEMORY"_s << true;
}

// The station's base lies in a folder of its own, as on every station of a shared set-up: the
// desktop repairs the station file instead of stopping on a message.
void TestFirstDay::aDamagedStationFileIsRepairedAtStart()
{
    QFETCH(QString, tree);
    QFETCH(bool, placeLost);
    QTemporaryDir home;
    QTemporaryDir shared;
    QVERIFY(Setup::initInfoBase(home.path(), { shared.path(), kPassword }));
    const QString station = QDir(home.path()).filePath(u"MEMORY.sqlite"_s);
    QVERIFY(damageTree(station, tree));
    {
        // Proves that the damage really stops a plain openStation, so the success below is due to
        // the repair. The block ends this session before the repair touches the file.
        Session plain(home.path());
        QVERIFY(!plain.openStation());
    }

    Session session(home.path());
    QVERIFY(Forms::openStationAtStart(session, nullptr));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().icon, Messages::Icon::Information);
    QVERIFY2(
        m_messages.first().lines.join(u' ').contains(u"riparato"_s), qPrintable(m_messages.first().lines.join(u' ')));
    // Only the row that lost its path arms a step. In the other the base must open without a form,
    // as nothing here would answer one.
    if (placeLost) {
        QVERIFY(session.memory().trimmed(Field::ibpath).isEmpty());
        whenUp(u"primoavvio"_s, [&](QWidget* first) {
            whenUp(u"basesistente"_s, [&](QWidget* d) {
                type(d, "ibpath", shared.path());
                click(d, "conferma");
            });
            click(first, "usa");
        });
    }
    QCOMPARE(Forms::openInfoBaseAtStart(session, nullptr), std::nullopt);
    QVERIFY(session.table(Table::USERS));
    // Both sides go through absolutePath, so a different way of writing the same folder does not
    // count as a difference.
    QCOMPARE(QDir(session.memory().trimmed(Field::ibpath)).absolutePath(), QDir(shared.path()).absolutePath());
    // Nothing was made in the program folder in place of the shared base.
    QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(QLatin1String(kInfoBaseFile))));
}

QTEST_MAIN(TestFirstDay)
#include "tst_firstday.moc"

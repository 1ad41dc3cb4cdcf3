/*
 * Drives the login, password-change and user-management forms with simulated keys and clicks, then
 * checks the messages shown, the encoded login result and the rows stored in USERS. Before a test
 * function or data row runs, init builds a fresh information base in a temporary folder and opens
 * a session on it; cleanup undoes this afterwards. The forms open one another modally, so a click
 * that opens a dialog does not return until that dialog has closed. For this reason whenShown must
 * be armed before the click, and its action works the dialog from inside the nested event loop.
 * Messages are collected in m_shown, which the tests compare by count, text and icon.
 */
#include "access/Passwords.h"
#include "access/Sac.h"
#include "access/UserAccounts.h"
#include "access/forms/AccessForms.h"
#include "access/forms/LoginForm.h"
#include "access/forms/UsersForm.h"
#include "common/Clock.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "shell/Session.h"
#include "shell/Setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// The day and time on which the tests run. Validity periods and password stamps are measured
// against it: "yesterday" is 2011-10-07, and a password saved during a test carries the time
// 10:00:00.
const QDateTime kNow(QDate(2011, 10, 8), QTime(10, 0, 0));

// Acts on the modal dialog named `name` as soon as it is on screen (forms open each other with
// exec()). Gives up after a few seconds and closes whatever is modal, so a test never hangs.
void whenShown(const QString& name, std::function<void(QWidget*)> action)
{
    // Owned by the application and stopped at the end of each test: a dialog that rightly never came
    // leaves no timer behind to act, with the test's variables gone, on a later test's dialog.
    auto* timer = new QTimer(qApp);
    // cleanup finds leftover timers by this object name, so the two strings must stay the same.
    timer->setObjectName(QStringLiteral("whenShown"));
    // The counter sits behind a shared pointer because the lambda captures by copy and is not
    // mutable: a plain int could not be incremented there, while the int pointed to can.
    auto ticks = std::make_shared<int>(0);
    // The action is copied into the lambda, but whatever the action itself captured by reference
    // is not. Those variables must still exist when the dialog appears, which is why they are
    // locals of the test function and why cleanup deletes timers that are still waiting.
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        // A different modal dialog in front counts as a miss, not as an error. So a timer for
        // "logauth" can be armed while "login" is still on screen and simply waits for its turn.
        if (w && w->objectName() == name && w->isVisible()) {
            // The timer stops before the action runs, because the action may click a button that
            // opens another dialog. That dialog runs its own event loop, in which a timer still
            // active would fire again and repeat the action.
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (++*ticks > 500) {
            // At 10 ms a tick, the 501st miss comes after about five seconds. Closing the modal
            // window that is there lets the blocked exec() return, so the test goes on to its own
            // checks and fails there.
            timer->stop();
            timer->deleteLater();
            qWarning("no modal form %s appeared", qPrintable(name));
            if (w)
                w->close();
        }
    });
    // The first look happens 10 ms after control reaches an event loop, not at once, which gives
    // the caller time to make the click that opens the dialog.
    timer->start(10);
}

// Finds a control by its type and object name, searching nested children too. The names used in
// the tests are therefore a contract with the forms: renaming a control there means renaming it
// here, and the warning tells which form was searched.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qWarning("no control %s in %s", name, qPrintable(w->objectName()));
    return c;
}

// Replaces the content of a line edit. The old text is cleared directly, but the new one goes in
// as key events, so that whatever the box does to typed text takes place as it would for a user.
void type(QWidget* form, const char* box, const QString& text)
{
    QLineEdit* e = child<QLineEdit>(form, box);
    e->clear();
    QTest::keyClicks(e, text);
}

// Clicks the centre of the button. If the click opens a modal dialog, this call returns after the
// dialog has closed, so actions and prepared answers for it have to be set beforehand.
void click(QWidget* form, const char* button) { QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton); }

// On the box and its caption, not the empty space a layout may give the check box.
void tick(QWidget* form, const char* box)
{
    // A click reverses the box, it does not set it: ticking twice leaves it off again, which
    // informationBaseCheckFlag relies on.
    QCheckBox* b = child<QCheckBox>(form, box);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Saves a picture of the widget as <name>.png for someone to look at. It does nothing unless the
// environment variable names a folder, so an ordinary run writes no files. When it does act, it
// also resizes the widget to its preferred size.
void look(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->adjustSize();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace

// One test object serves the whole run, so state kept in its members or in the static parts of
// Clock, Messages and DecisionDialog would carry over from one test to the next. init and cleanup,
// which Qt Test calls around the test functions and around the single rows of a data-driven one,
// prevent that.
class TestAccessForms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void externalLogin_data();
    void externalLogin();
    void checkBoxesFollowLoginAndStationType();
    void informationBaseCheckFlag();
    void passwordChangeFromTheLogin();
    void olderDigestIsRenewedOnlyByTheAdministrator_data();
    void olderDigestIsRenewedOnlyByTheAdministrator();
    void cancelEndsAndWindowCloseLeavesNoOutcome();
    void administratorManagesUsers();
    void aUserDeletedElsewhereIsNotOpenedForChange();
    void aUserWithoutALastDayIsToldTheOpenEnd();
    void otherUserModifiesOnlyOwnRecordAfterPassword();
    void secondStationsChangeMakesTheCommitFail();

private:
    // Writes a user straight into USERS, without the editor and its checks, and returns the row
    // id, or 0 if the insert failed. Rights are one character per box: the default "110000" stands
    // for R01 and R02 on and the other four off.
    qint64 addUser(const QString& code,
        const QString& role,
        const QString& password,
        const QDate& val,
        const QString& rights = QStringLiteral("110000"));
    // Kept apart from m_home because two tests open the same information base a second time, as
    // another station.
    QString m_ibFolder;
    // Declared before m_session, so that if the object is destroyed with both still set, the
    // session goes first and the folder it works in goes last.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<Session> m_session;
    // The messages in the order they were shown. Tests with several steps either clear it between
    // steps or count on from what is already there.
    QVector<Messages::Shown> m_shown;
};

// A QVERIFY that fails here makes Qt Test skip the test function, so the tests may take an open
// station and information base for granted.
void TestAccessForms::init()
{
    // The clock is fixed before the information base is created, so that anything stamped through
    // Clock during the setup already carries the test's date.
    Clock::setFixed(kNow);
    m_home = std::make_unique<QTemporaryDir>();
    m_ibFolder = QDir(m_home->path()).filePath(QStringLiteral("ib"));
    InitOptions o;
    o.ibpath = m_ibFolder;
    // The administrator's password in these tests. It is typed both as "segreta" and as "SEGRETA",
    // and both are accepted, so the case of a password does not matter.
    o.adminPassword = QStringLiteral("segreta");
    QVERIFY(Setup::initInfoBase(m_home->path(), o));
    m_session = std::make_unique<Session>(m_home->path());
    QVERIFY(m_session->openStation());
    QVERIFY(m_session->openInfoBase());
    m_shown.clear();
    // The recorder captures this object, so cleanup has to remove it again. It is installed last,
    // after the session is open, and m_shown therefore starts with what the test itself causes.
    Messages::setRecorder([this](const Messages::Shown& s) { m_shown.push_back(s); });
}

void TestAccessForms::cleanup()
{
    // Waiting timers go first, since their actions refer to variables of the test that has just
    // ended.
    qDeleteAll(qApp->findChildren<QTimer*>(QStringLiteral("whenShown"), Qt::FindDirectChildrenOnly));
    Messages::setRecorder({});
    DecisionDialog::clearTestState();
    // The session is released before the temporary folder, because QTemporaryDir deletes its
    // directory when destroyed and the session's information base lies inside it.
    m_session.reset();
    m_home.reset();
    Clock::setFixed({});
}

qint64 TestAccessForms::addUser(const QString& code,
    const QString& role,
    const QString& password,
    const QDate& val,
    const QString& rights)
{
    Record r(&Schema::users());
    // The password is stamped 30 days before the test's today, 2011-09-08, so a later change is
    // recognisable by its new date. The three stamp fields stored below belong together: the
    // digest is made for that date and time and has to be saved with them.
    const Passwords::Stamp s = Passwords::make(password, kNow.addDays(-30));
    r.setValue(QStringLiteral("uname"), code);
    r.setValue(QStringLiteral("luname"), code + QStringLiteral(" NOME"));
    r.setValue(QStringLiteral("uprofile"), role);
    // Rights are stored at a width of 17: "110000" is followed by eleven blanks. Comparisons
    // either include the blanks or cut the text back to six characters.
    r.setValue(QStringLiteral("urights"), rights.leftJustified(17));
    r.setValue(QStringLiteral("sigla"), code.left(3));
    r.setValue(QStringLiteral("clist"), QStringLiteral("LISTA"));
    r.setValue(QStringLiteral("vdal"), QDate(2011, 1, 1));
    r.setValue(QStringLiteral("val"), val);
    r.setValue(QStringLiteral("upass"), s.upass);
    r.setValue(QStringLiteral("udata"), s.udata);
    r.setValue(QStringLiteral("utime"), s.utime);
    // The insert goes directly to the information base, past the session's own USERS table. The
    // requery makes that table take in the new row, so that forms opened on it can find the user.
    auto id = m_session->infoBase()->insert(r);
    (void)m_session->table(QStringLiteral("USERS"))->requery();
    return id ? id.value() : 0;
}

void TestAccessForms::externalLogin_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("resultCode"); // positions 1-20
    QTest::addColumn<QChar>("outcome"); // position 42

    // The code is typed in small letters and expected in capitals: it is folded before the lookup
    // and goes into the result in that form.
    QTest::newRow("the administrator with the right password is accepted") << "amministratore"
                                                                           << "segreta"
                                                                           << ""
                                                                           << "AMMINISTRATORE" << QChar(u'1');
    // The code that was typed is valid, yet the result's code stays blank: the refusal comes
    // before the lookup. The next row shows the contrast, where the lookup has taken place and the
    // code is kept.
    QTest::newRow("a password of blanks is refused before the lookup") << "AMMINISTRATORE"
                                                                       << "   "
                                                                       << "Specificare una Password !!!"
                                                                       << "" << QChar(u'2');
    QTest::newRow("an unknown code is refused and kept in the result") << "nessuno"
                                                                       << "x"
                                                                       << "Nome Utente Errato !!!"
                                                                       << "NESSUNO" << QChar(u'2');
    QTest::newRow("a wrong password is refused") << "AMMINISTRATORE"
                                                 << "sbagliata"
                                                 << "Chiave di Accesso Errata !!!"
                                                 << "AMMINISTRATORE" << QChar(u'2');
    // The password is wrong as well, but the message is about the period, so validity is examined
    // before the password. The outcome is a blank here and not the 2 of the other refusals.
    QTest::newRow("a user whose period ended yesterday leaves no outcome") << "SCADUTO"
                                                                           << "sbagliata"
                                                                           << "L'Utente risulta NON ATTIVO!!!"
                                                                           << "" << QChar(u' ');
}

void TestAccessForms::externalLogin()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, resultCode);
    QFETCH(QChar, outcome);
    // Added for the rows that do not use it too. With today fixed at 2011-10-08 its last day is
    // 2011-10-07, the nearest date that is already over.
    addUser(
        QStringLiteral("SCADUTO"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("PW"), kNow.date().addDays(-1));

    LoginForm form(
        *m_session, QStringLiteral("Digitare i codici di accesso riservati"), LoginKind::External, 1, QString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Digitare i codici di accesso riservati"));
    type(&form, "uname", code);
    type(&form, "upass", password);
    QCOMPARE(child<QLineEdit>(&form, "upass")->echoMode(), QLineEdit::Password);
    click(&form, "Conferma");
    // The form closes after a refusal as well as after an acceptance. It does not ask again; its
    // owner reads result() and decides.
    QVERIFY(!form.isVisible());

    const QString text = form.result().encode();
    // The result is a text of fixed width. Positions in the data table count from 1 and at()
    // counts from 0: position 41, the check flag, is at(40), and position 42, the outcome, is
    // at(41).
    QCOMPARE(text.size(), 240);
    QCOMPARE(text.left(20), resultCode.leftJustified(20));
    QCOMPARE(text.at(40), QLatin1Char(' ')); // the check box was never touched
    QCOMPARE(text.at(41), outcome);
    QCOMPARE(text.mid(20, 20), QString(20, QLatin1Char(' '))); // never the password or its hash
    if (message.isEmpty()) {
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(form.result().rights, QStringLiteral("111111"));
        QCOMPARE(form.result().role, QStringLiteral("AMMINISTRATORE"));
        QCOMPARE(form.result().sigla, QStringLiteral("ADM"));
    } else {
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown.at(0).lines, QStringList { message });
        QCOMPARE(m_shown.at(0).title, QStringLiteral("ATTENZIONE !!!"));
        QCOMPARE(m_shown.at(0).icon, Messages::Icon::Stop);
        // After a refusal everything behind the outcome is blank: 240 characters less the first 42
        // leaves 198.
        QCOMPARE(text.mid(42), QString(198, QLatin1Char(' ')));
    }
}

void TestAccessForms::checkBoxesFollowLoginAndStationType()
{
    // The two check boxes need both conditions, an external login and station type 1. The second
    // and third cases each break one of them.
    const struct
    {
        LoginKind kind;
        int stationType;
        bool visible;
    } cases[]
        = { { LoginKind::External, 1, true }, { LoginKind::External, 2, false }, { LoginKind::Internal, 1, false } };
    for (const auto& c : cases) {
        LoginForm form(*m_session, QStringLiteral("t"), c.kind, c.stationType, QStringLiteral("ROSSI"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(child<QCheckBox>(&form, "CheckIB")->isVisible(), c.visible);
        QCOMPARE(child<QCheckBox>(&form, "ChangePA")->isVisible(), c.visible);
        // The last constructor argument fills in the user code, while the password box starts
        // empty.
        QCOMPARE(child<QLineEdit>(&form, "uname")->text(), QStringLiteral("ROSSI"));
        QCOMPARE(child<QLineEdit>(&form, "upass")->text(), QString());
        QCOMPARE(child<QLineEdit>(&form, "upass")->maxLength(), 20);
        QCOMPARE(child<QPushButton>(&form, "Conferma")->text(), QStringLiteral("Alt+&C"));
        QCOMPARE(child<QPushButton>(&form, "Annulla")->toolTip(), QStringLiteral("Annulla e Chiude"));
    }
    // A client station's login leaves 41 blank.
    LoginForm client(*m_session, QStringLiteral("t"), LoginKind::External, 2, QStringLiteral("AMMINISTRATORE"));
    client.show();
    type(&client, "upass", QStringLiteral("segreta"));
    click(&client, "Conferma");
    QCOMPARE(client.result().outcome, ResultOutcome::Confirmed);
    QCOMPARE(client.result().checkFlag, QLatin1Char(' '));
}

void TestAccessForms::informationBaseCheckFlag()
{
    // The flag has three states, not two. A blank means the box was never touched, so a box
    // switched on and off again must give '0' and not a blank.
    const struct
    {
        int clicks;
        QChar flag;
    } cases[] = { { 0, QLatin1Char(' ') }, { 1, QLatin1Char('1') }, { 2, QLatin1Char('0') } };
    for (const auto& c : cases) {
        LoginForm form(*m_session, QStringLiteral("t"), LoginKind::External, 1, QStringLiteral("AMMINISTRATORE"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < c.clicks; ++i)
            tick(&form, "CheckIB");
        type(&form, "upass", QStringLiteral("SEGRETA"));
        click(&form, "Conferma");
        QCOMPARE(form.result().checkFlag, c.flag);
        QCOMPARE(form.result().outcome, ResultOutcome::Confirmed);
    }
}

void TestAccessForms::passwordChangeFromTheLogin()
{
    LoginForm form(*m_session, QStringLiteral("t"), LoginKind::External, 1, QStringLiteral("AMMINISTRATORE"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    tick(&form, "CheckIB");
    tick(&form, "ChangePA");
    type(&form, "upass", QStringLiteral("segreta"));
    // Set inside the action and checked after the click. Without it the test could pass with the
    // dialog never having opened, since the checks in the action would simply not run.
    bool seen = false;
    whenShown(QStringLiteral("keychange"), [&](QWidget* k) {
        seen = true;
        look(k, QStringLiteral("keychange"));
        QCOMPARE(k->windowTitle(), QStringLiteral("Modifica Parola Chiave Utente Autorizzato"));
        QCOMPARE(child<QLineEdit>(k, "uname")->text(), QStringLiteral("AMMINISTRATORE"));
        QVERIFY(!child<QLineEdit>(k, "uname")->isEnabled());
        QCOMPARE(child<QComboBox>(k, "uprofile")->currentText().trimmed(), QStringLiteral("AMMINISTRATORE"));
        // Three attempts follow in the same dialog. The empty second box and "nuovx" each leave it
        // open with one message; " NUOVA " agrees with "nuova" because outer blanks and case are
        // ignored. That makes exactly two messages in the end.
        type(k, "upass", QStringLiteral("nuova"));
        click(k, "Conferma"); // the second box is empty
        type(k, "upass2", QStringLiteral("nuovx"));
        click(k, "Conferma"); // they differ
        QVERIFY(k->isVisible());
        QCOMPARE(child<QLineEdit>(k, "upass2")->text(), QStringLiteral("NUOVX"));
        type(k, "upass2", QStringLiteral(" NUOVA "));
        click(k, "Conferma");
    });
    click(&form, "Conferma");
    QVERIFY(seen);
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown.at(0).lines, QStringList { QStringLiteral("Campo/i della parola chiave non specificato !!!") });
    QCOMPARE(m_shown.at(1).lines, QStringList { QStringLiteral("Chiavi di Accesso Diverse !") });
    QCOMPARE(m_shown.at(1).icon, Messages::Icon::Exclamation);
    // Outcome 2: the user logs in again, now with the new password.
    QCOMPARE(form.result().outcome, ResultOutcome::Refused);
    // '0' and not a blank: CheckIB was ticked at the start, so it counts as touched, but the
    // request does not survive the change of password.
    QCOMPARE(form.result().checkFlag, QLatin1Char('0'));
    QVERIFY(!child<QCheckBox>(&form, "ChangePA")->isChecked());

    // The administrator is the first record, created by the setup, and no other user is added in
    // this test. Reading from the information base shows what was really saved, whatever the forms
    // display.
    const Record admin = m_session->infoBase()->selectAll(QStringLiteral("USERS")).value().at(0);
    QVERIFY(Passwords::check(admin, QStringLiteral("NUOVA")));
    QVERIFY(!Passwords::check(admin, QStringLiteral("SEGRETA")));
    QCOMPARE(admin.date(QStringLiteral("udata")), kNow.date());
    QCOMPARE(admin.text(QStringLiteral("utime")), QStringLiteral("10:00:00"));
}

void TestAccessForms::olderDigestIsRenewedOnlyByTheAdministrator_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("the user chooses his own password: the session starts") << true;
    QTest::newRow("the change is cancelled: back to the login, the mark stays") << false;
}

void TestAccessForms::olderDigestIsRenewedOnlyByTheAdministrator()
{
    QFETCH(bool, confirmed);
    const qint64 id
        = addUser(QStringLiteral("VERDI"), QStringLiteral("UTENTE OPERATIVO"), QString(), QDate(2099, 1, 1));
    // Makes a digest of the older kind. It depends on the date and time as well as on the text, so
    // the same two values are written to udata and utime below; with others it would no longer
    // belong to its row.
    const QString digest = SAC_CRYPTOR(QStringLiteral("VECCHIA123"), QDate(2009, 5, 17), QStringLiteral("09:41:03"));
    QVERIFY(m_session->infoBase()->exec(QStringLiteral("UPDATE \"USERS\" SET upass = ?, udata = ?, utime = ?, "
                                                       "rowversion = rowversion + 1 WHERE id = ?"),
        { digest, QStringLiteral("2009-05-17"), QStringLiteral("09:41:03"), id }));
    (void)m_session->table(QStringLiteral("USERS"))->requery();
    // The administrator's list says who still has the older digest.
    const auto keyState = [this] {
        UsersForm users(*m_session, QStringLiteral("AMMINISTRATORE"));
        QAbstractItemModel* model = child<QTableView>(&users, "UserList")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 1).data().toString() == QLatin1String("VERDI")) {
                users.show();
                look(&users, QStringLiteral("users-") + model->index(row, 6).data().toString().replace(u' ', u'_'));
                return model->index(row, 6).data().toString();
            }
        }
        return QStringLiteral("?");
    };
    QVERIFY(m_session->openAllTables());
    QCOMPARE(keyState(), QStringLiteral("DA RINNOVARE"));

    // A text that collides with the digest opens no change of the password: it is refused.
    bool seen = false;
    whenShown(QStringLiteral("keychange"), [&](QWidget* k) {
        seen = true;
        click(k, "Annulla");
    });
    {
        LoginForm form(*m_session, QStringLiteral("t"), LoginKind::External, 2, QStringLiteral("VERDI"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        type(&form, "upass", QStringLiteral("VECCHIA123 E ALTRO"));
        click(&form, "Conferma");
        QVERIFY(!seen);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(
            m_shown.at(0).lines.join(u' '), QStringLiteral("La Chiave di Accesso va rinnovata dall'amministratore."));
        QCOMPARE(form.result().outcome, ResultOutcome::Refused);
        QVERIFY(form.result().role.isEmpty());
        // The refusal must leave the stored digest as it was. The account still waits for the
        // administrator, and the list would go on showing it as to be renewed.
        QCOMPARE(m_session->infoBase()->readRow(Schema::users(), id).value().text(QStringLiteral("upass")), digest);
    }

    // Nor does it open the record in the users form, where its owner could set a password himself.
    m_shown.clear();
    {
        LoginForm form(*m_session, QStringLiteral("t"), LoginKind::Internal, 2, QStringLiteral("VERDI"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        type(&form, "upass", QStringLiteral("VECCHIA123 E ALTRO"));
        click(&form, "Conferma");
        QCOMPARE(form.result().outcome, ResultOutcome::Refused);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(
            m_shown.at(0).lines.join(u' '), QStringLiteral("La Chiave di Accesso va rinnovata dall'amministratore."));
    }

    // The administrator sets a password; its owner must choose his own at the next login.
    QVERIFY(UserAccounts::resetPassword(
        *m_session->table(QStringLiteral("USERS")), id, QStringLiteral("provvisoria"), QDateTime::currentDateTime()));
    QCOMPARE(keyState(), QStringLiteral("DA CAMBIARE"));
    m_shown.clear();
    whenShown(QStringLiteral("keychange"), [&](QWidget* k) {
        seen = true;
        if (!confirmed) {
            click(k, "Annulla");
            return;
        }
        type(k, "upass", QStringLiteral("nuova"));
        type(k, "upass2", QStringLiteral("nuova"));
        click(k, "Conferma");
    });
    LoginForm form(*m_session, QStringLiteral("t"), LoginKind::External, 2, QStringLiteral("VERDI"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    type(&form, "upass", QStringLiteral("provvisoria"));
    click(&form, "Conferma");
    QVERIFY(seen);
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(m_shown.at(0).lines.join(u' ').contains(QLatin1String("impostata dall'amministratore")));
    // Unlike a change asked for with ChangePA, which ends in Refused so that the user logs in
    // again, this forced change confirms the login at once. If it is cancelled the login is
    // refused; the code stays in the result but the role is left empty.
    QCOMPARE(form.result().outcome, confirmed ? ResultOutcome::Confirmed : ResultOutcome::Refused);
    QCOMPARE(form.result().code, QStringLiteral("VERDI"));
    const Record stored = m_session->infoBase()->readRow(Schema::users(), id).value();
    if (confirmed) {
        QVERIFY(!Passwords::mustChange(stored));
        QVERIFY(Passwords::check(stored, QStringLiteral("NUOVA")));
        QVERIFY(!Passwords::check(stored, QStringLiteral("PROVVISORIA")));
        QCOMPARE(form.result().role, QStringLiteral("UTENTE OPERATIVO"));
        (void)m_session->table(QStringLiteral("USERS"))->requery();
        QCOMPARE(keyState(), QString());
    } else {
        // Cancelling must not clear the mark, otherwise the administrator's password would be good
        // for an ordinary login next time.
        QVERIFY(Passwords::mustChange(stored));
        QVERIFY(form.result().role.isEmpty());
    }
}

void TestAccessForms::cancelEndsAndWindowCloseLeavesNoOutcome()
{
    whenShown(QStringLiteral("login"), [](QWidget* w) {
        look(w, QStringLiteral("login"));
        click(w, "Annulla");
    });
    const LoginResult cancelled = Forms::runLogin(*m_session,
        nullptr,
        QStringLiteral("Digitare i codici di accesso riservati"),
        LoginKind::External,
        1,
        QStringLiteral("AMMINISTRATORE"),
        QString(),
        QString());
    // Cancel gives outcome 3 at position 42 and blanks elsewhere: 41 + 1 + 198 = 240. The code
    // passed in as a proposal does not reach the result either. Closing the window, tested next,
    // gives 240 blanks, so callers can tell the two apart.
    QCOMPARE(cancelled.encode(), QString(41, QLatin1Char(' ')) + QLatin1Char('3') + QString(198, QLatin1Char(' ')));

    whenShown(QStringLiteral("login"), [](QWidget* w) { w->close(); });
    const LoginResult closed = Forms::runLogin(
        *m_session, nullptr, QStringLiteral("t"), LoginKind::External, 1, QString(), QString(), QString());
    QCOMPARE(closed.encode(), QString(240, QLatin1Char(' ')));
}

void TestAccessForms::administratorManagesUsers()
{
    QVERIFY(m_session->openAllTables());
    addUser(QStringLiteral("ROSSI"),
        QStringLiteral("UTENTE OPERATIVO"),
        QStringLiteral("PW"),
        QDate(2012, 1, 1),
        QStringLiteral("101000"));
    // The code is passed in small letters and the form still treats the user as the administrator,
    // with all five buttons visible.
    UsersForm form(*m_session, QStringLiteral("amministratore"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Sicurezza e Autorizzazioni"));
    for (const char* b : { "New", "Modify", "Kill", "PrintList", "CloseWindow" })
        QVERIFY2(child<QPushButton>(&form, b)->isVisible(), b);
    auto* list = child<QTableView>(&form, "UserList");
    QCOMPARE(list->model()->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < 7; ++c)
        headers << list->model()->headerData(c, Qt::Horizontal).toString();
    // The blank at the start of each caption is part of the expected text; splitting at the bars
    // keeps it.
    QCOMPARE(headers,
        QStringLiteral(" Profile| Codice Utente| Sigla| Val. Dal| Val. Al| Nome Utente| Chiave di Accesso")
            .split(QLatin1Char('|')));
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(child<QCheckBox>(&form, "R06")->isChecked()); // the administrator has all six

    // Moving to ROSSI shows his rights.
    list->setCurrentIndex(list->model()->index(1, 0));
    // Rights are read by position: "101000" switches on R01 and R03 and leaves R02 off.
    QVERIFY(child<QCheckBox>(&form, "R01")->isChecked());
    QVERIFY(!child<QCheckBox>(&form, "R02")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "R03")->isChecked());
    QCOMPARE(child<QCheckBox>(&form, "R04")->focusPolicy(), Qt::NoFocus);

    // Fills in the whole editor and confirms. The role is padded to 17 characters because the
    // combo box holds its entries at that width and findText looks for an exact match:
    // "CONSULTAZIONE" needs four blanks. The last day is typed as day, month and year without
    // separators. R02 is switched by a click, so this suits an editor in which it starts off.
    auto fillEditor = [](QWidget* e, const QString& code, const QString& role, const QString& p1, const QString& p2) {
        type(e, "uname", code);
        type(e, "luname", QStringLiteral("mario bianchi"));
        type(e, "upass", p1);
        type(e, "upass2", p2);
        child<QComboBox>(e, "uprofile")
            ->setCurrentIndex(child<QComboBox>(e, "uprofile")->findText(role.leftJustified(17)));
        type(e, "sigla", QStringLiteral("mb"));
        type(e, "val", QStringLiteral("31122012"));
        tick(e, "R02");
        click(e, "Conferma");
    };

    // A new user: first without role, then with differing passwords, then right.
    whenShown(QStringLiteral("logauth"), [&](QWidget* e) {
        look(e, QStringLiteral("logauth"));
        QCOMPARE(e->windowTitle(), QStringLiteral("Inserimento Nuovo Utente Autorizzato"));
        click(e, "Conferma");
        QVERIFY(e->isVisible());
        fillEditor(e,
            QStringLiteral("bianchi"),
            QStringLiteral("CONSULTAZIONE"),
            QStringLiteral("uno"),
            QStringLiteral("due"));
    });
    click(&form, "New");
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown.at(0).lines, QStringList { QStringLiteral("Informazioni specificate incomplete !") });
    QCOMPARE(m_shown.at(1).lines, QStringList { QStringLiteral("Le due Chiavi di Accesso NON SONO UGUALI !") });
    QCOMPARE(list->model()->rowCount(), 2);

    whenShown(QStringLiteral("logauth"), [&](QWidget* e) {
        fillEditor(e,
            QStringLiteral("bianchi"),
            QStringLiteral("CONSULTAZIONE"),
            QStringLiteral("uno"),
            QStringLiteral(" uno"));
    });
    click(&form, "New");
    QCOMPARE(list->model()->rowCount(), 3);
    // Third in the stored order, after the administrator and ROSSI. Names typed in small letters
    // were saved in capitals, the one ticked box became "010000" with its blanks, and the first
    // day that was never filled in is stored as no date.
    const Record added = m_session->infoBase()->selectAll(QStringLiteral("USERS")).value().at(2);
    QCOMPARE(added.text(QStringLiteral("uname")), QStringLiteral("BIANCHI"));
    QCOMPARE(added.text(QStringLiteral("luname")), QStringLiteral("MARIO BIANCHI"));
    QCOMPARE(added.text(QStringLiteral("urights")), QStringLiteral("010000           "));
    QCOMPARE(added.date(QStringLiteral("val")), QDate(2012, 12, 31));
    QVERIFY(!added.date(QStringLiteral("vdal")).isValid());
    QVERIFY(Passwords::check(added, QStringLiteral("UNO")));

    // The same code and role again is refused; another role is a second record.
    whenShown(QStringLiteral("logauth"), [&](QWidget* e) {
        fillEditor(e, QStringLiteral("BIANCHI"), QStringLiteral("CONSULTAZIONE"), QString(), QString());
    });
    click(&form, "New");
    QCOMPARE(m_shown.last().lines, QStringList { QStringLiteral("Utente Autorizzato già presente !") });
    QCOMPARE(m_shown.last().icon, Messages::Icon::Information);
    QCOMPARE(list->model()->rowCount(), 3);

    // The administrator cannot be deleted; the list goes back to its first row.
    list->setCurrentIndex(list->model()->index(0, 0));
    click(&form, "Kill");
    QCOMPARE(m_shown.last().lines, QStringList { QStringLiteral("L'AMMINISTRATORE non può essere eliminato !") });
    QCOMPARE(list->model()->rowCount(), 3);

    // Deleting ROSSI after the question.
    list->setCurrentIndex(list->model()->index(1, 0));
    // The answer has to be waiting before the click, because the question is asked while the click
    // is being handled.
    DecisionDialog::setNextAnswers({ Answer::Success });
    click(&form, "Kill");
    // The list holds this one question although Kill was pressed twice: the administrator's
    // deletion was refused without asking. Cleanup clears the list, so questions of earlier tests
    // do not appear in it.
    QCOMPARE(DecisionDialog::askedQuestions(), QStringList { QStringLiteral("Conferma l'eliminazione di ROSSI ? ") });
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(m_session->infoBase()->count(QStringLiteral("USERS")).value(), qint64(2));
    look(&form, QStringLiteral("users"));

    // Cancelling the editor changes nothing and says nothing.
    const int messages = int(m_shown.size());
    whenShown(QStringLiteral("logauth"), [](QWidget* e) { click(e, "Annulla"); });
    click(&form, "Modify");
    QCOMPARE(m_shown.size(), messages);
    // The shared table gets its index order back when the form closes.
    click(&form, "CloseWindow");
}

void TestAccessForms::otherUserModifiesOnlyOwnRecordAfterPassword()
{
    QVERIFY(m_session->openAllTables());
    // ROSSI is given the administrator's role on purpose. The buttons checked below are hidden all
    // the same, so it is the user code and not the role that opens the management of users.
    const qint64 rossi = addUser(QStringLiteral("ROSSI"),
        QStringLiteral("AMMINISTRATORE"),
        QStringLiteral("PW"),
        QDate(2012, 1, 1),
        QStringLiteral("100000"));
    UsersForm form(*m_session, QStringLiteral("ROSSI"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const char* b : { "New", "Kill", "PrintList" })
        QVERIFY2(!child<QPushButton>(&form, b)->isVisible(), b);
    QVERIFY(child<QPushButton>(&form, "Modify")->isVisible());
    auto* list = child<QTableView>(&form, "UserList");
    list->setCurrentIndex(list->model()->index(1, 0));

    // A wrong password in the internal login: nothing opens, nothing is said.
    whenShown(QStringLiteral("login"), [](QWidget* l) {
        QVERIFY(!child<QCheckBox>(l, "CheckIB")->isVisible());
        type(l, "upass", QStringLiteral("sbagliata"));
        click(l, "Conferma");
    });
    click(&form, "Modify");
    QVERIFY(m_shown.isEmpty());

    bool edited = false;
    whenShown(QStringLiteral("login"), [&](QWidget* l) {
        QCOMPARE(l->windowTitle(), QStringLiteral("Digita i codici di accesso riservati"));
        QCOMPARE(child<QLineEdit>(l, "uname")->text(), QStringLiteral("ROSSI"));
        type(l, "upass", QStringLiteral("pw"));
        // Armed before the login is confirmed, since the editor opens as a result of that click.
        // The inner action can run after the outer one has returned, so it may use variables of
        // the test function but not the login widget l.
        whenShown(QStringLiteral("logauth"), [&](QWidget* e) {
            edited = true;
            QCOMPARE(e->windowTitle(), QStringLiteral("Modifica Utente Autorizzato"));
            QCOMPARE(child<QLineEdit>(e, "upass")->text(), QString());
            // Rights and validity of this user are not stored from here: their boxes say so.
            for (const char* b : { "vdal", "val", "R01", "R02", "R03", "R04", "R05", "R06" })
                QVERIFY2(!child<QWidget>(e, b)->isEnabled(), b);
            QVERIFY(child<QWidget>(e, "luname")->isEnabled());
            look(e, QStringLiteral("logauth_own"));
            type(e, "luname", QStringLiteral("Mario Rossi"));
            // These boxes are disabled, and the test tries to change them anyway. What counts is
            // the stored record: the last day must still be 2012-01-01 and the rights "100000",
            // while the name, whose box is enabled, does change.
            type(e, "val", QStringLiteral("31122030"));
            for (const char* r : { "R02", "R03" })
                tick(e, r);
            click(e, "Conferma");
        });
        click(l, "Conferma");
    });
    click(&form, "Modify");
    QVERIFY(edited);
    QVERIFY(m_shown.isEmpty());
    const Record r = m_session->infoBase()->readRow(Schema::users(), rossi).value();
    QCOMPARE(r.text(QStringLiteral("luname")), QStringLiteral("MARIO ROSSI"));
    QCOMPARE(r.text(QStringLiteral("urights")).left(6), QStringLiteral("100000"));
    QCOMPARE(r.date(QStringLiteral("val")), QDate(2012, 1, 1));
    QVERIFY(Passwords::check(r, QStringLiteral("PW"))); // both boxes empty: the password stays
}

void TestAccessForms::secondStationsChangeMakesTheCommitFail()
{
    QVERIFY(m_session->openAllTables());
    const qint64 rossi
        = addUser(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("PW"), QDate(2012, 1, 1));
    auto loc = Location::fromIbpath(m_ibFolder, m_home->path());
    QVERIFY(loc);
    // A second connection to the same folder under another station name, with a cursor of its own.
    // It stands for another computer and shares nothing with the session's tables but the stored
    // data.
    auto other = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("other-station"));
    QVERIFY(other);
    Cursor otherUsers(*other.value(), QStringLiteral("USERS"));
    QVERIFY(otherUsers.open());

    UsersForm form(*m_session, QStringLiteral("AMMINISTRATORE"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = child<QTableView>(&form, "UserList");
    list->setCurrentIndex(list->model()->index(1, 0));
    // The order makes the conflict. The editor is already open on the old record when the other
    // station saves, so this station confirms a change to a version that no longer exists.
    whenShown(QStringLiteral("logauth"), [&](QWidget* e) {
        // While this station types, another one changes the same user and commits first.
        QVERIFY(otherUsers.goTo(rossi));
        EditorResult b;
        b.outcome = ResultOutcome::Confirmed;
        b.code = QStringLiteral("ROSSI");
        b.role = QStringLiteral("UTENTE OPERATIVO");
        b.sigla = QStringLiteral("B");
        b.luname = QStringLiteral("SCRITTO ALTROVE");
        b.rights = QStringLiteral("110000");
        // Saved through the same function the program uses, so the other station's change counts
        // as a proper one and not as a bare write to the database.
        QVERIFY(UserAccounts::modify(otherUsers, rossi, b, true, kNow));
        type(e, "luname", QStringLiteral("scritto qui"));
        click(e, "Conferma");
    });
    click(&form, "Modify");
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).lines, UserAccounts::commitFailureLines());
    QCOMPARE(m_shown.at(0).lines.at(0), QStringLiteral("Registrazione modifiche momentaneamente non possibile."));
    QCOMPARE(m_shown.at(0).title, QStringLiteral("Messaggio per l'Utente"));
    QCOMPARE(m_shown.at(0).icon, Messages::Icon::Exclamation);
    // The failed commit must not leave a transaction open, or later work in this session would run
    // inside it.
    QCOMPARE(m_session->transactionLevel(), 0);
    QCOMPARE(m_session->infoBase()->readRow(Schema::users(), rossi)->text(QStringLiteral("luname")),
        QStringLiteral("SCRITTO ALTROVE"));
    // Column 5 is the user's name. The list shows the other station's text, so the form has read
    // the record again after the failure and the user can start from the current data.
    QCOMPARE(list->model()->data(list->model()->index(1, 5)).toString(), QStringLiteral("SCRITTO ALTROVE"));
}

void TestAccessForms::aUserDeletedElsewhereIsNotOpenedForChange()
{
    QVERIFY(m_session->openAllTables());
    const qint64 rossi
        = addUser(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("PW"), QDate(2012, 1, 1));
    auto loc = Location::fromIbpath(m_ibFolder, m_home->path());
    QVERIFY(loc);
    auto other = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("other-station"));
    QVERIFY(other);
    Cursor otherUsers(*other.value(), QStringLiteral("USERS"));
    QVERIFY(otherUsers.open());

    UsersForm form(*m_session, QStringLiteral("AMMINISTRATORE"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = child<QTableView>(&form, "UserList");
    list->setCurrentIndex(list->model()->index(1, 0));
    // Deleted after the list was filled and ROSSI selected, so the form still displays a row that
    // is gone from the information base. Modify has to find this out before it opens the editor.
    QVERIFY(UserAccounts::remove(otherUsers, rossi));
    bool edited = false;
    // This action is expected not to run. Should the editor open after all, it closes it and
    // leaves a trace in edited, so the test fails with a clear reason and does not wait on an open
    // dialog.
    whenShown(QStringLiteral("logauth"), [&](QWidget* e) {
        edited = true;
        click(e, "Annulla");
    });
    click(&form, "Modify");
    QVERIFY(!edited);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).lines, QStringList { QStringLiteral("Utente Autorizzato non presente !") });
    // Besides the message, the vanished user is dropped from the list and only the administrator
    // remains.
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(m_session->transactionLevel(), 0);
}

void TestAccessForms::aUserWithoutALastDayIsToldTheOpenEnd()
{
    QVERIFY(m_session->openAllTables());
    UsersForm form(*m_session, QStringLiteral("amministratore"));
    form.show();
    // The last day is deliberately left out. The user is accepted, not sent back as incomplete,
    // and the message names the date that applies in its place, with the code in capitals.
    whenShown(QStringLiteral("logauth"), [](QWidget* e) {
        type(e, "uname", QStringLiteral("neri"));
        type(e, "upass", QStringLiteral("uno"));
        type(e, "upass2", QStringLiteral("uno"));
        child<QComboBox>(e, "uprofile")->setCurrentIndex(1);
        type(e, "sigla", QStringLiteral("nr"));
        click(e, "Conferma");
    });
    click(&form, "New");
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().icon, Messages::Icon::Information);
    QCOMPARE(m_shown.first().lines.first(),
        QStringLiteral("Nessuna data di fine validità: l'utente NERI vale fino al 31-12-2099."));
}

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestAccessForms)
#include "tst_accessforms.moc"

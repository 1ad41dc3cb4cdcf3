/*
 * Checks how the 240-character login result steers the start of the program and what reaches the
 * session and the station's store. One character decides between going on, ending and asking
 * again; an accepted result fills the session fields, and another answer leaves the user name as
 * it was. The last test writes the user from one session and reads him back in a second one on the
 * same directory.
 */
#include "access/LoginResult.h"
#include "shell/Session.h"
#include "shell/StartupSteps.h"

#include <QTemporaryDir>
#include <QTest>

using StartupSteps::LoginOutcome;
Q_DECLARE_METATYPE(StartupSteps::LoginOutcome)

class TestLoginLoop : public QObject
{
    Q_OBJECT
private slots:
    void outcome_data();
    void outcome();
    void acceptedLoginFillsTheSession();
    void stationKeepsTheLastUser();
};

void TestLoginLoop::outcome_data()
{
    QTest::addColumn<QChar>("at42");
    QTest::addColumn<LoginOutcome>("expected");
    QTest::newRow("1 is accepted") << QChar(u'1') << LoginOutcome::Accepted;
    QTest::newRow("3 ends the program") << QChar(u'3') << LoginOutcome::Cancelled;
    QTest::newRow("2 shows the login again") << QChar(u'2') << LoginOutcome::Again;
    QTest::newRow("a blank shows the login again") << QChar(u' ') << LoginOutcome::Again;
    QTest::newRow("any other character shows the login again") << QChar(u'x') << LoginOutcome::Again;
}

void TestLoginLoop::outcome()
{
    QFETCH(QChar, at42);
    QFETCH(LoginOutcome, expected);
    // An otherwise blank result shows that this one character decides. Position 42 counts from 1,
    // so it is index 41.
    QString text(240, QLatin1Char(' '));
    text[41] = at42;
    Session session(QDir::tempPath());
    const QString before = session.gs_username;
    QCOMPARE(StartupSteps::applyLoginResult(session, LoginResult::decode(text)), expected);
    if (expected != LoginOutcome::Accepted)
        QCOMPARE(session.gs_username, before);
}

void TestLoginLoop::acceptedLoginFillsTheSession()
{
    LoginResult r;
    r.code = QStringLiteral("ROSSI");
    r.checkFlag = QLatin1Char('0');
    r.outcome = ResultOutcome::Confirmed;
    r.rights = QStringLiteral("101011");
    r.role = QStringLiteral("SUPER UTENTE");
    r.sigla = QStringLiteral("MR");
    r.clist = QStringLiteral("LISTA");
    Session session(QDir::tempPath());
    QCOMPARE(StartupSteps::applyLoginResult(session, r), LoginOutcome::Accepted);
    QCOMPARE(session.gs_username, QStringLiteral("ROSSI"));
    QVERIFY(!session.gs_ibcheck); // "0": the box was ticked and unticked again
    // The rights 101011 are read by position: 1 for insert, 2 for modify, 3 for delete.
    QVERIFY(session.gs_new());
    QVERIFY(!session.gs_modify()); // 1, 0, 1: insert and delete but not modify
    QVERIFY(session.gs_kill());
    QCOMPARE(session.gs_ruolo, QStringLiteral("SUPER UTENTE"));
    QCOMPARE(session.gs_sigla, QStringLiteral("MR"));
    QCOMPARE(session.gs_clist, QStringLiteral("LISTA"));

    // The same session is used again, so a second accepted result must overwrite the flag that the
    // first one cleared.
    r.checkFlag = QLatin1Char('1');
    QCOMPARE(StartupSteps::applyLoginResult(session, r), LoginOutcome::Accepted);
    QVERIFY(session.gs_ibcheck);
}

void TestLoginLoop::stationKeepsTheLastUser()
{
    // Declared before the sessions, so it is destroyed after them and the directory goes away once
    // they are done with it.
    QTemporaryDir home;
    {
        // The inner block ends this session before the next one opens, so the values read later
        // come from the disk and not from memory.
        Session session(home.path());
        QVERIFY(session.openStation());
        session.gs_username = QStringLiteral("ROSSI");
        session.gs_ruolo = QStringLiteral("UTENTE OPERATIVO");
        StartupSteps::storeLastUser(session);
        // Storing must not leave a transaction open behind it.
        QCOMPARE(session.station()->transactionLevel(), 0);
    }
    Session next(home.path());
    QVERIFY(next.openStation());
    QCOMPARE(next.memory().trimmed(QStringLiteral("uname")), QStringLiteral("ROSSI"));
    QCOMPARE(next.memory().trimmed(QStringLiteral("uprofile")), QStringLiteral("UTENTE OPERATIVO"));
}

QTEST_GUILESS_MAIN(TestLoginLoop)
#include "tst_loginloop.moc"

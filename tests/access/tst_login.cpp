/*
 * Runs the whole login against test databases, once for each backend that TestInfoBase names, and
 * checks what needs stored state: counted failures, the wait they cause and its end. A test
 * inserts one user, reads the rows afresh for each attempt and passes the moment of the attempt as
 * an argument, so a wait of minutes passes without sleeping. The failures live in the table
 * login_attempt, and two connections to one base play two stations that share it. The order of
 * attempts matters, since an earlier failure decides how a later login ends.
 */
#include "access/Authentication.h"
#include "access/LoginThrottle.h"
#include "access/Passwords.h"
#include "access/Sac.h"
#include "common/TestInfoBase.h"
#include "infobase/Cursor.h"

#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>

namespace {
// A fixed moment from which the other times are derived, so the results do not depend on the day
// the tests run.
const QDateTime kNow(QDate(2011, 10, 8), QTime(14, 35, 27));
const QDate kDigestDay(2009, 5, 17);
const QString kDigestTime = QStringLiteral("09:41:03");

using Outcome = LoginDecision::Outcome;

// "hash:TEXT" an Argon2id hash, "digest:TEXT" the older digest, "none" no password at all.
Record user(const QString& code, const QString& stored, const QDate& val)
{
    Record r(&Schema::users());
    r.setValue(QStringLiteral("uname"), code);
    r.setValue(QStringLiteral("uprofile"), QStringLiteral("AMMINISTRATORE"));
    r.setValue(QStringLiteral("urights"), QStringLiteral("111111           "));
    r.setValue(QStringLiteral("sigla"), code.left(3));
    r.setValue(QStringLiteral("vdal"), QDate(2011, 1, 1));
    r.setValue(QStringLiteral("val"), val);
    // Takes what follows the first colon: hash:SEGRETA gives SEGRETA, digest: gives an empty text.
    // For none, neither branch below applies and upass stays unset.
    const QString text = stored.section(QLatin1Char(':'), 1);
    if (stored.startsWith(QLatin1String("hash:"))) {
        // The password is stamped 8 September 2011, thirty days before the login. The accepted
        // rows with a hash expect no renewal at that age.
        const Passwords::Stamp s = Passwords::make(text, kNow.addDays(-30));
        r.setValue(QStringLiteral("upass"), s.upass);
        r.setValue(QStringLiteral("udata"), s.udata);
        r.setValue(QStringLiteral("utime"), s.utime);
    } else if (stored.startsWith(QLatin1String("digest:"))) {
        // The day and time that enter the digest must be the ones stored in udata and utime, or
        // the check would compute another value.
        r.setValue(QStringLiteral("upass"), SAC_CRYPTOR(text, kDigestDay, kDigestTime));
        r.setValue(QStringLiteral("udata"), kDigestDay);
        r.setValue(QStringLiteral("utime"), kDigestTime);
    }
    return r;
}

// A failed read turns into an empty list. No user is found in it, so the fault shows up as a wrong
// outcome in the calling test.
QVector<Record> rows(Database& db)
{
    auto r = db.selectAll(QStringLiteral("USERS"));
    return r ? r.value() : QVector<Record>();
}
} // namespace

Q_DECLARE_METATYPE(LoginDecision::Outcome)

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void waitDoublesAndIsSharedByTheStations_data();
    void waitDoublesAndIsSharedByTheStations();
    void holdIsTheSameInEveryTimeZone_data();
    void holdIsTheSameInEveryTimeZone();
};

void TestLogin::cases_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("stored");
    // A count relative to kNow: 30 makes the last day 7 November 2011, and -1 makes it 7 October,
    // the day before the login.
    QTest::addColumn<int>("validDays"); // last day of validity, from today
    QTest::addColumn<int>("failures"); // wrong passwords typed just before
    QTest::addColumn<int>("later"); // seconds after them
    QTest::addColumn<bool>("external");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("mustRenew");
    QTest::addColumn<QString>("message"); // a part of it

    const QString hash = QStringLiteral("hash:SEGRETA");
    // The password has ten characters, as many as the digest takes in. The typed password12xx
    // becomes PASSWORD12XX, shares those ten and is accepted, but with mustRenew set.
    const QString digest = QStringLiteral("digest:PASSWORD12");
    // The digest of an empty text is a real stored value that a plain comparison would match when
    // nothing is typed. Both rows that use it expect a refusal.
    const QString emptyDigest = QStringLiteral("digest:");
    for (const QString& b : TestInfoBase::backends()) {
        // newRow returns a reference to a row that cannot be copied, and a lambda without a stated
        // return type would try to copy it. Returning the address avoids that, which is why the
        // uses begin with a star. The tag may be a temporary because Qt Test keeps its own copy.
        auto row = [&](const char* name) {
            return &QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(name)));
        };
        *row("an empty password, external")
            << b << hash << 30 << 0 << 0 << true << "" << Outcome::EmptyPassword << false << "Specificare una Password";
        *row("an empty password, internal")
            << b << hash << 30 << 0 << 0 << false << "" << Outcome::WrongPassword << false << "";
        *row("a record without password, internal")
            << b << "none" << 30 << 0 << 0 << false << "  " << Outcome::WrongPassword << false << "";
        *row("a digest of the empty key, internal")
            << b << emptyDigest << 30 << 0 << 0 << false << "" << Outcome::WrongPassword << false << "";
        *row("a digest of the empty key, external")
            << b << emptyDigest << 30 << 0 << 0 << true << "   " << Outcome::EmptyPassword << false << "";
        *row("a text that only collides with the digest")
            << b << digest << 30 << 0 << 0 << true << "password12xx" << Outcome::Accepted << true << "";
        *row("the digest's own password, internal")
            << b << digest << 30 << 0 << 0 << false << "PASSWORD12" << Outcome::Accepted << true << "";
        *row("four failures hold nothing back")
            << b << hash << 30 << 4 << 0 << true << "segreta" << Outcome::Accepted << false << "";
        *row("five failures hold back even the right password")
            << b << hash << 30 << 5 << 10 << true << "segreta" << Outcome::Throttled << false << "fra 20 secondi";
        *row("the internal login is held back too")
            << b << hash << 30 << 5 << 0 << false << "segreta" << Outcome::Throttled << false << "fra 30 secondi";
        *row("after the wait the right password opens")
            << b << hash << 30 << 5 << 30 << true << "segreta" << Outcome::Accepted << false << "";
        *row("an administrator whose period ended yesterday")
            << b << hash << -1 << 0 << 0 << true << "segreta" << Outcome::Inactive << false << "NON ATTIVO";
    }
}

void TestLogin::cases()
{
    QFETCH(QString, backend);
    QFETCH(QString, stored);
    QFETCH(int, validDays);
    QFETCH(int, failures);
    QFETCH(int, later);
    QFETCH(bool, external);
    QFETCH(QString, typed);
    QFETCH(Outcome, outcome);
    QFETCH(bool, mustRenew);
    QFETCH(QString, message);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db);
    const Record r = user(QStringLiteral("AMMINISTRATORE"), stored, kNow.date().addDays(validDays));
    auto id = db->insert(r);
    QVERIFY(id);
    // All failures fall on the same second, so the wait counts from kNow. The fifth one must still
    // answer WrongPassword: the hold begins after it and does not cover it.
    for (int i = 0; i < failures; ++i)
        QCOMPARE(Authentication::loginExternal(
                     *db, rows(*db), QStringLiteral("amministratore"), QStringLiteral("SBAGLIATA"), kNow)
                     .outcome,
            Outcome::WrongPassword);

    const QDateTime at = kNow.addSecs(later);
    // The failures were typed as amministratore and this attempt as Amministratore, so the
    // held-back rows also prove that both spellings share one count.
    const LoginDecision d = external
        ? Authentication::loginExternal(*db, rows(*db), QStringLiteral("Amministratore"), typed, at)
        : Authentication::loginInternal(*db, rows(*db), QStringLiteral("Amministratore"), typed, at);
    QCOMPARE(d.outcome, outcome);
    QCOMPARE(d.mustRenew, mustRenew);
    // An empty expected message is contained in any text, so those rows leave the message
    // unchecked.
    QVERIFY2(d.message.contains(message), qPrintable(d.message));
    // The login itself never writes the user's record: an older digest stays until a new password is chosen.
    QCOMPARE(db->readRow(Schema::users(), id.value())->text(QStringLiteral("upass")), r.text(QStringLiteral("upass")));
    if (outcome == Outcome::Accepted)
        QCOMPARE(LoginThrottle::secondsToWait(*db, QStringLiteral("AMMINISTRATORE"), at).value(), 0);
}

void TestLogin::waitDoublesAndIsSharedByTheStations_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestLogin::waitDoublesAndIsSharedByTheStations()
{
    QFETCH(QString, backend);
    // From the fifth failure on, the wait is 30 seconds, doubled for each further one: the ninth
    // gives 30 x 16 = 480. The tenth would give 960 and is cut to 900.
    QCOMPARE(LoginThrottle::waitAfter(4), 0);
    QCOMPARE(LoginThrottle::waitAfter(5), 30);
    QCOMPARE(LoginThrottle::waitAfter(6), 60);
    QCOMPARE(LoginThrottle::waitAfter(9), 480);
    QCOMPARE(LoginThrottle::waitAfter(10), 900);
    // Plain doubling up to 40 failures would leave the range of a 32-bit integer, and the result
    // must still be the cap.
    QCOMPARE(LoginThrottle::waitAfter(40), 900);
    // The text changes its unit: 30 is told in seconds, 60 as one minute in the singular, 900 as
    // 15 minutes.
    QVERIFY(LoginThrottle::waitMessage(60).endsWith(QLatin1String("fra 1 minuto.")));
    QVERIFY(LoginThrottle::waitMessage(900).endsWith(QLatin1String("fra 15 minuti.")));

    BRIVO_FETCH_INFOBASE(ib, backend);
    auto one = ib->connect(QStringLiteral("one"));
    auto two = ib->connect(QStringLiteral("two"));
    QVERIFY(one && two);
    // The last day of validity is the day of the logins, which still counts as valid.
    QVERIFY(one->insert(user(QStringLiteral("ROSSI"), QStringLiteral("hash:SEGRETA"), kNow.date())));
    const QString code = QStringLiteral("ROSSI");
    for (int i = 0; i < 5; ++i)
        (void)Authentication::loginExternal(*one, rows(*one), code, QStringLiteral("X"), kNow);
    // The other station sees the wait, and one more failure after it doubles it.
    QCOMPARE(LoginThrottle::secondsToWait(*two, code, kNow).value(), 30);
    // At second 30 the first wait is just over, so the attempt is judged by its password. It is
    // the sixth failure and starts a wait of 60 seconds, up to second 90.
    QCOMPARE(Authentication::loginExternal(*two, rows(*two), code, QStringLiteral("X"), kNow.addSecs(30)).outcome,
        Outcome::WrongPassword);
    // At second 31 there are 90 - 31 = 59 seconds left, and the right password does not help.
    const LoginDecision held
        = Authentication::loginExternal(*one, rows(*one), code, QStringLiteral("SEGRETA"), kNow.addSecs(31));
    QCOMPARE(held.outcome, Outcome::Throttled);
    QVERIFY2(held.message.contains(QLatin1String("fra 59 secondi")), qPrintable(held.message));
    QCOMPARE(Authentication::loginExternal(*one, rows(*one), code, QStringLiteral("SEGRETA"), kNow.addSecs(90)).outcome,
        Outcome::Accepted);
    // Station one logged in, and station two finds no wait either.
    QCOMPARE(LoginThrottle::secondsToWait(*two, code, kNow.addSecs(90)).value(), 0);

    // A base without the table (rebuilt, or made before it) holds nobody back and gets it at the first failure.
    QSqlQuery drop(one->sql()); // not a statement PostgreSQL prepares
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE login_attempt")));
    QCOMPARE(LoginThrottle::secondsToWait(*two, code, kNow).value(), 0);
    // The first call must create the table again and the next four count on in it. The other
    // connection then reads the wait of a fifth failure, 30 seconds.
    for (int i = 0; i < 5; ++i)
        QVERIFY(LoginThrottle::recordFailure(*two, code, kNow));
    QCOMPARE(LoginThrottle::secondsToWait(*one, code, kNow).value(), 30);
}

void TestLogin::holdIsTheSameInEveryTimeZone_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("failedIn"); // the time zone of the station that failed
    QTest::addColumn<QByteArray>("triedIn"); // the time zone of the station that tries next
    // In October 2011 Auckland is 13 hours ahead of UTC and Los Angeles 7 behind. The first row
    // fails at 14:35:27 on the 8th, which is 18:35:27 on the 7th for the other station; a hold
    // kept in local time would be off by 20 hours.
    for (const QString& b : TestInfoBase::backends()) {
        QTest::addRow("%s: made ahead of UTC, tried behind it", qPrintable(b))
            << b << QByteArray("Pacific/Auckland") << QByteArray("America/Los_Angeles");
        QTest::addRow("%s: made behind UTC, tried ahead of it", qPrintable(b))
            << b << QByteArray("America/Los_Angeles") << QByteArray("Pacific/Auckland");
    }
}

void TestLogin::holdIsTheSameInEveryTimeZone()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, failedIn);
    QFETCH(QByteArray, triedIn);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto one = ib->connect(QStringLiteral("one"));
    auto two = ib->connect(QStringLiteral("two"));
    QVERIFY(one && two);
    const QString code = QStringLiteral("ROSSI");
    // Thirty days of validity leave room for the change of date between the zones, so the user
    // cannot turn inactive.
    QVERIFY(one->insert(user(code, QStringLiteral("hash:SEGRETA"), kNow.date().addDays(30))));
    const QDateTime failed(kNow.date(), kNow.time(), QTimeZone(failedIn));
    for (int i = 0; i < 5; ++i)
        (void)Authentication::loginExternal(*one, rows(*one), code, QStringLiteral("X"), failed);
    // Gives the same instant as failed plus the seconds; toTimeZone changes the clock reading and
    // not the moment.
    const auto at = [&](int seconds) { return failed.addSecs(seconds).toTimeZone(QTimeZone(triedIn)); };
    // Ten seconds later, wherever the clock hangs, twenty are left; thirty seconds later it is over.
    const LoginDecision held = Authentication::loginExternal(*two, rows(*two), code, QStringLiteral("SEGRETA"), at(10));
    QCOMPARE(held.outcome, Outcome::Throttled);
    QVERIFY2(held.message.contains(QLatin1String("fra 20 secondi")), qPrintable(held.message));
    QCOMPARE(Authentication::loginExternal(*two, rows(*two), code, QStringLiteral("SEGRETA"), at(30)).outcome,
        Outcome::Accepted);

    // A hold set far ahead (a station whose clock ran ten hours fast) lasts the longest wait at most.
    for (int i = 0; i < 5; ++i)
        (void)Authentication::loginExternal(*one, rows(*one), code, QStringLiteral("X"), failed);
    // The accepted login above ended the first hold, so five new failures made this one. The
    // column holds seconds since the epoch, and 36000 puts the end ten hours after the failure.
    QVERIFY(one->exec(QStringLiteral("UPDATE login_attempt SET holdutc = ?"), { failed.toSecsSinceEpoch() + 36000 }));
    QCOMPARE(LoginThrottle::secondsToWait(*two, code, at(0)).value(), LoginThrottle::kLongestWaitSeconds);
    const LoginDecision capped
        = Authentication::loginExternal(*two, rows(*two), code, QStringLiteral("SEGRETA"), at(0));
    QVERIFY2(capped.message.contains(QLatin1String("fra 15 minuti")), qPrintable(capped.message));
    // The end written above still lies 35100 seconds ahead at this moment. Cutting each reading to
    // 900 would keep the user out for hours, so the limit has to run from a fixed point.
    QCOMPARE(Authentication::loginExternal(*one, rows(*one), code, QStringLiteral("SEGRETA"), at(900)).outcome,
        Outcome::Accepted);
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"

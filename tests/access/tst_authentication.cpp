/*
 * Exercises the login rules on records built in memory, with no database behind them. The helpers
 * fill a record and put one of two password forms on it, initTestCase gathers five such records in
 * a shared list, and the decision tests hand that list to Authentication together with a typed
 * code, a password and, for the external login, a day. Qt Test runs initTestCase first and feeds
 * every test from the data function that has its name plus _data, so a rule is changed in the rows
 * and the body stays short. The last test follows a decision on to the text and fields of its
 * result.
 */
#include "access/Authentication.h"
#include "access/PasswordHash.h"
#include "access/Rights.h"
#include "access/Sac.h"
#include "infobase/Schema.h"

#include <QTest>

namespace {
// No password is set here; withHash or withDigest adds one afterwards. The sigla is cut from the
// code, so ROSSI gives RO, which the last test expects in the accepted result.
Record user(const QString& code, const QString& role, const QDate& vdal, const QDate& val)
{
    Record r(&Schema::users());
    r.setValue(QStringLiteral("uname"), code);
    r.setValue(QStringLiteral("uprofile"), role);
    r.setValue(QStringLiteral("urights"), QStringLiteral("110000           "));
    r.setValue(QStringLiteral("sigla"), code.left(2));
    r.setValue(QStringLiteral("vdal"), vdal);
    r.setValue(QStringLiteral("val"), val);
    return r;
}

Record withHash(Record r, const QString& password)
{
    // A hash is checked without udata and utime, so both stay unset, unlike in withDigest.
    r.setValue(QStringLiteral("upass"), PasswordHash::hash(password));
    return r;
}

// The older form: the numeric digest with the record's own day and time.
Record withDigest(Record r, const QString& password)
{
    // The day and time go into the digest and are stored beside it unchanged. The check takes them
    // from the record again, so if the two copies differed the right password would be refused.
    const QDate day(2009, 5, 17);
    const QString time = QStringLiteral("09:41:03");
    // The digest is stored with a blank on either side, so the accepted VERDI rows also prove that
    // blanks around it do not upset the comparison.
    r.setValue(QStringLiteral("upass"), QStringLiteral(" %1 ").arg(SAC_CRYPTOR(password, day, time)));
    r.setValue(QStringLiteral("udata"), day);
    r.setValue(QStringLiteral("utime"), time);
    return r;
}

using Outcome = LoginDecision::Outcome;
} // namespace

// Lets the enum be a column of test data and be read back by QFETCH. The macro has to stand
// outside any namespace, hence its place after the helpers.
Q_DECLARE_METATYPE(LoginDecision::Outcome)

class TestAuthentication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void validity_data();
    void validity();
    void rights_data();
    void rights();
    void external_data();
    void external();
    void internal_data();
    void internal();
    void refusedResultHoldsOnlyTheCode();

private:
    // The order is part of the test data: the ROSSI record with the password ROSSI1 must come
    // before the one with ALTRA, or the first-match row would test the wrong record.
    QVector<Record> m_users;
};

void TestAuthentication::initTestCase()
{
    const QDate y2011(2011, 1, 1);
    const QDate end2011(2011, 12, 31);
    // The first ROSSI is valid through 2011, the second is there to be passed over, and VERDI
    // carries the older digest. NERI has no last day and GIALLI no first day; the password of
    // GIALLI is exactly 20 characters long, the length at which typed text is cut.
    m_users = {
        withHash(user(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), y2011, end2011),
            QStringLiteral("ROSSI1")),
        withHash(user(QStringLiteral("ROSSI"), QStringLiteral("CONSULTAZIONE"), QDate(), QDate(2099, 1, 1)),
            QStringLiteral("ALTRA")),
        withDigest(user(QStringLiteral("VERDI"), QStringLiteral("SUPER UTENTE"), y2011, end2011),
            QStringLiteral("VECCHIAPASS")),
        withHash(
            user(QStringLiteral("NERI"), QStringLiteral("UTENTE OPERATIVO"), y2011, QDate()), QStringLiteral("NERI")),
        withHash(user(QStringLiteral("GIALLI"), QStringLiteral("UTENTE OPERATIVO"), QDate(), end2011),
            QStringLiteral("ABCDEFGHIJKLMNOPQRST")),
    };
}

void TestAuthentication::validity_data()
{
    QTest::addColumn<QDate>("vdal");
    QTest::addColumn<QDate>("val");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("valid");
    // Against 1 to 31 March 2011, addDays(-1) gives 28 February and addDays(1) gives 1 April, one
    // day beyond each edge, so an off-by-one at either end flips a row.
    const QDate from(2011, 3, 1), to(2011, 3, 31);
    QTest::newRow("the first day is inside") << from << to << from << true;
    QTest::newRow("the last day is inside") << from << to << to << true;
    QTest::newRow("the day before the first is outside") << from << to << from.addDays(-1) << false;
    QTest::newRow("the day after the last is outside") << from << to << to.addDays(1) << false;
    QTest::newRow("an empty first day sets no lower bound") << QDate() << to << QDate(1900, 1, 1) << true;
    // The two ends are not alike: an empty first day opens the period, an empty last day shuts it.
    // A user without an end therefore needs a real, far-off last day.
    QTest::newRow("an empty last day is never valid") << from << QDate() << from << false;
    QTest::newRow("a period with no days is never valid") << QDate() << QDate() << from << false;
    QTest::newRow("a first day after the last is never valid") << to << from << from << false;
}

void TestAuthentication::validity()
{
    QFETCH(QDate, vdal);
    QFETCH(QDate, val);
    QFETCH(QDate, today);
    QFETCH(bool, valid);
    QCOMPARE(Authentication::isValidOn(user(QStringLiteral("X"), QString(), vdal, val), today), valid);
}

void TestAuthentication::rights_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("granted"); // one character per position 1..6
    QTest::newRow("1 1 0 0 0 0 grants insert and modify") << "110000"
                                                          << "110000";
    QTest::newRow("the stored form with eleven blanks") << "101101           "
                                                        << "101101";
    QTest::newRow("a digit other than 1 denies") << "210009"
                                                 << "010000";
    // By position the text reads blank, 1, x, 1, Y, 1, so positions 2, 4 and 6 are granted and the
    // rest denied.
    QTest::newRow("blanks and letters deny") << " 1x1Y1"
                                             << "010101";
    // Positions 3 to 6 do not exist in this string; asking for them must give a denial and not
    // read past the end.
    QTest::newRow("a shorter string denies the missing positions") << "11"
                                                                   << "110000";
    QTest::newRow("an empty string denies everything") << ""
                                                       << "000000";
}

void TestAuthentication::rights()
{
    QFETCH(QString, rights);
    QFETCH(QString, granted);
    // Positions count from 1 and string indexes from 0, hence p - 1 on the expected side.
    for (int p = 1; p <= 6; ++p)
        QCOMPARE(Rights::granted(rights, p), granted.at(p - 1) == QLatin1Char('1'));
    // The round trip also normalises: 210009 comes back as 010000, and the stored form loses its
    // eleven blanks.
    QCOMPARE(Rights::fromFlags(Rights::flags(rights)), granted);
    // The seventh character is a 1, yet position 7 is denied, because the valid range ends at 6
    // whatever the string holds.
    QVERIFY(!Rights::granted(QStringLiteral("1111111"), 7));
}

// The rows fix the order of the checks: blank password, unknown code, period, and last the
// password itself. Where two reasons apply at once, the earlier one must be reported.
void TestAuthentication::external_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("role"); // of the record found; empty when none

    const QDate june(2011, 6, 1);
    // NESSUNO is not in the list either, so a lookup made first would give UnknownUser here
    // instead.
    QTest::newRow("a password of blanks is refused before any lookup")
        << "NESSUNO"
        << "    " << june << Outcome::EmptyPassword << "Specificare una Password !!!"
        << "";
    QTest::newRow("an unknown code is refused") << "BLU"
                                                << "X" << june << Outcome::UnknownUser << "Nome Utente Errato !!!"
                                                << "";
    QTest::newRow("an empty code matches no record") << ""
                                                     << "X" << june << Outcome::UnknownUser << "Nome Utente Errato !!!"
                                                     << "";
    // The password is wrong as well, so a check of the password before the period would change
    // both the outcome and the message.
    QTest::newRow("a user whose period ended yesterday is inactive before his wrong password is seen")
        << "ROSSI"
        << "SBAGLIATA" << QDate(2012, 1, 1) << Outcome::Inactive << "L'Utente risulta NON ATTIVO!!!"
        << "UTENTE OPERATIVO";
    QTest::newRow("a wrong password is refused")
        << "ROSSI"
        << "SBAGLIATA" << june << Outcome::WrongPassword << "Chiave di Accesso Errata !!!"
        << "UTENTE OPERATIVO";
    QTest::newRow("the right password on the first day of the period is accepted")
        << "ROSSI"
        << "ROSSI1" << QDate(2011, 1, 1) << Outcome::Accepted << ""
        << "UTENTE OPERATIVO";
    QTest::newRow("the right password on the last day of the period is accepted")
        << "ROSSI"
        << "ROSSI1" << QDate(2011, 12, 31) << Outcome::Accepted << ""
        << "UTENTE OPERATIVO";
    QTest::newRow("code and password are compared in upper case, code trimmed")
        << " rossi "
        << "rossi1" << june << Outcome::Accepted << ""
        << "UTENTE OPERATIVO";
    // ALTRA is the right password of the second ROSSI record, which is valid in June 2011, so a
    // search that went on after the first mismatch would accept it. The role column confirms which
    // record was found.
    QTest::newRow("of two records with one code only the first is tried")
        << "ROSSI"
        << "ALTRA" << june << Outcome::WrongPassword << "Chiave di Accesso Errata !!!"
        << "UTENTE OPERATIVO";
    QTest::newRow("a user with an empty last day is never active")
        << "NERI"
        << "NERI" << june << Outcome::Inactive << "L'Utente risulta NON ATTIVO!!!"
        << "UTENTE OPERATIVO";
    QTest::newRow("an empty first day sets no lower bound")
        << "GIALLI"
        << "ABCDEFGHIJKLMNOPQRST" << QDate(1950, 1, 1) << Outcome::Accepted << ""
        << "UTENTE OPERATIVO";
    // The typed text has 23 characters; after the cut at 20 the letters U, V and Z are gone and
    // the rest equals the stored password.
    QTest::newRow("a password longer than the box is cut at 20 characters")
        << "GIALLI"
        << "ABCDEFGHIJKLMNOPQRSTUVZ" << june << Outcome::Accepted << ""
        << "UTENTE OPERATIVO";
    // The typed text differs in the twentieth character alone, T against X, so a shorter cut or
    // comparison would let it through.
    QTest::newRow("a stored hash counts every one of the 20 characters")
        << "GIALLI"
        << "ABCDEFGHIJKLMNOPQRSX" << june << Outcome::WrongPassword << "Chiave di Accesso Errata !!!"
        << "UTENTE OPERATIVO";
    QTest::newRow("an older digest is checked with the record's own day and time")
        << "VERDI"
        << "vecchiapass" << june << Outcome::Accepted << ""
        << "SUPER UTENTE";
    // VECCHIAPASTA and the real VECCHIAPASS share their first ten characters, VECCHIAPAS, and so
    // give the same digest. A hash has no such limit.
    QTest::newRow("an older digest sees only the first ten characters")
        << "VERDI"
        << "VECCHIAPASTA" << june << Outcome::Accepted << ""
        << "SUPER UTENTE";
    QTest::newRow("an older digest still refuses another password")
        << "VERDI"
        << "NUOVA" << june << Outcome::WrongPassword << "Chiave di Accesso Errata !!!"
        << "SUPER UTENTE";
}

void TestAuthentication::external()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QDate, today);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(QString, role);
    const LoginDecision d = Authentication::decideExternal(m_users, code, password, today);
    QCOMPARE(d.outcome, outcome);
    QCOMPARE(d.message, message);
    // A refusal for the period or the password still carries the record found. With no match, the
    // user in the decision must still answer with an empty role.
    QCOMPARE(d.user.trimmed(QStringLiteral("uprofile")), role);
}

// The internal login takes no day, and its test expects an empty message for every outcome.
void TestAuthentication::internal_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Outcome>("outcome");
    // The external login finds this same user inactive, since NERI has no last day.
    QTest::newRow("the validity period is not looked at") << "NERI"
                                                          << "NERI" << Outcome::Accepted;
    QTest::newRow("an empty password is simply wrong") << "NERI"
                                                       << "" << Outcome::WrongPassword;
    QTest::newRow("an unknown code is refused") << "BLU"
                                                << "X" << Outcome::UnknownUser;
    QTest::newRow("an older digest is accepted too") << "VERDI"
                                                     << "VECCHIAPASS" << Outcome::Accepted;
}

void TestAuthentication::internal()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(Outcome, outcome);
    const LoginDecision d = Authentication::decideInternal(m_users, code, password);
    QCOMPARE(d.outcome, outcome);
    QVERIFY(d.message.isEmpty());
}

void TestAuthentication::refusedResultHoldsOnlyTheCode()
{
    const LoginDecision wrong
        = Authentication::decideExternal(m_users, QStringLiteral("rossi"), QStringLiteral("NO"), QDate(2011, 6, 1));
    const QString text = Authentication::resultOf(wrong, QStringLiteral("rossi")).encode();
    // The code is padded to 41 characters, the refusal mark 2 follows at index 41, and 198 blanks
    // fill up to 240. Role, rights and sigla stay blank although the decision holds the record
    // they would come from.
    QCOMPARE(text, QStringLiteral("ROSSI").leftJustified(41) + QLatin1Char('2') + QString(198, QLatin1Char(' ')));

    const LoginDecision ok
        = Authentication::decideExternal(m_users, QStringLiteral("rossi"), QStringLiteral("ROSSI1"), QDate(2011, 6, 1));
    const LoginResult accepted = Authentication::resultOf(ok, QStringLiteral("rossi"));
    QCOMPARE(accepted.outcome, ResultOutcome::Confirmed);
    // The eleven blanks that pad the stored rights are gone from the result.
    QCOMPARE(accepted.rights, QStringLiteral("110000"));
    QCOMPARE(accepted.sigla, QStringLiteral("RO"));
}

// Needs no display, as nothing here opens a window. The moc include below is required because the
// class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestAuthentication)
#include "tst_authentication.moc"

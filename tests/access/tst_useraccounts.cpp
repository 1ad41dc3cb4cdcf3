/*
 * Checks the maintenance of user accounts on test databases: adding, modifying, deleting, listing,
 * and the renewal of stored hashes at login. Most tests insert a record made by user(), open a
 * cursor on USERS, and pass the form's answer made by edit() to UserAccounts; then they read the
 * table again to see what was really stored. Two connections play two stations where a save has to
 * meet another one's change. The error kind and the Italian message are both checked, and several
 * tests also make sure that no transaction is left open.
 */
#include "access/Authentication.h"
#include "access/PasswordHash.h"
#include "access/Passwords.h"
#include "access/Sac.h"
#include "access/UserAccounts.h"
#include "common/TestInfoBase.h"
#include "infobase/Cursor.h"

#include <QTest>

#include <sodium.h>

namespace {
// The moment handed to each save or login. A password stored at that moment is stamped 8 October
// 2011 and 14:35:27, which the tests look for.
const QDateTime kNow(QDate(2011, 10, 8), QTime(14, 35, 27));

// The values differ from those that edit() supplies for rights, period, name, sigla and list text,
// so a test can tell a stored change from a field left alone.
Record user(const QString& code, const QString& role, const QString& password)
{
    Record r(&Schema::users());
    r.setValue(QStringLiteral("uname"), code);
    r.setValue(QStringLiteral("luname"), code + QStringLiteral(" MARIO"));
    r.setValue(QStringLiteral("uprofile"), role);
    r.setValue(QStringLiteral("urights"), QStringLiteral("100000           "));
    r.setValue(QStringLiteral("sigla"), code.left(2));
    r.setValue(QStringLiteral("clist"), QStringLiteral("PRIMA"));
    r.setValue(QStringLiteral("vdal"), QDate(2011, 1, 1));
    r.setValue(QStringLiteral("val"), QDate(2011, 12, 31));
    // The stamp of 3 February 2010, 08:09:10, lies far from kNow. If a save rewrites the password,
    // the day and time give it away.
    const Passwords::Stamp s = Passwords::make(password, QDateTime(QDate(2010, 2, 3), QTime(8, 9, 10)));
    r.setValue(QStringLiteral("upass"), s.upass);
    r.setValue(QStringLiteral("udata"), s.udata);
    r.setValue(QStringLiteral("utime"), s.utime);
    return r;
}

// The names are in lower case on purpose, since the stored record must hold them in upper case. An
// empty password stands for untouched password boxes: modify keeps the stored one, and add creates
// a user nobody can log in as.
EditorResult edit(const QString& code, const QString& role, const QString& password = {})
{
    EditorResult e;
    e.outcome = ResultOutcome::Confirmed;
    e.code = code;
    e.role = role;
    e.password = password;
    e.luname = QStringLiteral("nome nuovo");
    e.sigla = QStringLiteral("nn");
    e.rights = QStringLiteral("111111           ");
    e.vdal = QDate(2011, 2, 1);
    e.val = QDate(2013, 1, 31);
    e.clist = QStringLiteral("lista nuova");
    return e;
}

// Gives a null pointer when the table cannot be opened, so callers test the result before using
// it.
std::unique_ptr<Cursor> openUsers(Database& db)
{
    auto c = std::make_unique<Cursor>(db, QStringLiteral("USERS"));
    if (!c->open())
        return nullptr;
    return c;
}

const QString kCommitFailed = QStringLiteral("Registrazione modifiche momentaneamente non possibile.");
} // namespace

class TestUserAccounts : public QObject
{
    Q_OBJECT
private slots:
    void backends_data();
    // Qt Test looks for a data function by the test's own name, so each test that needs just the
    // backends forwards to the common one. Slots ending in _data are not run as tests.
    void olderDigestIsRehashedAtFirstLogin_data() { backends_data(); }
    void olderDigestIsRehashedAtFirstLogin();
    void addKeepsCodeAndRoleUnique_data() { backends_data(); }
    void addKeepsCodeAndRoleUnique();
    void modify_data();
    void modify();
    void administratorStaysActiveToday_data();
    void administratorStaysActiveToday();
    void aUserSavedWithoutALastDayCanLogIn_data();
    void aUserSavedWithoutALastDayCanLogIn();
    void modifyIsAddressedByCodeAndRole_data() { backends_data(); }
    void modifyIsAddressedByCodeAndRole();
    void deleteSparesTheAdministrator_data() { backends_data(); }
    void deleteSparesTheAdministrator();
    void secondOfTwoStationsFailsAndNothingIsLost_data() { backends_data(); }
    void secondOfTwoStationsFailsAndNothingIsLost();
    void aFailedSaveLeavesAnotherFormsWorkAlone_data() { backends_data(); }
    void aFailedSaveLeavesAnotherFormsWorkAlone();
    void managementListsAndBeginsOnFreshRecords_data() { backends_data(); }
    void managementListsAndBeginsOnFreshRecords();
};

void TestUserAccounts::backends_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Despite its name, two cases run here: an Argon2id hash of other costs is replaced at login,
// while the older digest is accepted but left as it is.
void TestUserAccounts::olderDigestIsRehashedAtFirstLogin()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect(QStringLiteral("a"));
    // A hash made with the costs of an earlier version (64 MiB, 3 passes).
    Record costly = user(QStringLiteral("ROSSI"), QStringLiteral("SUPER UTENTE"), QString());
    {
        // Login turns the typed password into upper case before checking it, so a hash made
        // directly with the library must be of upper-case text.
        const QByteArray pw("VECCHIA");
        char out[crypto_pwhash_STRBYTES];
        // sodium_init gives 0 the first time and 1 when the library is already set up; a negative
        // value alone means failure.
        QVERIFY(sodium_init() >= 0);
        // The limits are passes first, then memory in bytes: 64 x 1024 x 1024 is 64 MiB. The
        // result is a text that names its own costs, so it can be checked later without knowing
        // them from elsewhere.
        QCOMPARE(crypto_pwhash_str(out, pw.constData(), pw.size(), 3, 64u * 1024u * 1024u), 0);
        costly.setValue(QStringLiteral("upass"), QString::fromLatin1(out));
    }
    QVERIFY(db->insert(costly));
    // The older numeric digest.
    Record old = user(QStringLiteral("VERDI"), QStringLiteral("SUPER UTENTE"), QString());
    // These replace the day and time that user() wrote, because the digest below is computed from
    // them.
    old.setValue(QStringLiteral("udata"), QDate(2009, 5, 17));
    old.setValue(QStringLiteral("utime"), QStringLiteral("09:41:03"));
    old.setValue(QStringLiteral("upass"),
        SAC_CRYPTOR(QStringLiteral("VECCHIA"), QDate(2009, 5, 17), QStringLiteral("09:41:03")));
    QVERIFY(db->insert(old));
    auto users = openUsers(*db);
    QVERIFY(users);

    const LoginDecision d = Authentication::decideExternal(
        users->rows(), QStringLiteral("rossi"), QStringLiteral("vecchia"), kNow.date());
    QCOMPARE(d.outcome, LoginDecision::Outcome::Accepted);
    // An outdated cost is no reason to ask for a new password: the record needs an upgrade, which
    // happens without the user, but no renewal.
    QVERIFY(!d.mustRenew);
    QVERIFY(Passwords::needsUpgrade(d.user));
    QVERIFY(Authentication::upgradeStoredPassword(*users, d.user.id(), QStringLiteral("vecchia"), kNow));

    // Another station sees the new hash, of today's costs, stamped with the moment of the login.
    auto other = ib->connect(QStringLiteral("b"));
    // Read through a second connection, so the new hash must really have been stored and not just
    // changed in the cursor.
    auto stored = other->readRow(Schema::users(), d.user.id());
    QVERIFY(stored);
    QVERIFY(PasswordHash::isArgon2(stored->text(QStringLiteral("upass"))));
    // The memory cost is in KiB: 19456 is 19 MiB, with 2 passes and 1 lane.
    QVERIFY(stored->text(QStringLiteral("upass")).contains(QLatin1String("m=19456,t=2,p=1")));
    QCOMPARE(stored->date(QStringLiteral("udata")), kNow.date());
    QCOMPARE(stored->text(QStringLiteral("utime")), QStringLiteral("14:35:27"));
    QVERIFY(!Passwords::needsUpgrade(stored.value()));
    // The upgrade was given vecchia in lower case, and the upper-case password still matches, so
    // the text was normalised before hashing.
    QVERIFY(Passwords::check(stored.value(), QStringLiteral("VECCHIA")));
    QVERIFY(!Passwords::check(stored.value(), QStringLiteral("VECCHIAX")));
    // Upgrading a record that needs nothing writes nothing.
    QVERIFY(Authentication::upgradeStoredPassword(*users, d.user.id(), QStringLiteral("vecchia"), kNow.addDays(1)));
    QCOMPARE(other->readRow(Schema::users(), d.user.id())->date(QStringLiteral("udata")), kNow.date());

    // The older digest is never made into a hash of the typed text: a collision would become the password.
    const LoginDecision legacy = Authentication::decideExternal(
        users->rows(), QStringLiteral("verdi"), QStringLiteral("vecchia"), kNow.date());
    QCOMPARE(legacy.outcome, LoginDecision::Outcome::Accepted);
    // Here the two answers are the other way round from the hash above: the user must choose a new
    // password, and no upgrade is due.
    QVERIFY(legacy.mustRenew);
    QVERIFY(!Passwords::needsUpgrade(legacy.user));
    QVERIFY(Authentication::upgradeStoredPassword(*users, legacy.user.id(), QStringLiteral("vecchia"), kNow));
    QCOMPARE(other->readRow(Schema::users(), legacy.user.id())->text(QStringLiteral("upass")),
        old.text(QStringLiteral("upass")));
}

// The key is code and role together, compared after trimming and in upper case. The test goes
// through a duplicate, a second role, a deleted record and a user without a password, then checks
// the table as a whole.
void TestUserAccounts::addKeepsCodeAndRoleUnique()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect(QStringLiteral("a"));
    auto users = openUsers(*db);
    QVERIFY(users);

    QVERIFY(UserAccounts::add(
        *users, edit(QStringLiteral(" rossi "), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("uno")), kNow));
    // The code matches the trimmed and upper-cased one stored just before, and the role differs in
    // case alone, so this is the same key.
    auto again = UserAccounts::add(*users, edit(QStringLiteral("ROSSI"), QStringLiteral("utente operativo")), kNow);
    QCOMPARE(again.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(again.message(), QStringLiteral("Utente Autorizzato già presente !"));
    QCOMPARE(users->count(), 1);
    // The same code under another role is a second record.
    QVERIFY(UserAccounts::add(
        *users, edit(QStringLiteral("ROSSI"), QStringLiteral("CONSULTAZIONE"), QStringLiteral("due")), kNow));
    // A deleted record does not count.
    users->first();
    // Removes ROSSI / UTENTE OPERATIVO, the first record added, so that its key is free for the
    // next call.
    QVERIFY(UserAccounts::remove(*users, users->recno()));
    QVERIFY(UserAccounts::add(
        *users, edit(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("tre")), kNow));
    QVERIFY(UserAccounts::add(*users, edit(QStringLiteral("ANNA"), QStringLiteral("UTENTE OPERATIVO")), kNow));
    QCOMPARE(db->transactionLevel(), 0);

    auto rows = db->selectAll(QStringLiteral("USERS"));
    QVERIFY(rows);
    // The removed record is gone, which leaves in table order ROSSI / CONSULTAZIONE at 0, the
    // ROSSI added again at 1 and ANNA at 2.
    QCOMPARE(rows->size(), 3);
    const Record& r = rows->at(1); // ROSSI / UTENTE OPERATIVO, added again
    QCOMPARE(r.text(QStringLiteral("uname")), QStringLiteral("ROSSI"));
    QCOMPARE(r.text(QStringLiteral("luname")), QStringLiteral("NOME NUOVO"));
    QCOMPARE(r.text(QStringLiteral("sigla")), QStringLiteral("NN"));
    QCOMPARE(r.text(QStringLiteral("clist")), QStringLiteral("LISTA NUOVA"));
    // The rights are stored with their eleven blanks, as the form gave them.
    QCOMPARE(r.text(QStringLiteral("urights")), QStringLiteral("111111           "));
    QCOMPARE(r.date(QStringLiteral("udata")), kNow.date());
    QCOMPARE(r.text(QStringLiteral("utime")), QStringLiteral("14:35:27"));
    QVERIFY(Passwords::check(r, QStringLiteral("TRE")));
    // Added without a password: nobody can log in as that user, not even with an empty one.
    const Record& anna = rows->at(2);
    QVERIFY(anna.trimmed(QStringLiteral("upass")).isEmpty());
    QVERIFY(!Passwords::check(anna, QString()));

    // The list is ordered by role and then by code. The input has ROSSI before ANNA within UTENTE
    // OPERATIVO, and the output must swap them.
    const QVector<Record> printed = UserAccounts::printList(rows.value());
    QStringList order;
    for (const Record& p : printed)
        order << p.trimmed(QStringLiteral("uprofile")) + QLatin1Char('/') + p.trimmed(QStringLiteral("uname"));
    QCOMPARE(order,
        QStringList({ QStringLiteral("CONSULTAZIONE/ROSSI"),
            QStringLiteral("UTENTE OPERATIVO/ANNA"),
            QStringLiteral("UTENTE OPERATIVO/ROSSI") }));
}

// The administrator's period must contain the day of the save, or he could lock himself out. The
// refused rows miss it by one day on either side, and the row that ends today shows that the last
// day counts.
void TestUserAccounts::administratorStaysActiveToday_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("vdal");
    QTest::addColumn<QDate>("val");
    QTest::addColumn<bool>("stored");
    const QDate today = kNow.date();
    const QString admin = QStringLiteral("AMMINISTRATORE");
    QTest::newRow("a period ending yesterday is refused") << admin << QDate(2011, 1, 1) << today.addDays(-1) << false;
    QTest::newRow("a period starting tomorrow is refused") << admin << today.addDays(1) << QDate(2099, 12, 31) << false;
    QTest::newRow("an empty last day is stored as the open end") << admin << QDate(2011, 1, 1) << QDate() << true;
    QTest::newRow("a period ending today is stored") << admin << QDate() << today << true;
    // The same period, over since yesterday, is refused for the administrator in the first row.
    QTest::newRow("another user may be made inactive")
        << QStringLiteral("ROSSI") << QDate(2011, 1, 1) << today.addDays(-1) << true;
}

void TestUserAccounts::administratorStaysActiveToday()
{
    QFETCH(QString, code);
    QFETCH(QDate, vdal);
    QFETCH(QDate, val);
    QFETCH(bool, stored);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    auto db = ib->connect();
    // The role is AMMINISTRATORE for ROSSI too, and his row is still stored, so the protection
    // follows the code and not the role.
    const Record before = user(code, QStringLiteral("AMMINISTRATORE"), QStringLiteral("VECCHIA"));
    auto id = db->insert(before);
    QVERIFY(id);
    auto users = openUsers(*db);
    QVERIFY(users && users->goTo(id.value()));
    EditorResult e = edit(code, QStringLiteral("AMMINISTRATORE"));
    e.vdal = vdal;
    e.val = val;
    const auto saved = UserAccounts::modify(*users, id.value(), e, true, kNow);
    QCOMPARE(saved.ok(), stored);
    if (!stored) {
        QCOMPARE(saved.kind(), ErrorKind::Refused);
        QCOMPARE(saved.message(), UserAccounts::kAdministratorValidity);
    }
    const Record r = db->readRow(Schema::users(), id.value()).value();
    // Three results are possible: a stored row with a real last day keeps it, a stored row without
    // one gets the open end, and a refused row still shows 31 December 2011 from before.
    QCOMPARE(r.date(QStringLiteral("val")),
        stored ? (val.isValid() ? val : UserAccounts::kOpenEnd) : before.date(QStringLiteral("val")));
    // Holds for refused saves as well, which must close whatever they opened.
    QCOMPARE(db->transactionLevel(), 0);
}

void TestUserAccounts::aUserSavedWithoutALastDayCanLogIn_data()
{
    QTest::addColumn<bool>("added");
    QTest::newRow("a user added") << true;
    QTest::newRow("a user modified by the administrator") << false;
}

void TestUserAccounts::aUserSavedWithoutALastDayCanLogIn()
{
    QFETCH(bool, added);
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    auto db = ib->connect();
    // VERDI is present in both rows: he is the user modified in one, and the record in front of
    // BIANCHI in the other.
    auto id = db->insert(user(QStringLiteral("VERDI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("UNO")));
    QVERIFY(id);
    auto users = openUsers(*db);
    QVERIFY(users);
    EditorResult e = edit(added ? QStringLiteral("BIANCHI") : QStringLiteral("VERDI"),
        QStringLiteral("UTENTE OPERATIVO"),
        QStringLiteral("DUE"));
    // isValidOn never accepts an empty last day, so the save has to turn this into a real date.
    // Both ways of saving are tested because each must do it.
    e.val = QDate();
    if (added)
        QVERIFY(UserAccounts::add(*users, e, kNow));
    else
        QVERIFY(UserAccounts::modify(*users, id.value(), e, true, kNow));
    auto rows = db->selectAll(QStringLiteral("USERS"));
    QVERIFY(rows);
    // Rows come in the order they were inserted: an added BIANCHI is at 1, a modified VERDI at 0.
    const Record& r = rows->at(added ? 1 : 0);
    QCOMPARE(r.trimmed(QStringLiteral("uname")), e.code);
    // Written out as a date, so that a change of the open end in UserAccounts is noticed here.
    QCOMPARE(r.date(QStringLiteral("val")), QDate(2099, 12, 31));
    QVERIFY(Authentication::isValidOn(r, kNow.date()));
}

void TestUserAccounts::modify_data()
{
    QTest::addColumn<QString>("backend");
    // Passed to modify as the flag that says who is saving. It decides whether rights, list text
    // and period may change, and whether a new password is temporary.
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("password");
    for (const QString& b : TestInfoBase::backends()) {
        QTest::addRow("%s: the administrator stores everything and a new password", qPrintable(b))
            << b << true << QStringLiteral("NUOVA");
        QTest::addRow("%s: both password boxes empty keep the stored password", qPrintable(b))
            << b << true << QString();
        QTest::addRow("%s: another user stores no rights, list text or period", qPrintable(b))
            << b << false << QStringLiteral("NUOVA");
    }
}

// Saves one user and compares the record with its earlier state. Name and sigla change in every
// row; the password part and the part reserved for the administrator are checked by branch.
void TestUserAccounts::modify()
{
    QFETCH(QString, backend);
    QFETCH(bool, administrator);
    QFETCH(QString, password);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect(QStringLiteral("a"));
    const Record before = user(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("VECCHIA"));
    auto id = db->insert(before);
    QVERIFY(id);
    auto users = openUsers(*db);
    QVERIFY(users);
    QVERIFY(users->goTo(id.value()));

    QVERIFY(UserAccounts::modify(*users,
        id.value(),
        edit(QStringLiteral("rossi"), QStringLiteral("UTENTE OPERATIVO"), password),
        administrator,
        kNow));
    const Record r = db->readRow(Schema::users(), id.value()).value();
    QCOMPARE(r.text(QStringLiteral("luname")), QStringLiteral("NOME NUOVO"));
    QCOMPARE(r.text(QStringLiteral("sigla")), QStringLiteral("NN"));
    if (password.isEmpty()) {
        // The hash, its day and its time belong together: either the three stay, as here, or the
        // three are replaced.
        QCOMPARE(r.text(QStringLiteral("upass")), before.text(QStringLiteral("upass")));
        QCOMPARE(r.date(QStringLiteral("udata")), before.date(QStringLiteral("udata")));
        QCOMPARE(r.text(QStringLiteral("utime")), before.text(QStringLiteral("utime")));
        QVERIFY(Passwords::check(r, QStringLiteral("VECCHIA")));
    } else {
        QVERIFY(Passwords::check(r, password));
        QCOMPARE(r.date(QStringLiteral("udata")), kNow.date());
        QCOMPARE(r.text(QStringLiteral("utime")), QStringLiteral("14:35:27"));
        // A password the administrator sets for another user is changed by its owner at the next
        // login; one a user sets for himself is his.
        QCOMPARE(Passwords::mustChange(r), administrator);
    }
    if (administrator) {
        QCOMPARE(r.text(QStringLiteral("urights")), QStringLiteral("111111           "));
        QCOMPARE(r.text(QStringLiteral("clist")), QStringLiteral("LISTA NUOVA"));
        QCOMPARE(r.date(QStringLiteral("val")), QDate(2013, 1, 31));
    } else {
        // The form result carried new values for these fields, so a save by another user must drop
        // them and not merely find them missing.
        for (const char* f : { "urights", "clist" })
            QCOMPARE(r.text(QString::fromLatin1(f)), before.text(QString::fromLatin1(f)));
        QCOMPARE(r.date(QStringLiteral("vdal")), before.date(QStringLiteral("vdal")));
        QCOMPARE(r.date(QStringLiteral("val")), before.date(QStringLiteral("val")));
    }
}

// The record is given by its id, but the code and role in the form must still lead to that same
// record. A form cannot rename a user or change another one.
void TestUserAccounts::modifyIsAddressedByCodeAndRole()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect(QStringLiteral("a"));
    auto rossi = db->insert(user(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("A")));
    QVERIFY(rossi);
    QVERIFY(db->insert(user(QStringLiteral("VERDI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("B"))));
    auto users = openUsers(*db);
    QVERIFY(users);
    QVERIFY(users->goTo(rossi.value()));

    // No record has the code ROSSINI, so the save is refused as not present, even for the
    // administrator.
    auto renamed = UserAccounts::modify(
        *users, rossi.value(), edit(QStringLiteral("ROSSINI"), QStringLiteral("UTENTE OPERATIVO")), true, kNow);
    QCOMPARE(renamed.message(), QStringLiteral("Utente Autorizzato non presente !"));
    // VERDI does exist, but under another id than the one passed, so the answer is that the user
    // is already there.
    auto other = UserAccounts::modify(
        *users, rossi.value(), edit(QStringLiteral("VERDI"), QStringLiteral("UTENTE OPERATIVO")), false, kNow);
    QCOMPARE(other.message(), QStringLiteral("Utente Autorizzato già presente !"));
    // Neither touched a record.
    const auto rows = db->selectAll(QStringLiteral("USERS"));
    QVERIFY(rows);
    // An inserted record starts at version 1 and a stored change raises it, so the value proves
    // that nothing was written, not even the same contents.
    for (const Record& r : rows.value())
        QCOMPARE(r.rowVersion(), qint64(1));
    QCOMPARE(db->transactionLevel(), 0);
}

void TestUserAccounts::deleteSparesTheAdministrator()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect(QStringLiteral("a"));
    auto admin
        = db->insert(user(QStringLiteral("AMMINISTRATORE"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("A")));
    auto rossi = db->insert(user(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("B")));
    QVERIFY(admin && rossi);
    auto users = openUsers(*db);
    QVERIFY(users);
    // Refused by a message and not by an outcome of the database, so the record must still be
    // there in the count below.
    auto refused = UserAccounts::remove(*users, admin.value());
    QCOMPARE(refused.message(), QStringLiteral("L'AMMINISTRATORE non può essere eliminato !"));
    QVERIFY(UserAccounts::remove(*users, rossi.value()));
    QCOMPARE(db->count(QStringLiteral("USERS")).value(), qint64(1));
    // The cursor must drop the deleted row itself; the count before this one asks the database.
    QCOMPARE(users->count(), 1);
}

// Two stations change one user. The save that comes second must fail with a conflict and leave the
// first one's values whole, with no mixture of the two.
void TestUserAccounts::secondOfTwoStationsFailsAndNothingIsLost()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto dbA = ib->connect(QStringLiteral("a"));
    auto dbB = ib->connect(QStringLiteral("b"));
    auto id = dbA->insert(user(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("A")));
    QVERIFY(id);
    // Both cursors load the record before either saves, so each holds the same version of it.
    auto usersA = openUsers(*dbA);
    auto usersB = openUsers(*dbB);
    QVERIFY(usersA && usersB);

    // Both stations begin modifying the same user.
    QVERIFY(usersA->goTo(id.value()));
    QVERIFY(usersB->goTo(id.value()));
    EditorResult fromB = edit(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"));
    fromB.luname = QStringLiteral("SCRITTO DA B");
    // This save raises the stored version, and the copy held by station A is out of date from here
    // on.
    QVERIFY(UserAccounts::modify(*usersB, id.value(), fromB, true, kNow));

    EditorResult fromA = edit(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("NUOVA"));
    fromA.luname = QStringLiteral("SCRITTO DA A");
    // Compares the version that A read with the stored one, finds them different and gives up.
    // This form also carries a new password, so the check further down can show that no part of it
    // was stored.
    auto second = UserAccounts::modify(*usersA, id.value(), fromA, true, kNow);
    QCOMPARE(second.kind(), ErrorKind::Conflict);
    QCOMPARE(second.message(), kCommitFailed);
    // The first line shown to the user is the same text as the message of the error.
    QCOMPARE(
        UserAccounts::commitFailureLines(), QStringList({ kCommitFailed, QStringLiteral("Riprovare più tardi ...") }));
    // The rejected values must not stay pending in the cursor, where a later save could write them
    // after all.
    QVERIFY(!usersA->isModified());
    QCOMPARE(dbA->transactionLevel(), 0);

    const Record r = dbA->readRow(Schema::users(), id.value()).value();
    QCOMPARE(r.text(QStringLiteral("luname")), QStringLiteral("SCRITTO DA B"));
    QVERIFY(Passwords::check(r, QStringLiteral("A"))); // A's new password did not land either
    // A's cursor shows B's values now.
    QVERIFY(usersA->goTo(id.value()));
    // After the conflict the cursor has to have loaded the stored record again; otherwise a second
    // attempt would fail in the same way.
    QCOMPARE(usersA->trimmed(QStringLiteral("luname")), QStringLiteral("SCRITTO DA B"));
}

void TestUserAccounts::managementListsAndBeginsOnFreshRecords()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto dbA = ib->connect(QStringLiteral("a"));
    auto dbB = ib->connect(QStringLiteral("b"));
    auto usersA = std::make_unique<Cursor>(*dbA, QStringLiteral("USERS"));
    // Opened in the order of an index, unlike the other cursor, so that the order of the list and
    // the order of the cursor can be told apart.
    QVERIFY(usersA->open(QStringLiteral("username")));
    auto usersB = openUsers(*dbB);
    QVERIFY(usersB);

    // The list is in table order; the shared cursor keeps its own order and its place.
    const auto zeta
        = UserAccounts::add(*usersA, edit(QStringLiteral("ZETA"), QStringLiteral("UTENTE OPERATIVO")), kNow);
    const auto anna
        = UserAccounts::add(*usersA, edit(QStringLiteral("ANNA"), QStringLiteral("UTENTE OPERATIVO")), kNow);
    QVERIFY(zeta && anna);
    // This cursor was opened while the table was empty and must read again to see the two new
    // users.
    QVERIFY(usersB->requery());
    QCOMPARE(dbA->readRow(Schema::users(), anna.value())->trimmed(QStringLiteral("uname")), QStringLiteral("ANNA"));
    // Sets a known place on ZETA. If listing moved the cursor, the check of recno below would find
    // another record.
    QVERIFY(usersA->goTo(zeta.value()));
    const QVector<Record> listed = UserAccounts::listed(*usersA);
    QCOMPARE(listed.size(), 2);
    // ZETA was added first and so leads in table order, while ANNA leads in the order of the
    // index, as the last of these checks shows.
    QCOMPARE(listed.at(0).id(), zeta.value());
    QCOMPARE(listed.at(1).id(), anna.value());
    QCOMPARE(usersA->order(), QStringLiteral("username"));
    QCOMPARE(usersA->recno(), zeta.value());
    QCOMPARE(usersA->rows().at(0).id(), anna.value());

    // A modification begins on what another station stored meanwhile, and from then on a change of
    // theirs makes it fail.
    EditorResult fromB = edit(QStringLiteral("ZETA"), QStringLiteral("UTENTE OPERATIVO"));
    fromB.luname = QStringLiteral("SCRITTO DA B");
    QVERIFY(UserAccounts::modify(*usersB, zeta.value(), fromB, true, kNow));
    // Reads the record again from the database. The cursor of station A was loaded before B saved,
    // so its own copy would still show the old name.
    const auto begun = UserAccounts::startModifying(*usersA, zeta.value());
    QVERIFY(begun);
    QCOMPARE(begun->trimmed(QStringLiteral("luname")), QStringLiteral("SCRITTO DA B"));
    fromB.luname = QStringLiteral("DI NUOVO B");
    // B saves once more after A has begun. What A started from is now out of date, and the save
    // that follows must end in a conflict.
    QVERIFY(UserAccounts::modify(*usersB, zeta.value(), fromB, true, kNow));
    QCOMPARE(UserAccounts::modify(
                 *usersA, zeta.value(), edit(QStringLiteral("ZETA"), QStringLiteral("UTENTE OPERATIVO")), true, kNow)
                 .kind(),
        ErrorKind::Conflict);

    // A user another station deleted cannot be begun on.
    QVERIFY(UserAccounts::remove(*usersB, anna.value()));
    // The cursor of station A still knows this id, but the fresh read finds no record, so the
    // answer is NotFound and no form is opened on old values.
    const auto gone = UserAccounts::startModifying(*usersA, anna.value());
    QCOMPARE(gone.kind(), ErrorKind::NotFound);
    QCOMPARE(gone.message(), QStringLiteral("Utente Autorizzato non presente !"));
}

// Two forms share one connection on station A. When the save of the user fails, it may undo its
// own work and nothing more: the card and the transaction opened for it must survive.
void TestUserAccounts::aFailedSaveLeavesAnotherFormsWorkAlone()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto dbA = ib->connect(QStringLiteral("a"));
    auto dbB = ib->connect(QStringLiteral("b"));
    auto id = dbA->insert(user(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO"), QStringLiteral("A")));
    QVERIFY(id);
    auto usersA = openUsers(*dbA);
    auto usersB = openUsers(*dbB);
    QVERIFY(usersA && usersB);
    QVERIFY(usersA->goTo(id.value()));

    // A roster card is being added on station A when the user accounts are opened from the menu.
    Cursor card(*dbA, QStringLiteral("monthcrd"));
    QVERIFY(card.open(QStringLiteral("v1")));
    // Raises the level to 1 before the user is saved, so the save below runs inside a transaction
    // that it did not open.
    dbA->beginTransaction();
    card.append();
    card.setValue(QStringLiteral("anno"), 2024);

    // Station B changes the user first, which makes the version held by usersA out of date and the
    // next save fail.
    QVERIFY(UserAccounts::modify(
        *usersB, id.value(), edit(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO")), true, kNow));
    auto failed = UserAccounts::modify(
        *usersA, id.value(), edit(QStringLiteral("ROSSI"), QStringLiteral("UTENTE OPERATIVO")), true, kNow);
    QCOMPARE(failed.kind(), ErrorKind::Conflict);
    QVERIFY(!usersA->isModified());
    QVERIFY(card.isModified());
    // A negative number marks a record that was appended but not yet stored, so the card is still
    // waiting to be saved.
    QVERIFY(card.recno() < 0);
    QCOMPARE(card.record().integer(QStringLiteral("anno")), qint64(2024));
    // The level is back to what it was before the failed save. At 0 the card's transaction would
    // have been closed under it, and at 2 the save would have left its own open.
    QCOMPARE(dbA->transactionLevel(), 1);
}

QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"

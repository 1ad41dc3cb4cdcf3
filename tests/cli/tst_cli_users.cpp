/*
 * Exercises logins, password changes and the user list of the command-line program, each step as a
 * separate process on a temporary information base. Before each test and each table row a new base
 * is built with three users: the administrator, ROSSI with a current password stamp and VERDI with
 * the older digest. Passwords reach the program either through small files in the temporary folder
 * or as typed input. Where messages and exit codes are not enough, the tests open the base or the
 * log themselves and look at what the process left there.
 */
#include "access/Passwords.h"
#include "access/Sac.h"
#include "common/CliRun.h"
#include "infobase/Database.h"
#include "infobase/Location.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// brivo-cli user list and passwd, run as a real process against an information base made by init.
class TestCliUsers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot of this name before every test function and every data row, so a
    // password changed in one row does not reach the next.
    void init();
    void commands_data();
    void commands();
    void passwdChangesThePassword_data();
    void passwdChangesThePassword();
    void olderDigestIsRenewedOnlyByTheAdministrator();
    void theLogHoldsNoSecret();

private:
    // input stands for what a user would type at the prompts, one line for each question.
    CliRun cli(const QStringList& args, const QByteArray& input = {});
    QString file(const QString& name, const QByteArray& content);
    // Held by pointer so that init() can replace it; the assignment destroys the former folder
    // with the base, password files and log in it.
    std::unique_ptr<QTemporaryDir> m_home;
};

// Writes a file into the current temporary folder and returns its path, so a call can stand
// directly in an argument list. Opening for writing empties an existing file, so a name may be
// used again with other content.
QString TestCliUsers::file(const QString& name, const QByteArray& content)
{
    const QString path = QDir(m_home->path()).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

CliRun TestCliUsers::cli(const QStringList& args, const QByteArray& input)
{
    return runCliAt(m_home->path(), args, input);
}

void TestCliUsers::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    const QString ib = QDir(m_home->path()).filePath(QStringLiteral("ib"));
    const CliRun made = cli({ QStringLiteral("init"),
        QStringLiteral("--infobase"),
        ib,
        QStringLiteral("--admin-password-file"),
        file(QStringLiteral("admin.txt"), "segreta\n") });
    // The code below opens an existing base, so it can only go on once the program has made one.
    QCOMPARE(made.code, 0);

    // An ordinary user, written straight into the information base.
    auto loc = Location::fromIbpath(ib, m_home->path());
    auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("test-writer"));
    QVERIFY(db);
    Record r(&Schema::users());
    // The stamp is made from the upper-case password while rossi.txt holds it in lower case, so
    // each login with that file also relies on case making no difference.
    const Passwords::Stamp s = Passwords::make(QStringLiteral("ROSSI1"), QDateTime::currentDateTime());
    r.setValue(QStringLiteral("uname"), QStringLiteral("ROSSI"));
    // ROSSI has the administrator's profile but not the administrator's user name; the tests use
    // this to show that the profile alone does not open the reserved operations.
    r.setValue(QStringLiteral("uprofile"), QStringLiteral("AMMINISTRATORE"));
    r.setValue(QStringLiteral("urights"), QStringLiteral("111000           "));
    r.setValue(QStringLiteral("sigla"), QStringLiteral("MR"));
    r.setValue(QStringLiteral("val"), QDate(2999, 12, 31));
    // upass, udata and utime come from one stamp and are stored together.
    r.setValue(QStringLiteral("upass"), s.upass);
    r.setValue(QStringLiteral("udata"), s.udata);
    r.setValue(QStringLiteral("utime"), s.utime);
    QVERIFY(db.value()->insert(r));
    // A user whose password was set before Argon2id: the older numeric digest.
    Record v(&Schema::users());
    v.setValue(QStringLiteral("uname"), QStringLiteral("VERDI"));
    v.setValue(QStringLiteral("uprofile"), QStringLiteral("UTENTE OPERATIVO"));
    v.setValue(QStringLiteral("urights"), QStringLiteral("110000           "));
    v.setValue(QStringLiteral("sigla"), QStringLiteral("GV"));
    v.setValue(QStringLiteral("val"), QDate(2999, 12, 31));
    // The digest is computed with a date and a time, so udata and utime below must hold the same
    // two values, 17 May 2009 and 09:41:03.
    v.setValue(QStringLiteral("upass"),
        SAC_CRYPTOR(QStringLiteral("VECCHIA123"), QDate(2009, 5, 17), QStringLiteral("09:41:03")));
    v.setValue(QStringLiteral("udata"), QDate(2009, 5, 17));
    v.setValue(QStringLiteral("utime"), QStringLiteral("09:41:03"));
    QVERIFY(db.value()->insert(v));
    // These files are written for each new folder; wrong.txt matches none of the three users.
    file(QStringLiteral("verdi.txt"), "vecchia123\n");
    file(QStringLiteral("rossi.txt"), "rossi1\n");
    file(QStringLiteral("wrong.txt"), "sbagliata\n");
}

// out and err are parts the streams must contain; an empty one matches any text, so such a row
// leaves that stream to the general checks at the end of commands().
void TestCliUsers::commands_data()
{
    QTest::addColumn<QString>("command"); // words; @name is a file of the program folder
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // The user name is given in lower case here and in upper case in the next row; both must log
    // in.
    QTest::newRow("the administrator lists the users")
        << QStringLiteral("user list --user amministratore --password-file @admin.txt") << QByteArray() << 0 << "ROSSI"
        << "";
    // Without --password-file the password is taken from the input.
    QTest::newRow("the password may be typed at the prompt")
        << QStringLiteral("user list --user AMMINISTRATORE") << QByteArray("segreta\n") << 0 << "AMMINISTRATORE"
        << "";
    QTest::newRow("a wrong password gets the login's message")
        << QStringLiteral("user list --user AMMINISTRATORE --password-file @wrong.txt") << QByteArray() << 1 << ""
        << "Chiave di Accesso Errata !!!";
    QTest::newRow("an unknown user gets the login's message")
        << QStringLiteral("user list --user NESSUNO --password-file @admin.txt") << QByteArray() << 1 << ""
        << "Nome Utente Errato !!!";
    QTest::newRow("an empty password gets the login's message")
        << QStringLiteral("user list --user AMMINISTRATORE") << QByteArray("\n") << 1 << ""
        << "Specificare una Password !!!";
    QTest::newRow("the administrator role without the administrator code may not list")
        << QStringLiteral("user list --user ROSSI --password-file @rossi.txt") << QByteArray() << 1 << ""
        << "Operazione riservata all'utente AMMINISTRATORE.";
    QTest::newRow("user without a sub-command is wrong usage") << QStringLiteral("user") << QByteArray() << 2 << ""
                                                               << "Uso: brivo-cli user list";
    // The two lines of differ.txt are the new password and its repetition, and they are not equal.
    QTest::newRow("passwd with differing new passwords changes nothing")
        << QStringLiteral("passwd --user ROSSI --password-file @rossi.txt --new-password-file @differ.txt")
        << QByteArray() << 1 << ""
        << "Chiavi di Accesso Diverse !";
    // The old password comes from the file, so the two empty lines answer the questions for the
    // new one and its repetition.
    QTest::newRow("passwd with an empty new password changes nothing")
        << QStringLiteral("passwd --user ROSSI --password-file @rossi.txt") << QByteArray("\n\n") << 1 << ""
        << "Campo/i della parola chiave non specificato !!!";
    // VERDI is the user this is about, as init() stores that record with the older digest.
    QTest::newRow("the list says who still has the older digest")
        << QStringLiteral("user list --user amministratore --password-file @admin.txt") << QByteArray() << 0
        << "DA RINNOVARE"
        << "";
    // verdi.txt holds the right password, so the refusal comes from the kind of digest and not
    // from a mismatch.
    QTest::newRow("a user with the older digest is sent to the administrator")
        << QStringLiteral("card list --user VERDI --password-file @verdi.txt") << QByteArray() << 1 << ""
        << "La Chiave di Accesso va rinnovata dall'amministratore.";
    // /dev/zero gives neither a line break nor an end, so a reader that waits for one of them
    // would not return; the row passes only if the reading stops at a limit.
    QTest::newRow("a password file that never ends is refused")
        << QStringLiteral("user list --user AMMINISTRATORE --password-file /dev/zero") << QByteArray() << 1 << ""
        << "troppo lungo";
    QTest::newRow("a first line longer than a KiB is refused")
        << QStringLiteral("user list --user AMMINISTRATORE --password-file @long.txt") << QByteArray() << 1 << ""
        << "troppo lungo";
    // tail.txt has a short first line followed by 200000 bytes. The limit must therefore apply to
    // the first line and not to the size of the file.
    QTest::newRow("what follows the first line is never read")
        << QStringLiteral("user list --user AMMINISTRATORE --password-file @tail.txt") << QByteArray() << 0
        << "AMMINISTRATORE"
        << "";
    // 5000 characters without a line break, so the limit must also hold while the line is still
    // incomplete.
    QTest::newRow("a typed line longer than a KiB is refused")
        << QStringLiteral("user list --user AMMINISTRATORE") << QByteArray(5000, 'A') << 1 << ""
        << "troppo lunga";
    // rossi.txt is right, so the login succeeds as far as its file goes and the refusal is about
    // the new password file.
    QTest::newRow("passwd reads its new password file with the same limit")
        << QStringLiteral("passwd --user ROSSI --password-file @rossi.txt --new-password-file /dev/zero")
        << QByteArray() << 1 << ""
        << "troppo lungo";
    QTest::newRow("passwd needs the old password")
        << QStringLiteral("passwd --user ROSSI --password-file @wrong.txt --new-password-file @new.txt") << QByteArray()
        << 1 << ""
        << "Chiave di Accesso Errata !!!";
}

// Turns the command text into arguments, runs it in the folder made by init() and checks code,
// output and errors. The files written here are there for every row, whether its command names
// them or not.
void TestCliUsers::commands()
{
    QFETCH(QString, command);
    QStringList args = command.split(QLatin1Char(' '));
    QFETCH(QByteArray, input);
    QFETCH(int, exit);
    QFETCH(QString, out);
    QFETCH(QString, err);
    file(QStringLiteral("differ.txt"), "uno\ndue\n");
    file(QStringLiteral("new.txt"), "nuova\n");
    // 2000 characters before the line break, well over the 1024 of a KiB.
    file(QStringLiteral("long.txt"), QByteArray(2000, 'A') + '\n');
    file(QStringLiteral("tail.txt"), "segreta\n" + QByteArray(200000, 'x'));
    for (QString& a : args) {
        // Replaces @name by the path in the temporary folder, which is not known yet when the
        // table is built.
        if (a.startsWith(QLatin1Char('@')))
            a = QDir(m_home->path()).filePath(a.mid(1));
    }
    const CliRun r = cli(args, input);
    QCOMPARE(r.code, exit);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Nothing shows a password or its stored form.
    for (const QString& text : { r.out, r.err }) {
        // Argon2 strings in their usual encoded form begin with this prefix, so one check covers
        // the stored form of any user.
        QVERIFY(!text.contains(QLatin1String("$argon2")));
        // Checked without case because the passwords occur in both cases. In the rows that type
        // this password it also shows that the program does not echo it.
        QVERIFY(!text.contains(QLatin1String("SEGRETA"), Qt::CaseInsensitive));
        QVERIFY(!text.contains(QLatin1String("ROSSI1"), Qt::CaseInsensitive));
    }
}

void TestCliUsers::passwdChangesThePassword_data()
{
    QTest::addColumn<QByteArray>("newFile"); // empty: the new password is typed at the prompts
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("new password from a file, typed twice") << QByteArray("nuova\nnuova\n") << QByteArray();
    // One line without a line break: there is no second line to compare, and the change must still
    // go through.
    QTest::newRow("a file of one line counts as typed twice") << QByteArray("nuova") << QByteArray();
    // Three answers in order: the old password, the new one and its repetition. The repetition has
    // a leading blank, which must not make the two differ.
    QTest::newRow("old and new passwords at the prompts") << QByteArray() << QByteArray("rossi1\nnuova\n nuova\n");
}

// Changes ROSSI's password in the way the row asks for, then tries the old and the new one in
// separate processes, so that only what was stored can decide.
void TestCliUsers::passwdChangesThePassword()
{
    QFETCH(QByteArray, newFile);
    QFETCH(QByteArray, input);
    QStringList args { QStringLiteral("passwd"), QStringLiteral("--user"), QStringLiteral("rossi") };
    // With an empty newFile neither file option is passed, and all three passwords must come from
    // the input.
    if (!newFile.isEmpty())
        args << QStringLiteral("--password-file") << QDir(m_home->path()).filePath(QStringLiteral("rossi.txt"))
             << QStringLiteral("--new-password-file") << file(QStringLiteral("new.txt"), newFile);
    const CliRun changed = cli(args, input);
    QCOMPARE(changed.code, 0);
    QVERIFY(!changed.out.contains(QLatin1String("NUOVA")));

    // The old password no longer opens a session; the new one does (admin's list refuses ROSSI
    // only after the login, with the rights message).
    const CliRun old
        = cli({ QStringLiteral("user"), QStringLiteral("list"), QStringLiteral("--user"), QStringLiteral("ROSSI") },
            "rossi1\n");
    QVERIFY2(old.err.contains(QLatin1String("Chiave di Accesso Errata !!!")), qPrintable(old.err));
    // Typed in upper case although the change was made in lower case.
    const CliRun fresh
        = cli({ QStringLiteral("user"), QStringLiteral("list"), QStringLiteral("--user"), QStringLiteral("ROSSI") },
            "NUOVA\n");
    QVERIFY2(fresh.err.contains(QLatin1String("Operazione riservata")), qPrintable(fresh.err));
}

// Follows VERDI through the whole renewal: refused with the older digest, reset by the
// administrator to a temporary password, held until that is changed, and admitted with the
// password of the user's own choice. Each stage needs the record left by the one before, so the
// order of the steps matters.
void TestCliUsers::olderDigestIsRenewedOnlyByTheAdministrator()
{
    const QString verdi = QDir(m_home->path()).filePath(QStringLiteral("verdi.txt"));
    const QString admin = QDir(m_home->path()).filePath(QStringLiteral("admin.txt"));
    // Ends with --password-file, so whatever is added next must begin with the path of a password
    // file.
    const QStringList asVerdi { QStringLiteral("--user"), QStringLiteral("VERDI"), QStringLiteral("--password-file") };
    const QStringList cardList { QStringLiteral("card"), QStringLiteral("list") };
    const QString nuova = file(QStringLiteral("nuova.txt"), "nuova chiave\n");
    const QString temporary = file(QStringLiteral("temp.txt"), "provvisoria\n");
    // Opens the base anew at each call and so reads what the last process stored. If no VERDI is
    // found it returns an empty record.
    auto verdiRecord = [&] {
        auto db = Database::openInfoBase(
            Location::fromIbpath(QDir(m_home->path()).filePath(QStringLiteral("ib")), m_home->path()).value());
        const QVector<Record> rows = db.value()->selectAll(QStringLiteral("USERS")).value();
        for (const Record& r : rows) {
            if (r.trimmed(QStringLiteral("uname")) == QLatin1String("VERDI"))
                return r;
        }
        return Record();
    };
    // A text that only collides with the digest (found in a tenth of a second) and the old password
    // itself are alike: neither may choose the new password.
    const QString collision = file(QStringLiteral("collision.txt"), "VECCHIA123 e poi altro\n");
    // The right old password must get the same answer as the colliding text; a different one would
    // tell the two apart.
    for (const QString& typed : { collision, verdi }) {
        const CliRun renewed = cli(QStringList { QStringLiteral("passwd") } + asVerdi
            + QStringList { typed, QStringLiteral("--new-password-file"), nuova });
        QCOMPARE(renewed.code, 1);
        QVERIFY2(renewed.err.contains(QStringLiteral("La Chiave di Accesso va rinnovata dall'amministratore.")),
            qPrintable(renewed.err));
    }
    // Neither attempt may have touched the record: the older digest is still there.
    QVERIFY(Passwords::isLegacy(verdiRecord()));

    // Only the administrator may set one; another user is refused.
    const QStringList reset { QStringLiteral("user"),
        QStringLiteral("reset"),
        QStringLiteral("verdi"),
        QStringLiteral("--new-password-file"),
        temporary,
        QStringLiteral("--user") };
    // reset ends with --user, so the name of whoever logs in comes first. ROSSI has a valid
    // password and the administrator's profile, and must be refused all the same.
    const CliRun byRossi = cli(reset
        + QStringList { QStringLiteral("ROSSI"),
            QStringLiteral("--password-file"),
            QDir(m_home->path()).filePath(QStringLiteral("rossi.txt")) });
    QCOMPARE(byRossi.code, 1);
    QVERIFY2(byRossi.err.contains(QLatin1String("Operazione riservata")), qPrintable(byRossi.err));
    const CliRun byAdmin
        = cli(reset + QStringList { QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), admin });
    QVERIFY2(byAdmin.code == 0, qPrintable(byAdmin.err));
    // The reset replaces the older digest by a password marked to be changed, which the user list
    // words as DA CAMBIARE instead of DA RINNOVARE.
    QVERIFY(Passwords::mustChange(verdiRecord()));
    QCOMPARE(Passwords::stateText(verdiRecord()), QStringLiteral("DA CAMBIARE"));

    // The administrator's password opens nothing but the change of it; after the change the old
    // digest's texts and the administrator's password are gone.
    const CliRun held = cli(cardList + asVerdi + QStringList { temporary });
    // The temporary password is the right one, yet card list must fail; the message has to name
    // the command that leads out of this state.
    QCOMPARE(held.code, 1);
    QVERIFY2(held.err.contains(QLatin1String("usare brivo-cli passwd")), qPrintable(held.err));
    // Here the temporary password serves as the old one, the single use it is accepted for.
    const CliRun changed = cli(QStringList { QStringLiteral("passwd") } + asVerdi
        + QStringList { temporary, QStringLiteral("--new-password-file"), nuova });
    QVERIFY2(changed.code == 0, qPrintable(changed.err));
    // All three former texts must fail now: the colliding one, the original password and the
    // temporary one.
    for (const QString& typed : { collision, verdi, temporary })
        QCOMPARE(cli(cardList + asVerdi + QStringList { typed }).code, 1);
    const CliRun fresh = cli(cardList + asVerdi + QStringList { nuova });
    QVERIFY2(fresh.code == 0, qPrintable(fresh.err));
    const Record after = verdiRecord();
    // The first two conditions only say what the record is not; hasPassword adds that a password
    // is really set.
    QVERIFY(!Passwords::isLegacy(after) && !Passwords::mustChange(after) && Passwords::hasPassword(after));
}

void TestCliUsers::theLogHoldsNoSecret()
{
    // A refused login, a refused and a done password change: brivo.log notes the refusals, never a
    // password, an Argon2id string or the older digest.
    const QStringList passwd { QStringLiteral("passwd"), QStringLiteral("--user"), QStringLiteral("ROSSI") };
    // A wrong password for a user with a current stamp; the VERDI login further down does the same
    // for the older digest.
    QCOMPARE(cli({ QStringLiteral("user"),
                     QStringLiteral("list"),
                     QStringLiteral("--user"),
                     QStringLiteral("ROSSI"),
                     QStringLiteral("--password-file"),
                     file(QStringLiteral("w.txt"), "ROSSI9\n") })
                 .code,
        1);
    // The old password is right and the two new ones differ, so the refusal comes after three
    // passwords have been read.
    QCOMPARE(cli(passwd
                 + QStringList { QStringLiteral("--password-file"),
                     file(QStringLiteral("r.txt"), "ROSSI1\n"),
                     QStringLiteral("--new-password-file"),
                     file(QStringLiteral("d.txt"), "PRIMA77\nSECONDA88\n") })
                 .code,
        1);
    // This change succeeds, so from here on ROSSI's record holds a new stamp, which the loop at
    // the end reads from the base.
    const CliRun done = cli(passwd
        + QStringList { QStringLiteral("--password-file"),
            file(QStringLiteral("r.txt"), "ROSSI1\n"),
            QStringLiteral("--new-password-file"),
            file(QStringLiteral("n.txt"), "NUOVA55\nNUOVA55\n") });
    QVERIFY2(done.code == 0, qPrintable(done.err));
    QCOMPARE(cli({ QStringLiteral("user"),
                     QStringLiteral("list"),
                     QStringLiteral("--user"),
                     QStringLiteral("VERDI"),
                     QStringLiteral("--password-file"),
                     file(QStringLiteral("v.txt"), "VECCHIA99\n") })
                 .code,
        1);
    QFile log(QDir(m_home->path()).filePath(QStringLiteral("brivo.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log is turned to upper case so that a password is found in whatever case it was written;
    // all texts searched for below must be in upper case too.
    const QString text = QString::fromUtf8(log.readAll()).toUpper();
    // Shows that the program did write to this log. Without it the checks for absence would also
    // pass on an empty file.
    QVERIFY2(text.contains(QStringLiteral("BRIVO.CLI")), qPrintable(text));
    // The entry for VERDI is only the beginning shared by the real password and the mistyped one,
    // so it finds both.
    for (const char* secret :
        { "ROSSI9", "ROSSI1", "PRIMA77", "SECONDA88", "NUOVA55", "VECCHIA", "SEGRETA", "$ARGON2" })
        QVERIFY2(!text.contains(QLatin1String(secret)), secret);
    auto db = Database::openInfoBase(
        Location::fromIbpath(QDir(m_home->path()).filePath(QStringLiteral("ib")), m_home->path()).value());
    QVERIFY(db);
    const QVector<Record> users = db.value()->selectAll(QStringLiteral("USERS")).value();
    // Looks for the stored value of each user as a whole. The older digest is a number without the
    // Argon2 prefix, so the list above would not find it.
    for (const Record& r : users) {
        const QString upass = r.trimmed(QStringLiteral("upass")).toUpper();
        // An empty text is contained in every text, so a user without a stored value is ruled out
        // before the search.
        QVERIFY(!upass.isEmpty() && !text.contains(upass));
    }
}

QTEST_GUILESS_MAIN(TestCliUsers)
#include "tst_cli_users.moc"

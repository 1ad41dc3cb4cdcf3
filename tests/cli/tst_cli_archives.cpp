/*
 * Drives the command line program against a throwaway infobase and checks exit code, output and
 * error text for holidays, absences and the employee list. Each test function and each data row
 * starts from a base just created in a temporary folder, holding the administrator and one user
 * who may only look. Tests act mostly through the program itself; they open the database directly
 * to seed employees, to count stored rows or to make a write fail. Both routes must point at the
 * same folder, so a change to the layout has to reach both. Within one test the commands build on
 * each other, and the exact listings depend on what earlier steps added or deleted.
 */
#include "access/PasswordHash.h"
#include "common/CliRun.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "common/Vocabulary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data feeds rows
// to the slot of the same name without that ending, so the two must be renamed together. Helpers
// stay outside the slots section, or Qt Test could take them for tests.
class TestCliArchives : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void holidayCommands();
    void absenceCommands();
    void holidaysOfEveryYear();
    void refusals_data();
    void refusals();
    void employeeList_data();
    void employeeList();

private:
    // The default user is the administrator that init creates; tests name LETTORE when they want a
    // user without writing rights.
    CliRun cli(const QStringList& args, const QString& user = QStringLiteral("AMMINISTRATORE"));
    std::unique_ptr<Database> base();

    // Held by pointer so that init can replace it: assigning a new folder destroys the previous
    // one, which removes its contents from disk.
    std::unique_ptr<QTemporaryDir> m_home;
    // The path of the password file, not the password. One file serves both users, since init
    // gives them the same password.
    QString m_password;
};

CliRun TestCliArchives::cli(const QStringList& args, const QString& user)
{
    QStringList all = args;
    // An empty user leaves the credentials out altogether. The init command needs this, because it
    // runs before there is a base with users in it.
    if (!user.isEmpty())
        all << QStringLiteral("--user") << user << QStringLiteral("--password-file") << m_password;
    return runCliAt(m_home->path(), all);
}

// Opens the base behind the program's back, for seeding and checking. The result is null when
// opening fails, and the caller owns the handle, which goes away with its scope or on reset.
std::unique_ptr<Database> TestCliArchives::base()
{
    // The name "ib" under the home folder must match the --infobase argument given in init,
    // otherwise the tests would look at another base than the one the commands change.
    auto loc = Location::fromIbpath(m_home->filePath(QStringLiteral("ib")), m_home->path());
    auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("test"));
    return db ? std::move(db.value()) : nullptr;
}

// Qt Test calls this before each test function and again before each data row, so no row sees what
// another has stored. If a check fails here, the test it prepares is not run.
void TestCliArchives::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_password = m_home->filePath(QStringLiteral("password.txt"));
    QFile pw(m_password);
    QVERIFY(pw.open(QIODevice::WriteOnly));
    // The line ends with a newline while the hash stored for LETTORE is of the bare word. Logins
    // as LETTORE succeed only if the program drops the line end when it reads the file.
    pw.write("segreta\n");
    // Closing flushes the text to disk; the init command that follows has to find the password
    // there.
    pw.close();
    const CliRun made = cli({ QStringLiteral("init"),
                                QStringLiteral("--infobase"),
                                m_home->filePath(QStringLiteral("ib")),
                                QStringLiteral("--admin-password-file"),
                                m_password },
        QString());
    // On failure the program's own error text becomes the test message, which says more than a
    // bare exit code. The same pattern returns throughout.
    QVERIFY2(made.code == 0, qPrintable(made.err));

    // A user who may only look.
    auto db = base();
    QVERIFY(db);
    // Written straight into the database. The password must go through PasswordHash, as the login
    // compares against a hash and not against plain text.
    Record u(&Schema::users());
    u.setValue(QStringLiteral("uname"), QStringLiteral("LETTORE"));
    u.setValue(QStringLiteral("upass"), PasswordHash::hash(QStringLiteral("segreta")));
    // Six zeros padded with eleven spaces to a width of 17. With this value the user can list, but
    // is refused when adding or deleting, which the refusal tests rely on.
    u.setValue(QStringLiteral("urights"), QStringLiteral("000000").leftJustified(17, QLatin1Char(' ')));
    u.setValue(QStringLiteral("uprofile"), QStringLiteral("CONSULTAZIONE"));
    u.setValue(QStringLiteral("vdal"), QDate(2000, 1, 1));
    u.setValue(QStringLiteral("val"), QDate(2099, 12, 31));
    QVERIFY(db->insert(u));
}

// One sequence on a single base: add, duplicate, list, delete, then the every-year form. Dates go
// in as day-month-year or year-month-day and come out as day-month-year.
void TestCliArchives::holidayCommands()
{
    CliRun r = cli({ QStringLiteral("holiday"),
        QStringLiteral("add"),
        QStringLiteral("16-08-2024"),
        QStringLiteral("san rocco") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Festività del 16-08-2024 aggiunta.\n"));

    // The same day as before in the other notation. The refusal shows that the parsed date is what
    // must be unique, not the text typed; a different description does not help.
    r = cli(
        { QStringLiteral("holiday"), QStringLiteral("add"), QStringLiteral("2024-08-16"), QStringLiteral("doppio") });
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Codice già presente.\n"));

    // The same day and month in another year is no duplicate. The description is left out here, so
    // the listing below must show this date with no trailing blanks.
    QCOMPARE(cli({ QStringLiteral("holiday"), QStringLiteral("add"), QStringLiteral("2025-08-16") }).code, 0);
    // Words after the date need no quoting: the three arguments become one description joined by
    // blanks, stored in capitals.
    QCOMPARE(cli({ QStringLiteral("holiday"),
                     QStringLiteral("add"),
                     QStringLiteral("01-11-2024"),
                     QStringLiteral("tutti"),
                     QStringLiteral("i"),
                     QStringLiteral("santi") })
                 .code,
        0);
    r = cli({ QStringLiteral("holiday"), QStringLiteral("list") });
    QCOMPARE(r.code, 0);
    // Order is by date, not by text or insertion: 01-11-2024 was added last and would sort first
    // as text, yet it stands between 16-08-2024 and 16-08-2025.
    QCOMPARE(r.out, QStringLiteral("16-08-2024  SAN ROCCO\n01-11-2024  TUTTI I SANTI\n16-08-2025\n"));

    r = cli({ QStringLiteral("holiday"), QStringLiteral("delete"), QStringLiteral("2024-08-16") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Festività del 16-08-2024 eliminata.\n"));
    // The first delete used the other notation for the same day, so this one finds nothing and
    // must fail with code 1 rather than pass silently.
    r = cli({ QStringLiteral("holiday"), QStringLiteral("delete"), QStringLiteral("16-08-2024") });
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Festività del 16-08-2024 non presente.\n"));
    // Reading needs no special right, so LETTORE gets the list, now without the deleted day.
    QCOMPARE(cli({ QStringLiteral("holiday"), QStringLiteral("list") }, QStringLiteral("LETTORE")).out,
        QStringLiteral("01-11-2024  TUTTI I SANTI\n16-08-2025\n"));

    // An every-year holiday deleted goes on the year after, unless ended.
    QCOMPARE(cli({ QStringLiteral("holiday"),
                     QStringLiteral("add"),
                     QStringLiteral("01-11-2024"),
                     QStringLiteral("--every-year") })
                 .code,
        1); // the date is taken
    QCOMPARE(cli({ QStringLiteral("holiday"),
                     QStringLiteral("add"),
                     QStringLiteral("31-01-2024"),
                     QStringLiteral("san"),
                     QStringLiteral("geminiano"),
                     QStringLiteral("--every-year") })
                 .code,
        0);
    // Without --end-every-year only this one occurrence goes. The message moves the start of the
    // repetition from 31-01-2024 to 31-01-2025.
    r = cli({ QStringLiteral("holiday"), QStringLiteral("delete"), QStringLiteral("31-01-2024") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out,
        QStringLiteral("Festività del 31-01-2024 eliminata; torna ogni anno dal 31-01-2025 (--end-every-year la "
                       "termina).\n"));
    // The date has to be the new start announced by the previous message, since 31-01-2024 is
    // already gone.
    r = cli({ QStringLiteral("holiday"),
        QStringLiteral("delete"),
        QStringLiteral("31-01-2025"),
        QStringLiteral("--end-every-year") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Festività del 31-01-2025 eliminata; non torna più ogni anno.\n"));
    // Back to the two earlier holidays. Neither date of the ended one is left, and 01-11-2024
    // carries no every-year note, so the refused add above did not mark the existing holiday.
    QCOMPARE(cli({ QStringLiteral("holiday"), QStringLiteral("list") }).out,
        QStringLiteral("01-11-2024  TUTTI I SANTI\n16-08-2025\n"));
}

// Covers adding, overlap, warning, refusals, listing and deletion for one employee. The absences
// from 03-02-2025 and 10-02-2025 must survive until the listings near the end.
void TestCliArchives::absenceCommands()
{
    // The employee is seeded directly, and the handle is released before the first command opens
    // the same base.
    auto db = base();
    Record w(&Schema::employee());
    w.setValue(QStringLiteral("codice"), 3);
    w.setValue(QStringLiteral("tcognome"), QStringLiteral("ROSSI"));
    w.setValue(QStringLiteral("tnome"), QStringLiteral("Mario"));
    QVERIFY(db->insert(w));
    db.reset();

    const auto absence = [&](QStringList words, const QString& user = QStringLiteral("AMMINISTRATORE")) {
        // The list is taken by value, so prepending changes only the lambda's copy and the words
        // in the refusal table stay as written.
        words.prepend(QStringLiteral("absence"));
        return cli(words, user);
    };
    // Arguments are employee code, first day, last day, kind, then free words for the note. The
    // two dates use different notations in one command, and the kind in capitals is still
    // recognised and reported as "Malattia".
    CliRun r = absence({ QStringLiteral("add"),
        QStringLiteral("3"),
        QStringLiteral("03-02-2025"),
        QStringLiteral("2025-02-07"),
        QStringLiteral("MALATTIA"),
        QStringLiteral("certificato"),
        QStringLiteral("123") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out,
        QStringLiteral(
            "Assenza di ROSSI Mario registrata: Malattia dal 03-02-2025 al 07-02-2025 - certificato 123.\n"));
    // The kind by its row number; then a period that overlaps the first is refused.
    QCOMPARE(absence({ QStringLiteral("add"),
                         QStringLiteral("3"),
                         QStringLiteral("10-02-2025"),
                         QStringLiteral("10-02-2025"),
                         QStringLiteral("5") })
                 .code,
        0);
    // Both ends of a period count. The first absence runs from 3 to 7 February and this one from 7
    // to 8, so the single shared day is enough for a refusal, and the message quotes the absence
    // in the way.
    r = absence({ QStringLiteral("add"),
        QStringLiteral("3"),
        QStringLiteral("07-02-2025"),
        QStringLiteral("08-02-2025"),
        QStringLiteral("Ferie Anno Corrente") });
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err,
        QStringLiteral("Il periodo si sovrappone a un'altra assenza del turnista: Malattia dal 03-02-2025 al "
                       "07-02-2025 - certificato 123.\n"));
    // A year far from the work year is stored, and said.
    r = absence({ QStringLiteral("add"),
        QStringLiteral("3"),
        QStringLiteral("03-10-2202"),
        QStringLiteral("04-10-2202"),
        QStringLiteral("Malattia") });
    QCOMPARE(r.code, 0);
    // A warning goes to the error stream while the exit code stays 0, so a caller cannot take
    // error text alone as a sign of failure. The text is compared only up to the work year, which
    // is left open.
    QVERIFY2(r.err.startsWith(QStringLiteral("Attenzione: La data 03-10-2202 è lontana dall'anno di lavoro ")),
        qPrintable(r.err));
    // An absence is deleted by employee code and first day. Success confirms that the far date was
    // stored, and removes it so that the exact listings below hold two rows.
    QCOMPARE(absence({ QStringLiteral("delete"), QStringLiteral("3"), QStringLiteral("03-10-2202") }).code, 0);

    // One refused command: its words after "absence", who runs it, the exit code, and a fragment
    // to be found in the error text.
    struct Refused
    {
        QStringList words;
        QString user;
        int code;
        QString err;
    };
    // Code 2 means the arguments themselves make no sense, such as an unknown kind or 31 February;
    // code 1 means a well-formed request was turned down, for a missing employee or a missing
    // right. The March periods overlap no stored absence, so an overlap cannot be the cause. The
    // delete aims at an absence that does exist, so only the right stands in its way.
    const Refused refused[] = {
        { { QStringLiteral("add"),
              QStringLiteral("3"),
              QStringLiteral("01-03-2025"),
              QStringLiteral("02-03-2025"),
              QStringLiteral("Vacanza") },
            QStringLiteral("AMMINISTRATORE"),
            2,
            QStringLiteral("Tipo di assenza non valido") },
        { { QStringLiteral("add"),
              QStringLiteral("3"),
              QStringLiteral("31-02-2025"),
              QStringLiteral("02-03-2025"),
              QStringLiteral("7") },
            QStringLiteral("AMMINISTRATORE"),
            2,
            QStringLiteral("Data non valida") },
        { { QStringLiteral("add"),
              QStringLiteral("9"),
              QStringLiteral("01-03-2025"),
              QStringLiteral("02-03-2025"),
              QStringLiteral("7") },
            QStringLiteral("AMMINISTRATORE"),
            1,
            QStringLiteral("Turnista 9 non presente.") },
        { { QStringLiteral("add"),
              QStringLiteral("3"),
              QStringLiteral("01-03-2025"),
              QStringLiteral("02-03-2025"),
              QStringLiteral("7") },
            QStringLiteral("LETTORE"),
            1,
            QStringLiteral("Inserimento Dati") },
        { { QStringLiteral("delete"), QStringLiteral("3"), QStringLiteral("03-02-2025") },
            QStringLiteral("LETTORE"),
            1,
            QStringLiteral("Eliminazione") },
        { { QStringLiteral("list"), QStringLiteral("tre") },
            QStringLiteral("AMMINISTRATORE"),
            2,
            QStringLiteral("Codice del turnista non valido") },
    };
    // A failed check leaves the whole test function, so the rows after the first failing one are
    // not tried.
    for (const Refused& x : refused) {
        r = absence(x.words, x.user);
        QCOMPARE(r.code, x.code);
        QVERIFY2(r.err.contains(x.err), qPrintable(r.err));
    }

    // Besides the column layout, this proves that the refused commands changed nothing. The kind
    // given as 5 is shown by its name, "Giorno di Recupero".
    const QString listed = QStringLiteral(
        "   3  ROSSI Mario               03-02-2025  07-02-2025  Malattia               certificato 123\n"
        "   3  ROSSI Mario               10-02-2025  10-02-2025  Giorno di Recupero\n");
    QCOMPARE(absence({ QStringLiteral("list") }, QStringLiteral("LETTORE")).out, listed);
    // The same text with and without the employee code, because only employee 3 has absences.
    QCOMPARE(absence({ QStringLiteral("list"), QStringLiteral("3") }).out, listed);
    r = absence({ QStringLiteral("delete"), QStringLiteral("3"), QStringLiteral("2025-02-03") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Assenza di ROSSI Mario dal 03-02-2025 eliminata.\n"));
    r = absence({ QStringLiteral("delete"), QStringLiteral("3"), QStringLiteral("2025-02-03") });
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Nessuna assenza del turnista 3 comincia il 03-02-2025.\n"));
    // Each absence takes one line, so a single newline means that just the one of 10-02-2025
    // remains.
    QCOMPARE(absence({ QStringLiteral("list") }).out.count(QLatin1Char('\n')), 1);
}

// Follows holidays from 2026 into 2027: the national set, a yearly patron saint, the effect of
// making cards, and a write that is forced to fail halfway.
void TestCliArchives::holidaysOfEveryYear()
{
    auto run = [this](const QStringList& args, const QString& user = QStringLiteral("AMMINISTRATORE")) {
        const CliRun r = cli(args, user);
        // Many callers compare only the output, so the command and its error text are logged here
        // to explain a mismatch.
        if (r.code != 0)
            qWarning() << args << r.err;
        return r;
    };
    CliRun r = run({ QStringLiteral("holiday"), QStringLiteral("national"), QStringLiteral("2026") });
    QCOMPARE(r.out, QStringLiteral("Festività nazionali del 2026: 9 aggiunte.\n"));
    r = run({ QStringLiteral("holiday"),
        QStringLiteral("add"),
        QStringLiteral("21-05-2026"),
        QStringLiteral("san zeno"),
        QStringLiteral("--every-year") });
    QCOMPARE(r.out, QStringLiteral("Festività del 21-05-2026 aggiunta, ogni anno.\n"));
    // Asked again, only what is missing comes: nothing.
    QCOMPARE(run({ QStringLiteral("holiday"), QStringLiteral("national"), QStringLiteral("2026") }).out,
        QStringLiteral("Festività nazionali del 2026: 0 aggiunte.\n"));

    // The first card of 2027 brings its national holidays and the patron saint.
    QCOMPARE(
        run({ QStringLiteral("card"), QStringLiteral("new"), QStringLiteral("2027"), QStringLiteral("1") }).code, 0);
    // Read as LETTORE through the CSV format, so that the every-year state shows as a column of
    // its own.
    r = run({ QStringLiteral("holiday"),
                QStringLiteral("list"),
                QStringLiteral("--year"),
                QStringLiteral("2027"),
                QStringLiteral("--format"),
                QStringLiteral("csv") },
        QStringLiteral("LETTORE"));
    QCOMPARE(r.code, 0);
    // Nine national holidays, as many as were added for 2026, plus the patron saint. Easter Monday
    // is worked out for the year: Easter 2027 falls on 28 March, hence 29-03-2027. SAN ZENO says
    // "no" because the 2027 entry is a plain holiday; the mark stays with the 2026 one, as the
    // next listing shows.
    QCOMPARE(r.out,
        QStringLiteral("Data,Descrizione,Ogni anno\n"
                       "01-01-2027,CAPODANNO,no\n"
                       "06-01-2027,EPIFANIA,no\n"
                       "29-03-2027,LUNEDÌ DELL'ANGELO,no\n"
                       "25-04-2027,FESTA DELLA LIBERAZIONE,no\n"
                       "01-05-2027,FESTA DEL LAVORO,no\n"
                       "21-05-2027,SAN ZENO,no\n"
                       "02-06-2027,FESTA DELLA REPUBBLICA,no\n"
                       "04-10-2027,SAN FRANCESCO D'ASSISI,no\n"
                       "01-11-2027,OGNISSANTI,no\n"
                       "08-12-2027,IMMACOLATA CONCEZIONE,no\n"));
    r = run({ QStringLiteral("holiday"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2026") });
    // The leading newline ties the match to the start of a row.
    QVERIFY2(r.out.contains(QStringLiteral("\n21-05-2026  SAN ZENO  (ogni anno)\n")), qPrintable(r.out));
    QVERIFY(!r.out.contains(QStringLiteral("2027")));

    // A deleted national holiday stays deleted when the next card of its year is made.
    QCOMPARE(run({ QStringLiteral("holiday"), QStringLiteral("delete"), QStringLiteral("06-01-2027") }).code, 0);
    QCOMPARE(
        run({ QStringLiteral("card"), QStringLiteral("new"), QStringLiteral("2027"), QStringLiteral("2") }).code, 0);
    r = run({ QStringLiteral("holiday"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2027") });
    QVERIFY(!r.out.contains(QStringLiteral("06-01-2027")));
    // A holiday that was not deleted must still be there, otherwise an empty list would satisfy
    // the check before it.
    QVERIFY(r.out.contains(QStringLiteral("01-01-2027")));

    // A holiday and its mark are one write: when the mark cannot be stored, neither is the holiday,
    // and the same command succeeds once the base takes marks again.
    {
        // The trigger is part of the database, so it still applies when the command opens the base
        // after this handle is gone. In SQLite, RAISE(ABORT) undoes only the failing statement and
        // leaves the transaction open, so a holiday written alongside the mark disappears only if
        // the program rolls back.
        auto db = base();
        QVERIFY(db);
        QVERIFY(db->exec(QStringLiteral("CREATE TRIGGER no_marks BEFORE INSERT ON lmh_every "
                                        "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END"))
                    .ok());
    }
    // Kept in a variable because the very same command is run twice, before and after the trigger
    // is dropped.
    const QStringList patron { QStringLiteral("holiday"),
        QStringLiteral("add"),
        QStringLiteral("13-12-2026"),
        QStringLiteral("santa lucia"),
        QStringLiteral("--every-year") };
    // Calls cli and not run, as failure is expected here and would otherwise log a warning.
    QCOMPARE(cli(patron, QStringLiteral("AMMINISTRATORE")).code, 1);
    r = run({ QStringLiteral("holiday"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2026") });
    QVERIFY2(!r.out.contains(QStringLiteral("13-12-2026")), qPrintable(r.out));
    {
        auto db = base();
        QVERIFY(db && db->exec(QStringLiteral("DROP TRIGGER no_marks")).ok());
    }
    // Had the failed attempt left the holiday behind, this would be refused as a duplicate date.
    QCOMPARE(run(patron).code, 0);
    // The holiday was added for 2026 after the cards of 2027 had been made, and no further card
    // follows. It must appear in 2027 all the same.
    r = run({ QStringLiteral("holiday"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2027") });
    QVERIFY2(r.out.contains(QStringLiteral("13-12-2027  SANTA LUCIA")), qPrintable(r.out));
}

// Rows for refusals. Column names and types must match its QFETCH lines exactly, since a mismatch
// shows only at run time.
void TestCliArchives::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("a user without the insertion right cannot add a holiday")
        << QStringList { QStringLiteral("holiday"), QStringLiteral("add"), QStringLiteral("08-12-2024") }
        << QStringLiteral("LETTORE") << 1 << QStringLiteral("Inserimento Dati");
    // A fresh base holds no such holiday, yet the expected error is about the right. The right is
    // therefore checked before the date is looked up.
    QTest::newRow("a user without the deletion right cannot delete a holiday")
        << QStringList { QStringLiteral("holiday"), QStringLiteral("delete"), QStringLiteral("08-12-2024") }
        << QStringLiteral("LETTORE") << 1 << QStringLiteral("Eliminazione");
    QTest::newRow("a user without the insertion right cannot add the national holidays")
        << QStringList { QStringLiteral("holiday"), QStringLiteral("national"), QStringLiteral("2026") }
        << QStringLiteral("LETTORE") << 1 << QStringLiteral("Inserimento Dati");
    // The year is typed with a capital letter O in place of the zero, so it must be rejected as a
    // whole and not read as 2. LETTORE may list, so the right cannot be the cause.
    QTest::newRow("a year that is not a number is wrong usage") << QStringList {
        QStringLiteral("holiday"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2O26")
    } << QStringLiteral("LETTORE") << 2 << QStringLiteral("Anno non valido");
    // The password file is valid, so the name alone causes the refusal.
    QTest::newRow("an unknown user lists nothing")
        << QStringList { QStringLiteral("employee"), QStringLiteral("list") } << QStringLiteral("NESSUNO") << 1
        << QStringLiteral("Nome Utente Errato !!!");
    QTest::newRow("a date the calendar does not have is wrong usage")
        << QStringList { QStringLiteral("holiday"), QStringLiteral("add"), QStringLiteral("31-02-2024") }
        << QStringLiteral("AMMINISTRATORE") << 2 << QStringLiteral("Data non valida");
    QTest::newRow("an unknown holiday action is wrong usage")
        << QStringList { QStringLiteral("holiday"), QStringLiteral("purge") } << QStringLiteral("AMMINISTRATORE") << 2
        << QStringLiteral("Uso: brivo-cli holiday");
    QTest::newRow("an unknown list format is wrong usage") << QStringList {
        QStringLiteral("employee"), QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("xml")
    } << QStringLiteral("AMMINISTRATORE") << 2 << QStringLiteral("Uso: brivo-cli employee");
}

// Runs one row on its own new base. The error is matched by a fragment, so the usage text may grow
// without breaking the test.
void TestCliArchives::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, user);
    QFETCH(int, code);
    QFETCH(QString, err);
    const CliRun r = cli(args, user);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Refusals write to the error stream only; a script reading the output gets nothing it could
    // mistake for data.
    QVERIFY(r.out.isEmpty());
    auto db = base();
    // The new base starts with no rows in this table, so zero means that the refused command
    // stored nothing.
    QCOMPARE(db->count(QStringLiteral("lmh")).value(), qint64(0));
}

void TestCliArchives::employeeList_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Fourteen day columns, wd01 to wd07 and wd101 to wd107, in the order the CSV header must
    // have.
    const QString patterns
        = QStringLiteral("wd01,wd02,wd03,wd04,wd05,wd06,wd07,wd101,wd102,wd103,wd104,wd105,wd106,wd107");
    // Plus binds tighter than <<, so the joined pieces form one value for the second column. In
    // the first row 13 commas separate the two shifts, leaving the 12 days between them empty; the
    // second row ends in 14 commas for 14 empty days.
    QTest::newRow("csv quotes a name holding a comma and keeps empty days empty")
        << QStringLiteral("csv")
        << QStringLiteral("codice,tcognome,tnome,escludi,") + patterns + QLatin1Char('\n')
            + QStringLiteral("1,ROSSI,\"Anna, detta Annina\",0,Mattino Guardia,,,,,,,,,,,,,Notte Guardia\n")
            + QStringLiteral("2,VERDI,Luca,1,,,,,,,,,,,,,,\n");
    // Each column is as wide as its longest cell, with two blanks between columns, so "Mattino
    // Guardia" widens wd01 alone. Codes are aligned to the right and the rest to the left, and the
    // last column gets no padding.
    QTest::newRow("text lines up the columns with a dash for a day without shift")
        << QStringLiteral("text")
        << QStringLiteral(
               "codice  tcognome  tnome               escludi  wd01             wd02  wd03  wd04  wd05  wd06  "
               "wd07  wd101  wd102  wd103  wd104  wd105  wd106  wd107\n"
               "     1  ROSSI     Anna, detta Annina  0        Mattino Guardia  -     -     -     -     -     "
               "-     -      -      -      -      -      -      Notte Guardia\n"
               "     2  VERDI     Luca                1        -                -     -     -     -     -     "
               "-     -      -      -      -      -      -      -\n");
}

void TestCliArchives::employeeList()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    auto db = base();
    // Inserted with code 2 first while the expected list starts with code 1, so returning rows in
    // insertion order would fail.
    const std::tuple<int, const char*, const char*, int> workers[]
        = { { 2, "VERDI", "Luca", 1 }, { 1, "ROSSI", "Anna, detta Annina", 0 } };
    for (const auto& [code, surname, name, excluded] : workers) {
        Record r(&Schema::employee());
        r.setValue(QStringLiteral("codice"), code);
        r.setValue(QStringLiteral("tcognome"), QString::fromLatin1(surname));
        r.setValue(QStringLiteral("tnome"), QString::fromLatin1(name));
        r.setValue(QStringLiteral("escludi"), excluded);
        // Only the first and the last of the fourteen days are filled, which would reveal a
        // shifted column at either end. The expected texts depend on entries 1 and 5 of the
        // service list, so reordering that list breaks this test.
        if (code == 1) {
            r.setValue(QStringLiteral("wd01"), Support().service.at(1));
            r.setValue(QStringLiteral("wd107"), Support().service.at(5));
        }
        QVERIFY(db->insert(r));
    }
    const CliRun r = cli({ QStringLiteral("employee"), QStringLiteral("list"), QStringLiteral("--format"), format },
        QStringLiteral("LETTORE"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, expected);
}

// Builds a main function around QCoreApplication, so the tests run without a display. The moc
// output is included after it because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCliArchives)
#include "tst_cli_archives.moc"

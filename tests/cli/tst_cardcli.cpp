/*
 * Runs the command-line program in processes of its own and checks the exit code, the output and
 * the messages of its card commands. initTestCase fills one temporary program folder with the demo
 * base, adds a second user with fewer rights and writes a password file for each; the tests share
 * all of this, and run() starts the program on it. The commands are checked by a table whose steps
 * build on one another. The other tests store a card through Workcard in this process and then
 * read it with the program, each in a month that the table leaves alone.
 */
#include "access/PasswordHash.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "infobase/Schema.h"
#include "infobase/Cursor.h"
#include "roster/Workcard.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCardCli : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this by its name, once and before the tests; when it fails, none of them runs.
    void initTestCase();
    void commands();
    void aNoteOfSeveralLinesIsOneLineOfHistory();
    // Qt Test pairs this with the test of the same name without "_data" and runs that test once
    // for each row.
    void theListShowsEachStampAsStored_data();
    void theListShowsEachStampAsStored();

private:
    // What one finished process leaves: the two channels stay apart, so a test can tell a result
    // from a refusal.
    struct Run
    {
        int code;
        QString out;
        QString err;
    };
    // Puts the program folder before the caller's arguments and the login after them, so a test
    // names only the command. Each call is a new process with a login of its own, and what one
    // call leaves to the next is on disk.
    Run run(const QStringList& args,
        const QString& passwordFile,
        const QString& user = QStringLiteral("AMMINISTRATORE"),
        const QString& tz = QStringLiteral("-"))
    {
        QProcess p;
        if (tz != QLatin1String("-")) { // "-": as this process has it
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // An empty tz takes the variable away, which is not the same as setting it to an empty
            // text. That is why the default needs a mark of its own, "-".
            if (tz.isEmpty())
                env.remove(QStringLiteral("TZ"));
            else
                env.insert(QStringLiteral("TZ"), tz);
            // The environment set here replaces the inherited one whole, so it starts as a copy of
            // it and differs in TZ alone.
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral(BRIVO_CLI_PATH),
            QStringList { QStringLiteral("--home"), m_home.path() } + args
                + QStringList { QStringLiteral("--user"), user, QStringLiteral("--password-file"), passwordFile });
        p.waitForFinished(60000);
        return {
            p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())
        };
    }
    // Deleted with everything in it when the test object goes.
    QTemporaryDir m_home;
    // The paths of the password files, not the passwords themselves.
    QString m_adminPw;
    QString m_readerPw;
};

void TestCardCli::initTestCase()
{
    QProcess demo;
    demo.start(QStringLiteral(BRIVO_CLI_PATH), { QStringLiteral("--home"), m_home.path(), QStringLiteral("demo") });
    QVERIFY(demo.waitForFinished(60000));
    QCOMPARE(demo.exitCode(), 0);
    // The demo prints the administrator's password and the test learns it nowhere else. The
    // capture takes everything up to the next white space.
    const auto m
        = QRegularExpression(QStringLiteral("Password: (\\S+)")).match(QString::fromUtf8(demo.readAllStandardOutput()));
    QVERIFY(m.hasMatch());
    m_adminPw = m_home.filePath(QStringLiteral("admin.pw"));
    m_readerPw = m_home.filePath(QStringLiteral("reader.pw"));
    for (const auto& [file, text] :
        { std::pair { m_adminPw, m.captured(1) }, std::pair { m_readerPw, QStringLiteral("LETTORE") } }) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The line end is not part of the password: logins from these files have to succeed.
        f.write(text.toUtf8() + "\n");
    }
    // A user who may only look: rights 000 (no insertion, modification or deletion).
    auto db = Database::openInfoBase(Location::fromIbpath(QString(), m_home.path()).value());
    QVERIFY(db);
    Record u(&Schema::users());
    u.setValue(QStringLiteral("uname"), QStringLiteral("LETTORE"));
    // The base keeps the hash, while the reader's file holds the plain word that the login is
    // given.
    u.setValue(QStringLiteral("upass"), PasswordHash::hash(QStringLiteral("LETTORE")));
    u.setValue(QStringLiteral("urights"), QStringLiteral("000100"));
    u.setValue(QStringLiteral("uprofile"), QStringLiteral("CONSULTAZIONE"));
    // From 2000 to 2099, so that the reader's login does not depend on the day the test runs.
    u.setValue(QStringLiteral("vdal"), QDate(2000, 1, 1));
    u.setValue(QStringLiteral("val"), QDate(2099, 12, 31));
    QVERIFY(db.value()->insert(u));
}

void TestCardCli::commands()
{
    // One call of the program and what it must answer. The texts are looked for anywhere in their
    // channel, so a step gives only the telling part, and an empty text is found in any output and
    // checks nothing.
    struct Step
    {
        // Heads the message when the step fails.
        const char* sentence;
        const char* args;
        bool reader;
        // In this table 0 is done, 1 is refused or not found, and 2 is wrong usage.
        int code;
        const char* out; // expected in stdout
        const char* err; // expected in stderr
    };
    // The order matters, since the steps share one base. September is created first and copied to
    // November, which makes the second copy a refusal. October is stored blank, generated, then
    // deleted, and only after that is its history read. A step put in or moved can change the
    // answer of those after it.
    const Step steps[] = {
        { "a new generated card is stored",
            "card new 2019 9 --generate",
            false,
            0,
            "Scheda Lavoro Mensile 09 - 2019 creata.",
            "" },
        { "its days show with label, five slots and note", "card show 2019 9", false, 0, "02 Lu  BRUNO Elena", "" },
        { "organisation B shows as CSV",
            "card show 2019 9 --org B --format csv",
            false,
            0,
            "02 Lu,COLOMBO Francesca,MARINO Chiara,RICCI Paolo,ROMANO Luca,GRECO Davide,",
            "" },
        { "a copy of September makes November",
            "card copy 2019 9 2019 11",
            false,
            0,
            "Scheda Lavoro Mensile 11 - 2019 creata come copia di 09 - 2019.",
            "" },
        { "the copy puts the first Monday on the first Monday",
            "card show 2019 11",
            false,
            0,
            "04 Lu  BRUNO Elena",
            "" },
        { "a copy over a card already there is refused",
            "card copy 2019 9 2019 11",
            false,
            1,
            "",
            "Scheda Lavoro Mensile 11 - 2019 già presente: la copia crea solo schede nuove." },
        { "a copy from a month without a card is refused",
            "card copy 2018 1 2019 12",
            false,
            1,
            "",
            "Scheda Lavoro Mensile 01 - 2018 non presente: nulla da copiare." },
        { "a user without the insertion right cannot copy",
            "card copy 2019 9 2020 1",
            true,
            1,
            "",
            "Inserimento Dati" },
        { "a thirteenth month to copy to is wrong usage",
            "card copy 2019 9 2019 13",
            false,
            2,
            "",
            "il mese da 1 a 12" },
        { "the check of a card lists what to look at, one a line",
            "card check 2019 9 --format csv",
            true,
            0,
            "Giorno,Organizzazione,Turno,Turnista,Problema\n",
            "" },
        { "the check as text ends with the count",
            "card check 2019 9",
            true,
            0,
            "sulla Scheda Lavoro Mensile 09 - 2019.",
            "" },
        { "the check of a month without card fails", "card check 2018 1", false, 1, "", "non presente" },
        { "a second card of the month is refused",
            "card new 2019 9",
            false,
            1,
            "",
            "Scheda Lavoro Mensile già presente." },
        { "a blank card of another month is stored", "card new 2019 10", false, 0, "creata", "" },
        { "the list names both cards", "card list", false, 0, "10 - 2019\tmodificata da AMMINISTRATORE", "" },
        { "a user without the insertion right is refused", "card new 2019 11", true, 1, "", "Inserimento Dati" },
        { "a user without the modification right cannot generate",
            "card generate 2019 10",
            true,
            1,
            "",
            "Variazione Dati" },
        { "a user without the deletion right cannot delete", "card delete 2019 10", true, 1, "", "Eliminazione" },
        { "a user who may only look can list", "card list", true, 0, "09 - 2019", "" },
        { "the generation fills the blank card", "card generate 2019 10", false, 0, "Turni generati", "" },
        { "the generated card shows its turns", "card show 2019 10", false, 0, "01 Ma  ROSSI Mario", "" },
        { "the generation counts as a save", "card list", false, 0, "10 - 2019\tmodificata da AMMINISTRATORE il", "" },
        { "the deletion removes the card", "card delete 2019 10", false, 0, "eliminata", "" },
        { "a deleted card is not there to show", "card show 2019 10", false, 1, "", "non presente" },
        { "the deleted card keeps the history of its generation",
            "card history 2019 10 --format csv",
            false,
            0,
            ",01-10-2019,Mattino Guardia,,ROSSI Mario",
            "" },
        { "its history ends with the deletion, by whom", "card history 2019 10", true, 0, "\tAMMINISTRATORE\t", "" },
        { "the deletion is one row", "card history 2019 10", true, 0, "\tEliminazione\t\t\t\t\t\n", "" },
        { "a month never stored has no history", "card history 2018 1", false, 0, "Nessuna modifica registrata", "" },
        { "a thirteenth month is wrong usage", "card show 2019 13", false, 2, "", "mese" },
        { "a wrong format is wrong usage", "card show 2019 9 --format xml", false, 2, "", "--format" },
        { "year 0 is refused for a new card", "card new 0 9", false, 2, "", "l'anno va da 1 a 9999" },
        { "year 0 is refused for showing", "card show 0 9", false, 2, "", "l'anno va da 1 a 9999" },
        { "year 0 is refused for the generation", "card generate 0 9", false, 2, "", "l'anno va da 1 a 9999" },
        { "year 0 is refused for the deletion", "card delete 0 9", false, 2, "", "l'anno va da 1 a 9999" },
        { "a year of five digits is refused", "card new 10000 1", false, 2, "", "l'anno va da 1 a 9999" },
    };
    for (const Step& s : steps) {
        // Splits at each single space, so no argument in the table can hold one: "card new 2019 9
        // --generate" becomes five arguments.
        const QStringList args = QString::fromLatin1(s.args).split(QLatin1Char(' '));
        const Run r = run(args,
            s.reader ? m_readerPw : m_adminPw,
            s.reader ? QStringLiteral("LETTORE") : QStringLiteral("AMMINISTRATORE"));
        // Carries both channels, so a failure shows what the program really said. The first
        // failure ends the function, and the steps that build on it are not tried.
        const QByteArray what = QByteArray(s.sentence) + ": " + r.out.toUtf8() + r.err.toUtf8();
        QVERIFY2(r.code == s.code, what.constData());
        // The expected texts hold accented letters, as in "già presente", and are read as UTF-8
        // like the program's output.
        QVERIFY2(r.out.contains(QString::fromUtf8(s.out)), what.constData());
        QVERIFY2(r.err.contains(QString::fromUtf8(s.err)), what.constData());
    }
    const Run list = run({ QStringLiteral("card"), QStringLiteral("list") }, m_adminPw);
    QVERIFY(list.out.contains(QStringLiteral("09 - 2019\tmodificata da AMMINISTRATORE")));
    // A line names the month, the author and time of the latest save, and the number of saves.
    const QRegularExpression line(QStringLiteral("^09 - 2019\tmodificata da AMMINISTRATORE il "
                                                 "\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d [AP]M\t1 registrazioni$"),
        QRegularExpression::MultilineOption);
    // Multiline lets ^ and $ match at each line of the list, so the September line is checked from
    // end to end. Its count is still 1: being copied, shown and checked, and the refused second
    // creation, are not saves.
    QVERIFY2(line.match(list.out).hasMatch(), qPrintable(list.out));
    // October was deleted by the steps, so its history remains but its line in the list does not.
    QVERIFY(!list.out.contains(QStringLiteral("10 - 2019")));
}

void TestCardCli::aNoteOfSeveralLinesIsOneLineOfHistory()
{
    auto db = Database::openInfoBase(Location::fromIbpath(QString(), m_home.path()).value());
    QVERIFY(db);
    // The cursors, the arrays and the labels are declared before the card that is built on them,
    // so they are destroyed after it.
    Cursor monthcrd(*db.value(), QStringLiteral("monthcrd"));
    Cursor employee(*db.value(), QStringLiteral("employee"));
    QVERIFY(monthcrd.open(QStringLiteral("v1")));
    QVERIFY(employee.open(QStringLiteral("v1")));
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard card(*db.value(), monthcrd, employee, wt, wtk, dd);
    card.user = QStringLiteral("AMMINISTRATORE");
    QVERIFY(card.load());
    QVERIFY(card.beginNew(QDate(2021, 5, 1)));
    // The note holds the two characters that the text history uses itself: the line end between
    // rows and the tab between columns.
    QVERIFY(card.setNote(QStringLiteral("riga uno\nriga\tdue")));
    // The history is read by another process, so the card has to be in the base by the time
    // confirm returns.
    QVERIFY(card.confirm(QDateTime(QDate(2021, 5, 1), QTime(8, 0))));

    const Run r = run(
        { QStringLiteral("card"), QStringLiteral("history"), QStringLiteral("2021"), QStringLiteral("5") }, m_adminPw);
    QCOMPARE(r.code, 0);
    // Skipping empty parts drops the piece after the last line end. Were the note's own line end
    // printed as it is, there would be four lines instead of three.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3); // the headings, the creation, the note
    // The line end becomes " / " and the tab a space, so the note stays in one column. The two
    // tabs before it enclose an empty column.
    QVERIFY2(lines.last().endsWith(QStringLiteral("\tNota della scheda\t\triga uno / riga due")), qPrintable(r.out));
}

// The list shows the stamp of the latest save as it was stored, whatever the zone this station runs
// in: a time that this zone skips at its spring change included. (Zones ahead of this machine's:
// the demo's administrator is valid from its own today.)
void TestCardCli::theListShowsEachStampAsStored_data()
{
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Four zones with three stamps each make twelve rows.
    for (const char* tz : { "", "UTC", "Europe/Rome", "Australia/Sydney" }) {
        // The empty zone needs a word of its own in the row's name; run() takes the variable away
        // for it.
        const QByteArray zone = *tz ? QByteArray(tz) : QByteArray("unset");
        QTest::newRow((zone + " morning").constData())
            << QString::fromLatin1(tz) << QStringLiteral("2021-05-01T08:00:00")
            << QStringLiteral("01-05-2021 08:00:00 AM");
        // On that night Rome's clocks go from 02:00 to 03:00, so 02:30 does not exist there. A
        // stamp taken through local time would come out moved.
        QTest::newRow((zone + " Rome's skipped hour").constData()) << QString::fromLatin1(
            tz) << QStringLiteral("2024-03-31T02:30:00") << QStringLiteral("31-03-2024 02:30:00 AM");
        // The same for Sydney, where 02:15 is skipped on 6 October 2024.
        QTest::newRow((zone + " Sydney's skipped hour").constData()) << QString::fromLatin1(
            tz) << QStringLiteral("2024-10-06T02:15:00") << QStringLiteral("06-10-2024 02:15:00 AM");
    }
}

void TestCardCli::theListShowsEachStampAsStored()
{
    QFETCH(QString, tz);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    {
        // Everything opened in this block is local to it and gone before the program starts.
        auto db = Database::openInfoBase(Location::fromIbpath(QString(), m_home.path()).value());
        QVERIFY(db);
        auto exists
            = db.value()->scalar(QStringLiteral("SELECT COUNT(*) FROM monthcrd WHERE anno = 2022 AND mese = 3"));
        QVERIFY(exists);
        // The rows share one base: the first to run stores the card of March 2022, and the later
        // ones find it and change only its stamp.
        if (exists.value().toInt() == 0) {
            Cursor monthcrd(*db.value(), QStringLiteral("monthcrd"));
            Cursor employee(*db.value(), QStringLiteral("employee"));
            QVERIFY(monthcrd.open(QStringLiteral("v1")));
            QVERIFY(employee.open(QStringLiteral("v1")));
            DayArray wt, wtk;
            DayLabels dd {};
            Workcard card(*db.value(), monthcrd, employee, wt, wtk, dd);
            card.user = QStringLiteral("AMMINISTRATORE");
            QVERIFY(card.load());
            QVERIFY(card.beginNew(QDate(2022, 3, 1)));
            QVERIFY(card.confirm(QDateTime(QDate(2022, 3, 1), QTime(8, 0))));
        }
        // Writes the text of the stamp straight into the column, past Workcard, so the list has to
        // show exactly these digits. It replaces the time given to confirm.
        QVERIFY(db.value()->exec(
            QStringLiteral("UPDATE monthcrd SET modify = ? WHERE anno = 2022 AND mese = 3"), { stored }));
    }
    const Run list
        = run({ QStringLiteral("card"), QStringLiteral("list") }, m_adminPw, QStringLiteral("AMMINISTRATORE"), tz);
    QCOMPARE(list.code, 0);
    // The tab at the end closes the stamp, so nothing can follow AM unnoticed. Stored
    // "2024-03-31T02:30:00" must read "31-03-2024 02:30:00 AM" in each zone.
    const QString line = QStringLiteral("03 - 2022\tmodificata da AMMINISTRATORE il %1\t").arg(shown);
    QVERIFY2(list.out.contains(line), qPrintable(list.out));
}

// Makes a main with a QCoreApplication, so the test needs no display. The moc file is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestCardCli)
#include "tst_cardcli.moc"

/*
 * Closes, reopens and edits two months of a demo base by running brivo-cli, then compares exit
 * codes, printed text and stored rows. initTestCase makes the base, the users and one closed
 * month; run() sends a command under one of those users, while base() opens the same base directly
 * to read or alter what was stored. The slots share one home folder, and Qt Test runs them in
 * declaration order, so later ones start from what earlier ones left. September 2019 goes from
 * version 1 to 3 and October gets one version: an extra close or a moved slot changes the numbers
 * expected further on.
 */
#include "access/PasswordHash.h"
#include "access/Rights.h"
#include "common/CliRun.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "infobase/Schema.h"
#include "roster/CardVersions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Compared with the whole of stderr, plus a newline, so a refusal that prints anything more fails
// too.
const QString kClosed = u"Il mese è chiuso: riaprirlo con brivo-cli card reopen"_s;
}

// The close of a month through brivo-cli, on the demo base: who may close it, every command that
// would change a closed card refused alike, and the archived files written back byte for byte.
class TestCliClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWriteOfAClosedCardIsRefused_data();
    void everyWriteOfAClosedCardIsRefused();
    void theArchivedFilesComeBackByteForByte_data();
    void theArchivedFilesComeBackByteForByte();
    // Leaves October reopened with one damaged version in the table, which the last slot counts
    // on.
    void aDamagedFileIsNotWrittenOut();
    void theOptionLetsTheModifyRightCloseAndReopen();
    void versionsAndTheirDifferences();
    void theVersionsTravelWithTheCopyTheRestoreAndTheCheck();

private:
    // Splits the command at single spaces, so no argument may hold one, paths under m_home
    // included. Empty parts are dropped, which lets a data row without options leave nothing
    // behind. The login goes last and takes the user's password file from m_pw, so the user must
    // be one that initTestCase registered.
    CliRun run(const QString& args, const QString& user = u"AMMINISTRATORE"_s)
    {
        return runCliAt(m_home.path(),
            args.split(u' ', Qt::SkipEmptyParts)
                + QStringList { u"--user"_s, user, u"--password-file"_s, m_pw.value(user) });
    }
    // Opens a new connection that the caller owns, or gives null when the base does not open.
    // Tests that run a backup or a check afterwards reset it first.
    std::unique_ptr<Database> base()
    {
        auto db = Database::openInfoBase(Location::fromIbpath(QString(), m_home.path()).value());
        return db ? std::move(db.value()) : nullptr;
    }
    // Holds the base, the password files and the files the commands write; it is removed with the
    // test object.
    QTemporaryDir m_home;
    // From the user's name to the path of the password file, not to the password itself.
    QHash<QString, QString> m_pw;
};

void TestCliClosing::initTestCase()
{
    // Runs without a login, because the administrator's password does not exist until this command
    // prints it.
    const CliRun demo = runCliAt(m_home.path(), { u"demo"_s });
    QCOMPARE(demo.code, 0);
    const auto m = QRegularExpression(u"Password: (\\S+)"_s).match(demo.out);
    QVERIFY(m.hasMatch());
    auto db = base();
    QVERIFY(db);
    // The two rights strings differ in their second character alone, and
    // theOptionLetsTheModifyRightCloseAndReopen needs OPERATORE to have the "Variazione Dati"
    // right and LETTORE to lack it.
    for (const auto& [user, password, rights] : { std::tuple { u"AMMINISTRATORE"_s, m.captured(1), QString() },
             std::tuple { u"OPERATORE"_s, u"OPERA"_s, u"010100"_s },
             std::tuple { u"LETTORE"_s, u"LETTORE"_s, u"000100"_s } }) {
        const QString file = m_home.filePath(user + u".pw"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text reaches the disk when f is destroyed at the end of this turn of the loop,
        // before the first run() reads the file.
        f.write(password.toUtf8() + "\n");
        m_pw.insert(user, file);
        // Empty rights mark the user that demo has already made: it needs a password file but no
        // new row.
        if (rights.isEmpty())
            continue;
        Record u(&Schema::users());
        u.setValues({ { Field::uname, user },
            { Field::upass, PasswordHash::hash(password) },
            { Field::urights, Rights::stored(rights) },
            { Field::uprofile, u"OPERATORE"_s },
            { Field::vdal, QDate(2000, 1, 1) },
            { Field::val, QDate(2099, 12, 31) } });
        QVERIFY(db->insert(u));
    }
    // Both months get a generated card, but September alone is closed; October stays open as the
    // neighbour that must still accept changes and as the source of a copy.
    QCOMPARE(run(u"card new 2019 9 --generate"_s).code, 0);
    QCOMPARE(run(u"card new 2019 10 --generate"_s).code, 0);
    const CliRun closed = run(u"card close 2019 9"_s);
    QVERIFY2(closed.code == 0, qPrintable(closed.err));
    // The count of versions starts here: the later closes of September must print 2 and then
    // become 3.
    QCOMPARE(closed.out, u"Mese 09 - 2019 chiuso: versione 1.\n"_s);
}

void TestCliClosing::everyWriteOfAClosedCardIsRefused_data()
{
    QTest::addColumn<QString>("args");
    QTest::newRow("a cell set") << u"card set 2019 9 3 A 1"_s;
    QTest::newRow("a cell locked") << u"card lock 2019 9 3 A 1"_s;
    QTest::newRow("a cell unlocked") << u"card unlock 2019 9 3 A 1"_s;
    // The option makes this a write. The same command without it is a read and succeeds on the
    // closed card in the test below.
    QTest::newRow("the plan applied") << u"card plan 2019 9 --apply"_s;
    QTest::newRow("the generation") << u"card generate 2019 9"_s;
    QTest::newRow("the deletion") << u"card delete 2019 9"_s;
    // The closed month is the destination here; October is just read.
    QTest::newRow("a copy onto it") << u"card copy 2019 10 2019 9"_s;
    // The month already has a card, yet the answer expected is that it is closed, the same as for
    // the other rows.
    QTest::newRow("a new card of the month") << u"card new 2019 9"_s;
}

void TestCliClosing::everyWriteOfAClosedCardIsRefused()
{
    QFETCH(QString, args);
    // The card and its history are both taken before the command, so the comparison afterwards
    // also shows that a refused command leaves no entry in the history.
    const QString before = run(u"card show 2019 9 --format csv"_s).out;
    const QString history = run(u"card history 2019 9"_s).out;
    const CliRun r = run(args);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, kClosed + u'\n');
    QCOMPARE(run(u"card show 2019 9 --format csv"_s).out, before);
    QCOMPARE(run(u"card history 2019 9"_s).out, history);
    // The card's reads and the month next to it go on as before.
    QCOMPARE(run(u"card plan 2019 9"_s).code, 0);
    // This runs once per data row, so from the second row on it sets the cell to the value it
    // already has, and that must succeed as well.
    QCOMPARE(run(u"card set 2019 10 3 A 1"_s).code, 0);
}

void TestCliClosing::theArchivedFilesComeBackByteForByte_data()
{
    // A row pairs the options of the command with the field that stores the file and the field
    // that stores its SHA-256, so a file taken from the wrong field fails both comparisons.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("hash");
    QTest::newRow("the worksheet, by default of organisation A") << QString() << Field::pdf_a << Field::sha_a;
    QTest::newRow("the worksheet of organisation B") << u"--org B"_s << Field::pdf_b << Field::sha_b;
    QTest::newRow("the hours of the month") << u"--file hours"_s << Field::pdf_ore << Field::sha_ore;
}

void TestCliClosing::theArchivedFilesComeBackByteForByte()
{
    QFETCH(QString, options);
    QFETCH(QString, file);
    QFETCH(QString, hash);
    const QString out = m_home.filePath(u"versione.pdf"_s);
    // Without this the file written for the row before could pass for this one's.
    QFile::remove(out);
    const CliRun r = run(u"card version-file 2019 9 1 --output %1 %2"_s.arg(out, options));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    auto db = base();
    const auto rows = db->selectAll(Table::card_version);
    QVERIFY(rows);
    // The first row is September's version 1 because no other version exists yet: October is
    // closed for the first time in the next slot.
    const Record& v = rows.value().first();
    // The base keeps the file as Base64 text, so it is decoded before the comparison with the
    // bytes on disk.
    QCOMPARE(bytes, QByteArray::fromBase64(v.text(file).toLatin1()));
    QVERIFY(bytes.startsWith("%PDF-"));
    // toHex gives lower-case digits, and the stored hash must be written the same way to match.
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()), v.trimmed(hash));

    // Never onto the base, not even through a link that leads to it.
    const QString link = m_home.filePath(u"collegamento.pdf"_s);
    // QFile::link does not overwrite, so the link made for the row before has to go first.
    QFile::remove(link);
    QVERIFY(QFile::link(m_home.filePath(u"INFOBASE.sqlite"_s), link));
    // QVERIFY cannot return from a lambda that gives a value. A file that does not open yields an
    // empty array instead, which can never equal the 32-byte digest computed at the end.
    const QByteArray baseBefore = [&] {
        QFile f(m_home.filePath(u"INFOBASE.sqlite"_s));
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "";
    }();
    // The output path is a link with a harmless name, so the refusal has to come from where it
    // leads. The digest covers the whole file: the refused command must not have written anything
    // else to the base either.
    const CliRun refused = run(u"card version-file 2019 9 1 --output %1 %2"_s.arg(link, options));
    QCOMPARE(refused.code, 1);
    QFile f(m_home.filePath(u"INFOBASE.sqlite"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), baseBefore);
}

void TestCliClosing::aDamagedFileIsNotWrittenOut()
{
    // Versions are numbered by month, so this is October's version 1 although September already
    // has one.
    QCOMPARE(run(u"card close 2019 10"_s).code, 0);
    auto db = base();
    auto rows = db->selectAll(Table::card_version);
    QVERIFY(rows);
    Record october;
    // The table now holds versions of both months, so the row is picked by its month and not by
    // its position.
    for (const Record& r : rows.value()) {
        if (r.integer(Field::mese) == 10)
            october = r;
    }
    QByteArray bytes = QByteArray::fromBase64(october.text(Field::pdf_a).toLatin1());
    // One flipped bit, 200 bytes in, keeps the length and the "%PDF-" start as they were. The
    // stored hash, which the update below leaves alone, is what no longer agrees.
    bytes[200] = char(bytes.at(200) ^ 0x01);
    QVERIFY(db->exec(u"UPDATE %1 SET %2 = ? WHERE id = ?"_s.arg(Table::card_version, Field::pdf_a),
        { QString::fromLatin1(bytes.toBase64()), october.id() }));
    const QString out = m_home.filePath(u"danneggiato.pdf"_s);
    const CliRun r = run(u"card version-file 2019 10 1 --output %1"_s.arg(out));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(u"danneggiato"_s), qPrintable(r.err));
    // The refusal must come before the output is created: not even an empty file may stay.
    QVERIFY(!QFile::exists(out));
    // The check is made for the file asked for, not for the version as a whole: the hours of the
    // same version are intact and still come out.
    QCOMPARE(run(u"card version-file 2019 10 1 --file hours --output %1"_s.arg(out)).code, 0);
    QVERIFY(run(u"card reopen 2019 10 --reason prova"_s).code == 0);
}

void TestCliClosing::theOptionLetsTheModifyRightCloseAndReopen()
{
    const QString onlyAdministrator = u"Chiusura e riapertura dei mesi riservate all'utente AMMINISTRATORE.\n"_s;
    // OPERATORE may modify data, but until the option is set that is not enough to reopen a month.
    QCOMPARE(run(u"card reopen 2019 9 --reason correzione"_s, u"OPERATORE"_s).err, onlyAdministrator);
    // The option is the administrator's: the modify right never grants itself the close.
    const CliRun granted = run(u"options set chiusura 1"_s, u"OPERATORE"_s);
    QCOMPARE(granted.code, 1);
    QCOMPARE(granted.err, u"Chiusura dei Mesi: solo l'utente AMMINISTRATORE decide chi chiude i mesi.\n"_s);
    QCOMPARE(run(u"options set chiusura 1"_s).code, 0);
    // The value 1 is listed in words, between the option's name and its title.
    QCOMPARE(run(u"options list --format csv"_s)
                 .out.contains(u"chiusura,Anche chi ha il diritto Variazione Dati,Chiusura dei Mesi\n"_s),
        true);
    // With the option on, the modify right is still required, and the message names the missing
    // right instead of the administrator.
    const CliRun reader = run(u"card reopen 2019 9 --reason correzione"_s, u"LETTORE"_s);
    QCOMPARE(reader.code, 1);
    QCOMPARE(reader.err, u"Operazione non consentita: l'utente LETTORE non ha il diritto \"Variazione Dati\".\n"_s);
    const CliRun reopened = run(u"card reopen 2019 9 --reason correzione"_s, u"OPERATORE"_s);
    QVERIFY2(reopened.code == 0, qPrintable(reopened.err));
    // The reason is the last column of the history; the tabs before it enclose columns that a
    // reopening leaves empty.
    QVERIFY(run(u"card history 2019 9"_s).out.contains(u"Riapertura\t\t\t\t\tcorrezione"_s));
    // Nothing was changed between the reopening and this close, so version 2 holds the same cells
    // as version 1. The next slot relies on that when it expects no differences between them.
    QCOMPARE(run(u"card close 2019 9"_s, u"OPERATORE"_s).out, u"Mese 09 - 2019 chiuso: versione 2.\n"_s);
    // Taking the option back must work at once, for a user who closed the month a moment ago.
    QCOMPARE(run(u"options set chiusura 0"_s).code, 0);
    QCOMPARE(run(u"card reopen 2019 9 --reason ancora"_s, u"OPERATORE"_s).err, onlyAdministrator);
}

void TestCliClosing::versionsAndTheirDifferences()
{
    QCOMPARE(run(u"card reopen 2019 9 --reason turno"_s).code, 0);
    QCOMPARE(run(u"card set 2019 9 5 B 3"_s).code, 0); // the night guard of the 5th emptied
    QCOMPARE(run(u"card close 2019 9"_s).code, 0);
    const QStringList versions = run(u"card versions 2019 9 --format csv"_s).out.split(u'\n', Qt::SkipEmptyParts);
    // One heading and three versions: 1 from initTestCase, 2 closed by OPERATORE in the slot
    // before, 3 closed just above.
    QCOMPARE(versions.size(), 4);
    QCOMPARE(versions.first(), u"Versione,Chiusa da,Stazione,Il,Stato"_s);
    QVERIFY(versions.at(1).startsWith(u"1,AMMINISTRATORE,"_s) && versions.at(1).endsWith(u",Riaperta"_s));
    QVERIFY(versions.at(2).startsWith(u"2,OPERATORE,"_s));
    QVERIFY(versions.at(3).startsWith(u"3,AMMINISTRATORE,"_s) && versions.at(3).endsWith(u",Chiusa"_s));

    const QStringList diff = run(u"card diff 2019 9 2 3 --format csv"_s).out.split(u'\n', Qt::SkipEmptyParts);
    // The CSV carries no closing count, so two lines mean the heading and a single changed cell.
    QCOMPARE(diff.size(), 2);
    QCOMPARE(diff.first(), u"Giorno,Organizzazione,Turno,V1,V2"_s);
    // V1 and V2 stand for the two versions asked for, here 2 and 3. The pattern wants text in the
    // fourth column and nothing after the last comma: a name was there and the cell is now empty.
    QVERIFY2(QRegularExpression(u"^05-09-2019,[^,]+,Notte Guardia,[^,]+,$"_s).match(diff.at(1)).hasMatch(),
        qPrintable(diff.at(1)));
    // Equal versions are not an error: the heading is still printed, followed by the count of
    // zero.
    QCOMPARE(run(u"card diff 2019 9 1 2"_s).out,
        u"Giorno\tOrganizzazione\tTurno\tV1\tV2\n"
        u"0 celle diverse fra la versione 1 e la versione 2 del mese "
        u"09 - 2019.\n"_s);
    const CliRun missing = run(u"card diff 2019 9 1 9"_s);
    QCOMPARE(missing.code, 1);
    QCOMPARE(missing.err, u"Versione 9 del mese 09 - 2019 non presente.\n"_s);
}

void TestCliClosing::theVersionsTravelWithTheCopyTheRestoreAndTheCheck()
{
    // Counts the versions of both months, or gives -1 as soon as one cannot be read or a file is
    // not in the state expected of it.
    const auto whole = [](const Database& db) {
        int versions = 0;
        for (int month : { 9, 10 }) {
            const auto list = CardVersions::list(db, 2019, month);
            if (!list)
                return -1;
            for (const CardVersions::Version& v : list.value()) {
                auto row = CardVersions::read(db, 2019, month, v.versione);
                // October's worksheet A was damaged on purpose: it stays damaged, never mended.
                const bool damaged = month == 10 && v.versione == 1;
                // The comparison works both ways: a sound worksheet A must be readable and the
                // damaged one must not be. If damaged is true and the file reads, true == true
                // makes the whole count fail.
                if (!row || bool(CardVersions::file(row.value(), CardVersions::File::WorksheetA)) == damaged
                    || !CardVersions::file(row.value(), CardVersions::File::WorksheetB)
                    || !CardVersions::file(row.value(), CardVersions::File::Hours))
                    return -1;
                ++versions;
            }
        }
        return versions;
    };
    auto db = base();
    const int kept = whole(*db);
    // Three versions of September and one of October.
    QCOMPARE(kept, 4);
    // The connection is closed before the backup, the restore and the check work on the base.
    db.reset();

    const QString copy = m_home.filePath(u"copia"_s);
    const CliRun backup = run(u"backup --to %1"_s.arg(copy));
    QVERIFY2(backup.code == 0, qPrintable(backup.err));
    const QString fresh = m_home.filePath(u"ripristinata"_s);
    const CliRun restore = run(u"restore --from %1 --infobase %2"_s.arg(copy, fresh));
    QVERIFY2(restore.code == 0, qPrintable(restore.out + restore.err));
    auto restored = Database::openInfoBase(Location::fromIbpath(fresh, m_home.path()).value());
    QVERIFY2(restored, qPrintable(restored.message()));
    // The same count in the restored base means that the damaged worksheet was carried over as it
    // stood and did not stop the copy.
    QCOMPARE(whole(*restored.value()), kept);
    restored.value().reset();

    // The check must end with 0 although one stored file is damaged, and the count after it shows
    // that it changed none of the versions.
    const CliRun check = run(u"check"_s);
    QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
    db = base();
    QCOMPARE(whole(*db), kept);
    QVERIFY(CardVersions::isClosed(*db, 2019, 9).value());
}

QTEST_GUILESS_MAIN(TestCliClosing)
#include "tst_cli_closing.moc"

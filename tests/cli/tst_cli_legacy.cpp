/*
 * Builds a folder of old DBF tables, brings it into new bases with import-legacy and compares the
 * stored rows with what the tables held. makeBase turns an empty test base into a Site with an
 * administrator, Site::run sends commands to it, and rowsOf takes a snapshot of the data as text,
 * so that two moments or two bases can be compared. The imports are also refused, repeated,
 * exported and read again. Most tests repeat for the backends that TestInfoBase names; the source
 * folder is made once and shared, except where a test has to damage it.
 */
#include "access/Authentication.h"
#include "archives/HolidayYears.h"
#include "common/LegacyFixture.h"
#include "common/TestInfoBase.h"
#include "infobase/Schema.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// cli() fills it by position, so the order of the members matters.
struct Run
{
    int code;
    QString out;
    QString err;
};

Run cli(const QString& home, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BRIVO_CLI_PATH), QStringList { QStringLiteral("--home"), home } + args);
    // Closes the program's stdin, so a question asked there meets the end of input instead of
    // waiting for an answer.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

// A base made by init, with its administrator logging in from pw.txt of the program folder.
struct Site
{
    // The Site owns its base; home and pw are paths taken from it, so they are set again whenever
    // makeBase puts another base here.
    std::unique_ptr<TestInfoBase> ib;
    QString home;
    QString pw;
    QStringList login() const
    {
        return { QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw };
    }
    // The login is added after the arguments. A test that needs another user, or none, calls cli()
    // directly.
    Run run(const QStringList& args) const { return cli(home, args + login()); }
};

// Takes over the empty base, writes the password file and runs init. When it gives false because
// the file could not be written, why is left as it was; after init it holds stderr, whatever the
// outcome.
bool makeBase(Site& s, std::unique_ptr<TestInfoBase> ib, QString* why)
{
    s.ib = std::move(ib);
    s.home = s.ib->programFolder();
    s.pw = QDir(s.home).filePath(QStringLiteral("pw.txt"));
    QFile f(s.pw);
    if (!f.open(QIODevice::WriteOnly) || f.write("Chiave-Di-Prova-1\n") <= 0)
        return false;
    // Closed by hand because init reads the file while f is still in scope.
    f.close();
    // No login here: the administrator comes into being with this command.
    const Run r = cli(s.home,
        { QStringLiteral("init"),
            QStringLiteral("--infobase"),
            s.ib->ibpath(),
            QStringLiteral("--admin-password-file"),
            s.pw });
    *why = r.err;
    return r.code == 0;
}

// Every row of the five tables, deleted ones too, as text; the base's own administrator and the
// base's name for its calendars are each base's own.
QStringList rowsOf(const Database& db)
{
    QStringList out;
    for (const QString& table : { Table::USERS, Table::gmemory, Table::lmh, Table::monthcrd, Table::employee }) {
        const TableDef& def = *Schema::find(table);
        QSqlQuery q(db.sql());
        // Plain SQL, because selectAll leaves deleted rows out. The order by id makes the lists
        // comparable line by line.
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(Database::quoted(table)));
        while (q.next()) {
            // The table and the deleted flag come first, so a row that merely changed from live to
            // deleted makes the lists differ.
            QStringList cells { table, q.value(QStringLiteral("deleted")).toString() };
            for (const FieldDef& f : def.fields()) {
                if (f.name == QLatin1String("baseid"))
                    continue;
                // The backends may return the same value in different forms; it is first brought
                // to the field's type and then written out, dates in ISO form, so equal values
                // give equal text.
                const QVariant v = Database::fromStorage(f.type, q.value(f.name));
                cells << f.name + QLatin1Char('=')
                        + (f.type == FieldType::DateTime    ? v.toDateTime().toString(Qt::ISODate)
                                : f.type == FieldType::Date ? v.toDate().toString(Qt::ISODate)
                                                            : v.toString());
            }
            // Tested after the cells are built, by user name: this skips the administrator's whole
            // row, while the baseid above is a single field left out.
            if (table == Table::USERS && q.value(QStringLiteral("uname")).toString() == QLatin1String("AMMINISTRATORE"))
                continue;
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Counts deleted rows too, unlike Database::count. The condition is put into the statement as it
// is, so it must include its own WHERE.
qint64 rawCount(const Database& db, const QString& table, const QString& where = {})
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(Database::quoted(table), where))
        .value()
        .toLongLong();
}

} // namespace

class TestCliLegacy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(LegacyFixture::makeSite(m_site.path(), &why), qPrintable(why));
    }

    // Gives one row for each backend. Qt Test does not run a slot whose name ends in _data as a
    // test, so this can be shared by the functions below.
    void backends_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString& b : TestInfoBase::backends())
            QTest::newRow(qPrintable(b)) << b;
    }

    // Qt Test finds the data by the test's name, so each test needs a function of its own even
    // when it just passes the call on.
    void importsTheSite_data() { backends_data(); }
    void importsTheSite()
    {
        QFETCH(QString, backend);
        BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
        Site s;
        QString why;
        QVERIFY2(makeBase(s, std::move(ib), &why), qPrintable(why));
        const Run r = s.run({ QStringLiteral("import-legacy"), m_site.path() });
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        // The deleted card counts among the three imported: it is carried over with its mark and
        // not dropped.
        QVERIFY2(r.out.contains(QStringLiteral("monthcrd: 3 letti, 3 importati (1 cancellati), 0 rifiutati")),
            qPrintable(r.out));

        auto db = s.ib->connect();
        // The older digest comes over as it was: that user is renewed by the administrator.
        auto users = db->selectAll(Table::USERS).value();
        // The administrator made by init and the imported ROSSI. The third row is deleted, so it
        // appears in the raw count alone.
        QCOMPARE(users.size(), 2);
        const Record& rossi = users.at(1);
        QCOMPARE(rossi.text(Field::upass), QStringLiteral("4321"));
        QCOMPARE(rossi.text(Field::luname), QStringLiteral("NICCOLÒ ROSSI"));
        // An empty date in the old table must arrive as no date, not as some default day.
        QVERIFY(!rossi.date(Field::val).isValid());
        QCOMPARE(rossi.date(Field::udata), QDate(2011, 2, 3));
        QCOMPARE(rawCount(*db, Table::USERS, QStringLiteral("WHERE deleted = 1")), 1);
        // Called through cli() because Site::run would add the administrator's login to that of
        // ROSSI.
        const Run refused = cli(s.home,
            { QStringLiteral("card"),
                QStringLiteral("list"),
                QStringLiteral("--user"),
                QStringLiteral("ROSSI"),
                QStringLiteral("--password-file"),
                s.pw });
        QCOMPARE(refused.code, 1);

        auto cards = db->selectAll(Table::monthcrd, QStringLiteral("v1")).value();
        QCOMPARE(cards.size(), 2);
        const Record& jan = cards.at(0);
        QCOMPARE(jan.integer(Field::mese), 1);
        const QString g01 = jan.text(Schema::dayField(QLatin1Char('g'), 1));
        // The day's text keeps its full width, blanks included, since names are found by position:
        // one starts at 0 and another at 159. Trimming or shifting it would move people to other
        // places of the card.
        QCOMPARE(g01.size(), 254);
        QCOMPARE(g01.left(12), QStringLiteral("BIANCHI ANNA"));
        // Takes characters 159 to 171. The accented letter counts as one, so a wrong character set
        // would change both the text and the length.
        QCOMPARE(g01.mid(159, 13), QStringLiteral("ROSSI NICCOLÒ"));
        QCOMPARE(jan.text(Schema::dayField(QLatin1Char('k'), 2)).mid(119, 12), QStringLiteral("BIANCHI ANNA"));
        // The note must keep its line break as well as its accents.
        QCOMPARE(jan.text(Field::annota), QStringLiteral("Nota della scheda\nsu due righe, con è e à."));
        QCOMPARE(jan.dateTime(Field::modify), QDateTime(QDate(2011, 1, 5), QTime(18, 45, 30)));
        QCOMPARE(jan.integer(Field::howmany), 3);
        QVERIFY(!cards.at(1).dateTime(Field::created).isValid());
        // Two cards are live in the list above and one is deleted, which makes the three that the
        // import reported.
        QCOMPARE(rawCount(*db, Table::monthcrd, QStringLiteral("WHERE deleted = 1")), 1);

        auto workers = db->selectAll(Table::employee).value();
        QCOMPARE(workers.size(), 2);
        QCOMPARE(workers.at(0).text(Field::annota), QStringLiteral("Note di Anna: è brava."));
        QCOMPARE(workers.at(0).text(QStringLiteral("wd01")), QStringLiteral("MATTINA GUARDIA"));
        QCOMPARE(workers.at(1).integer(Field::escludi), 1);

        auto options = db->selectAll(Table::gmemory).value();
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.first().text(Field::orga01), QStringLiteral("Poliambulatorio Città"));
        QCOMPARE(options.first().number(Field::h_notg), 2.75);
        QCOMPARE(options.first().trimmed(QStringLiteral("baseid")).size(), 32); // the base's own stays

        // The imported years are filled: their national holidays do not come again.
        QVERIFY(HolidayYears::isFilled(*db, 2011).value());
        QVERIFY(HolidayYears::isFilled(*db, 2010).value());
        // Zero holidays added, although the year was imported and never filled by the program
        // itself; the count below confirms that the two imported ones are still alone.
        QCOMPARE(HolidayYears::fillYear(*db, 2011).value(), 0);
        QCOMPARE(db->count(Table::lmh).value(), 2);
    }

    void aFilledBaseNeedsReplace_data() { backends_data(); }
    void aFilledBaseNeedsReplace()
    {
        QFETCH(QString, backend);
        BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
        Site s;
        QString why;
        QVERIFY2(makeBase(s, std::move(ib), &why), qPrintable(why));
        QCOMPARE(s.run({ QStringLiteral("import-legacy"), m_site.path() }).code, 0);
        auto db = s.ib->connect();
        const QStringList before = rowsOf(*db);
        // The same import again, now on a base with data: it has to stop and point to --replace.
        const Run again = s.run({ QStringLiteral("import-legacy"), m_site.path() });
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains(QStringLiteral("usare --replace")), qPrintable(again.err));
        QCOMPARE(rowsOf(*db), before);
        const Run replaced = s.run({ QStringLiteral("import-legacy"), m_site.path(), QStringLiteral("--replace") });
        QVERIFY2(replaced.code == 0, qPrintable(replaced.err));
        // Replacing with the same source gives the same rows. Had they been added to the old ones,
        // the list would be twice as long.
        QCOMPARE(rowsOf(*db), before);
    }

    void refusedFilesStoreNothing_data()
    {
        // A row carries a function that spoils one file in a folder of its own, and the message
        // expected for it.
        QTest::addColumn<std::function<bool(const QString&)>>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("month 13") << std::function([](const QString& folder) {
            const QString f = QDir(folder).filePath(QStringLiteral("monthcrd.dbf"));
            int header = 0, length = 0;
            // In a DBF file a record starts with one byte for the deletion mark. With a header of
            // 100 bytes and records of 50, record 2 starts at 150, its first field at 151 and,
            // after four characters, the month at 155.
            return LegacyFixture::layout(f, &header, &length)
                && LegacyFixture::patch(f, header + length + 1 + 4, QByteArray("13"));
        }) << QStringLiteral("  rifiutato record 2: campo MESE: 13 non è un mese");
        QTest::newRow("same code") << std::function([](const QString& folder) {
            const QString f = QDir(folder).filePath(QStringLiteral("employee.dbf"));
            int header = 0, length = 0;
            // The code is the first field, right-aligned in six characters. Record 2 gets the code
            // 1 that record 1 already has, so neither is wrong by itself and the clash is what
            // must be found.
            return LegacyFixture::layout(f, &header, &length)
                && LegacyFixture::patch(f, header + length + 1, QByteArray("     1"));
        }) << QStringLiteral("  rifiutato record 2: campo CODICE: il codice 1 è già di un altro turnista");
        QTest::newRow("truncated") << std::function([](const QString& folder) {
            QFile f(QDir(folder).filePath(QStringLiteral("lmh.dbf")));
            // Five bytes less leave the last record incomplete, while the header still announces
            // it.
            return f.resize(f.size() - 5);
        }) << QStringLiteral("lmh.dbf: il file è troncato nel record 3.");
        QTest::newRow("missing table") << std::function([](const QString& folder) {
            return QFile::remove(QDir(folder).filePath(QStringLiteral("employee.dbf")));
        }) << QStringLiteral("manca la tabella employee.DBF.");
    }

    void refusedFilesStoreNothing()
    {
        QFETCH(std::function<bool(const QString&)>, damage);
        QFETCH(QString, message);
        BRIVO_FETCH_EMPTY_INFOBASE(ib, QStringLiteral("sqlite"));
        Site s;
        QString why;
        QVERIFY2(makeBase(s, std::move(ib), &why), qPrintable(why));
        // A site of its own, because the damage would otherwise spoil the folder the other tests
        // import from.
        QTemporaryDir folder;
        QVERIFY2(LegacyFixture::makeSite(folder.path(), &why), qPrintable(why));
        QVERIFY(damage(folder.path()));
        auto db = s.ib->connect();
        const QStringList before = rowsOf(*db);
        // Counted apart because rowsOf does not cover this table: a refused import must not mark a
        // year as filled either.
        const qint64 years = rawCount(*db, Table::lmh_year);
        const Run r = s.run({ QStringLiteral("import-legacy"), folder.path() });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The bad record comes after a good one, or in one table out of several, so equal rows
        // show that what was already read was not stored.
        QCOMPARE(rowsOf(*db), before);
        QCOMPARE(rawCount(*db, Table::lmh_year), years);
    }

    void exportedFilesComeBackAsTheSameRows_data() { backends_data(); }
    void exportedFilesComeBackAsTheSameRows()
    {
        QFETCH(QString, backend);
        BRIVO_FETCH_EMPTY_INFOBASE(ib1, backend);
        BRIVO_FETCH_EMPTY_INFOBASE(ib2, backend);
        Site first, second;
        QString why;
        QVERIFY2(makeBase(first, std::move(ib1), &why), qPrintable(why));
        QVERIFY2(makeBase(second, std::move(ib2), &why), qPrintable(why));
        QCOMPARE(first.run({ QStringLiteral("import-legacy"), m_site.path() }).code, 0);

        QTemporaryDir out;
        // A name that does not exist yet inside the temporary folder; the export creates it.
        const QString folder = QDir(out.path()).filePath(QStringLiteral("vecchia"));
        const Run e = first.run({ QStringLiteral("export-legacy"), folder });
        QVERIFY2(e.code == 0, qPrintable(e.err));
        // Only into a new folder.
        const Run again = first.run({ QStringLiteral("export-legacy"), folder });
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains(QStringLiteral("non è vuota")), qPrintable(again.err));

        // python3-dbf reads what was written.
        const char* reader = R"(import json, sys
import dbf
out = {}
for name in ('USERS', 'monthcrd', 'employee'):
    t = dbf.Table(sys.argv[1] + '/' + name + '.DBF')
    t.open(dbf.READ_ONLY)
    out[name] = [[dbf.is_deleted(r)] + [r[f] if isinstance(r[f], (str, int, float)) or r[f] is None else str(r[f])
                 for f in t.field_names] for r in t]
print(json.dumps(out))
)";
        QByteArray json;
        QVERIFY2(LegacyFixture::python({ QStringLiteral("-c"), QString::fromUtf8(reader), folder }, &json, &why),
            qPrintable(why));
        const QJsonObject back = QJsonDocument::fromJson(json).object();
        const QJsonArray cards = back.value(QStringLiteral("monthcrd")).toArray();
        QCOMPARE(cards.size(), 3);
        // The export writes deleted records too, still marked as deleted.
        QCOMPARE(cards.at(2).toArray().at(0).toBool(), true);
        // Index 3 is the third field, the text of day 1, which follows the year and the month.
        QCOMPARE(cards.at(0).toArray().at(3).toString().size(), 254);
        QCOMPARE(cards.at(0).toArray().at(3).toString().mid(159, 13), QStringLiteral("ROSSI NICCOLÒ"));
        QCOMPARE(back.value(QStringLiteral("employee")).toArray().size(), 3);
        QCOMPARE(back.value(QStringLiteral("USERS")).toArray().at(1).toArray().at(3).toString().trimmed(),
            QStringLiteral("4321"));

        // The exported folder goes into the second base, so the comparison below covers the export
        // and the import together.
        const Run r = second.run({ QStringLiteral("import-legacy"), folder });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList rows1 = rowsOf(*first.ib->connect());
        QCOMPARE(rowsOf(*second.ib->connect()), rows1);
        // Two empty lists would also be equal, so the test asks for a fair number of rows.
        QVERIFY(rows1.size() > 10);
    }

    // --infobase names the base to fill; the station's own stays as it was.
    void anotherBaseByName_data() { backends_data(); }
    void anotherBaseByName()
    {
        QFETCH(QString, backend);
        // The station is on SQLite in each row and the other base is on the backend under test, so
        // the two can be of different kinds.
        BRIVO_FETCH_EMPTY_INFOBASE(ib1, QStringLiteral("sqlite"));
        BRIVO_FETCH_EMPTY_INFOBASE(ib2, backend);
        Site station, other;
        QString why;
        QVERIFY2(makeBase(station, std::move(ib1), &why), qPrintable(why));
        QVERIFY2(makeBase(other, std::move(ib2), &why), qPrintable(why));
        // The login is the station's. It fits the other base as well, because makeBase gives both
        // administrators the same password.
        const Run r = station.run(
            { QStringLiteral("import-legacy"), m_site.path(), QStringLiteral("--infobase"), other.ib->ibpath() });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The deleted card is not in this count: two of the three imported are live.
        QCOMPARE(other.ib->connect()->count(Table::monthcrd).value(), 2);
        QCOMPARE(station.ib->connect()->count(Table::monthcrd).value(), 0);
    }

    void stationSettingsComeOver()
    {
        BRIVO_FETCH_EMPTY_INFOBASE(ib, QStringLiteral("sqlite"));
        Site s;
        QString why;
        QVERIFY2(makeBase(s, std::move(ib), &why), qPrintable(why));
        // Without --station the import takes the tables of the base; this option adds the old
        // station's own file, read from the path given.
        const Run r = s.run({ QStringLiteral("import-legacy"),
            m_site.path(),
            QStringLiteral("--station"),
            QDir(m_site.path()).filePath(QStringLiteral("MEMORY.dbf")) });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The old folder is not on this station: the base in use stays.
        QVERIFY2(r.out.contains(QStringLiteral("non esiste su questa stazione")), qPrintable(r.out));
        // The station's settings are kept apart from the base, in the program folder, so they are
        // opened with a call of their own.
        auto station = Database::openStation(s.home);
        const Record memory = station.value()->selectAll(Table::MEMORY).value().first();
        QCOMPARE(memory.integer(Field::wsname), 2);
        QCOMPARE(memory.integer(Field::gsanno), 2011);
        QCOMPARE(memory.text(Field::uname), QStringLiteral("ROSSI"));
        // Both sides are made absolute paths, so a different way of writing the same folder does
        // not count as a change.
        QCOMPARE(Location::folderPath(memory.text(Field::ibpath)), QDir(s.ib->ibpath()).absolutePath());
    }

private:
    // Filled once by initTestCase and then used as the source of the imports, so a test must not
    // change what is in it.
    QTemporaryDir m_site;
};

QTEST_GUILESS_MAIN(TestCliLegacy)
#include "tst_cli_legacy.moc"

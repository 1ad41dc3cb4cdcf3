/*
 * Checks what publishing writes to a folder and what it leaves there. fill() sets the folder in
 * the options and stores three workers and four month cards; Publication::publish then makes a
 * calendar and a page for each worker, named after the worker's token, and an index for the
 * coordinator. The tests read those files back, publish again to see which are kept or removed,
 * and check that a folder holding the database is refused. Options are read again before each
 * publish, and the clock is kNow, so the months covered do not depend on the day of the run.
 */
#include "reports/Publication.h"

#include "archives/EmployeeRegistry.h"
#include "archives/WorkerTokens.h"
#include "common/IcsReadBack.h"
#include "common/TestInfoBase.h"
#include "infobase/BaseIdentity.h"
#include "infobase/Cursor.h"
#include "reports/CalendarExport.h"
#include "roster/CardStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Wednesday 10 March 2027: the calendars hold March to May, the pages March and April.
const QDateTime kNow(QDate(2027, 3, 10), QTime(10, 0));

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Three workers: ROSSI Mario with a night across the change to summer time (27 March), a morning on
// 1 April, an afternoon service at B on 15 May and a morning in June, which no calendar reaches;
// D'ANGELO <B> Anna & Co (a name and a note that HTML must not take for its own) on 5 March; BIANCHI
// Luca with no shift at all.
bool fill(Database& db, const QString& folder)
{
    Cursor g(db, Table::gmemory);
    if (!g.open().ok())
        return false;
    // Uses the options record if the base already has one and appends one otherwise, because
    // options() looks at the first record only.
    g.first();
    if (g.eof())
        g.append();
    if (!g.setValue(Field::orga, u"Clinica Sole"_s) || !g.setValue(Field::pubdir, folder) || !g.commit().ok())
        return false;
    const std::pair<const char*, const char*> workers[]
        = { { "ROSSI", "Mario" }, { "D'ANGELO <B>", "Anna & Co" }, { "BIANCHI", "Luca" } };
    // Codes follow the order of the array: 1 ROSSI, 2 D'ANGELO, 3 BIANCHI. The tests look up
    // tokens by these numbers.
    int code = 0;
    for (const auto& [surname, name] : workers) {
        Record worker(&Schema::employee());
        worker.setValue(Field::codice, ++code);
        worker.setValue(Field::tcognome, QString::fromUtf8(surname));
        worker.setValue(Field::tnome, QString::fromUtf8(name));
        if (!db.insert(worker).ok())
            return false;
    }
    Cursor cards(db, Table::monthcrd);
    if (!cards.open(u"v1"_s).ok())
        return false;
    for (int month : { 3, 4, 5, 6 }) {
        // Fresh arrays for each month, so that no shift carries over into the next card.
        DayArray wt, wtk;
        if (month == 3) {
            wt.setText(27, DayArray::NightGuard, u"ROSSI Mario"_s);
            wt.setText(5, DayArray::MorningGuard, u"D'ANGELO <B> Anna & Co"_s);
            wt.setText(5, DayArray::Note, u"Sala <2> & piano"_s);
        } else if (month == 4) {
            wt.setText(1, DayArray::MorningGuard, u"ROSSI Mario"_s);
        } else if (month == 5) {
            // wtk is B's array, and so the calendar test expects a B in the identifier of this
            // shift.
            wtk.setText(15, DayArray::AfternoonService, u"ROSSI Mario"_s);
        } else {
            wt.setText(2, DayArray::MorningGuard, u"ROSSI Mario"_s);
        }
        cards.append();
        cards.setValue(Field::anno, 2027);
        cards.setValue(Field::mese, month);
        cards.setValue(Field::howmany, 1);
        CardStore::RecordData(cards, wt, wtk);
    }
    return cards.commit().ok();
}

Record options(const Database& db)
{
    auto all = db.selectAll(Table::gmemory);
    return all && !all.value().isEmpty() ? all.value().first() : Record();
}

QString chromium()
{
    // The first of the two names found on the path wins; an empty result tells the caller that
    // neither is installed.
    for (const char* name : { "chromium", "chromium-browser" }) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

} // namespace

class TestPublication : public QObject
{
    Q_OBJECT
private slots:
    void eachWorkerGetsHisCalendarAndPage_data();
    void eachWorkerGetsHisCalendarAndPage();
    void aWorkerGoneOrGivenANewAddressLosesHisFiles_data();
    void aWorkerGoneOrGivenANewAddressLosesHisFiles();
    void refusesAFolderThatHoldsTheBase_data();
    void refusesAFolderThatHoldsTheBase();
    void withoutAFolderNothingHappens();
    void pageFitsAPhoneScreen();
};

void TestPublication::eachWorkerGetsHisCalendarAndPage_data()
{
    QTest::addColumn<QString>("backend");
    // Two tests share these rows, and so run once on each backend.
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestPublication::eachWorkerGetsHisCalendarAndPage()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    QTemporaryDir out;
    // The folder does not exist yet; publishing has to create it.
    const QString folder = out.filePath(u"pubblicati"_s);
    auto db = ib->connect();
    QVERIFY(db);
    QVERIFY(fill(*db, folder));

    auto done = Publication::publish(*db, options(*db), kNow);
    QVERIFY2(done, qPrintable(done ? QString() : done.message() + u' ' + done.error().cause));
    QCOMPARE(done.value().workers, 3);
    auto tokens = WorkerTokens::read(*db);
    QVERIFY(tokens);
    const QHash<qint64, QString> names = tokens.value();
    QCOMPARE(names.size(), 4); // the three workers and the coordinator
    // A set drops duplicates, so four entries mean that no two share a token.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 4);
    const QStringList people { u"ROSSI Mario"_s, u"D'ANGELO <B> Anna & Co"_s, u"BIANCHI Luca"_s };

    // Nothing in one worker's files leads to another's: neither his name nor his address.
    for (qint64 code = 1; code <= 3; ++code) {
        const QString token = names.value(code);
        QVERIFY2(WorkerTokens::isToken(token), qPrintable(token));
        for (const char* ext : { ".ics", ".html" }) {
            const QByteArray bytes = readAll(QDir(folder).filePath(token + QLatin1String(ext)));
            QVERIFY2(!bytes.isEmpty(), ext);
            // Starts at 0 to cover the coordinator's token, which must not show in a worker's
            // files either. Code 0 has no name in people, and people.at(other - 1) would be out of
            // range for it.
            for (qint64 other = 0; other <= 3; ++other) {
                if (other == code)
                    continue;
                QVERIFY2(!bytes.contains(names.value(other).toUtf8()), ext);
                // The name of worker 2 is left out: a page would show it escaped, so the absence
                // of the raw text would prove nothing.
                if (other > 0 && other != 2)
                    QVERIFY2(!bytes.contains(people.at(other - 1).toUtf8()), ext);
            }
        }
    }

    // ROSSI's calendar, as another parser reads it: this month and the next two, June left out,
    // the night of the time change 11 hours long.
    QString why;
    const QJsonObject rossi = IcsReadBack::readFile(QDir(folder).filePath(names.value(1) + u".ics"_s), why);
    QVERIFY2(!rossi.isEmpty(), qPrintable(why));
    auto base = BaseIdentity::of(*db);
    QVERIFY(base);
    // An event's identifier joins date, organisation, shift code and the base's identity; it holds
    // nothing that depends on when the calendar was published.
    const QStringList uids { u"20270327-A-NG-%1@brivo"_s.arg(base.value()),
        u"20270401-A-MG-%1@brivo"_s.arg(base.value()),
        u"20270515-B-PS-%1@brivo"_s.arg(base.value()) };
    const QJsonArray events = rossi.value(u"events"_s).toArray();
    // Three events for ROSSI's four shifts: 2 June is past the end of May.
    QCOMPARE(events.size(), uids.size());
    for (int i = 0; i < events.size(); ++i)
        QCOMPARE(events.at(i).toObject().value(u"uid"_s).toString(), uids.at(i));
    QCOMPARE(events.at(0).toObject().value(u"summary"_s).toString(), u"Notte Guardia - Clinica Sole"_s);
    // 20:00 at +01:00 is 19:00 UTC and 08:00 at +02:00 is 06:00 UTC, which makes the 11 hours.
    QCOMPARE(events.at(0).toObject().value(u"start"_s).toString(), u"2027-03-27T20:00:00+01:00"_s);
    QCOMPARE(events.at(0).toObject().value(u"end"_s).toString(), u"2027-03-28T08:00:00+02:00"_s);

    // The pages: the worker's own shifts in Italian, every name and note escaped, no script and
    // nothing fetched from elsewhere.
    const QString angelo = QString::fromUtf8(readAll(QDir(folder).filePath(names.value(2) + u".html"_s)));
    QVERIFY(angelo.contains(u"<h1>Turni di D'ANGELO &lt;B&gt; Anna &amp; Co</h1>"_s));
    QVERIFY(angelo.contains(u"Nota: Sala &lt;2&gt; &amp; piano"_s));
    QVERIFY(angelo.contains(u"<h2>Marzo 2027</h2>"_s));
    QVERIFY(angelo.contains(u"<h2>Aprile 2027</h2>"_s));
    QVERIFY(
        angelo.contains(u"Mattino Guardia</b> &middot; Clinica Sole<br><span class=\"time\">dalle 08:00 alle 14:00"_s));
    QVERIFY(!angelo.contains(u"Maggio"_s));
    for (const QString& html :
        { angelo, QString::fromUtf8(readAll(QDir(folder).filePath(names.value(1) + u".html"_s))) }) {
        for (const char* never : { "<script", "src=", "http:", "https:", "@import", "url(" })
            QVERIFY2(!html.contains(QLatin1String(never), Qt::CaseInsensitive), never);
    }
    // A worker without shifts still gets his files, and the page says so for the month.
    QVERIFY(QString::fromUtf8(readAll(QDir(folder).filePath(names.value(3) + u".html"_s)))
                .contains(u"Nessun turno nel mese."_s));

    // The coordinator's index links them all, from a folder whose name nobody can guess; the top of
    // the folder names nobody.
    QCOMPARE(done.value().index,
        QDir(folder).filePath(u"coordinatore-%1/indice.html"_s.arg(names.value(WorkerTokens::kCoordinator))));
    const QByteArray index = readAll(done.value().index);
    // The index sits one folder below the pages, hence the ../ in each link.
    for (qint64 code = 1; code <= 3; ++code)
        QVERIFY(index.contains("../" + names.value(code).toUtf8() + ".html"));
    QVERIFY(index.contains("D'ANGELO &lt;B&gt; Anna &amp; Co"));
    const QByteArray top = readAll(QDir(folder).filePath(u"index.html"_s));
    // readAll() gives an empty array for a missing file, and the loop below would pass on that.
    QVERIFY(!top.isEmpty());
    for (const QString& token : names)
        QVERIFY(!top.contains(token.toUtf8()));

    // Again: the same names, the same files, nothing else, and none written anew.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // Two files for each of three workers, plus index.html and the coordinator's folder: 8
    // entries.
    QCOMPARE(files.size(), 3 * 2 + 2);
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Each file is stamped 2001; one written again would carry the time of the run. The second
    // publish has a clock 60 seconds later, so a passing minute alone must not cause a rewrite.
    for (const QString& name : files) {
        QFile f(QDir(folder).filePath(name));
        if (QFileInfo(f).isFile()) {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
    }
    auto again = Publication::publish(*db, options(*db), kNow.addSecs(60));
    QVERIFY(again);
    QCOMPARE(WorkerTokens::read(*db).value(), names);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), files);
    for (const QString& name : files) {
        const QFileInfo fi(QDir(folder).filePath(name));
        if (fi.isFile())
            QVERIFY2(fi.lastModified().toUTC() == longAgo, qPrintable(name));
    }
}

void TestPublication::aWorkerGoneOrGivenANewAddressLosesHisFiles_data() { eachWorkerGetsHisCalendarAndPage_data(); }

void TestPublication::aWorkerGoneOrGivenANewAddressLosesHisFiles()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    QTemporaryDir out;
    const QString folder = out.path();
    auto db = ib->connect();
    QVERIFY(db);
    QVERIFY(fill(*db, folder));
    QVERIFY(Publication::publish(*db, options(*db), kNow));
    const QHash<qint64, QString> before = WorkerTokens::read(*db).value();
    // What the site keeps in the folder beside the publication is none of its business.
    QVERIFY(writeAll(QDir(folder).filePath(u"appunti.txt"_s), "da leggere"));
    // Named much like a published page, but its stem is no token of a worker, so it has to outlive
    // the clean-up.
    QVERIFY(writeAll(QDir(folder).filePath(u"0123abcd.html"_s), "<p>sito</p>"));
    // A station killed while it wrote a page left its part beside it; one writing now has a young one.
    const QString cut = QDir(folder).filePath(before.value(2) + u".html.Ab12Cd"_s);
    const QString writing = QDir(folder).filePath(before.value(2) + u".ics.Xy34Zw"_s);
    QVERIFY(writeAll(cut, "<html><bo"));
    QVERIFY(writeAll(writing, "BEGIN:VCAL"));
    {
        // The file must be open to set its time; the block closes it before publishing.
        QFile old(cut);
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    {
        // The registry works on the cursor, which is declared first and so outlives it; seekName()
        // has to place it on BIANCHI before removeCurrent() deletes the record.
        Cursor employee(*db, Table::employee);
        QVERIFY(employee.open(u"v2"_s));
        EmployeeRegistry registry(employee);
        QVERIFY(registry.seekName(u"BIANCHI"_s));
        QVERIFY(registry.removeCurrent());
    }
    auto renewed = WorkerTokens::renew(*db, 1);
    QVERIFY(renewed);
    QVERIFY(renewed.value() != before.value(1));
    auto done = Publication::publish(*db, options(*db), kNow);
    QVERIFY(done);
    QCOMPARE(done.value().workers, 2);
    // Five files go: BIANCHI's two, the two under ROSSI's old token and the hour-old part.
    QCOMPARE(done.value().removed, 5);
    QVERIFY(!QFileInfo::exists(cut));
    QVERIFY(QFileInfo::exists(writing));

    // True when either file is left, so a negative answer means that both are gone.
    const auto present = [&](const QString& token) {
        return QFileInfo::exists(QDir(folder).filePath(token + u".ics"_s))
            || QFileInfo::exists(QDir(folder).filePath(token + u".html"_s));
    };
    QVERIFY(!present(before.value(3)));
    QVERIFY(!present(before.value(1)));
    QVERIFY(present(renewed.value()));
    QVERIFY(present(before.value(2)));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(u"appunti.txt"_s)));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(u"0123abcd.html"_s)));
    // A new worker given the freed code later starts with an address of his own.
    QVERIFY(!WorkerTokens::read(*db).value().contains(3));
    QVERIFY(!readAll(done.value().index).contains(before.value(1).toUtf8()));
}

void TestPublication::refusesAFolderThatHoldsTheBase_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the base's own folder") << u"base"_s;
    QTest::newRow("a folder that holds the base's") << u"parent"_s;
    QTest::newRow("a link to the base's folder") << u"link"_s;
    QTest::newRow("a link to a folder that holds the base's") << u"link-to-parent"_s;
    QTest::newRow("a folder given without its full path") << u"relative"_s;
}

void TestPublication::refusesAFolderThatHoldsTheBase()
{
    QFETCH(QString, how);
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    auto db = ib->connect();
    QVERIFY(db);
    const QString baseFolder = db->location().folder;
    QTemporaryDir other;
    const QString link = other.filePath(u"collegamento"_s);
    // The link is made for every row but used only by the two link rows; it points at the base's
    // folder for "link" and at the folder above for the others.
    QVERIFY(QFile::link(how == u"link" ? baseFolder : QFileInfo(baseFolder).absolutePath(), link));
    const QString folder = how == u"base" ? baseFolder
        : how == u"parent"                ? QFileInfo(baseFolder).absolutePath()
        : how.startsWith(u"link")         ? link
                                          : u"pubblicati"_s;
    QVERIFY(fill(*db, folder));
    // Listed after fill(), so that a difference found later does not come from setting up the
    // data.
    const QStringList before = QDir(baseFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    auto done = Publication::publish(*db, options(*db), kNow);
    QVERIFY(!done);
    QCOMPARE(done.error().kind, ErrorKind::Refused);
    QCOMPARE(QDir(baseFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // After a change the refusal becomes text for the user: first that the change was kept but
    // nothing published, then the reason publish() gave. value() yields an empty string when the
    // list is shorter, and the comparison then fails instead of stopping the program.
    const QStringList told = Publication::publishAfterChange(*db, kNow);
    QCOMPARE(told.value(0), u"La modifica è registrata, ma i turni non sono stati pubblicati."_s);
    QCOMPARE(told.value(1), done.message());
}

void TestPublication::withoutAFolderNothingHappens()
{
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    auto db = ib->connect();
    QVERIFY(db);
    QVERIFY(fill(*db, QString()));
    // The row version, compared again at the end, shows whether the options record was written in
    // between.
    const qint64 version = db->scalar(u"SELECT rowversion FROM gmemory"_s).value().toLongLong();
    QCOMPARE(Publication::publishAfterChange(*db, kNow), QStringList());
    auto done = Publication::publish(*db, options(*db), kNow);
    QVERIFY(done);
    // No folder is a valid setting: publish() succeeds with off set, and publishAfterChange() has
    // nothing to tell the user.
    QVERIFY(done.value().off);
    // Not even an address is made.
    QCOMPARE(db->count(Table::worker_token).value(), qint64(0));
    QCOMPARE(db->scalar(u"SELECT rowversion FROM gmemory"_s).value().toLongLong(), version);
}

void TestPublication::pageFitsAPhoneScreen()
{
    const QString browser = chromium();
    if (browser.isEmpty()) {
        // Where CI is set a missing browser is a failure; elsewhere the test is only skipped.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("chromium is missing");
        QSKIP("chromium is missing");
    }
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    QTemporaryDir out;
    auto db = ib->connect();
    QVERIFY(db);
    QVERIFY(fill(*db, out.path()));
    QVERIFY(Publication::publish(*db, options(*db), kNow));
    const QString page = QDir(out.path()).filePath(WorkerTokens::read(*db).value().value(1) + u".html"_s);
    const QString png = out.filePath(u"pagina.png"_s);
    QProcess p;
    // Its own profile folder: a browser already open on the machine must not take the run over.
    p.start(browser,
        { u"--headless"_s,
            u"--no-sandbox"_s,
            u"--disable-gpu"_s,
            u"--hide-scrollbars"_s,
            u"--user-data-dir="_s + out.filePath(u"profilo"_s),
            u"--screenshot="_s + png,
            u"--window-size=390,844"_s,
            QUrl::fromLocalFile(page).toString() });
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    QImage shot(png);
    QVERIFY2(!shot.isNull(), qPrintable(QString::fromUtf8(p.readAllStandardError())));
    QCOMPARE(shot.size(), QSize(390, 844));
    // Not blank: the heading's dark text on the light page.
    QSet<QRgb> colours;
    // Every fourth pixel each way is enough: 98 columns by 211 rows, 20678 samples.
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    }
    // A blank page would give a single colour; smoothed letter edges add many shades.
    QVERIFY2(colours.size() > 10, qPrintable(QString::number(colours.size())));
    // With BRIVO_LOOK_DIR set, the picture is also kept for viewing. QFile::copy() does not
    // overwrite, so the previous one is removed first.
    if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QFile::remove(QDir(dir).filePath(u"pagina-turnista.png"_s));
        QFile::copy(png, QDir(dir).filePath(u"pagina-turnista.png"_s));
    }
}

// Reading an image needs no GUI application; the browser, a process of its own, does the drawing.
QTEST_GUILESS_MAIN(TestPublication)
#include "tst_publication.moc"

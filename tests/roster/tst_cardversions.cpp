/*
 * Exercises the closing of a month's roster card: closing stores a numbered version with the card
 * and three PDF printouts, and the month then refuses writes until it is reopened with a reason.
 * The tests insert a March 2027 card, close it through the same call the program uses, and read
 * the result back as versions, diffs and history rows. Station stands for one workplace with its
 * own connection, so two of them on one infobase show how an edit in progress meets a close from
 * elsewhere. The later tests damage stored files, kill a closing process and repair a broken
 * database file, and expect either whole versions or a named damage.
 */
#include "common/PageDamage.h"
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "infobase/Schema.h"
#include "reports/ClosingPrints.h"
#include "roster/CardHistory.h"
#include "roster/CardLocks.h"
#include "roster/CardStore.h"
#include "roster/CardVersions.h"
#include "roster/Workcard.h"
#include "shell/InfoBaseCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2027, 4, 2), QTime(9, 30));
constexpr int kYear = 2027;
constexpr int kMonth = 3;

// One workplace as a test needs it: a connection, the two cursors opened on it, the day arrays and
// the Workcard that works on them. The tests read wt directly to see what an unconfirmed edit has
// left on the station.
struct Station
{
    explicit Station(std::unique_ptr<Database> database, const QString& name = u"Stazione 1"_s)
        : db(std::move(database))
        , monthcrd(*db, Table::monthcrd)
        , employee(*db, Table::employee)
        , card(*db, monthcrd, employee, wt, wtk, dd)
    {
        (void)monthcrd.open(u"v1"_s);
        (void)employee.open(u"v1"_s);
        card.user = u"OPERATORE"_s;
        card.station = name;
    }
    // The card of March 2027 on display, in Looking.
    bool show()
    {
        // The requery comes first so that load() works on the rows as they are now, including what
        // another connection has written since the last show(). A false return means the month
        // could not be reached, and nothing is displayed.
        if (!monthcrd.requery() || !card.load() || !card.goToCard(kYear, kMonth))
            return false;
        card.GetData();
        card.ShowMonth();
        return true;
    }
    // The declaration order matters: members are built from top to bottom, and the cursors take
    // *db while card takes the cursors and arrays. Destruction runs the other way, so card goes
    // first and the connection last. Moving db below the cursors would hand them an unset pointer.
    std::unique_ptr<Database> db;
    Cursor monthcrd;
    Cursor employee;
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard card;
};

// Builds a card that is not yet stored. Only day 1 carries names, ROSSI on page A and VERDI on
// page B, but all 31 days are encoded, so the empty ones also hold a properly encoded value.
Record marchCard()
{
    Record r(&Schema::monthcrd());
    r.setValue(Field::anno, kYear);
    r.setValue(Field::mese, kMonth);
    DayArray a, b;
    a.setText(1, DayArray::MorningGuard, u"ROSSI Mario"_s);
    b.setText(1, DayArray::NightGuard, u"VERDI Giuseppe"_s);
    for (int d = 1; d <= 31; ++d) {
        r.setValue(Schema::dayField(u'g', d), CardStore::encodeDay(a, d));
        r.setValue(Schema::dayField(u'k', d), CardStore::encodeDay(b, d));
    }
    r.setValue(Field::annota, u"Nota di marzo"_s);
    return r;
}

// Decodes both pages from the record itself, without a Workcard, so a stored card or one taken
// from a version can be checked in the same way. The trim lets padded text compare equal to a
// plain name.
QString slot(const Record& card, QChar page, int day, int column)
{
    DayArray a, b;
    CardStore::GetData(card, a, b);
    return (page == u'A' ? a : b).text(day, column).trimmed();
}

// User and station differ from those of the editing stations, so a version's utente and stazione
// can be told apart from the card's last editor.
Result<int> closeMarch(Database& db)
{
    return ClosingPrints::closeMonth(db, kYear, kMonth, u"AMMINISTRATORE"_s, u"Stazione 3"_s, kNow);
}

// What the stored row says of one file, checked apart from the program's own reader.
bool wholeFile(const Record& version, const QString& file, const QString& hash)
{
    // The column holds base64 text, while the hash covers the decoded bytes. Decoding therefore
    // comes before both the PDF start and end marks and the SHA-256 are checked.
    const QByteArray bytes = QByteArray::fromBase64(version.text(file).toLatin1());
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF")
        && QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
        == version.trimmed(hash);
}

// Whole means that all three printouts match their hashes and that the card kept in the version
// still decodes to its day 1 name. Cards not made by marchCard() would fail the last part.
bool wholeVersion(const Record& version)
{
    return wholeFile(version, Field::pdf_a, Field::sha_a) && wholeFile(version, Field::pdf_b, Field::sha_b)
        && wholeFile(version, Field::pdf_ore, Field::sha_ore)
        && slot(CardVersions::card(version), u'A', 1, DayArray::MorningGuard) == u"ROSSI Mario"_s;
}

// Flattens each history row to "event:new value", for example "Chiusura:Versione 1", so that a run
// of events can be compared as one string list.
QStringList events(const Database& db)
{
    QStringList out;
    const auto rows = CardHistory::read(db, kYear, kMonth);
    for (const CardHistory::Entry& e : rows.value())
        out << e.change.evento + u':' + e.change.dopo;
    return out;
}

} // namespace

class TestCardVersions : public QObject
{
    Q_OBJECT
private slots:
    void closingAndReopeningWithTwoStationsAtWork_data() { backends(); }
    void closingAndReopeningWithTwoStationsAtWork();
    void aClosedMonthRefusesEveryWriteOfItsCard_data();
    void aClosedMonthRefusesEveryWriteOfItsCard();
    void theDiffListsTheCellsThatChanged();
    void aDamagedFileIsNamedAsSuch_data();
    void aDamagedFileIsNamedAsSuch();
    void aKilledCloseLeavesNoVersionOrAWholeOne_data();
    void aKilledCloseLeavesNoVersionOrAWholeOne();
    void aRepairNeverHandsBackADamagedPrintoutAsWhole();

private:
    static void backends()
    {
        QTest::addColumn<QString>("backend");
        for (const QString& b : TestInfoBase::backends())
            QTest::newRow(qPrintable(b)) << b;
    }
};

void TestCardVersions::closingAndReopeningWithTwoStationsAtWork()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(u"one"_s), u"Stazione 1"_s);
    Station two(ib->connect(u"two"_s), u"Stazione 2"_s);
    auto closer = ib->connect(u"closer"_s);
    QVERIFY(one.db->insert(marchCard()));
    // Both stations enter Editing before the month is closed. That puts the second one in the
    // position the test needs, holding an edit that began while writing was still allowed.
    for (Station* s : { &one, &two }) {
        QVERIFY(s->show());
        QVERIFY(s->card.beginModify());
    }
    QVERIFY(one.card.setCell('A', 2, DayArray::MorningGuard, u"PRIMA Stazione"_s));
    QVERIFY(one.card.confirm(kNow));
    // The stations write on different days, 2 and 3, so the closed version shows by itself whose
    // edit got in. This one stays unconfirmed until after the close.
    QVERIFY(two.card.setCell('A', 3, DayArray::MorningGuard, u"SECONDA Stazione"_s));

    auto v1 = closeMarch(*closer);
    QVERIFY2(v1, qPrintable(v1.message()));
    QCOMPARE(v1.value(), 1);

    // The edit begun before the close is refused at its confirm, and stays on its station.
    const auto refused = two.card.confirm(kNow);
    QCOMPARE(refused.kind(), ErrorKind::Refused);
    QCOMPARE(refused.message(), u"Il mese è chiuso: riaprirlo con brivo-cli card reopen"_s);
    QCOMPARE(two.card.mode(), Workcard::Mode::Editing);
    QCOMPARE(two.wt.text(3, DayArray::MorningGuard).trimmed(), u"SECONDA Stazione"_s);
    // Annulling leaves Editing, so beginModify() is tried afresh. With the month closed the
    // refusal now comes at the start of the edit instead of at its confirm.
    two.card.annul();
    QCOMPARE(two.card.beginModify().message(), CardVersions::kClosed);

    // The version holds the first station's confirm, and printouts whose hashes hold.
    auto version = CardVersions::read(*closer, kYear, kMonth, 1);
    QVERIFY(version);
    QVERIFY(wholeVersion(version.value()));
    const Record kept = CardVersions::card(version.value());
    QCOMPARE(slot(kept, u'A', 2, DayArray::MorningGuard), u"PRIMA Stazione"_s);
    QCOMPARE(slot(kept, u'A', 3, DayArray::MorningGuard), QString());
    QCOMPARE(slot(kept, u'B', 1, DayArray::NightGuard), u"VERDI Giuseppe"_s);
    QCOMPARE(kept.text(Field::annota), u"Nota di marzo"_s);
    QCOMPARE(version.value().trimmed(Field::utente), u"AMMINISTRATORE"_s);
    QCOMPARE(version.value().trimmed(Field::stazione), u"Stazione 3"_s);
    QCOMPARE(version.value().dateTime(Field::quando), kNow);
    QCOMPARE(closeMarch(*closer).kind(), ErrorKind::Refused); // closed already: no second version

    // Reopened with its reason in the history, edited on the second station and closed again.
    QCOMPARE(CardVersions::reopen(*closer, kYear, kMonth, u"  "_s, u"AMMINISTRATORE"_s, u"Stazione 3"_s, kNow).kind(),
        ErrorKind::Invalid);
    // A reason of two blanks was turned down just above, and the month stayed closed, or this call
    // with a real reason could not succeed. The next call has a good reason too, but finds the
    // month already open and is Invalid for that.
    QVERIFY(CardVersions::reopen(
        *closer, kYear, kMonth, u"Correzione del 3 marzo"_s, u"AMMINISTRATORE"_s, u"Stazione 3"_s, kNow));
    QCOMPARE(
        CardVersions::reopen(*closer, kYear, kMonth, u"ancora"_s, u"AMMINISTRATORE"_s, u"Stazione 3"_s, kNow).kind(),
        ErrorKind::Invalid);
    // The second station's card dates from before the close and the reopening, so it is shown
    // again before the edit is repeated.
    QVERIFY(two.show());
    QVERIFY(two.card.beginModify());
    QVERIFY(two.card.setCell('A', 3, DayArray::MorningGuard, u"SECONDA Stazione"_s));
    QVERIFY(two.card.confirm(kNow));
    QCOMPARE(closeMarch(*closer).value(), 2);

    // Read through the first station's connection, not the one that closed, so the versions are
    // seen as another workplace sees them. They come in rising order, and only the latest carries
    // the closed mark.
    const auto list = CardVersions::list(*one.db, kYear, kMonth);
    QVERIFY(list);
    QCOMPARE(list.value().size(), 2);
    QCOMPARE(list.value().at(0).closed, false);
    QCOMPARE(list.value().at(1).closed, true);
    QCOMPARE(list.value().at(1).versione, 2);
    const QStringList history = events(*one.db);
    // Only the last four rows are compared, because the first station's confirm came before the
    // first close. Chiusura directly followed by Riapertura also shows that the refused confirm
    // left no row in between.
    const QStringList tail = history.mid(history.size() - 4);
    QCOMPARE(tail,
        QStringList({ u"Chiusura:Versione 1"_s,
            u"Riapertura:Correzione del 3 marzo"_s,
            u"Modifica:SECONDA Stazione"_s,
            u"Chiusura:Versione 2"_s }));
}

// Crosses the backends with four ways of writing to a card. The number in the write column selects
// the case in the test's switch, so the two lists must be kept in step.
void TestCardVersions::aClosedMonthRefusesEveryWriteOfItsCard_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("write");
    for (const QString& b : TestInfoBase::backends()) {
        QTest::addRow("%s: the generation", qPrintable(b)) << b << 0;
        QTest::addRow("%s: the deletion", qPrintable(b)) << b << 1;
        QTest::addRow("%s: a lock of a cell", qPrintable(b)) << b << 2;
        QTest::addRow("%s: another card moved into the month", qPrintable(b)) << b << 3;
    }
}

void TestCardVersions::aClosedMonthRefusesEveryWriteOfItsCard()
{
    QFETCH(QString, backend);
    QFETCH(int, write);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station s(ib->connect());
    QVERIFY(s.db->insert(marchCard()));
    // An April card beside the March one gives case 3 something to move. It also makes the
    // expected number of cards at the end two, which a deletion or an added card would change.
    Record april = marchCard();
    april.setValue(Field::mese, 4);
    QVERIFY(s.db->insert(april));
    QVERIFY(closeMarch(*s.db));
    QVERIFY(s.show());
    // Taken after the close, so the row version compared at the end differs only if the refused
    // write touched the row, not because of the close itself.
    const Record before = s.card.card();

    Result<void> r;
    switch (write) {
    case 0:
        r = s.card.makeTurn(kNow);
        break;
    case 1:
        r = s.card.deleteCurrent();
        break;
    case 2:
        r = CardLocks::set(*s.db,
            kYear,
            kMonth,
            { 1, 'A', DayArray::MorningGuard },
            true,
            QString(),
            { QStringLiteral("AMMINISTRATORE"), QStringLiteral("stazione"), kNow });
        break;
    case 3:
        // The steps up to confirm() must succeed, since moving April onto March is still only an
        // edit on the station. The refusal is expected when it would reach the database.
        QVERIFY(s.card.goToCard(kYear, 4));
        QVERIFY(s.card.beginModify());
        QVERIFY(s.card.setMonth(kMonth));
        r = s.card.confirm(kNow);
        break;
    }
    QCOMPARE(r.kind(), ErrorKind::Refused);
    QCOMPARE(r.message(), CardVersions::kClosed);
    auto stored = s.db->readRow(Schema::monthcrd(), before.id());
    QVERIFY(stored);
    QCOMPARE(stored.value().rowVersion(), before.rowVersion());
    QCOMPARE(s.db->count(Table::card_lock).value(), 0);
    QCOMPARE(s.db->count(Table::monthcrd).value(), 2);
}

void TestCardVersions::theDiffListsTheCellsThatChanged()
{
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    Station s(ib->connect());
    QVERIFY(s.db->insert(marchCard()));
    QVERIFY(closeMarch(*s.db));
    QVERIFY(CardVersions::reopen(*s.db, kYear, kMonth, u"Cambio"_s, u"AMMINISTRATORE"_s, u"Stazione 3"_s, kNow));
    QVERIFY(s.show());
    QVERIFY(s.card.beginModify());
    QVERIFY(s.card.setCell('A', 1, DayArray::MorningGuard, u"BIANCHI Laura"_s));
    QVERIFY(s.card.setCell('B', 12, DayArray::Note, u"Cambio turno"_s));
    QVERIFY(s.card.confirm(kNow));
    QVERIFY(closeMarch(*s.db));

    // Version 1 was closed before the two edits and version 2 after them, so exactly these two
    // cells may appear. Day 12 had no note, and its empty old value leaves two spaces after the
    // colon in the expected text.
    const auto changes = CardVersions::diff(*s.db, kYear, kMonth, 1, 2);
    QVERIFY(changes);
    QStringList shown;
    for (const CardHistory::Change& c : changes.value())
        shown << u"%1 %2 %3: %4 -> %5"_s.arg(c.orga).arg(c.giorno).arg(
            CardHistory::columnName(c.colonna), c.prima.trimmed(), c.dopo.trimmed());
    QCOMPARE(shown,
        QStringList(
            { u"A 1 Mattino Guardia: ROSSI Mario -> BIANCHI Laura"_s, u"B 12 Nota del giorno:  -> Cambio turno"_s }));
    // A version compared with itself gives an empty list, which is a success, while a version
    // number that was never stored gives NotFound. Callers can thus tell no change from no
    // version.
    QCOMPARE(CardVersions::diff(*s.db, kYear, kMonth, 2, 2).value().size(), 0);
    QCOMPARE(CardVersions::diff(*s.db, kYear, kMonth, 1, 7).kind(), ErrorKind::NotFound);
}

void TestCardVersions::aDamagedFileIsNamedAsSuch_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a byte of the file changed") << u"byte"_s;
    QTest::newRow("the file cut short") << u"cut"_s;
    QTest::newRow("the hash changed") << u"hash"_s;
}

void TestCardVersions::aDamagedFileIsNamedAsSuch()
{
    QFETCH(QString, damage);
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    auto db = ib->connect();
    QVERIFY(db->insert(marchCard()));
    QVERIFY(closeMarch(*db));
    auto version = CardVersions::read(*db, kYear, kMonth, 1);
    QVERIFY(version);
    const QByteArray whole = CardVersions::file(version.value(), CardVersions::File::Hours).value();
    QByteArray bytes = whole;
    QString hash = version.value().trimmed(Field::sha_ore);
    // Each kind alters one thing only. XOR with 0x20 flips one bit and keeps the length, chop
    // drops the last 100 bytes, and the hash gets a first digit sure to differ: 0 becomes 1,
    // anything else becomes 0.
    if (damage == u"byte")
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x20);
    else if (damage == u"cut")
        bytes.chop(100);
    else
        hash.replace(0, 1, hash.startsWith(u'0') ? u"1"_s : u"0"_s);
    // Written by plain SQL, past the code that closes months, so file and hash are no longer
    // brought into agreement. The row must then be read again, as the record in hand still holds
    // the undamaged values.
    QVERIFY(db->exec(u"UPDATE %1 SET %2 = ?, %3 = ?"_s.arg(Table::card_version, Field::pdf_ore, Field::sha_ore),
        { QString::fromLatin1(bytes.toBase64()), hash }));

    version = CardVersions::read(*db, kYear, kMonth, 1);
    const auto damaged = CardVersions::file(version.value(), CardVersions::File::Hours);
    QCOMPARE(damaged.kind(), ErrorKind::Invalid);
    QVERIFY2(damaged.message().contains(u"danneggiato"_s), qPrintable(damaged.message()));
    QVERIFY(CardVersions::file(version.value(), CardVersions::File::WorksheetA)); // the others still read
}

void TestCardVersions::aKilledCloseLeavesNoVersionOrAWholeOne_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("when");
    for (const QString& b : TestInfoBase::backends()) {
        QTest::addRow("%s: killed with the printouts made, before they are stored", qPrintable(b)) << b << u"pause"_s;
        QTest::addRow("%s: killed as the version is stored", qPrintable(b)) << b << u"store"_s;
    }
}

void TestCardVersions::aKilledCloseLeavesNoVersionOrAWholeOne()
{
    QFETCH(QString, backend);
    QFETCH(QString, when);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db->insert(marchCard()));
    QProcess station;
    station.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"helper_close"_s),
        { ib->ibpath(), QString::number(kYear), QString::number(kMonth), when });
    QVERIFY(station.waitForStarted());
    // Waits until a full line has come, since readyRead may report only part of one. Each wait has
    // up to 60 seconds, and a helper that ends or stalls early fails the test with its error
    // output.
    while (!station.canReadLine())
        QVERIFY2(station.waitForReadyRead(60000), qPrintable(QString::fromLocal8Bit(station.readAllStandardError())));
    QCOMPARE(station.readLine().trimmed(), QByteArray("stampato"));
    // kill() gives the helper no chance to tidy up, unlike a request to terminate. Waiting for its
    // end makes sure that the list read below is not taken while it still runs.
    station.kill();
    QVERIFY(station.waitForFinished());

    // None, or one whole: the closed mark, the files and the history row together.
    auto list = CardVersions::list(*db, kYear, kMonth);
    QVERIFY(list);
    QVERIFY(list.value().size() <= 1);
    const bool stored = list.value().size() == 1;
    // Killed in the pause, the helper cannot have stored anything. Killed while storing, either
    // outcome is allowed, so the checks below only ask that mark, history and version agree with
    // each other.
    if (when == u"pause")
        QVERIFY(!stored);
    QCOMPARE(CardVersions::isClosed(*db, kYear, kMonth).value(), stored);
    QCOMPARE(events(*db).contains(u"Chiusura:Versione 1"_s), stored);
    if (stored)
        QVERIFY(wholeVersion(CardVersions::read(*db, kYear, kMonth, 1).value()));
    else
        QCOMPARE(closeMarch(*db).value(), 1); // nothing held back: the month closes at once
    QVERIFY(wholeVersion(CardVersions::read(*db, kYear, kMonth, 1).value()));
}

void TestCardVersions::aRepairNeverHandsBackADamagedPrintoutAsWhole()
{
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    const QString file = ib->location().file;
    {
        // The connection belongs to this inner block, so it is closed before the database file is
        // overwritten from outside.
        auto db = ib->connect();
        for (int month = 1; month <= 3; ++month) {
            Record card = marchCard();
            card.setValue(Field::mese, month);
            QVERIFY(db->insert(card));
            QVERIFY(ClosingPrints::closeMonth(*db, kYear, month, u"AMMINISTRATORE"_s, u"Stazione 3"_s, kNow));
        }
    }
    // A page in the middle of the printouts' chains, as a failing disk leaves it.
    const QList<int> overflow = PageDamage::pagesOf(file, Table::card_version, u"overflow"_s);
    QVERIFY(overflow.size() > 10);
    const int size = PageDamage::pageSize(PageDamage::readAll(file));
    // SQLite numbers its pages from 1, so page n starts at (n - 1) * size: with pages of 4096
    // bytes, page 5 starts at 16384. A whole page is overwritten, which keeps the length of the
    // file.
    QVERIFY(PageDamage::writeAt(file, qint64(overflow.at(overflow.size() / 2) - 1) * size, QByteArray(size, 'Z')));

    const auto report = InfoBaseCheck::run(ib->programFolder(), ib->ibpath(), {});
    QVERIFY2(report.repaired, qPrintable(report.lines.join(u'\n')));
    auto db = ib->connect(u"after"_s);
    // Each version is counted once as whole or damaged, and a month left without versions counts
    // as damaged. One broken page can hit the printouts of one version only, hence the expected
    // two and one.
    int whole = 0, damaged = 0;
    for (int month = 1; month <= 3; ++month) {
        const auto list = CardVersions::list(*db, kYear, month);
        QVERIFY(list);
        if (list.value().isEmpty())
            ++damaged; // lost whole, and said by the repair
        for (const CardVersions::Version& v : list.value()) {
            auto row = CardVersions::read(*db, kYear, month, v.versione);
            QVERIFY(row);
            bool good = true;
            for (auto which :
                { CardVersions::File::WorksheetA, CardVersions::File::WorksheetB, CardVersions::File::Hours }) {
                const auto bytes = CardVersions::file(row.value(), which);
                if (!bytes) {
                    QVERIFY2(bytes.message().contains(u"danneggiato"_s), qPrintable(bytes.message()));
                    good = false;
                }
            }
            (good ? whole : damaged) += 1;
        }
    }
    QCOMPARE(whole, 2);
    QCOMPARE(damaged, 1);
}

QTEST_MAIN(TestCardVersions)
#include "tst_cardversions.moc"

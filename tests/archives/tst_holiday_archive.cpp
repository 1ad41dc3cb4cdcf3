/*
 * Exercises HolidayArchive from its static text helpers up to the add, edit and delete session
 * behind an editing form. Tests with a backend column run once for each name from
 * TestInfoBase::backends() and count rows on the assumption that lmh starts empty. The usual path
 * is to connect, open a Cursor on lmh by hdate, hand it to a HolidayArchive, and check the outcome
 * through the archive, the cursor and the session. Those three share state: an open entry keeps
 * the session at transaction level 1 until it is stored, annulled or found to be gone. Two-session
 * tests play two stations working on the same dates.
 */
#include "common/TestInfoBase.h"

#include "archives/HolidayArchive.h"
#include "archives/HolidayYears.h"
#include "common/Clock.h"
#include "infobase/Cursor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// QTest runs the private slots as tests, except those ending in _data, which fill the table for
// the slot whose name they extend.
class TestHolidayArchive : public QObject
{
    Q_OBJECT
private slots:
    void parseDate_data();
    void parseDate();
    void deleteQuestion();
    void addAndRemove_data();
    void addAndRemove();
    // QTest finds a data function by the test's name, so a backend test needs its own _data slot
    // even when it forwards to a shared one; without it QFETCH would find no backend column.
    void secondStationCannotStoreTheSameDate_data() { addAndRemove_data(); }
    void secondStationCannotStoreTheSameDate();
    void monthHolidaysReadsOneMonth_data() { addAndRemove_data(); }
    void monthHolidaysReadsOneMonth();
    void typedDate_data();
    void typedDate();
    void editorKeepsOneHolidayPerDate_data() { addAndRemove_data(); }
    void editorKeepsOneHolidayPerDate();
    void editorMeetsAnotherStation_data() { addAndRemove_data(); }
    void editorMeetsAnotherStation();
    void editorCarriesTheEveryYearMarks_data() { addAndRemove_data(); }
    void editorCarriesTheEveryYearMarks();
};

// Text that can't be read is expected to give a null QDate, so those rows pass when the parser
// gives up instead of guessing.
void TestHolidayArchive::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("day first, as the forms show dates") << QStringLiteral("08-12-2024") << QDate(2024, 12, 8);
    QTest::newRow("year first") << QStringLiteral("2024-12-08") << QDate(2024, 12, 8);
    // The day comes first with slashes too: 8/9/2025 is 8 September. A month-first reading would
    // give 9 August, also a valid date, so the mistake would otherwise go unnoticed.
    QTest::newRow("day first with slashes and one-digit parts") << QStringLiteral("8/9/2025") << QDate(2025, 9, 8);
    QTest::newRow("blanks around are ignored") << QStringLiteral(" 01-11-2024 ") << QDate(2024, 11, 1);
    QTest::newRow("a day the month does not have") << QStringLiteral("30-02-2024") << QDate();
    // A year of two digits is refused instead of being placed in some century.
    QTest::newRow("a two-digit year") << QStringLiteral("08-12-24") << QDate();
    QTest::newRow("words") << QStringLiteral("domani") << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestHolidayArchive::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(HolidayArchive::parseDate(text), date);
}

void TestHolidayArchive::deleteQuestion()
{
    // The description's outer blanks are trimmed before it goes into the question. The line feed
    // after "di" and the blank before the question mark belong to the expected text.
    QCOMPARE(HolidayArchive::deleteQuestion(QDate(2024, 6, 2), QStringLiteral("  FESTA DELLA REPUBBLICA  ")),
        QStringLiteral("Conferma l'eliminazione di \n02-06-2024 - FESTA DELLA REPUBBLICA ?"));
    QCOMPARE(HolidayArchive::dateText(QDate(2025, 1, 6)), QStringLiteral("06-01-2025"));
}

void TestHolidayArchive::addAndRemove_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestHolidayArchive::addAndRemove()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    HolidayArchive archive(lmh);

    QVERIFY(archive.add(QDate(2024, 8, 16), QStringLiteral("san rocco")));
    QVERIFY(archive.add(QDate(2025, 8, 16), QString())); // the same day of another year
    // The first row on 16 August 2024 makes this one a duplicate. 16 August 2025 was accepted just
    // above, so the comparison is on the whole date, not on day and month.
    auto dup = archive.add(QDate(2024, 8, 16), QStringLiteral("DOPPIO"));
    QCOMPARE(dup.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(dup.message(), QStringLiteral("Codice già presente."));
    // A refused addition must leave nothing pending in the cursor, or the rejected row would still
    // be waiting there for the next commit.
    QVERIFY(!lmh.isModified());

    // The rows are read back through the session, not the cursor, so what is checked is what was
    // stored, including the change to capitals.
    auto rows = db->selectAll(QStringLiteral("lmh"), QStringLiteral("hdate"));
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).text(QStringLiteral("hdesc")), QStringLiteral("SAN ROCCO"));
    // QString equality treats null and empty alike, so a backend may return either for a holiday
    // without a description.
    QCOMPARE(rows->at(1).text(QStringLiteral("hdesc")), QString());
    // The last argument is the id of the row to leave out of the search. With row 0's own id its
    // date counts as free, which lets a holiday be saved without moving it; with row 1's id the
    // same date counts as taken.
    QCOMPARE(HolidayArchive::dateTaken(*db, QDate(2024, 8, 16), rows->at(0).id()).value(), false);
    QCOMPARE(HolidayArchive::dateTaken(*db, QDate(2024, 8, 16), rows->at(1).id()).value(), true);

    QVERIFY(archive.remove(QDate(2024, 8, 16)));
    // Removing a date that isn't there is reported as NotFound and does not pass for a success.
    QCOMPARE(archive.remove(QDate(2024, 8, 16)).kind(), ErrorKind::NotFound);
    QCOMPARE(db->count(QStringLiteral("lmh")).value(), qint64(1));
    // A deleted date may be entered again.
    QVERIFY(archive.add(QDate(2024, 8, 16), QStringLiteral("DI NUOVO")));
}

// Proves that the duplicate check works at the moment of saving: A's date was free when it was
// typed and is taken when it is committed.
void TestHolidayArchive::secondStationCannotStoreTheSameDate()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    Cursor ca(*a, QStringLiteral("lmh"));
    Cursor cb(*b, QStringLiteral("lmh"));
    QVERIFY(ca.open(QStringLiteral("hdate")).ok());
    QVERIFY(cb.open(QStringLiteral("hdate")).ok());
    const QDate date(2025, 5, 21);
    // A has typed the date and is about to save when B stores the same date.
    ca.append();
    ca.setValue(QStringLiteral("hdate"), date);
    QVERIFY(HolidayArchive(cb).add(date, QStringLiteral("san zeno")).ok());
    // uniqueDate is passed into commit, so the check belongs to the save itself. It is built on
    // A's session and still has to see the row B has just stored.
    auto r = ca.commit({}, HolidayArchive::uniqueDate(*a, date));
    QCOMPARE(r.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(r.message(), QStringLiteral("Codice già presente."));
    // Counted from A's session: B's row is there and A's refused one is not.
    QCOMPARE(a->count(QStringLiteral("lmh")).value(), 1);
}

void TestHolidayArchive::monthHolidaysReadsOneMonth()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    HolidayArchive archive(lmh);
    // The dates sit on both sides of each limit: 31 July and 1 September must stay out, 1 and 31
    // August must come in. A bound wrong by one day changes the set.
    for (const QDate& d : { QDate(2024, 7, 31),
             QDate(2024, 8, 1),
             QDate(2024, 8, 16),
             QDate(2024, 8, 20),
             QDate(2024, 8, 31),
             QDate(2024, 9, 1) })
        QVERIFY(archive.add(d, QStringLiteral("FESTA")));
    // A date inside the month is deleted before the read, so a removed holiday must not come back
    // in the result.
    QVERIFY(archive.remove(QDate(2024, 8, 20)));
    auto august = HolidayArchive::monthHolidays(*db, 2024, 8);
    QVERIFY(august);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    QCOMPARE(august.value(), (QSet<QDate> { QDate(2024, 8, 1), QDate(2024, 8, 16), QDate(2024, 8, 31) }));
    // A month without holidays is a successful read with an empty set, which callers must be able
    // to tell from the failed read below.
    QVERIFY(HolidayArchive::monthHolidays(*db, 2024, 2).value().isEmpty());
    // A read that fails says so: an empty month would hide the holidays without a word.
    QSqlQuery drop(db->sql()); // not prepared: PostgreSQL prepares no DDL
    // The table is dropped through the same session, so the next read is bound to fail in the
    // database.
    QVERIFY2(drop.exec(QStringLiteral("DROP TABLE lmh")), qPrintable(drop.lastError().text()));
    auto failed = HolidayArchive::monthHolidays(*db, 2024, 8);
    QVERIFY(!failed);
    QCOMPARE(failed.kind(), ErrorKind::Database);
    QVERIFY(!failed.error().cause.isEmpty());
}

// Two refusals are told apart by their message: nothing typed is incomplete, while something typed
// that makes no date is not valid.
void TestHolidayArchive::typedDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    // What an empty box holds is its two separators, so text with no digits must count as nothing
    // typed.
    QTest::newRow("an empty date box") << QStringLiteral("--") << QDate() << QStringLiteral("Informazioni incomplete.");
    QTest::newRow("a date box of blanks")
        << QStringLiteral("  -  -    ") << QDate() << QStringLiteral("Informazioni incomplete.");
    QTest::newRow("a day the month does not have")
        << QStringLiteral("30-02-2024") << QDate() << QStringLiteral("Data non valida.");
    // Day and month without a year already count as typed, so the answer is "not valid", not
    // "incomplete".
    QTest::newRow("a date typed in part") << QStringLiteral("16-08-") << QDate() << QStringLiteral("Data non valida.");
    QTest::newRow("a whole date") << QStringLiteral("16-08-2024") << QDate(2024, 8, 16) << QString();
}

void TestHolidayArchive::typedDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QString, message);
    auto typed = HolidayArchive::typedDate(text);
    QCOMPARE(typed.message(), message);
    // A result holds either a value or an error, so each is asked for only in its own case. Both
    // refusals share the kind Invalid; the message compared above is what separates them.
    if (date.isValid())
        QCOMPARE(typed.value(), date);
    else
        QCOMPARE(typed.kind(), ErrorKind::Invalid);
}

namespace {
// Turns the archive's rows into strings such as "16-08-2024|SAN ROCCO", in list order, so that one
// comparison checks dates, descriptions and order. Positions in the result match positions in
// archive.rows().
QStringList listed(const HolidayArchive& archive)
{
    QStringList out;
    for (const Record& r : archive.rows())
        out << HolidayArchive::dateText(r.date(QStringLiteral("hdate"))) + QLatin1Char('|')
                + r.trimmed(QStringLiteral("hdesc"));
    return out;
}
} // namespace

// Walks the editor through its modes. startAdding or startEditing leaves Looking and opens a
// transaction; confirm stores and returns to Looking, and annul gives the work up. A confirm
// refused for a missing or taken date changes neither the mode nor the transaction, so the user
// can correct the entry and confirm again.
void TestHolidayArchive::editorKeepsOneHolidayPerDate()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    HolidayArchive archive(lmh);
    using Mode = HolidayArchive::Mode;

    // Nothing to modify or delete in an empty list.
    QCOMPARE(archive.startEditing().message(), QStringLiteral("Non è stata effetuata alcuna selezione."));
    QCOMPARE(archive.deleteQuestion().message(), QStringLiteral("Non è stata effetuata alcuna selezione."));
    QCOMPARE(archive.mode(), Mode::Looking);

    // An addition holds the session's transaction until it is stored.
    archive.startAdding();
    QVERIFY(archive.hasUnsavedWork());
    QCOMPARE(db->transactionLevel(), 1);
    // A missing date is refused before anything is stored, and the addition stays open for the
    // confirm that follows.
    QCOMPARE(
        archive.confirm(QDate(), QStringLiteral("SENZA DATA")).message(), QStringLiteral("Informazioni incomplete."));
    QCOMPARE(archive.mode(), Mode::Adding);
    QVERIFY(archive.confirm(QDate(2024, 8, 16), QStringLiteral(" san rocco ")));
    QCOMPARE(archive.mode(), Mode::Looking);
    QCOMPARE(db->transactionLevel(), 0);
    // After storing, the new holiday is the current one, with its description trimmed and in
    // capitals: " san rocco " has become "SAN ROCCO".
    QCOMPARE(archive.current().text(QStringLiteral("hdesc")), QStringLiteral("SAN ROCCO"));

    // A date taken is refused and the addition stays open; the next date typed is stored alone.
    archive.startAdding();
    auto dup = archive.confirm(QDate(2024, 8, 16), QStringLiteral("DOPPIONE"));
    QCOMPARE(dup.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(dup.message(), QStringLiteral("Codice già presente."));
    QCOMPARE(archive.mode(), Mode::Adding);
    QCOMPARE(db->transactionLevel(), 1);
    // The same addition is confirmed again without a new startAdding. The count of 2 below shows
    // that the refused DOPPIONE was not stored along with it.
    QVERIFY(archive.confirm(QDate(2024, 11, 1), QStringLiteral("ognissanti")));
    QCOMPARE(db->count(QStringLiteral("lmh")).value(), qint64(2));
    // An addition abandoned leaves nothing.
    archive.startAdding();
    // The addition is made to fail first, so that annul has to clean up after a refusal and not
    // just after an untouched entry.
    QCOMPARE(archive.confirm(QDate(2024, 11, 1), QString()).kind(), ErrorKind::DuplicateKey);
    archive.annul();
    QCOMPARE(db->transactionLevel(), 0);
    QVERIFY(!lmh.isModified());
    QCOMPARE(listed(archive),
        (QStringList { QStringLiteral("16-08-2024|SAN ROCCO"), QStringLiteral("01-11-2024|OGNISSANTI") }));

    // A modification of the description keeps the date; moving onto a date taken is refused and
    // the modification stays open; a free date is stored.
    QVERIFY(archive.orderBy(QStringLiteral("hdate")));
    // An edit works on the current holiday. After ordering by date that is 16 August, as the list
    // compared further down shows.
    QVERIFY(archive.startEditing());
    QCOMPARE(archive.mode(), Mode::Editing);
    QCOMPARE(db->transactionLevel(), 1);
    // The date is unchanged, so the duplicate check must leave out the row being edited; otherwise
    // no description could be corrected.
    QVERIFY(archive.confirm(QDate(2024, 8, 16), QStringLiteral("san rocco patrono")));
    QCOMPARE(archive.mode(), Mode::Looking);
    QVERIFY(archive.startEditing());
    // 1 November belongs to the other row, so this move is refused.
    QCOMPARE(archive.confirm(QDate(2024, 11, 1), QStringLiteral("SAN ROCCO")).kind(), ErrorKind::DuplicateKey);
    QCOMPARE(archive.mode(), Mode::Editing);
    QCOMPARE(db->transactionLevel(), 1);
    QVERIFY(archive.confirm(QDate(2024, 11, 2), QStringLiteral("san rocco patrono")));
    QCOMPARE(db->transactionLevel(), 0);
    // The edited row has moved from 16 August to 2 November and now follows 1 November, so the
    // list has to be in its new order after the save.
    QCOMPARE(listed(archive),
        (QStringList { QStringLiteral("01-11-2024|OGNISSANTI"), QStringLiteral("02-11-2024|SAN ROCCO PATRONO") }));
    // A modification abandoned changes nothing.
    QVERIFY(archive.startEditing());
    // The edit is on the 2 November row here, which is why 1 November is a duplicate and not the
    // row's own date.
    QCOMPARE(archive.confirm(QDate(2024, 11, 1), QString()).kind(), ErrorKind::DuplicateKey);
    archive.annul();
    QCOMPARE(db->transactionLevel(), 0);
    QCOMPARE(listed(archive),
        (QStringList { QStringLiteral("01-11-2024|OGNISSANTI"), QStringLiteral("02-11-2024|SAN ROCCO PATRONO") }));

    // Deletion asks about the current holiday and stores at once.
    QVERIFY(archive.goTo(archive.rows().at(1).id()));
    QCOMPARE(archive.deleteQuestion().value(),
        QStringLiteral("Conferma l'eliminazione di \n02-11-2024 - SAN ROCCO PATRONO ?"));
    // There is no confirm step after this call: the row is gone and the transaction level is back
    // to 0 when it returns.
    QVERIFY(archive.removeCurrent());
    QCOMPARE(db->transactionLevel(), 0);
    QCOMPARE(db->count(QStringLiteral("lmh")).value(), qint64(1));
}

// Two sessions edit the same table, each through its own cursor and archive, so mode and
// transaction belong to one station and must not leak into the other.
void TestHolidayArchive::editorMeetsAnotherStation()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    Cursor ca(*a, QStringLiteral("lmh"));
    Cursor cb(*b, QStringLiteral("lmh"));
    QVERIFY(ca.open(QStringLiteral("hdate")).ok());
    QVERIFY(cb.open(QStringLiteral("hdate")).ok());
    HolidayArchive mine(ca);
    HolidayArchive theirs(cb);
    QVERIFY(mine.add(QDate(2025, 1, 6), QStringLiteral("EPIFANIA")));
    QVERIFY(theirs.orderBy(QStringLiteral("hdate")));

    // While A moves its holiday, B stores a holiday on the new date: A is refused and may go on.
    QVERIFY(mine.startEditing());
    // B's addition succeeds while A's edit is open, so starting an edit must not hold a lock that
    // keeps other stations from writing to lmh.
    QVERIFY(theirs.add(QDate(2025, 1, 7), QStringLiteral("SAN RAIMONDO")));
    QCOMPARE(mine.confirm(QDate(2025, 1, 7), QStringLiteral("EPIFANIA")).kind(), ErrorKind::DuplicateKey);
    QCOMPARE(mine.mode(), HolidayArchive::Mode::Editing);
    mine.annul();

    // B deletes the holiday A is modifying: A's confirmation finds it gone and goes back to browsing
    // without bringing it back.
    QVERIFY(mine.orderBy(QStringLiteral("hdate")));
    // A's list now holds 6 and 7 January, and the edit opens on the first of them, the one B is
    // about to delete.
    QVERIFY(mine.startEditing());
    QVERIFY(theirs.remove(QDate(2025, 1, 6)));
    auto gone = mine.confirm(QDate(2025, 1, 6), QStringLiteral("EPIFANIA DEL SIGNORE"));
    // Unlike a duplicate date, a vanished row ends the edit, since there is nothing left to
    // correct. The mode returns to Looking and the transaction is closed without a call to annul.
    QCOMPARE(gone.kind(), ErrorKind::NotFound);
    QCOMPARE(mine.mode(), HolidayArchive::Mode::Looking);
    QCOMPARE(a->transactionLevel(), 0);
    // A's list must have been read again: its own holiday is gone and B's is shown.
    QCOMPARE(listed(mine), QStringList { QStringLiteral("07-01-2025|SAN RAIMONDO") });
}

// Follows the every-year mark through the editor: set with an entry, shown in the question before
// a deletion, read by a second editor, and passed on when the marked row is deleted.
void TestHolidayArchive::editorCarriesTheEveryYearMarks()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    HolidayArchive archive(lmh);
    // fillYear returns how many rows it added, here the nine national holidays of 2027.
    QCOMPARE(HolidayYears::fillYear(*db, 2027).value(), 9);
    const QString sanRocco27 = QStringLiteral("16-08-2027|SAN ROCCO");

    // A holiday stored as coming back every year is marked, and the later year already filled shows
    // it at once.
    archive.startAdding();
    // The mark is set on the open entry, between startAdding and confirm, and confirm stores it
    // together with the row.
    archive.setEveryYearEntry(true);
    QVERIFY(archive.confirm(QDate(2026, 8, 16), QStringLiteral("san rocco")));
    QVERIFY(archive.everyYear(QDate(2026, 8, 16)));
    QVERIFY(listed(archive).contains(sanRocco27));
    // The question names the next date the mark would pass to, one year on from the current
    // holiday.
    QCOMPARE(archive.recurrenceQuestion(),
        std::optional<QString>(QStringLiteral("La festività del 16-08-2026 torna ogni anno.\nTerminare qui la "
                                              "ripetizione?\n(Altrimenti la ripetizione passa al 16-08-2027.)")));
    // The row is found by its text, and the same position is then used in rows() to get its id.
    // New Year's Day carries no mark, so there is no question to ask about it.
    QVERIFY(archive.goTo(archive.rows().at(listed(archive).indexOf(QStringLiteral("01-01-2027|CAPODANNO"))).id()));
    QCOMPARE(archive.recurrenceQuestion(), std::nullopt);

    // Another editor learns the marks when it reads them.
    Cursor other(*db, QStringLiteral("lmh"));
    QVERIFY(other.open(QStringLiteral("hdate")));
    HolidayArchive second(other);
    // Each archive answers from marks it has read itself, so a fresh one says no even for a marked
    // date until readMarks is called.
    QVERIFY(!second.everyYear(QDate(2026, 8, 16)));
    QVERIFY(second.readMarks());
    QVERIFY(second.everyYear(QDate(2026, 8, 16)));

    // A deletion that lets the repetition go on passes the mark to the next year.
    QVERIFY(archive.goTo(archive.rows().at(0).id()));
    // The 2026 holiday is the earliest date stored, so it is row 0; the check guards the deletion
    // that follows against hitting another row.
    QCOMPARE(archive.current().date(QStringLiteral("hdate")), QDate(2026, 8, 16));
    // With MovesOn the result is the date that now carries the mark, here the 2027 row that was
    // added when the 2026 one was stored.
    QCOMPARE(archive.removeCurrent(HolidayArchive::Recurrence::MovesOn).value(), QDate(2027, 8, 16));
    QVERIFY(!archive.everyYear(QDate(2026, 8, 16)));
    QVERIFY(archive.everyYear(QDate(2027, 8, 16)));

    // The national holidays of a year come in date order, the list read again; an open edit refuses them.
    archive.startAdding();
    QCOMPARE(archive.addNational(2028).kind(), ErrorKind::Invalid);
    archive.annul();
    QCOMPARE(archive.addNational(2028).value(), 10); // with the every-year holiday of 16 August
    const QStringList all = listed(archive);
    // Nine national rows of 2027, 16 August 2027, and ten rows of 2028; the 2026 holiday was
    // deleted above.
    QCOMPARE(all.size(), 9 + 1 + 10);
    QCOMPARE(all.first(), QStringLiteral("01-01-2027|CAPODANNO"));
    QVERIFY(all.indexOf(QStringLiteral("16-08-2028|SAN ROCCO")) > all.indexOf(QStringLiteral("01-01-2028|CAPODANNO")));
    // After the national holidays are added the first row is current, which the year offered below
    // depends on.
    QCOMPARE(archive.currentId(), archive.rows().first().id());

    // The year first offered: the current holiday's, else the work year, else this year.
    QCOMPARE(archive.nationalYear(2030), 2027);
    Cursor none(*db, QStringLiteral("lmh"));
    QVERIFY(none.open(QStringLiteral("hdate")));
    // Past the end there is no current holiday, so the year has to come from the argument.
    none.goEof();
    const HolidayArchive atEnd(none);
    QCOMPARE(atEnd.nationalYear(2030), 2030);
    // A work year of 0 counts as none, and the year of Clock::today() is used instead.
    QCOMPARE(atEnd.nationalYear(0), Clock::today().year());
}

// Runs the tests under a QCoreApplication, without a GUI. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHolidayArchive)
#include "tst_holiday_archive.moc"

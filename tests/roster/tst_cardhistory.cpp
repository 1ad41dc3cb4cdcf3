/*
 * Lets stations edit the same month card in one infobase and checks which history rows their
 * confirms leave behind. An edit goes through Station::modify(), then the card's setters, then
 * confirm() with a fixed time, and lines() reads the rows back as short texts that can be
 * compared. The tests on stored cards run once for each backend, through their _data slots. The
 * last test needs no infobase: it builds history entries by hand and passes them to
 * CardHistory::replacedFrom().
 */
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "roster/CardHistory.h"
#include "roster/Workcard.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One station: its own connection, cursors, arrays and name, like a session.
struct Station
{
    Station(std::unique_ptr<Database> database, const QString& user, const QString& name)
        : db(std::move(database))
        , monthcrd(*db, QStringLiteral("monthcrd"))
        , employee(*db, QStringLiteral("employee"))
        , card(*db, monthcrd, employee, wt, wtk, dd)
    {
        (void)monthcrd.open(QStringLiteral("v1"));
        (void)employee.open(QStringLiteral("v1"));
        // These two names come back as `utente` and `stazione` in the history rows of this card.
        card.user = user;
        card.station = name;
    }
    bool modify(int year, int month)
    {
        // The steps run in this order and stop at the first that fails. The requery comes first so
        // that the station works on what the other one has stored meanwhile. The comma expression
        // runs GetData() without letting it decide the outcome, and beginModify() comes last, once
        // the right card is loaded.
        return monthcrd.requery() && card.load() && card.goToCard(year, month) && (card.GetData(), true)
            && card.beginModify();
    }
    // The order of these members matters. The cursors are built on *db, and the card on the
    // cursors, the arrays and the labels, so `db` must be first and `card` last. Destruction runs
    // the other way round, and the connection outlives whatever uses it.
    std::unique_ptr<Database> db;
    Cursor monthcrd;
    Cursor employee;
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard card;
};

// A row as "who, where, what, which cell, before -> after" for one comparison.
QString line(const CardHistory::Entry& e)
{
    // A change to cell 2/4 of page A from empty to "riunione" ends as "A2/4 ->riunione". A change
    // that belongs to no page has a null `orga`, shown as "-": the creation of a card reads
    // "-0/0", its note "-0/8".
    const CardHistory::Change& c = e.change;
    return QStringLiteral("%1@%2 %3 %4%5/%6 %7->%8")
        .arg(e.utente, e.stazione, c.evento, c.orga.isNull() ? QStringLiteral("-") : QString(c.orga))
        .arg(c.giorno)
        .arg(c.colonna)
        .arg(c.prima, c.dopo);
}

// A failed read returns its message as the only line, so a comparison prints the cause. An empty
// list therefore means a month without history.
QStringList lines(const Database& db, int year, int month)
{
    QStringList out;
    auto rows = CardHistory::read(db, year, month);
    if (!rows)
        return { rows.message() };
    for (const CardHistory::Entry& e : rows.value())
        out << line(e);
    return out;
}

} // namespace

class TestCardHistory : public QObject
{
    Q_OBJECT
private slots:
    void confirmsOfTwoStationsNameTheirCells_data() { backends(); }
    void confirmsOfTwoStationsNameTheirCells();
    void refusedConfirmsLeaveNoRows_data() { backends(); }
    void refusedConfirmsLeaveNoRows();
    void aMovedCardIsNamedInBothMonths_data() { backends(); }
    void aMovedCardIsNamedInBothMonths();
    void aReappliedEditNamesOnlyItsOwnCells_data() { backends(); }
    void aReappliedEditNamesOnlyItsOwnCells();
    void aMergeIsToldOnlyToTheStationWhoseValueItReplaced_data();
    void aMergeIsToldOnlyToTheStationWhoseValueItReplaced();

private:
    // Qt Test calls the _data slot before its test, and each row added here becomes one run with
    // that backend's name.
    void backends()
    {
        QTest::addColumn<QString>("backend");
        for (const QString& b : TestInfoBase::backends())
            QTest::newRow(qPrintable(b)) << b;
    }
};

void TestCardHistory::confirmsOfTwoStationsNameTheirCells()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(QStringLiteral("one")), QStringLiteral("ANNA"), QStringLiteral("1 (ufficio)"));
    Station two(ib->connect(QStringLiteral("two")), QStringLiteral("BRUNO"), QStringLiteral("2 (reparto)"));

    QVERIFY(one.card.load());
    // This first confirm has to leave three rows: one for the card itself, one for the cell and
    // one for the note.
    QVERIFY(one.card.beginNew(QDate(2024, 10, 1)));
    QVERIFY(one.card.setCell('A', 1, 1, QStringLiteral("ROSSI Mario")));
    QVERIFY(one.card.setNote(QStringLiteral("ottobre")));
    {
        auto r = one.card.confirm(QDateTime(QDate(2024, 10, 1), QTime(8, 0)));
        QVERIFY2(r, qPrintable(r.message() + r.error().cause));
    }

    QVERIFY(two.modify(2024, 10));
    // The cell of page B is set first, yet the expected history lists A1/1, A2/4 and then B5/3:
    // rows follow the place in the card, not the order of typing. The blanks around "BIANCHI Rosa"
    // must not reach the history either.
    QVERIFY(two.card.setCell('B', 5, 3, QStringLiteral("VERDI Luca")));
    QVERIFY(two.card.setCell('A', 1, 1, QStringLiteral("  BIANCHI Rosa  ")));
    QVERIFY(two.card.setCell('A', 2, 4, QStringLiteral("riunione")));
    QVERIFY(two.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(9, 0))));

    // A confirm that changes nothing names nothing.
    QVERIFY(one.modify(2024, 10));
    QVERIFY(one.card.confirm(QDateTime(QDate(2024, 10, 3), QTime(9, 0))));

    QVERIFY(one.modify(2024, 10));
    QVERIFY(one.card.deleteCurrent().kind() == ErrorKind::Invalid); // not while modifying
    // The open edit has to be given up, and the card found again, before the deletion is accepted.
    one.card.annul();
    QVERIFY(one.card.goToCard(2024, 10));
    QVERIFY(one.card.deleteCurrent());

    const QStringList expected {
        u"ANNA@1 (ufficio) Creazione -0/0 ->"_s,
        u"ANNA@1 (ufficio) Creazione A1/1 ->ROSSI Mario"_s,
        u"ANNA@1 (ufficio) Creazione -0/8 ->ottobre"_s,
        u"BRUNO@2 (reparto) Modifica A1/1 ROSSI Mario->BIANCHI Rosa"_s,
        u"BRUNO@2 (reparto) Modifica A2/4 ->riunione"_s,
        u"BRUNO@2 (reparto) Modifica B5/3 ->VERDI Luca"_s,
        u"ANNA@1 (ufficio) Eliminazione -0/0 ->"_s,
    };
    // Either station reads the same history, and the deleted card keeps it.
    QCOMPARE(lines(*two.db, 2024, 10), expected);
    QCOMPARE(lines(*one.db, 2024, 10), expected);
    auto rows = CardHistory::read(*one.db, 2024, 10);
    QVERIFY(rows);
    // Row 3 is the first of the second station's confirm, after the three of the creation; its
    // time must be the one handed to confirm(), not the clock's.
    QCOMPARE(rows.value().at(3).quando, QDateTime(QDate(2024, 10, 2), QTime(9, 0)));
    QVERIFY(lines(*one.db, 2024, 11).isEmpty());
}

void TestCardHistory::refusedConfirmsLeaveNoRows()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(QStringLiteral("one")), QStringLiteral("ANNA"), QStringLiteral("1"));
    Station two(ib->connect(QStringLiteral("two")), QStringLiteral("BRUNO"), QStringLiteral("2"));
    QVERIFY(one.card.load());
    QVERIFY(one.card.beginNew(QDate(2024, 10, 1)));
    QVERIFY(one.card.confirm(QDateTime(QDate(2024, 10, 1), QTime(8, 0))));
    // The rows of the creation are the baseline, so the checks below count only what is added
    // afterwards.
    const int stored = int(lines(*one.db, 2024, 10).size());

    QVERIFY(one.modify(2024, 10));
    // Both stations begin from the same stored card before either confirms. The second confirm is
    // then a conflict although the two touched different cells, A3/2 and A4/2, and only the first
    // adds its single row.
    QVERIFY(two.modify(2024, 10));
    QVERIFY(one.card.setCell('A', 3, 2, QStringLiteral("PRIMA Stazione")));
    QVERIFY(two.card.setCell('A', 4, 2, QStringLiteral("SECONDA Stazione")));
    QVERIFY(one.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(8, 0))));
    QCOMPARE(two.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(8, 1))).kind(), ErrorKind::Conflict);
    QCOMPARE(lines(*two.db, 2024, 10).size(), stored + 1);

    // The card already there refuses a second one of the month, and its history says nothing of it.
    two.card.annul();
    // Starting a second card for the month is allowed; the refusal comes only when it is
    // confirmed.
    QVERIFY(two.card.beginNew(QDate(2024, 10, 1)));
    QVERIFY(two.card.setCell('B', 1, 1, QStringLiteral("DOPPIA Scheda")));
    QCOMPARE(two.card.confirm(QDateTime(QDate(2024, 10, 3), QTime(8, 0))).kind(), ErrorKind::DuplicateKey);
    QCOMPARE(lines(*one.db, 2024, 10).size(), stored + 1);
}

void TestCardHistory::aMovedCardIsNamedInBothMonths()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(), QStringLiteral("ANNA"), QStringLiteral("1"));
    QVERIFY(one.card.load());
    QVERIFY(one.card.beginNew(QDate(2024, 10, 1)));
    QVERIFY(one.card.confirm(QDateTime(QDate(2024, 10, 1), QTime(8, 0))));
    QVERIFY(one.modify(2024, 10));
    // Changing the month of a stored card moves it. The one row that tells of the move must be
    // found under the old month and the new one alike, while the creation stays with October
    // alone.
    QVERIFY(one.card.setMonth(11));
    QVERIFY(one.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(8, 0))));
    const QString moved = u"ANNA@1 Cambio periodo -0/0 10-2024->11-2024"_s;
    QCOMPARE(lines(*one.db, 2024, 10).last(), moved);
    QCOMPARE(lines(*one.db, 2024, 11), QStringList { moved });
}

// After a conflict the edit starts again from the card the other station stored: the history of
// the confirm that follows compares with that card, not with the one the edit first began from.
void TestCardHistory::aReappliedEditNamesOnlyItsOwnCells()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    Station one(ib->connect(QStringLiteral("one")), QStringLiteral("ANNA"), QStringLiteral("1"));
    Station two(ib->connect(QStringLiteral("two")), QStringLiteral("BRUNO"), QStringLiteral("2"));
    QVERIFY(one.card.load());
    QVERIFY(one.card.beginNew(QDate(2024, 10, 1)));
    QVERIFY(one.card.setCell('A', 3, 2, QStringLiteral("ROSSI Mario")));
    QVERIFY(one.card.confirm(QDateTime(QDate(2024, 10, 1), QTime(8, 0))));

    QVERIFY(one.modify(2024, 10));
    QVERIFY(two.modify(2024, 10));
    QVERIFY(one.card.setCell('A', 3, 2, QStringLiteral("PRIMA Stazione")));
    QVERIFY(one.card.setNote(QStringLiteral("di una")));
    QVERIFY(two.card.setCell('B', 4, 6, QStringLiteral("SECONDA Stazione")));
    QVERIFY(one.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(8, 0))));
    QCOMPARE(two.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(8, 1))).kind(), ErrorKind::Conflict);
    // Puts this station's edit on top of the card the other one stored. The list of contested
    // cells is empty because A3/2 and the note on one side and B4/6 on the other do not overlap.
    auto contested = two.card.reloadAndReapply();
    QVERIFY(contested);
    QVERIFY(contested.value().isEmpty());
    QVERIFY(two.card.setCell('A', 5, 1, QStringLiteral("TERZA Voce")));
    QVERIFY(two.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(8, 2))));

    // Six rows are expected: two of the creation, two of the first station's edit, two of the
    // second's. The fourth from the end is thus the change of A3/2. Had the second confirm
    // compared with the older card, A3/2 and the note would also appear under BRUNO.
    QStringList history = lines(*one.db, 2024, 10);
    const QStringList last = history.mid(history.size() - 2);
    QCOMPARE(
        last, QStringList({ u"BRUNO@2 Modifica A5/1 ->TERZA Voce"_s, u"BRUNO@2 Modifica B4/6 ->SECONDA Stazione"_s }));
    QCOMPARE(history.at(history.size() - 4), u"ANNA@1 Modifica A3/2 ROSSI Mario->PRIMA Stazione"_s);

    // A second confirm of the same edit names nothing more.
    QVERIFY(two.modify(2024, 10));
    QVERIFY(two.card.confirm(QDateTime(QDate(2024, 10, 2), QTime(8, 3))));
    QCOMPARE(lines(*one.db, 2024, 10).size(), history.size());
}

void TestCardHistory::aMergeIsToldOnlyToTheStationWhoseValueItReplaced_data()
{
    // The rows of one cell, oldest first, as "station evento before after minute"; "qui" is the
    // station asking, whose run began at minute `since`.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("since");
    QTest::addColumn<int>("told");
    // The event name goes into a text that is later split at blanks, so it must not contain one,
    // or the fields after it would shift.
    const QString merge = CardHistory::kMerged;
    // "qui" wrote B at minute 5 and the merge of minute 9 replaced that same B with C, so one row
    // is told. The cases below each change one condition: who wrote the replaced value, when the
    // run began, or who merged.
    QTest::newRow("a merge over this station's value is told")
        << QStringList { u"qui Modifica A B 5"_s, u"altra %1 B C 9"_s.arg(merge) } << 0 << 1;
    QTest::newRow("a merge over a third station's value is not")
        << QStringList { u"terza Modifica A B 5"_s, u"altra %1 B C 9"_s.arg(merge) } << 0 << 0;
    QTest::newRow("a value changed again since is no longer this station's")
        << QStringList { u"qui Modifica A B 5"_s, u"terza Modifica B D 6"_s, u"altra %1 D C 9"_s.arg(merge) } << 0 << 0;
    QTest::newRow("a merge before the run began is not told again")
        << QStringList { u"qui Modifica A B 5"_s, u"altra %1 B C 9"_s.arg(merge) } << 10 << 0;
    QTest::newRow("this station's own merge is not told to it")
        << QStringList { u"altra Modifica A B 5"_s, u"qui %1 B C 9"_s.arg(merge) } << 0 << 0;
}

void TestCardHistory::aMergeIsToldOnlyToTheStationWhoseValueItReplaced()
{
    QFETCH(QStringList, rows);
    QFETCH(int, since);
    QFETCH(int, told);
    const QDateTime start(QDate(2019, 9, 7), QTime(9, 0));
    QVector<CardHistory::Entry> history;
    // A row of another cell in between never counts.
    history.push_back({ start, u"U"_s, u"qui"_s, { CardHistory::kModified, QLatin1Char('A'), 5, 3, u"A"_s, u"B"_s } });
    for (const QString& row : rows) {
        const QStringList f = row.split(u' ');
        // Field 4 holds minutes, turned into seconds: "9" gives 540, that is 09:09. These rows all
        // concern cell 5/3 of page B, while the row added above differs from them in the page
        // alone.
        history.push_back({ start.addSecs(f.at(4).toInt() * 60),
            u"U"_s,
            f.at(0),
            { f.at(1), QLatin1Char('B'), 5, 3, f.at(2), f.at(3) } });
    }
    const auto found = CardHistory::replacedFrom(history, u"qui"_s, start.addSecs(since * 60));
    QCOMPARE(found.size(), told);
    // The list may be read only when a row is expected; in the other cases it is empty and has no
    // first element.
    if (told)
        QCOMPARE(found.first().change.dopo, u"C"_s);
}

QTEST_GUILESS_MAIN(TestCardHistory)
#include "tst_cardhistory.moc"

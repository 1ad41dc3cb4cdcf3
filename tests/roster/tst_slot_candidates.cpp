/*
 * Checks how one worker would be marked in the drop-down of a slot: free, resting, busy or absent,
 * and with which reason text. Each row of marks_data names the duties held, an absence and the
 * slot; marks() writes the duties into four day arrays, two for the month and two for the month
 * before, one per organisation. It then hands them to SlotCandidates::of through a Card of
 * pointers, so the arrays must outlive the call, and compares kind and reason.
 */
#include "common/DayArray.h"
#include "roster/SlotCandidates.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Kind = SlotCandidates::Mark::Kind;

Q_DECLARE_METATYPE(Kind)

// The marks of the worker drop-down, against the shifts of September 2019 at their default times
// (morning 08-14, afternoon 14-20, night 20-08).
class TestSlotCandidates : public QObject
{
    Q_OBJECT
private slots:
    void marks_data();
    void marks();
};

void TestSlotCandidates::marks_data()
{
    QTest::addColumn<QStringList>("duties"); // "A 9 3": page, day, column the worker already holds
    QTest::addColumn<QString>("absence");
    QTest::addColumn<QString>("slot"); // the slot the drop-down is opened on
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing near: free") << QStringList { u"A 5 3"_s } << QString() << u"A 10 1"_s << Kind::Free
                                        << QString();
    // The night ends at 08 on the 10th, where the morning begins: 12 + 6 = 18 hours without a
    // break.
    QTest::newRow("the morning after a night is 18 hours of work in a row")
        << QStringList { u"A 9 3"_s } << QString() << u"A 10 1"_s << Kind::Resting
        << u"A riposo: Notte Guardia del 09-09-2019 (Clinica), di seguito sarebbero 18 ore di lavoro"_s;
    QTest::newRow("the afternoon after a night at the other organisation leaves 6 hours")
        << QStringList { u"B 9 3"_s } << QString() << u"A 10 2"_s << Kind::Resting
        << u"A riposo: Notte Guardia del 09-09-2019 (Ambulatorio), solo 6 ore di riposo (almeno 11)"_s;
    // The first night ends at 08 and the next begins at 20: 12 hours of rest, above the 11
    // required.
    QTest::newRow("a night after a night leaves 12 hours: free")
        << QStringList { u"A 9 3"_s } << QString() << u"A 10 3"_s << Kind::Free << QString();
    // Here the neighbour lies after the slot, and at the other organisation: the night of the 10th
    // runs into the morning of the 11th.
    QTest::newRow("a night before a morning is 18 hours in a row")
        << QStringList { u"B 11 6"_s } << QString() << u"A 10 3"_s << Kind::Resting
        << u"A riposo: Mattino Servizio del 11-09-2019 (Ambulatorio), di seguito sarebbero 18 ore di lavoro"_s;
    QTest::newRow("morning and afternoon of one day are 12 hours in a row: free")
        << QStringList { u"A 10 1"_s } << QString() << u"A 10 7"_s << Kind::Free << QString();
    QTest::newRow("the morning service at the same time is a shift already")
        << QStringList { u"A 10 6"_s } << QString() << u"A 10 1"_s << Kind::Busy
        << u"Già in turno: Mattino Servizio del 10-09-2019 (Clinica)"_s;
    QTest::newRow("the slot's own value does not count")
        << QStringList { u"A 10 1"_s } << QString() << u"A 10 1"_s << Kind::Free << QString();
    QTest::newRow("away that day") << QStringList {} << u"Ferie dal 09-09-2019 al 12-09-2019"_s << u"A 10 1"_s
                                   << Kind::Absent << u"Assente: Ferie dal 09-09-2019 al 12-09-2019"_s;
    QTest::newRow("the first of the month without a card before it")
        << QStringList { u"A 2 3"_s } << QString() << u"A 1 1"_s << Kind::Free << QString();
    // Day 1 has no day before it in its own month, so the neighbour comes from the earlier month's
    // arrays, day 31 of August.
    QTest::newRow("the morning of the 1st after the night of 31 August on its card")
        << QStringList { u"before B 31 3"_s } << QString() << u"A 1 1"_s << Kind::Resting
        << u"A riposo: Notte Guardia del 31-08-2019 (Ambulatorio), di seguito sarebbero 18 ore di lavoro"_s;
    QTest::newRow("the night of the 30th looks at no day after it")
        << QStringList { u"A 29 3"_s } << QString() << u"A 30 3"_s << Kind::Free << QString();
}

void TestSlotCandidates::marks()
{
    QFETCH(QStringList, duties);
    QFETCH(QString, absence);
    QFETCH(QString, slot);
    QFETCH(Kind, kind);
    QFETCH(QString, reason);
    DayArray wt;
    DayArray wtk;
    DayArray beforeWt;
    DayArray beforeWtk;
    const QString worker = u"ROSSI Mario"_s;
    for (const QString& d : duties) {
        QStringList p = d.split(u' ');
        // An optional first word picks the month, then the letter picks the organisation: "before
        // B 31 3" ends in beforeWtk at day 31, column 3.
        const bool before = p.first() == u"before";
        if (before)
            p.removeFirst();
        DayArray& array = p.at(0) == u"A" ? (before ? beforeWt : wt) : (before ? beforeWtk : wtk);
        array.setText(p.at(1).toInt(), p.at(2).toInt(), worker);
    }
    SlotCandidates::Card card;
    card.year = 2019;
    card.month = 9;
    card.wt = &wt;
    card.wtk = &wtk;
    card.beforeWt = &beforeWt;
    card.beforeWtk = &beforeWtk;
    card.organisations = { u"Clinica"_s, u"Ambulatorio"_s };
    card.absence = absence;
    const QStringList at = slot.split(u' ');
    // The name goes in with other case and outer blanks than the arrays hold, so the rows with a
    // duty also check that such differences do not hide it.
    const SlotCandidates::Mark mark
        = SlotCandidates::of(card, at.at(0).at(0).toLatin1(), at.at(1).toInt(), at.at(2).toInt(), u" rossi mario "_s);
    QCOMPARE(mark.kind, kind);
    QCOMPARE(mark.reason, reason);
}

QTEST_GUILESS_MAIN(TestSlotCandidates)
#include "tst_slot_candidates.moc"

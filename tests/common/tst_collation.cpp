/*
 * Feeds the same six surnames, mixed in case and one accented, to two list builders and to a
 * database table, then compares the orders that come out. The lists must place È among the plain
 * letters, between D and R, while the cursor's v2 order must place it after V. The list test is
 * data-driven and needs no database; the tag test inserts into a SQLite base of its own and reads
 * back through a Cursor.
 */
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "reports/ReportLayouts.h"
#include "reports/ShiftStatistics.h"

#include <QTest>

// Names in the lists people read come in Italian order; the tables' own tag order stays as stored.
class TestCollation : public QObject
{
    Q_OBJECT
private slots:
    void listsShownToPeople_data();
    void listsShownToPeople();
    void tagOrderIsUnchanged();

private:
    // This order differs from both expected ones, so a sort that leaves its input alone fails.
    static const QStringList& surnames()
    {
        static const QStringList s { QStringLiteral("ROSSI"),
            QStringLiteral("bianchi"),
            QStringLiteral("Verdi"),
            QStringLiteral("de santis"),
            QStringLiteral("Èrcoli"),
            QStringLiteral("DE LUCA") };
        return s;
    }
};

void TestCollation::listsShownToPeople_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("the printed list of workers") << QStringLiteral("workers");
    QTest::newRow("the synopsis of a card") << QStringLiteral("statistics");
}

void TestCollation::listsShownToPeople()
{
    QFETCH(QString, list);
    // DE LUCA precedes de santis because L comes before S whatever the case; by raw character
    // codes ROSSI would come before bianchi.
    const QStringList expected { QStringLiteral("bianchi"),
        QStringLiteral("DE LUCA"),
        QStringLiteral("de santis"),
        QStringLiteral("Èrcoli"),
        QStringLiteral("ROSSI"),
        QStringLiteral("Verdi") };
    QStringList shown;
    if (list == QLatin1String("workers")) {
        QVector<Record> rows;
        for (const QString& s : surnames()) {
            Record r(&Schema::employee());
            r.setValue(QStringLiteral("tcognome"), s);
            r.setValue(QStringLiteral("tnome"), QStringLiteral("Anna"));
            rows << r;
        }
        for (const Record& r : ReportData::cListOfT(rows))
            shown << r.trimmed(QStringLiteral("tcognome"));
    } else {
        QVector<ShiftStatistics::StatusRow> rows;
        for (const QString& s : surnames()) {
            ShiftStatistics::StatusRow r;
            // The same value in each row, so that this field cannot decide the order.
            r.oac = QStringLiteral("Clinica Sole");
            r.turnista = s + QStringLiteral(" Anna");
            rows << r;
        }
        // Chopping five characters removes " Anna", which leaves the bare surname and lets both
        // branches share one expected list.
        for (const auto& r : ShiftStatistics::sorted(rows))
            shown << r.turnista.chopped(5);
    }
    QCOMPARE(shown, expected);
}

void TestCollation::tagOrderIsUnchanged()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    auto db = ib->connect();
    QVERIFY(db);
    for (const QString& s : surnames()) {
        Record r(&Schema::employee());
        r.setValue(QStringLiteral("tcognome"), s);
        QVERIFY(db->insert(r));
    }
    Cursor employee(*db, QStringLiteral("employee"));
    QVERIFY(employee.open());
    QVERIFY(employee.setOrder(QStringLiteral("v2")));
    QStringList order;
    for (const Record& r : employee.rows())
        order << r.trimmed(QStringLiteral("tcognome"));
    // The tag keys are the upper-cased texts in plain code order: an accented capital comes last.
    QCOMPARE(order,
        (QStringList { QStringLiteral("bianchi"),
            QStringLiteral("DE LUCA"),
            QStringLiteral("de santis"),
            QStringLiteral("ROSSI"),
            QStringLiteral("Verdi"),
            QStringLiteral("Èrcoli") }));
}

QTEST_GUILESS_MAIN(TestCollation)
#include "tst_collation.moc"

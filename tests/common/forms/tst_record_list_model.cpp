/*
 * Drives one RecordListModel through filling, highlighting, replacing and emptying its rows while
 * Qt's model tester watches. The steps share that model, so each expectation depends on the calls
 * before it.
 */
#include "common/forms/RecordListModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {
Record worker(qint64 id, const QString& surname)
{
    Record r(&Schema::employee());
    r.setId(id);
    r.setValue(QStringLiteral("tcognome"), surname);
    return r;
}
} // namespace

// The read-only list of the forms, under Qt's model checks through every change a form makes.
class TestRecordListModel : public QObject
{
    Q_OBJECT
private slots:
    void listsHighlightsAndEmpties();
};

void TestRecordListModel::listsHighlightsAndEmpties()
{
    RecordListModel model(
        { { QStringLiteral("Cognome"), [](const Record& r) { return r.trimmed(QStringLiteral("tcognome")); } },
            { QStringLiteral("Codice"), [](const Record& r) { return QString::number(r.id()); } } });
    // Attached while the model is still empty, so the first setRows is checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    model.setRows({ worker(7, QStringLiteral("ROSSI")), worker(9, QStringLiteral("BIANCHI")) });
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cognome"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("BIANCHI"));
    QCOMPARE(model.rowOf(9), 1);
    // Row 2 is one past the end of the two rows: idAt answers 0 there.
    QCOMPARE(model.idAt(2), 0);
    // Before any highlight a cell has no background at all; once one is set, the other rows answer
    // white.
    QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());

    // The mark is kept by record id and covers the whole row, which is why column 1 is looked at
    // here and column 0 after the move.
    model.setHighlight(9, Qt::yellow);
    QCOMPARE(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(model.index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    model.setHighlight(7, Qt::cyan); // the mark moves: both rows change
    QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
    QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    model.setRows({ worker(9, QStringLiteral("BIANCHI")) }); // the highlighted record left the list
    QCOMPARE(model.rowOf(7), -1);
    // Clears a mark whose record, id 7, has no row any more, so there is no row to repaint.
    model.setHighlight(0, QColor());
    model.setRows({});
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
}

QTEST_MAIN(TestRecordListModel)
#include "tst_record_list_model.moc"

/*
 * Checks the two queries behind the printed lists of workers and users, on a real database for
 * each backend that TestInfoBase offers. The test inserts rows out of order, marks one of each
 * kind as deleted, then compares what ReportData returns with the expected order. Both lists are
 * turned into plain strings first, so a mismatch shows readable names.
 */
#include "common/TestInfoBase.h"
#include "reports/ReportLayouts.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestReportData : public QObject
{
    Q_OBJECT
private slots:
    void listsWorkersAndUsers_data();
    void listsWorkersAndUsers();
};

void TestReportData::listsWorkersAndUsers_data()
{
    QTest::addColumn<QString>("backend");
    // The backend is part of the row name, so a failure tells which database gave another order.
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(
            qPrintable(u"workers by surname then name and users by role then code, deleted rows left out, on "_s + b))
            << b;
}

void TestReportData::listsWorkersAndUsers()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db);

    // Code, surname, name and exclusion flag. AAA would come first if its deletion were ignored,
    // and BIANCHI is excluded yet must still be listed.
    const QStringList workers {
        u"1|ROSSI|Mario|0"_s, u"2|BIANCHI|Luca|1"_s, u"3|ROSSI|Anna|0"_s, u"4|AAA|Cancellato|0"_s, u"5|de Luca|Pia|0"_s
    };
    for (const QString& w : workers) {
        const QStringList f = w.split(u'|');
        Record r(&Schema::employee());
        r.setValue(u"codice"_s, f.at(0).toInt());
        r.setValue(u"tcognome"_s, f.at(1));
        r.setValue(u"tnome"_s, f.at(2));
        r.setValue(u"escludi"_s, f.at(3).toInt());
        QVERIFY(db->insert(r).ok());
    }
    // Code and profile. The profile sorts first, so BETA, a CONSULTAZIONE user, comes before ALFA,
    // an UTENTE OPERATIVO.
    const QStringList users { u"ZETA|UTENTE OPERATIVO"_s,
        u"AMMINISTRATORE|AMMINISTRATORE"_s,
        u"ALFA|UTENTE OPERATIVO"_s,
        u"VECCHIO|AMMINISTRATORE"_s,
        u"BETA|CONSULTAZIONE"_s };
    for (const QString& u : users) {
        const QStringList f = u.split(u'|');
        Record r(&Schema::users());
        r.setValue(u"uname"_s, f.at(0));
        r.setValue(u"uprofile"_s, f.at(1));
        QVERIFY(db->insert(r).ok());
    }
    // The value is the number of rows changed; checking for 1 makes sure the row was really marked
    // before its absence is tested.
    QCOMPARE(db->exec(u"UPDATE employee SET deleted = 1 WHERE codice = 4"_s).value(), 1);
    QCOMPARE(db->exec(u"UPDATE \"USERS\" SET deleted = 1 WHERE uname = 'VECCHIO'"_s).value(), 1);

    auto list = ReportData::cListOfT(*db);
    QVERIFY2(list.ok(), qPrintable(list.message()));
    QStringList names;
    // Trimmed because a stored text may come back padded with blanks, depending on the column and
    // the backend.
    for (const Record& r : list.value())
        names << r.trimmed(u"tcognome"_s) + u' ' + r.trimmed(u"tnome"_s);
    // In Italian order, whatever the case: "de Luca" stands between BIANCHI and ROSSI.
    QCOMPARE(names, (QStringList { u"BIANCHI Luca"_s, u"de Luca Pia"_s, u"ROSSI Anna"_s, u"ROSSI Mario"_s }));

    auto lusers = ReportData::lUsers(*db);
    QVERIFY2(lusers.ok(), qPrintable(lusers.message()));
    QStringList codes;
    for (const Record& r : lusers.value())
        codes << r.trimmed(u"uprofile"_s) + u'/' + r.trimmed(u"uname"_s);
    QCOMPARE(codes,
        (QStringList { u"AMMINISTRATORE/AMMINISTRATORE"_s,
            u"CONSULTAZIONE/BETA"_s,
            u"UTENTE OPERATIVO/ALFA"_s,
            u"UTENTE OPERATIVO/ZETA"_s }));
}

QTEST_GUILESS_MAIN(TestReportData)
#include "tst_report_data.moc"

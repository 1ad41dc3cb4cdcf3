/*
 * Checks how edits of the station record move from memory to the MEMORY table: set() changes the
 * values held by the session, and closingSequence() or confirm() stores them, while discard()
 * drops them. Each test opens a station in its own temporary folder, edits through StationSettings
 * and then reads the table with stored() to tell what was written from what is only held. A
 * competing save and addresses carrying a password are the two refusals covered.
 */
#include "infobase/Database.h"
#include "shell/Session.h"
#include "shell/StationSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestStationSettings : public QObject
{
    Q_OBJECT
private slots:
    void editsStayUntilStored();
    void aFailedSaveKeepsTheEdits();
    void addressWithAPasswordIsRefused_data();
    void addressWithAPasswordIsRefused();
};

namespace {
// An invalid QVariant comes back when the read fails or the table is empty. It converts to 0 or an
// empty text, the same as a field never filled.
QVariant stored(const Session& s, const char* field)
{
    auto rows = s.station()->selectAll(QStringLiteral("MEMORY"));
    return rows && !rows->isEmpty() ? rows->first().value(QString::fromLatin1(field)) : QVariant();
}
} // namespace

void TestStationSettings::editsStayUntilStored()
{
    QTemporaryDir home;
    Session session(home.path());
    QVERIFY(session.openStation());
    StationSettings& settings = session.stationSettings();
    QVERIFY(!settings.hasUnsavedWork());

    QVERIFY(settings.set(QStringLiteral("gsanno"), 2031));
    QVERIFY(settings.set(QStringLiteral("ibpath"), QStringLiteral("/srv/dati/")));
    QVERIFY(settings.set(QStringLiteral("ibbackup"), QStringLiteral("/SRV/DATI")));
    QVERIFY(settings.hasUnsavedWork());
    // Three edits share one transaction level: the first opens it and the later ones do not nest.
    QCOMPARE(session.station()->transactionLevel(), 1);
    // The read uses the session's own connection, which would see its own uncommitted writes, so 0
    // means the edit has not been written at all.
    QCOMPARE(stored(session, "gsanno").toLongLong(), 0);

    // Closing: the backup folder moves off the information base's own, and the record is stored.
    QVERIFY(settings.closingSequence());
    QVERIFY(!settings.hasUnsavedWork());
    QCOMPARE(session.station()->transactionLevel(), 0);
    QCOMPARE(stored(session, "gsanno").toLongLong(), 2031);
    // "/srv/dati/" and "/SRV/DATI" differ only in letter case and final separator, so they count
    // as one folder. The backup keeps the case typed and gains TREMAGO/.
    QCOMPARE(stored(session, "ibbackup").toString().trimmed(), QStringLiteral("/SRV/DATI/TREMAGO/"));

    // Edits dropped leave the record as stored.
    QVERIFY(settings.set(QStringLiteral("wsname"), 7));
    settings.discard();
    QVERIFY(!session.memory().isModified());
    QCOMPARE(session.station()->transactionLevel(), 0);
    // The dropped 7 gives way to the 0 held before the edit.
    QCOMPARE(settings.integer(QStringLiteral("wsname")), 0);
}

void TestStationSettings::aFailedSaveKeepsTheEdits()
{
    QTemporaryDir home;
    Session session(home.path());
    QVERIFY(session.openStation());
    StationSettings& settings = session.stationSettings();
    QVERIFY(settings.set(QStringLiteral("gsanno"), 2032));

    // Another copy of the program on this station stores the record meanwhile.
    auto other = Database::openStation(home.path(), QStringLiteral("other"));
    QVERIFY(other);
    // Raising rowversion is what marks the record as changed by someone else since the session
    // read it.
    QVERIFY(other.value()->exec(QStringLiteral("UPDATE MEMORY SET wsname = 9, rowversion = rowversion + 1")));

    auto r = settings.confirm();
    QCOMPARE(r.kind(), ErrorKind::Conflict);
    // After a conflict the typed values stay in memory and the table keeps the other copy's
    // record: gsanno is 2032 here and still 0 there.
    QVERIFY(settings.hasUnsavedWork());
    QCOMPARE(settings.integer(QStringLiteral("gsanno")), 2032);
    QCOMPARE(stored(session, "gsanno").toLongLong(), 0);
}

void TestStationSettings::addressWithAPasswordIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a folder") << QStringLiteral("/srv/dati/") << true;
    QTest::newRow("an address without a password") << QStringLiteral("postgresql://brivo@db/brivo") << true;
    QTest::newRow("user:password@") << QStringLiteral("postgresql://brivo:segreta@db/brivo") << false;
    QTest::newRow("a password parameter") << QStringLiteral("postgresql://brivo@db/brivo?password=segreta") << false;
}

void TestStationSettings::addressWithAPasswordIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QTemporaryDir home;
    Session session(home.path());
    QVERIFY(session.openStation());
    StationSettings& settings = session.stationSettings();
    auto r = settings.setAddress(typed);
    QCOMPARE(r.ok(), accepted);
    // A refused address leaves the field as it was, empty here, and does not count as an edit.
    QCOMPARE(settings.text(QStringLiteral("ibpath")), accepted ? typed : QString());
    QCOMPARE(settings.hasUnsavedWork(), accepted);
    // confirm() must succeed with nothing to store too, as in the refused rows.
    QVERIFY(settings.confirm());
    QVERIFY(!stored(session, "ibpath").toString().contains(QLatin1String("segreta")));
}

QTEST_GUILESS_MAIN(TestStationSettings)
#include "tst_station_settings.moc"

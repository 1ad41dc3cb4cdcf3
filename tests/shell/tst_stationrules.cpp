/*
 * Checks two pure text rules for folders, with tables of input and expected result.
 * separateBackup() keeps the backup folder from being the information base's own by moving it to a
 * TREMAGO subfolder, and folderText() gives a chosen folder exactly one final separator. The paths
 * are only compared as text here: no folder is created by the tests.
 */
#include "shell/StationRules.h"

#include <QTest>

class TestStationRules : public QObject
{
    Q_OBJECT
private slots:
    void backupNeverLandsOnTheBase_data();
    void backupNeverLandsOnTheBase();
    void chosenFolderEndsInOneSeparator_data();
    void chosenFolderEndsInOneSeparator();
};

void TestStationRules::backupNeverLandsOnTheBase_data()
{
    QTest::addColumn<QString>("ibpath");
    QTest::addColumn<QString>("ibbackup");
    QTest::addColumn<QString>("kept");
    // Trimming gives "/srv/base/", which equals "/srv/Base/" once letter case is ignored. The
    // result is built on the backup as typed, so it reads "/srv/base/TREMAGO/" with a small b.
    QTest::newRow("the same folder, letter case ignored, becomes its subfolder TREMAGO") << "/srv/Base/"
                                                                                         << " /srv/base/ "
                                                                                         << "/srv/base/TREMAGO/";
    QTest::newRow("a trailing separator does not make two folders different") << "/srv/base"
                                                                              << "/srv/base/"
                                                                              << "/srv/base/TREMAGO/";
    QTest::newRow("a different folder is kept as typed, trimmed") << "/srv/base/"
                                                                  << " /srv/copia/ "
                                                                  << "/srv/copia/";
    // An empty backup must stay empty even though it equals the empty base path: adding the
    // subfolder to an empty text would give a path starting at the root.
    QTest::newRow("both empty leave the copy in DATADUPLEX, never the root of the drive") << ""
                                                                                          << ""
                                                                                          << "";
    // A server address cannot be the same place as a folder, so the backup passes unchanged.
    QTest::newRow("a server base is never a folder") << "postgresql://brivo@srv/brivo"
                                                     << "/srv/copia/"
                                                     << "/srv/copia/";
    // The empty base path is replaced by the program folder before the comparison, and the backup
    // typed there then counts as the same folder.
    QTest::newRow("an empty base path is the program folder, so a copy there goes to its TREMAGO")
        << ""
        << "/prog/brivo/"
        << "/prog/brivo/TREMAGO/";
    QTest::newRow("with an empty base path another folder is kept") << ""
                                                                    << "/srv/copia/"
                                                                    << "/srv/copia/";
}

void TestStationRules::backupNeverLandsOnTheBase()
{
    QFETCH(QString, ibpath);
    QFETCH(QString, ibbackup);
    QFETCH(QString, kept);
    // The program folder is passed without a final separator while the rows type it as
    // "/prog/brivo/", so the match must ignore that separator here as well.
    QCOMPARE(StationRules::separateBackup(ibpath, ibbackup, QStringLiteral("/prog/brivo")), kept);
}

void TestStationRules::chosenFolderEndsInOneSeparator_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("text");
    QTest::newRow("a folder without separator gets one") << "/srv/base"
                                                         << "/srv/base/";
    // Blanks go first, then the separators at the end: "  /srv/base//  " becomes "/srv/base//",
    // and its two final separators become one.
    QTest::newRow("extra separators and blanks go") << "  /srv/base//  "
                                                    << "/srv/base/";
    // An empty choice gets no separator, since a lone "/" would name the root.
    QTest::newRow("nothing stays nothing") << ""
                                           << "";
}

void TestStationRules::chosenFolderEndsInOneSeparator()
{
    QFETCH(QString, chosen);
    QFETCH(QString, text);
    QCOMPARE(StationRules::folderText(chosen), text);
}

QTEST_GUILESS_MAIN(TestStationRules)
#include "tst_stationrules.moc"

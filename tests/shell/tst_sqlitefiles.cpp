/*
 * Builds a stand-alone SQLite file from Schema::infoBaseTables() and compares the CREATE statement
 * SQLite keeps for each table with the one kept in the information base. The comparison is of
 * text, so a changed column order or type is enough to fail it.
 */
#include "common/TestInfoBase.h"

#include "infobase/Database.h"
#include "infobase/Schema.h"
#include "shell/SqliteFiles.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The stand-alone SQLite files (end-of-work copies, rebuilt bases) and the information base are
// made by one generator: their tables are alike to the letter.
class TestSqliteFiles : public QObject
{
    Q_OBJECT
private slots:
    void standaloneTablesAreTheBasesTables();
};

namespace {
// Gives an empty text when the query fails or the table is missing. The test checks the copy's
// text for emptiness first, because two missing tables would compare equal.
QString tableSql(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}
} // namespace

void TestSqliteFiles::standaloneTablesAreTheBasesTables()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    auto base = ib->connect();
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("COPY.sqlite"));
    const QString conn = QStringLiteral("standalone");
    QVERIFY(SqliteFiles::createStandalone(file, Schema::infoBaseTables(), conn));
    {
        // The false argument keeps this call from opening the connection, so isOpen() tells how
        // createStandalone() left it. The block ends the handle's life before removeDatabase(),
        // which needs the connection out of use.
        const QSqlDatabase copy = QSqlDatabase::database(conn, false);
        QVERIFY(copy.isOpen());
        for (const TableDef* t : Schema::infoBaseTables()) {
            const QString made = tableSql(copy, t->name());
            QVERIFY2(!made.isEmpty(), qPrintable(t->name()));
            QCOMPARE(made, tableSql(base->sql(), t->name()));
        }
    }
    QSqlDatabase::database(conn, false).close();
    QSqlDatabase::removeDatabase(conn);
}

QTEST_GUILESS_MAIN(TestSqliteFiles)
#include "tst_sqlitefiles.moc"

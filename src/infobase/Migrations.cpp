#include "infobase/Migrations.h"

#include "infobase/BaseIdentity.h"
#include "infobase/Database.h"
#include "infobase/Schema.h"

namespace Migrations {

namespace {

// How to change the schema of a base that already exists:
//
//   1. Change the tables in Schema.cpp as a new base should have them (a new TableDef goes into
//      infoBaseTables() or stationTables()).
//   2. Append one Step below whose version is the last one + 1, with a function that changes the
//      information base (and/or one for a station's MEMORY file). The function gets the open
//      Database inside the upgrade's transaction: use db.ensureTable(Schema::xxx()) for a new table
//      or new columns (it creates what is missing, so it also holds when a later step changes the
//      same table again), db.exec() with bound parameters for data. Return an error to roll the
//      whole upgrade back; never begin or commit a transaction here.
//   3. Never edit or reorder a step that has been released: bases out there already ran it.
//
// A new base is made with the tables as they are now and marked with the last version, so its
// steps never run on it. Before upgrading a SQLite file the program keeps a copy of it beside it
// (INFOBASE.v1-<date>.sqlite).
//
// Example:
//   {2, QStringLiteral("tabella dei tentativi di accesso"),
//    [](Database& db) { return db.ensureTable(Schema::loginAttempts()); }, {}},
QVector<Step> programSteps()
{
    return {
        { 2,
            QStringLiteral("tabella dei tentativi di accesso"),
            [](Database& db) { return db.ensureTable(Schema::loginAttempts()); },
            {} },
        { 3,
            QStringLiteral("orari dei turni nelle opzioni globali"),
            [](Database& db) { return db.ensureTable(Schema::gmemory()); },
            {} },
        { 4,
            QStringLiteral("storia delle modifiche delle schede"),
            [](Database& db) { return db.ensureTable(Schema::cardHistory()); },
            {} },
        { 5,
            QStringLiteral("tabelle delle assenze e delle rotazioni"),
            [](Database& db) -> Result<void> {
                if (auto r = db.ensureTable(Schema::absence()); !r)
                    return r;
                return db.ensureTable(Schema::rotation());
            },
            {} },
        { 6,
            QStringLiteral("tabelle degli anni con le festività nazionali e delle festività di ogni anno"),
            [](Database& db) -> Result<void> {
                if (auto r = db.ensureTable(Schema::holidayYears()); !r)
                    return r;
                return db.ensureTable(Schema::everyYearHolidays());
            },
            {} },
        { 7,
            QStringLiteral("numero massimo di notti di fila nelle opzioni globali"),
            [](Database& db) { return db.ensureTable(Schema::gmemory()); },
            {} },
        // A hold written before as local time is not carried over: it lasted 15 minutes at most,
        // and the count that made it stays, so the next wrong password holds the code again.
        { 8,
            QStringLiteral("sospensione degli accessi in secondi UTC"),
            [](Database& db) { return db.ensureTable(Schema::loginAttempts()); },
            {} },
        { 9,
            QStringLiteral("identificativo della base, tipi di assenza, sequenze dei calendari e anni già "
                           "avviati delle festività"),
            [](Database& db) -> Result<void> {
                if (auto r = db.ensureTable(Schema::gmemory()); !r)
                    return r;
                if (auto r = db.ensureTable(Schema::cardSequence()); !r)
                    return r;
                if (auto r = BaseIdentity::fillInsideWrite(db); !r)
                    return r;
                // Calendars took a card's saves as its sequence: a month whose card was deleted and made
                // again must go on above the highest one they may have seen.
                if (auto r = db.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) "
                                                    "SELECT %2, %3, MAX(%5) FROM %6 WHERE deleted <> 0 "
                                                    "AND %5 > 0 GROUP BY %2, %3")
                                         .arg(Table::card_sequence,
                                             Field::anno,
                                             Field::mese,
                                             Field::base,
                                             Field::howmany,
                                             Table::monthcrd));
                    !r)
                    return r.error();
                // A year that has cards had its holidays set by hand already: filling it now would bring
                // back the ones the user deleted.
                if (auto r = db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT DISTINCT %2 FROM %3 "
                                                    "WHERE deleted = 0 AND %2 NOT IN "
                                                    "(SELECT %2 FROM %1 WHERE deleted = 0)")
                                         .arg(Table::lmh_year, Field::anno, Table::monthcrd));
                    !r)
                    return r.error();
                return {};
            },
            {} },
        { 10,
            QStringLiteral("indice dell'elenco delle schede"),
            [](Database& db) { return db.ensureListIndexes(Schema::monthcrd()); },
            {} },
        { 11,
            QStringLiteral("limiti dei turnisti, celle bloccate, desideri e opzioni del pianificatore"),
            [](Database& db) -> Result<void> {
                for (const TableDef* def :
                    { &Schema::gmemory(), &Schema::workerLimits(), &Schema::cardLocks(), &Schema::wishes() }) {
                    if (auto r = db.ensureTable(*def); !r)
                        return r;
                }
                return {};
            },
            {} },
        { 12,
            QStringLiteral("fascia notturna delle ore del mese nelle opzioni globali"),
            [](Database& db) { return db.ensureTable(Schema::gmemory()); },
            {} },
        { 13,
            QStringLiteral("versioni dei mesi chiusi e chi può chiuderli nelle opzioni globali"),
            [](Database& db) -> Result<void> {
                if (auto r = db.ensureTable(Schema::gmemory()); !r)
                    return r;
                if (auto r = db.ensureTable(Schema::cardVersions()); !r)
                    return r;
                return db.ensureListIndexes(Schema::cardVersions());
            },
            {} },
        { 15,
            QStringLiteral("thread del pianificatore nelle opzioni globali"),
            [](Database& db) { return db.ensureTable(Schema::gmemory()); },
            {} },
    };
}

QVector<Step>& all()
{
    static QVector<Step> list = programSteps();
    return list;
}

} // namespace

const QVector<Step>& steps() { return all(); }

int latestVersion() { return all().isEmpty() ? 1 : all().last().version; }

void setTestSteps(QVector<Step> extra)
{
    QVector<Step> list = programSteps();
    list += std::move(extra);
    all() = std::move(list);
}

} // namespace Migrations

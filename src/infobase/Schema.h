#pragma once

#include "infobase/SchemaNames.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class Record;

enum class FieldType {
    Text, // character field, stored without padding
    Memo, // long text
    Int, // whole number
    Num, // decimal with two places
    Date, // ISO date, NULL when empty
    DateTime, // ISO date-time to the second, NULL when empty
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // characters a form may write; 0 when free
};

// An index tag: the key of a record as text, compared as text. Numeric tags pad their numbers so that
// text order is number order.
struct TagDef
{
    QString name;
    QStringList fields; // what the key is made of, read to build an order
    std::function<QString(const Record&)> key;
};

// An index that serves a list on its own, so that the list never reads the rows: its columns may
// name ours (deleted, id) besides the fields.
struct ListIndexDef
{
    QString name;
    QStringList columns;
};

class TableDef
{
public:
    TableDef(QString name, QVector<FieldDef> fields, QVector<TagDef> tags = {}, QVector<ListIndexDef> lists = {});

    const QString& name() const { return m_name; }
    const QVector<FieldDef>& fields() const { return m_fields; }
    const QVector<TagDef>& tags() const { return m_tags; }
    const QVector<ListIndexDef>& listIndexes() const { return m_lists; }
    int fieldIndex(const QString& field) const; // -1 when unknown
    const FieldDef& field(int index) const { return m_fields.at(index); }
    const TagDef* tag(const QString& name) const; // nullptr when unknown
    QVariant blankValue(int index) const;

private:
    QString m_name;
    QVector<FieldDef> m_fields;
    QVector<TagDef> m_tags;
    QVector<ListIndexDef> m_lists;
    QHash<QString, int> m_fieldIndex; // records look fields up by name at every read and write
};

// The table sets of the two containers: the station table and the information base.
namespace Schema {
const TableDef& memory();
const TableDef& users();
const TableDef& gmemory();
const TableDef& lmh();
const TableDef& monthcrd();
const TableDef& employee();
// Periods a worker is away (leave, sickness, ...): worker code, from, to, kind, note.
const TableDef& absence();
// Weeks 2..8 of a worker's rotation; week 1 is the pattern of employee itself.
const TableDef& rotation();
// Failed logins per user code, shared by every station; kept apart so USERS keeps its layout.
const TableDef& loginAttempts();
// Who changed which cell of a card, one row a change; kept by year and month, so a deleted card
// (and one purged by a rebuild) keeps its history.
const TableDef& cardHistory();
// The years whose national holidays were written into lmh (once a year, so a deleted one stays
// deleted), and the lmh dates that come back every later year; apart so that lmh keeps its layout.
// Both travel with lmh.
const TableDef& holidayYears();
const TableDef& everyYearHolidays();
// Per month, what the calendar sequence of its cards starts from: the cards of that month deleted
// before added up, so that a card made again never exports an older sequence. Travels with monthcrd.
const TableDef& cardSequence();
// What the planner may give each worker: the most shifts and nights of a month (0: no limit), the
// organisations ("AB") and the slot columns ("12367") allowed, empty for all. Kept apart so that
// employee keeps its layout.
const TableDef& workerLimits();
// The cells of a card the planner never changes: year, month, organisation, day and column. Travels
// with monthcrd.
const TableDef& cardLocks();
// A worker's wishes for a day: "Non disponibile" (kept like an absence), "Preferisce Libero" or
// "Preferisce <turno>".
const TableDef& wishes();
// The versions of a closed month: the card's day texts and note as they stood (JSON), the worksheet
// PDFs of both organisations and the hours PDF as printed then (base64) with the SHA-256 of each,
// who closed it, from where and when; chiusa stays 1 until the month is reopened. Travels with
// monthcrd.
const TableDef& cardVersions();

// The random name under which each worker's calendar and page are published (code 0: the
// coordinator's index). Kept apart so that a new name never bumps the worker's record under another
// station's edit; the lowest id of a code wins when two stations made one at once. Travels with
// employee.
const TableDef& workerTokens();

// Every table that holds the site's data: checked, repaired, backed up and restored with the base:
// USERS, gmemory, lmh, monthcrd, employee, absence, rotation, card_history, lmh_year, lmh_every,
// card_sequence, worker_limit, card_lock, wish, card_version, worker_token.
const QVector<const TableDef*>& infoBaseTables();
const QVector<const TableDef*>& stationTables(); // MEMORY
const TableDef* find(const QString& table); // any table above, by exact name
// A table the first programs did not have: their end-of-work copies lack its file.
bool addedLater(const TableDef& def);
// The schema_version this program writes: the last of its upgrade steps (Migrations.cpp).
int version();
// The statements that make the schema_version table and write version() into it.
QStringList versionStatements();

// Day field names g01..g31 / k01..k31.
QString dayField(QChar page, int day);
} // namespace Schema

/*
 * Describes the tables of the information base and of the station file: their fields, the tags
 * whose functions compute a text key from a Record, and the indexes that serve lists. Each table
 * is a function-local static, built at its first call and then returned by reference, so its
 * address identifies it, which addedLater relies on. Key functions read a Record by field name,
 * and that Record finds its values through the same definition. version() takes its number from
 * Migrations, so a change to a table here needs a matching upgrade step there for bases that
 * already exist.
 */
#include "infobase/Schema.h"

#include "infobase/Migrations.h"
#include "infobase/Record.h"

// The vectors are moved into the members first, and the name lookup is then built from m_fields,
// since the parameters are empty by that point. Should a name occur twice, the first position
// wins.
TableDef::TableDef(QString name, QVector<FieldDef> fields, QVector<TagDef> tags, QVector<ListIndexDef> lists)
    : m_name(std::move(name))
    , m_fields(std::move(fields))
    , m_tags(std::move(tags))
    , m_lists(std::move(lists))
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_fieldIndex.contains(m_fields.at(i).name))
            m_fieldIndex.insert(m_fields.at(i).name, i);
    }
}

// -1 tells Record that the name is unknown; 0 is a real position, that of the first field.
int TableDef::fieldIndex(const QString& field) const { return m_fieldIndex.value(field, -1); }

// The name must match exactly, case included. The pointer leads into m_tags, so it lives as long
// as the definition does, and nullptr means there is no such tag, as for any name asked of a table
// defined without tags.
const TagDef* TableDef::tag(const QString& name) const
{
    for (const TagDef& t : m_tags) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// Gives an empty value that still carries the field's type, so a new Record holds 0 or an empty
// text rather than an invalid QVariant. The index must lie within the fields.
QVariant TableDef::blankValue(int index) const
{
    switch (m_fields.at(index).type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QString();
    case FieldType::Int:
        return qlonglong(0);
    case FieldType::Num:
        return 0.0;
    case FieldType::Date:
        // The variant holds an invalid QDate, so Record::date returns a date whose isValid() is
        // false, which the key functions below test for.
        return QDate();
    case FieldType::DateTime:
        return QDateTime();
    }
    return {};
}

namespace {

FieldDef text(const QString& name, int width = 0) { return { name, FieldType::Text, width }; }
FieldDef memo(const QString& name) { return { name, FieldType::Memo, 0 }; }
FieldDef integer(const QString& name) { return { name, FieldType::Int, 0 }; }
FieldDef num(const QString& name) { return { name, FieldType::Num, 0 }; }
FieldDef date(const QString& name) { return { name, FieldType::Date, 0 }; }
FieldDef dateTime(const QString& name) { return { name, FieldType::DateTime, 0 }; }

// Makes a key ignore case and outer blanks: " Rossi " and "ROSSI" both give "ROSSI".
QString upperTrim(const Record& r, const QString& field) { return r.trimmed(field).toUpper(); }

// Numbers as fixed-width digits, so that text order is number order (codes are never negative).
QString numberKey(qint64 n) { return QStringLiteral("%1").arg(n, 20, 10, QLatin1Char('0')); }

} // namespace

namespace Schema {

// The day is padded to two digits, so page 'g' and day 5 give "g05". monthcrd builds its column
// names with this function, so a change here would rename columns.
QString dayField(QChar page, int day) { return QString(page) + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')); }

// The one table of the station file, kept apart from the information base. It has no tags, so no
// key is computed for its rows.
const TableDef& memory()
{
    static const TableDef def(Table::MEMORY,
        { text(Field::ibpath),
            text(Field::ibbackup),
            integer(Field::wsname),
            integer(Field::gsanno),
            integer(Field::gsmese),
            date(Field::gsdata),
            text(Field::garbage),
            text(Field::manager),
            text(Field::ruolo),
            text(Field::uname, 20),
            text(Field::uprofile, 39),
            dateTime(Field::ibbktime),
            integer(Field::ibbkgen) });
    return def;
}

// The key comes from the user's name trimmed and in capitals, so two spellings that differ only in
// case give the same key.
const TableDef& users()
{
    static const TableDef def(Table::USERS,
        { text(Field::uname, 20),
            text(Field::luname, 50),
            text(Field::upass, 128),
            date(Field::udata),
            text(Field::utime, 8),
            text(Field::urights, 17),
            text(Field::uprofile, 39),
            text(Field::sigla, 10),
            date(Field::vdal),
            date(Field::val),
            text(Field::clist, 40) },
        { { Field::username, { Field::uname }, [](const Record& r) { return upperTrim(r, Field::uname); } } });
    return def;
}

// The key is built like the one of users(), so a name typed as "anna" leads to the same key as
// "ANNA". Steps 2 and 8 both pass this definition to ensureTable, which adds what is missing: a
// base that runs step 2 with the present definition already has its columns when step 8 comes.
const TableDef& loginAttempts()
{
    static const TableDef def(Table::login_attempt,
        { text(Field::uname, 20), integer(Field::failures), dateTime(Field::blocked), integer(Field::holdutc) },
        { { Field::uname, { Field::uname }, [](const Record& r) { return upperTrim(r, Field::uname); } } });
    return def;
}

// Records the years whose holidays need no filling in. Step 9 adds the years that already have
// cards, so that holidays the user deleted do not come back.
const TableDef& holidayYears()
{
    static const TableDef def(Table::lmh_year,
        { integer(Field::anno) },
        { { Field::anno, { Field::anno }, [](const Record& r) { return numberKey(r.integer(Field::anno)); } } });
    return def;
}

const TableDef& everyYearHolidays()
{
    static const TableDef def(
        Table::lmh_every, { date(Field::hdate) }, { { QStringLiteral("hdate"), { Field::hdate }, [](const Record& r) {
                                                         const QDate d = r.date(Field::hdate);
                                                         // Year, month and day in this order make text order
                                                         // the order of dates. An invalid date becomes eight
                                                         // blanks, as wide as a real one, and sorts before
                                                         // the digits.
                                                         return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd"))
                                                                            : QStringLiteral("        ");
                                                     } } });
    return def;
}

// Keeps a starting number for each month. Step 9 fills base with the highest howmany among a
// month's deleted cards, so that a card made again goes on above it.
const TableDef& cardSequence()
{
    static const TableDef def(Table::card_sequence,
        { integer(Field::anno), integer(Field::mese), integer(Field::base) },
        { { QStringLiteral("v1"), { Field::anno, Field::mese }, [](const Record& r) {
               // Fixed widths keep year and month apart and in order: March 2024 gives "202403",
               // which sorts before "202410".
               return QStringLiteral("%1%2")
                   .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                   .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'));
           } } });
    return def;
}

// The rows of one month share one key, since it holds just year and month. Code that needs the
// changes in sequence has to look at more than this key.
const TableDef& cardHistory()
{
    static const TableDef def(Table::card_history,
        { integer(Field::anno),
            integer(Field::mese),
            text(Field::evento, 20),
            text(Field::orga, 1),
            integer(Field::giorno),
            integer(Field::colonna),
            memo(Field::prima),
            memo(Field::dopo),
            text(Field::utente, 20),
            text(Field::stazione),
            dateTime(Field::quando) },
        { { QStringLiteral("v1"), { Field::anno, Field::mese }, [](const Record& r) {
               return QStringLiteral("%1%2")
                   .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                   .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'));
           } } });
    return def;
}

// The global options, without tags. The table has grown through several upgrade steps, each
// calling ensureTable with this definition again, so a new field needs a further step or older
// bases will lack its column. For many fields 0 or an empty text stands for the usual value, which
// lets an existing row work before anyone fills them in. A new field with another meaning for its
// blank value needs its data set by the step as well.
const TableDef& gmemory()
{
    static const TableDef def(Table::gmemory,
        { text(Field::orga),
            text(Field::orga01),
            num(Field::n_matg),
            num(Field::n_mats),
            num(Field::n_pomg),
            num(Field::n_poms),
            num(Field::n_notg),
            num(Field::h_matg),
            num(Field::h_mats),
            num(Field::h_pomg),
            num(Field::h_poms),
            num(Field::h_notg),
            // Start (ti_) and end (tf_) of each shift kind, "HH:mm", for A and, with 01, for B; empty
            // means the usual times.
            text(Field::ti_mat, 5),
            text(Field::tf_mat, 5),
            text(Field::ti_pom, 5),
            text(Field::tf_pom, 5),
            text(Field::ti_not, 5),
            text(Field::tf_not, 5),
            text(Field::ti_mat01, 5),
            text(Field::tf_mat01, 5),
            text(Field::ti_pom01, 5),
            text(Field::tf_pom01, 5),
            text(Field::ti_not01, 5),
            text(Field::tf_not01, 5),
            // The most nights in a row the roster check accepts; 0 means the usual 3.
            integer(Field::maxnotti),
            // The kinds of absence that keep a worker off the card, as worktype row numbers ("2,3,7");
            // empty means every kind but the on-call and the monitoring duties, "-" none.
            text(Field::assenze),
            // This base's own name in the calendars it exports, made once when the base is made.
            text(Field::baseid, 40),
            // The planner: whether it covers the service slots too, its time in seconds (0: 10) and
            // the weights of a changed slot, of the balance and of a soft wish (0: the defaults).
            FieldDef { Field::copriserv, FieldType::Int, 0 },
            FieldDef { Field::pianosec, FieldType::Int, 0 },
            FieldDef { Field::peso_cambio, FieldType::Int, 0 },
            FieldDef { Field::peso_equil, FieldType::Int, 0 },
            FieldDef { Field::peso_desid, FieldType::Int, 0 },
            // How many threads the planner's solver may use; 0 means one.
            FieldDef { Field::pianothr, FieldType::Int, 0 },

            // The night window of the month's hours, "HH:mm"; empty means 22:00 to 06:00.
            text(Field::ti_fnot, 5),
            text(Field::tf_fnot, 5),
            // Who may close and reopen a month: 0 the administrator only, 1 also a user with the right
            // to modify.
            integer(Field::chiusura) });
    return def;
}

// Each row has two keys, one by date and one by description, so the holidays can be put in either
// order.
const TableDef& lmh()
{
    static const TableDef def(Table::lmh,
        { date(Field::hdate), text(Field::hdesc) },
        { { QStringLiteral("hdate"),
              { Field::hdate },
              [](const Record& r) {
                  const QDate d = r.date(Field::hdate);
                  return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("        ");
              } },
            { QStringLiteral("hdesc"), { Field::hdesc }, [](const Record& r) {
                 return upperTrim(r, Field::hdesc);
             } } });
    return def;
}

// One row is a whole month, with two pages of 31 day texts. A lambda builds the definition because
// the day columns come from a loop, and it runs just once, when the static is initialised.
const TableDef& monthcrd()
{
    static const TableDef def = [] {
        QVector<FieldDef> fields { integer(Field::anno), integer(Field::mese) };
        for (QChar page : { QLatin1Char('g'), QLatin1Char('k') }) {
            // Each page has 31 columns whatever the month. With anno and mese at 0 and 1, "g01" to
            // "g31" take positions 2 to 32 and "k01" to "k31" positions 33 to 63. Code that reads
            // by index depends on this order.
            for (int d = 1; d <= 31; ++d)
                fields.push_back({ dayField(page, d), FieldType::Text, 254 });
        }
        // These follow the day columns, from annota at position 64 to howmany at 69. Step 9 reads
        // howmany as the count of a card's saves.
        fields << memo(Field::annota) << dateTime(Field::created) << text(Field::createdby, 20)
               << dateTime(Field::modify) << text(Field::modifyby, 20) << integer(Field::howmany);
        // The list index also names "deleted" and the id, which are not among the fields above:
        // asking a Record for them by name would be reported as an unknown field. Bases made
        // before the index existed get it from step 10.
        return TableDef(Table::monthcrd,
            fields,
            { { QStringLiteral("v1"),
                { Field::anno, Field::mese },
                [](const Record& r) {
                    return QStringLiteral("%1%2")
                        .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                        .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'));
                } } },
            // The list of cards with their latest save: a card's stamps come after its 62 day texts,
            // which a read of the row would walk through for each card.
            { { QStringLiteral("elenco"),
                { QStringLiteral("deleted"),
                    Field::anno,
                    Field::mese,
                    Field::id,
                    Field::modifyby,
                    Field::modify,
                    Field::howmany } } });
    }();
    return def;
}

const TableDef& employee()
{
    static const TableDef def = [] {
        QVector<FieldDef> fields { integer(Field::codice),
            text(Field::tcognome),
            text(Field::tnome),
            text(Field::sesso, 1),
            text(Field::dug),
            text(Field::nc),
            text(Field::cap, 6),
            text(Field::localita),
            text(Field::comune),
            text(Field::prov, 2),
            text(Field::paese),
            text(Field::tel_casa),
            text(Field::tel_uffici),
            text(Field::tel_mobile),
            text(Field::tel_fax),
            text(Field::email),
            memo(Field::annota),
            integer(Field::escludi) };
        // The two loops give "wd01" to "wd07" and "wd101" to "wd107". rotation() builds the same
        // fourteen names, so a change to the pattern has to be made in both tables.
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd0%1").arg(d), FieldType::Text, 20 });
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd10%1").arg(d), FieldType::Text, 20 });
        // Tags v1 and codice both take the code, but v1 leaves it unpadded: there "12" sorts
        // before "7", which suits a lookup but not an ordered list. Tag v2 joins surname and name,
        // each trimmed and in capitals, so Rossi and Anna give "ROSSIANNA".
        return TableDef(Table::employee,
            fields,
            { { QStringLiteral("v1"),
                  { Field::codice },
                  [](const Record& r) { return QString::number(r.integer(Field::codice)); } },
                { QStringLiteral("v2"),
                    { Field::tcognome, Field::tnome },
                    [](const Record& r) { return upperTrim(r, Field::tcognome) + upperTrim(r, Field::tnome); } },
                { QStringLiteral("codice"), { Field::codice }, [](const Record& r) {
                     // Padding to 20 digits makes text order follow the number, so code 7 comes
                     // before code 12, unlike in v1.
                     return numberKey(r.integer(Field::codice));
                 } } });
    }();
    return def;
}

// The key holds the worker's code and the first day, not the last: to find the absences that cover
// a given day, al has to be compared as well.
const TableDef& absence()
{
    static const TableDef def(Table::absence,
        { integer(Field::codice), date(Field::dal), date(Field::al), text(Field::tipo, 27), text(Field::annota) },
        { { QStringLiteral("v1"), { Field::codice, Field::dal }, [](const Record& r) {
               const QDate d = r.date(Field::dal);
               // The code always takes 20 digits and the date eight places, so keys are 28
               // characters long, group by worker and then follow the first day.
               return numberKey(r.integer(Field::codice))
                   + (d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("        "));
           } } });
    return def;
}

// A row is one week of a worker's rotation, with the same day columns as employee().
const TableDef& rotation()
{
    static const TableDef def = [] {
        QVector<FieldDef> fields { integer(Field::codice), integer(Field::settimana), date(Field::inizio) };
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd0%1").arg(d), FieldType::Text, 20 });
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd10%1").arg(d), FieldType::Text, 20 });
        return TableDef(Table::rotation,
            fields,
            { { QStringLiteral("v1"), { Field::codice, Field::settimana }, [](const Record& r) {
                   // Both numbers are padded, so the weeks of one worker stay together and week 10
                   // follows week 9 instead of week 1.
                   return numberKey(r.integer(Field::codice)) + numberKey(r.integer(Field::settimana));
               } } });
    }();
    return def;
}

// Limits of a single worker, looked up by code. The maxnotti here is a column of its own, apart
// from the one of the same name in gmemory(), which holds for the whole base.
const TableDef& workerLimits()
{
    static const TableDef def(Table::worker_limit,
        { FieldDef { Field::codice, FieldType::Int, 0 },
            FieldDef { Field::maxturni, FieldType::Int, 0 },
            FieldDef { Field::maxnotti, FieldType::Int, 0 },
            FieldDef { Field::organizz, FieldType::Text, 2 },
            FieldDef { Field::colonne, FieldType::Text, 5 } },
        { { QStringLiteral("v1"), { Field::codice }, [](const Record& r) {
               return numberKey(r.integer(Field::codice));
           } } });
    return def;
}

// Each row names one cell of a month's card by page, day and column. The tag lists year and month
// as its fields, while the key goes on down to the single cell.
const TableDef& cardLocks()
{
    static const TableDef def(Table::card_lock,
        { FieldDef { Field::anno, FieldType::Int, 0 },
            FieldDef { Field::mese, FieldType::Int, 0 },
            FieldDef { Field::orga, FieldType::Text, 1 },
            FieldDef { Field::giorno, FieldType::Int, 0 },
            FieldDef { Field::colonna, FieldType::Int, 0 } },
        { { QStringLiteral("v1"), { Field::anno, Field::mese }, [](const Record& r) {
               // For 2024, March, "A", day 5 and column 2 the key is "202403A052". The column is
               // the one number left unpadded, and it stands last so that its width cannot shift
               // the other parts.
               return QStringLiteral("%1%2%3%4%5")
                   .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                   .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'))
                   .arg(r.trimmed(Field::orga))
                   .arg(r.integer(Field::giorno), 2, 10, QLatin1Char('0'))
                   .arg(r.integer(Field::colonna));
           } } });
    return def;
}

// One wish of a worker for one day. The key has the same form as in absence(): the code in 20
// digits, then the date, or eight blanks when there is none.
const TableDef& wishes()
{
    static const TableDef def(Table::wish,
        { FieldDef { Field::codice, FieldType::Int, 0 },
            FieldDef { Field::data, FieldType::Date, 0 },
            FieldDef { Field::tipo, FieldType::Text, 40 },
            FieldDef { Field::annota, FieldType::Text, 0 } },
        { { QStringLiteral("v1"), { Field::codice, Field::data }, [](const Record& r) {
               const QDate d = r.date(Field::data);
               return numberKey(r.integer(Field::codice))
                   + (d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("        "));
           } } });
    return def;
}

// Keeps the versions of closed months, printouts included. Step 13 creates the table and then asks
// for its list index in a separate call, so a list index added to an existing table needs its own
// ensureListIndexes in a step.
const TableDef& cardVersions()
{
    static const TableDef def(Table::card_version,
        { integer(Field::anno),
            integer(Field::mese),
            integer(Field::versione),
            integer(Field::chiusa),
            memo(Field::celle),
            memo(Field::pdf_a),
            memo(Field::pdf_b),
            memo(Field::pdf_ore),
            text(Field::sha_a, 64),
            text(Field::sha_b, 64),
            text(Field::sha_ore, 64),
            text(Field::utente, 20),
            text(Field::stazione),
            dateTime(Field::quando) },
        { { QStringLiteral("v1"),
            { Field::anno, Field::mese, Field::versione },
            [](const Record& r) {
                // With year and month in front, a month's versions stay together, and the padded
                // number puts version 10 after version 9.
                return QStringLiteral("%1%2%3")
                    .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                    .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'))
                    .arg(numberKey(r.integer(Field::versione)));
            } } },
        // Whether a month is closed is asked inside every write of its card: never a walk through
        // the archived printouts.
        { { QStringLiteral("chiuse"), { QStringLiteral("deleted"), Field::anno, Field::mese, Field::chiusa } } });
    return def;
}

// Tables of the information base, which find() also searches. The pointers lead to the statics
// above, so they stay valid while the program runs and nobody may delete them.
const QVector<const TableDef*>& infoBaseTables()
{
    static const QVector<const TableDef*> tables { &users(),
        &gmemory(),
        &lmh(),
        &monthcrd(),
        &employee(),
        &absence(),
        &rotation(),
        &cardHistory(),
        &holidayYears(),
        &everyYearHolidays(),
        &cardSequence(),
        &workerLimits(),
        &cardLocks(),
        &wishes(),
        &cardVersions() };
    return tables;
}

// Kept apart because a station's file is upgraded by its own function of a Step, not by the one
// for the information base.
const QVector<const TableDef*>& stationTables()
{
    static const QVector<const TableDef*> tables { &memory() };
    return tables;
}

// The number follows the last upgrade step, 15 at present, so appending a step raises it with no
// change here. Steps added through setTestSteps raise it too.
int version() { return Migrations::latestVersion(); }

// The statements must run in this order, since the second fills the table made by the first. They
// mark a new base with the latest version, so the upgrade steps are not run on tables that are
// already in their present form.
QStringList versionStatements()
{
    return {
        QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL DEFAULT 0)").arg(Table::schema_version, Field::version),
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Table::schema_version, Field::version).arg(version())
    };
}

// Tells which tables came with an upgrade step (4, 5, 6, 9, 11 or 13), so that an older base may
// lack them. The test is by address: it works with the references returned here, while a copy of a
// TableDef would give false. A table that a new step adds has to be listed here too.
bool addedLater(const TableDef& def)
{
    return &def == &absence() || &def == &rotation() || &def == &cardHistory() || &def == &holidayYears()
        || &def == &everyYearHolidays() || &def == &cardSequence() || &def == &workerLimits() || &def == &cardLocks()
        || &def == &wishes() || &def == &cardVersions();
}

// The name must match exactly, case included. An unknown one gives nullptr, so the caller has to
// check the result before using it.
const TableDef* find(const QString& table)
{
    for (const TableDef* t : infoBaseTables()) {
        if (t->name() == table)
            return t;
    }
    // The station's table is not in the list above, so it is compared on its own.
    return table == memory().name() ? &memory() : nullptr;
}

} // namespace Schema

#include "infobase/Schema.h"

#include "infobase/Migrations.h"
#include "infobase/Record.h"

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

int TableDef::fieldIndex(const QString& field) const { return m_fieldIndex.value(field, -1); }

const TagDef* TableDef::tag(const QString& name) const
{
    for (const TagDef& t : m_tags) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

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
        return QDate();
    case FieldType::DateTime:
        return QDateTime();
    }
    return {};
}

namespace {

FieldDef text(const char* name, int width = 0) { return { QString::fromLatin1(name), FieldType::Text, width }; }
FieldDef memo(const char* name) { return { QString::fromLatin1(name), FieldType::Memo, 0 }; }
FieldDef integer(const char* name) { return { QString::fromLatin1(name), FieldType::Int, 0 }; }
FieldDef num(const char* name) { return { QString::fromLatin1(name), FieldType::Num, 0 }; }
FieldDef date(const char* name) { return { QString::fromLatin1(name), FieldType::Date, 0 }; }
FieldDef dateTime(const char* name) { return { QString::fromLatin1(name), FieldType::DateTime, 0 }; }

QString upperTrim(const Record& r, const char* field) { return r.trimmed(QString::fromLatin1(field)).toUpper(); }

// Numbers as fixed-width digits, so that text order is number order (codes are never negative).
QString numberKey(qint64 n) { return QStringLiteral("%1").arg(n, 20, 10, QLatin1Char('0')); }

} // namespace

namespace Schema {

QString dayField(QChar page, int day) { return QString(page) + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')); }

const TableDef& memory()
{
    static const TableDef def(QStringLiteral("MEMORY"),
        { text("ibpath"),
            text("ibbackup"),
            integer("wsname"),
            integer("gsanno"),
            integer("gsmese"),
            date("gsdata"),
            text("garbage"),
            text("manager"),
            text("ruolo"),
            text("uname", 20),
            text("uprofile", 39),
            dateTime("ibbktime"),
            integer("ibbkgen") });
    return def;
}

const TableDef& users()
{
    static const TableDef def(QStringLiteral("USERS"),
        { text("uname", 20),
            text("luname", 50),
            text("upass", 128),
            date("udata"),
            text("utime", 8),
            text("urights", 17),
            text("uprofile", 39),
            text("sigla", 10),
            date("vdal"),
            date("val"),
            text("clist", 40) },
        { { QStringLiteral("username"), { QStringLiteral("uname") }, [](const Record& r) {
               return upperTrim(r, "uname");
           } } });
    return def;
}

const TableDef& loginAttempts()
{
    static const TableDef def(QStringLiteral("login_attempt"),
        { text("uname", 20), integer("failures"), dateTime("blocked"), integer("holdutc") },
        { { QStringLiteral("uname"), { QStringLiteral("uname") }, [](const Record& r) {
               return upperTrim(r, "uname");
           } } });
    return def;
}

const TableDef& holidayYears()
{
    static const TableDef def(QStringLiteral("lmh_year"),
        { integer("anno") },
        { { QStringLiteral("anno"), { QStringLiteral("anno") }, [](const Record& r) {
               return numberKey(r.integer(QStringLiteral("anno")));
           } } });
    return def;
}

const TableDef& everyYearHolidays()
{
    static const TableDef def(QStringLiteral("lmh_every"),
        { date("hdate") },
        { { QStringLiteral("hdate"), { QStringLiteral("hdate") }, [](const Record& r) {
               const QDate d = r.date(QStringLiteral("hdate"));
               return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("        ");
           } } });
    return def;
}

const TableDef& cardSequence()
{
    static const TableDef def(QStringLiteral("card_sequence"),
        { integer("anno"), integer("mese"), integer("base") },
        { { QStringLiteral("v1"), { QStringLiteral("anno"), QStringLiteral("mese") }, [](const Record& r) {
               return QStringLiteral("%1%2")
                   .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                   .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'));
           } } });
    return def;
}

const TableDef& cardHistory()
{
    static const TableDef def(QStringLiteral("card_history"),
        { integer("anno"),
            integer("mese"),
            text("evento", 20),
            text("orga", 1),
            integer("giorno"),
            integer("colonna"),
            memo("prima"),
            memo("dopo"),
            text("utente", 20),
            text("stazione"),
            dateTime("quando") },
        { { QStringLiteral("v1"), { QStringLiteral("anno"), QStringLiteral("mese") }, [](const Record& r) {
               return QStringLiteral("%1%2")
                   .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                   .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'));
           } } });
    return def;
}

const TableDef& gmemory()
{
    static const TableDef def(QStringLiteral("gmemory"),
        { text("orga"),
            text("orga01"),
            num("n_matg"),
            num("n_mats"),
            num("n_pomg"),
            num("n_poms"),
            num("n_notg"),
            num("h_matg"),
            num("h_mats"),
            num("h_pomg"),
            num("h_poms"),
            num("h_notg"),
            // Start (ti_) and end (tf_) of each shift kind, "HH:mm", for A and, with 01, for B; empty
            // means the usual times.
            text("ti_mat", 5),
            text("tf_mat", 5),
            text("ti_pom", 5),
            text("tf_pom", 5),
            text("ti_not", 5),
            text("tf_not", 5),
            text("ti_mat01", 5),
            text("tf_mat01", 5),
            text("ti_pom01", 5),
            text("tf_pom01", 5),
            text("ti_not01", 5),
            text("tf_not01", 5),
            // The most nights in a row the roster check accepts; 0 means the usual 3.
            integer("maxnotti"),
            // The kinds of absence that keep a worker off the card, as worktype row numbers ("2,3,7");
            // empty means every kind but the on-call and the monitoring duties, "-" none.
            text("assenze"),
            // This base's own name in the calendars it exports, made once when the base is made.
            text("baseid", 40),
            // The night window of the month's hours, "HH:mm"; empty means 22:00 to 06:00.
            text("ti_fnot", 5),
            text("tf_fnot", 5) });
    return def;
}

const TableDef& lmh()
{
    static const TableDef def(QStringLiteral("lmh"),
        { date("hdate"), text("hdesc") },
        { { QStringLiteral("hdate"),
              { QStringLiteral("hdate") },
              [](const Record& r) {
                  const QDate d = r.date(Field::hdate);
                  return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("        ");
              } },
            { QStringLiteral("hdesc"), { QStringLiteral("hdesc") }, [](const Record& r) {
                 return upperTrim(r, "hdesc");
             } } });
    return def;
}

const TableDef& monthcrd()
{
    static const TableDef def = [] {
        QVector<FieldDef> fields { integer("anno"), integer("mese") };
        for (QChar page : { QLatin1Char('g'), QLatin1Char('k') }) {
            for (int d = 1; d <= 31; ++d)
                fields.push_back({ dayField(page, d), FieldType::Text, 254 });
        }
        fields << memo("annota") << dateTime("created") << text("createdby", 20) << dateTime("modify")
               << text("modifyby", 20) << integer("howmany");
        return TableDef(QStringLiteral("monthcrd"),
            fields,
            { { QStringLiteral("v1"),
                { QStringLiteral("anno"), QStringLiteral("mese") },
                [](const Record& r) {
                    return QStringLiteral("%1%2")
                        .arg(r.integer(Field::anno), 4, 10, QLatin1Char('0'))
                        .arg(r.integer(Field::mese), 2, 10, QLatin1Char('0'));
                } } },
            // The list of cards with their latest save: a card's stamps come after its 62 day texts,
            // which a read of the row would walk through for each card.
            { { QStringLiteral("elenco"),
                { QStringLiteral("deleted"),
                    QStringLiteral("anno"),
                    QStringLiteral("mese"),
                    QStringLiteral("id"),
                    QStringLiteral("modifyby"),
                    QStringLiteral("modify"),
                    QStringLiteral("howmany") } } });
    }();
    return def;
}

const TableDef& employee()
{
    static const TableDef def = [] {
        QVector<FieldDef> fields { integer("codice"),
            text("tcognome"),
            text("tnome"),
            text("sesso", 1),
            text("dug"),
            text("nc"),
            text("cap", 6),
            text("localita"),
            text("comune"),
            text("prov", 2),
            text("paese"),
            text("tel_casa"),
            text("tel_uffici"),
            text("tel_mobile"),
            text("tel_fax"),
            text("email"),
            memo("annota"),
            integer("escludi") };
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd0%1").arg(d), FieldType::Text, 20 });
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd10%1").arg(d), FieldType::Text, 20 });
        return TableDef(QStringLiteral("employee"),
            fields,
            { { QStringLiteral("v1"),
                  { QStringLiteral("codice") },
                  [](const Record& r) { return QString::number(r.integer(Field::codice)); } },
                { QStringLiteral("v2"),
                    { QStringLiteral("tcognome"), QStringLiteral("tnome") },
                    [](const Record& r) { return upperTrim(r, "tcognome") + upperTrim(r, "tnome"); } },
                { QStringLiteral("codice"), { QStringLiteral("codice") }, [](const Record& r) {
                     return numberKey(r.integer(Field::codice));
                 } } });
    }();
    return def;
}

const TableDef& absence()
{
    static const TableDef def(QStringLiteral("absence"),
        { integer("codice"), date("dal"), date("al"), text("tipo", 27), text("annota") },
        { { QStringLiteral("v1"), { QStringLiteral("codice"), QStringLiteral("dal") }, [](const Record& r) {
               const QDate d = r.date(Field::dal);
               return numberKey(r.integer(Field::codice))
                   + (d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("        "));
           } } });
    return def;
}

const TableDef& rotation()
{
    static const TableDef def = [] {
        QVector<FieldDef> fields { integer("codice"), integer("settimana"), date("inizio") };
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd0%1").arg(d), FieldType::Text, 20 });
        for (int d = 1; d <= 7; ++d)
            fields.push_back({ QStringLiteral("wd10%1").arg(d), FieldType::Text, 20 });
        return TableDef(QStringLiteral("rotation"),
            fields,
            { { QStringLiteral("v1"), { QStringLiteral("codice"), QStringLiteral("settimana") }, [](const Record& r) {
                   return numberKey(r.integer(Field::codice)) + numberKey(r.integer(Field::settimana));
               } } });
    }();
    return def;
}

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
        &cardSequence() };
    return tables;
}

const QVector<const TableDef*>& stationTables()
{
    static const QVector<const TableDef*> tables { &memory() };
    return tables;
}

int version() { return Migrations::latestVersion(); }

bool addedLater(const TableDef& def)
{
    return &def == &absence() || &def == &rotation() || &def == &cardHistory() || &def == &holidayYears()
        || &def == &everyYearHolidays() || &def == &cardSequence();
}

const TableDef* find(const QString& table)
{
    for (const TableDef* t : infoBaseTables()) {
        if (t->name() == table)
            return t;
    }
    return table == memory().name() ? &memory() : nullptr;
}

} // namespace Schema

/*
 * Carries five tables between DBF files in a folder and the application's database, in both
 * directions, and reads a station's settings from a single DBF file. legacyColumns is the shared
 * description: the export writes exactly those columns, and the import looks each of them up both
 * in the file and in the schema. An import first reads, converts and checks the rows of all the
 * tables in memory, and a single refused row ends it there with a report. Otherwise one write
 * transaction checks that the base may be filled, empties it if asked, inserts the rows and
 * records the years they cover. A failure inside that transaction rolls everything back.
 */
#include "shell/LegacySite.h"

#include "access/Passwords.h"
#include "access/UserAccounts.h"
#include "infobase/Database.h"
#include "infobase/DbfFile.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "roster/CardStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace LegacySite {

namespace {

// Column names are kept in upper case here, as the file has them; code that looks one up in the
// schema lowers it again, so "ANNO" finds the field anno.
Dbf::Column col(const QString& name, char type, int length, int decimals = 0)
{
    return { name.toUpper(), type, length, decimals };
}

// The fields of the earlier tables, with the widths their files had: what the export writes and
// the import expects.
QVector<Dbf::Column> legacyColumns(const QString& table)
{
    if (table == Table::USERS)
        return { col(Field::uname, 'C', 20),
            col(Field::luname, 'C', 50),
            col(Field::upass, 'C', 128), // a digest of today does not fit the five digits of the older one
            col(Field::udata, 'D', 8),
            col(Field::utime, 'C', 8),
            col(Field::urights, 'C', 17),
            col(Field::uprofile, 'C', 39),
            col(Field::sigla, 'C', 10),
            col(Field::vdal, 'D', 8),
            col(Field::val, 'D', 8),
            col(Field::clist, 'C', 40) };
    if (table == Table::gmemory) {
        // The hour and day counts below are N 6,2, a width that includes the point, so the largest
        // value a column holds is 999.99.
        QVector<Dbf::Column> c { col(Field::orga, 'C', 60), col(Field::orga01, 'C', 60) };
        for (const QString& f : { Field::n_matg,
                 Field::n_mats,
                 Field::n_pomg,
                 Field::n_poms,
                 Field::n_notg,
                 Field::h_matg,
                 Field::h_mats,
                 Field::h_pomg,
                 Field::h_poms,
                 Field::h_notg })
            c << col(f, 'N', 6, 2);
        return c;
    }
    if (table == Table::lmh)
        return { col(Field::hdate, 'D', 8), col(Field::hdesc, 'C', 60) };
    if (table == Table::monthcrd) {
        QVector<Dbf::Column> c { col(Field::anno, 'N', 4), col(Field::mese, 'N', 2) };
        // Two pages of 31 days give 62 columns, the whole of page g before page k. The month's
        // real length plays no part: a February row has its day 31 too.
        for (QChar page : { QLatin1Char('g'), QLatin1Char('k') }) {
            for (int d = 1; d <= 31; ++d)
                c << col(Schema::dayField(page, d), 'C', CardStore::DayTextLength);
        }
        c << col(Field::annota, 'M', 4) << col(Field::created, 'T', 8) << col(Field::createdby, 'C', 20)
          << col(Field::modify, 'T', 8) << col(Field::modifyby, 'C', 20) << col(Field::howmany, 'N', 6);
        return c;
    }
    if (table == Table::employee) {
        QVector<Dbf::Column> c { col(Field::codice, 'N', 6),
            col(Field::tcognome, 'C', 30),
            col(Field::tnome, 'C', 30),
            col(Field::sesso, 'C', 1),
            col(Field::dug, 'C', 60),
            col(Field::nc, 'C', 10),
            col(Field::cap, 'C', 6),
            col(Field::localita, 'C', 40),
            col(Field::comune, 'C', 40),
            col(Field::prov, 'C', 2),
            col(Field::paese, 'C', 30),
            col(Field::tel_casa, 'C', 20),
            col(Field::tel_uffici, 'C', 20),
            col(Field::tel_mobile, 'C', 20),
            col(Field::tel_fax, 'C', 20),
            col(Field::email, 'C', 60),
            col(Field::annota, 'M', 4),
            col(Field::escludi, 'N', 1) };
        // The two loops name different fields: wd01 to wd07, then wd101 to wd107.
        for (int d = 1; d <= 7; ++d)
            c << col(QStringLiteral("wd0%1").arg(d), 'C', 20);
        for (int d = 1; d <= 7; ++d)
            c << col(QStringLiteral("wd10%1").arg(d), 'C', 20);
        return c;
    }
    // Reached only for a name outside legacyTables(); a table added there needs its columns above,
    // or it would be imported and exported without fields.
    return {};
}

// The order counts: tables are read, reported, inserted and exported in this sequence, and the
// list's size gives the progress total.
const QStringList& legacyTables()
{
    static const QStringList t { Table::USERS, Table::gmemory, Table::lmh, Table::monthcrd, Table::employee };
    return t;
}

// Matches the schema's lower-case names by shape only: "g07" and "k31" pass, "wd01" is too long.
// The day is not checked against 1 to 31.
bool isDayField(const QString& name)
{
    return name.size() == 3 && (name.at(0) == QLatin1Char('g') || name.at(0) == QLatin1Char('k'))
        && name.at(1).isDigit() && name.at(2).isDigit();
}

// Drops blanks at the end only. QString::trimmed would also take the leading ones, which in a day
// text hold the position of the slots.
QString rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Whether a column of the file can hold the field.
bool fits(FieldType type, char dbf)
{
    // Asked once per column before any row is read, so a wrong column type stops the import
    // instead of refusing every row. Some pairs are deliberately loose because convert bridges
    // them: a number becomes text, a date with time loses its time, and a plain date becomes the
    // start of that day.
    switch (type) {
    case FieldType::Text:
        return dbf == 'C' || dbf == 'N' || dbf == 'M';
    case FieldType::Memo:
        return dbf == 'M' || dbf == 'C';
    case FieldType::Int:
    case FieldType::Num:
        return dbf == 'N' || dbf == 'F' || dbf == 'I' || dbf == 'Y' || dbf == 'B';
    case FieldType::Date:
        return dbf == 'D' || dbf == 'T';
    case FieldType::DateTime:
        return dbf == 'T' || dbf == 'D';
    }
    return false;
}

// The value of one field by the schema's rules; an empty text when it is right, else why not.
QString convert(const FieldDef& f, const QVariant& v, QVariant* out)
{
    // `out` is written only when the returned text is empty. A null from the file never refuses a
    // row here: it becomes an empty text, zero or an invalid date, and checkRecord then decides
    // whether that value is allowed.
    switch (f.type) {
    case FieldType::Text: {
        QString s = v.isNull() ? QString() : (v.typeId() == QMetaType::QString ? v.toString() : v.toString());
        if (isDayField(f.name)) {
            // Day texts keep their blanks: the slots sit at fixed positions.
            if (rightTrimmed(s).size() > CardStore::DayTextLength)
                return QStringLiteral("il testo del giorno supera %1 caratteri").arg(CardStore::DayTextLength);
            // The check above measured the text without its trailing blanks, so this cut can
            // remove nothing but blanks. Shorter texts are padded, and every stored day has
            // exactly DayTextLength characters.
            s = s.left(CardStore::DayTextLength).leftJustified(CardStore::DayTextLength, QLatin1Char(' '));
        } else {
            s = rightTrimmed(s);
            // A width of 0 sets no limit on the text.
            if (f.width > 0 && s.size() > f.width)
                return QStringLiteral("il testo supera %1 caratteri").arg(f.width);
        }
        *out = s;
        return {};
    }
    case FieldType::Memo:
        *out = v.isNull() ? QString() : v.toString();
        return {};
    case FieldType::Int: {
        if (v.isNull()) {
            *out = qlonglong(0);
            return {};
        }
        // Numbers pass through a double, so 12.0 is stored as 12 while 12.5 is refused. The bound
        // of 9e15 lies below 2^53 (about 9.007e15), where a double still holds each whole number
        // exactly and the cast to qlonglong cannot overflow.
        const double d = v.toDouble();
        if (d != std::floor(d) || std::fabs(d) > 9e15)
            return QStringLiteral("%1 non è un numero intero").arg(v.toString());
        *out = qlonglong(d);
        return {};
    }
    case FieldType::Num:
        *out = v.isNull() ? 0.0 : v.toDouble();
        return {};
    case FieldType::Date:
        *out = v.isNull() ? QDate() : (v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
        return {};
    case FieldType::DateTime: {
        QDateTime t
            = v.isNull() ? QDateTime() : (v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime());
        // Fractions of a second are dropped: 10:15:30.750 is stored as 10:15:30. An invalid time
        // is left as it is.
        if (t.isValid())
            t = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
        *out = t;
        return {};
    }
    }
    return QStringLiteral("tipo sconosciuto");
}

// The rules a stored record keeps beyond its field types.
QString checkRecord(const QString& table, const Record& r, QSet<qint64>* codes, bool deleted)
{
    if (table == Table::monthcrd) {
        // These bounds hold for deleted rows too. A blank month or year has become 0 in convert
        // and is refused here.
        const qint64 mese = r.integer(Field::mese);
        const qint64 anno = r.integer(Field::anno);
        if (mese < 1 || mese > 12)
            return QStringLiteral("campo MESE: %1 non è un mese").arg(mese);
        if (anno < 1900 || anno > 9999)
            return QStringLiteral("campo ANNO: %1 non è un anno").arg(anno);
    } else if (table == Table::employee) {
        const qint64 code = r.integer(Field::codice);
        if (code <= 0)
            return QStringLiteral("campo CODICE: il codice %1 non è valido").arg(code);
        // A deleted worker may share its code with another row, so only live ones are compared and
        // remembered. The code is taken before the checks that follow: a row refused for ESCLUDI
        // still makes a later row with the same code a duplicate.
        if (!deleted) {
            if (codes->contains(code))
                return QStringLiteral("campo CODICE: il codice %1 è già di un altro turnista").arg(code);
            codes->insert(code);
        }
        const qint64 escludi = r.integer(Field::escludi);
        if (escludi != 0 && escludi != 1)
            return QStringLiteral("campo ESCLUDI: %1 non è 0 o 1").arg(escludi);
        // The upper case serves the comparison only: "m" passes and is stored as "m". An empty
        // value is accepted.
        const QString sesso = r.trimmed(Field::sesso).toUpper();
        if (!sesso.isEmpty() && sesso != QLatin1String("M") && sesso != QLatin1String("F"))
            return QStringLiteral("campo SESSO: \"%1\" non è M o F").arg(sesso);
    } else if (table == Table::USERS) {
        if (r.trimmed(Field::uname).isEmpty())
            return QStringLiteral("campo UNAME: il codice utente è vuoto");
    } else if (table == Table::lmh) {
        // A deleted holiday may lack its date, because importFolder takes the year of live rows
        // only.
        if (!r.date(Field::hdate).isValid() && !deleted)
            return QStringLiteral("campo HDATE: la data è vuota");
    }
    return {};
}

// A converted row waiting for the write phase. The deletion mark travels beside the record because
// it is set by a separate UPDATE after the insert.
struct Pending
{
    Record record;
    bool deleted = false;
};

// Counts rows marked as deleted too, unless `extra` excludes them. `extra` is appended to the
// statement as it stands, so it must begin with a blank and leave its values to `binds`.
Result<qint64>
countAll(const Database& db, const QString& table, const QString& extra = {}, const QVariantList& binds = {})
{
    auto v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(Database::quoted(table), extra), binds);
    if (!v)
        return v.error();
    return v->toLongLong();
}

} // namespace

bool Report::anyRefused() const
{
    return std::any_of(tables.cbegin(), tables.cend(), [](const TableReport& t) { return !t.refused.isEmpty(); });
}

QStringList Report::lines() const
{
    QStringList out;
    for (const TableReport& t : tables) {
        // The imported figure includes the deleted rows: 10 imported with 3 deleted means 7 live
        // ones. Rows that were read but neither imported nor refused were skipped by importFolder.
        out << QStringLiteral("%1: %2 letti, %3 importati (%4 cancellati), %5 rifiutati")
                   .arg(t.table)
                   .arg(t.read)
                   .arg(t.imported)
                   .arg(t.deleted)
                   .arg(t.refused.size());
        for (const QString& r : t.refused)
            out << QStringLiteral("  rifiutato %1").arg(r);
        for (const QString& n : t.notes)
            out << QStringLiteral("  %1").arg(n);
    }
    if (!yearsFilled.isEmpty()) {
        QStringList years;
        for (int y : yearsFilled)
            years << QString::number(y);
        out << QStringLiteral("Anni con le festività già presenti (le nazionali non vengono aggiunte): %1")
                   .arg(years.join(QStringLiteral(", ")));
    }
    // importFolder returns a report with `stored` false only when rows were refused; its other
    // failures come back as errors, which is why the second text can speak of refused records.
    out << (stored ? QStringLiteral("Importazione completata.")
                   : QStringLiteral("Nulla è stato importato: correggere i record rifiutati e ripetere."));
    return out;
}

// A missing folder, table or column is an error and ends the import at once. Bad rows are instead
// collected over all the tables, so that one run lists everything there is to correct.
Result<Report> importFolder(Database& db, const QString& folder, const ImportOptions& options)
{
    if (!QFileInfo(folder).isDir())
        return makeError(
            ErrorKind::NotFound, QStringLiteral("La cartella %1 non esiste.").arg(QDir::toNativeSeparators(folder)));

    // Everything is read and converted before the base is touched.
    Report report;
    QHash<QString, QVector<Pending>> pending;
    QSet<int> years;
    for (const QString& table : legacyTables()) {
        const QString path = Dbf::findTable(folder, table);
        if (path.isEmpty())
            return makeError(ErrorKind::NotFound,
                QStringLiteral("Nella cartella %1 manca la tabella %2.DBF.")
                    .arg(QDir::toNativeSeparators(folder), table));
        auto file = Dbf::read(path);
        if (!file)
            return file.error();
        const TableDef& def = *Schema::find(table);
        const QVector<Dbf::Column> wanted = legacyColumns(table);
        QVector<int> fieldOf; // the schema's field of each wanted column
        QVector<int> columnOf; // the file's column of each wanted column
        // Entry i of `wanted`, `fieldOf` and `columnOf` describes the same column. Matching by
        // name lets the file keep its own column order and hold extra columns, which are ignored.
        for (const Dbf::Column& w : wanted) {
            const int c = file->column(w.name);
            const int f = def.fieldIndex(w.name.toLower());
            if (c < 0)
                return makeError(ErrorKind::Invalid,
                    QStringLiteral("%1: manca il campo %2.").arg(QFileInfo(path).fileName(), w.name));
            if (!fits(def.field(f).type, file->columns.at(c).type))
                return makeError(ErrorKind::Invalid,
                    QStringLiteral("%1: il campo %2 è di tipo %3, che non può tenerne il valore.")
                        .arg(QFileInfo(path).fileName(), w.name, QString(QLatin1Char(file->columns.at(c).type))));
            fieldOf << f;
            columnOf << c;
        }
        TableReport tr;
        tr.table = table;
        tr.read = int(file->rows.size());
        // Filled anew for each table, so codes are compared within one file only, not with workers
        // already in the base.
        QSet<qint64> codes;
        int renew = 0;
        for (int r = 0; r < file->rows.size(); ++r) {
            const Dbf::Row& row = file->rows.at(r);
            Record rec(&def);
            QString why;
            // Stops at the first bad field, so a row gives one reason. checkRecord runs only on a
            // fully converted record.
            for (int i = 0; i < wanted.size() && why.isEmpty(); ++i) {
                QVariant v;
                const QString bad = convert(def.field(fieldOf.at(i)), row.values.at(columnOf.at(i)), &v);
                if (!bad.isEmpty())
                    why = QStringLiteral("campo %1: %2").arg(wanted.at(i).name, bad);
                else
                    rec.setValue(fieldOf.at(i), v);
            }
            if (why.isEmpty())
                why = checkRecord(table, rec, &codes, row.deleted);
            if (!why.isEmpty()) {
                // Records are numbered from 1 in the messages, deleted ones included. The loop
                // goes on, so later bad rows are reported as well.
                tr.refused << QStringLiteral("record %1: %2").arg(r + 1).arg(why);
                continue;
            }
            // The base's own administrator is kept, in step with the count and the DELETE below,
            // which both leave that user out.
            if (table == Table::USERS && !row.deleted
                && rec.trimmed(Field::uname).toUpper() == UserAccounts::kAdministrator) {
                tr.notes << QStringLiteral("record %1: l'utente %2 resta quello di questa base")
                                .arg(r + 1)
                                .arg(UserAccounts::kAdministrator);
                continue;
            }
            if (table == Table::gmemory && !row.deleted && !pending.value(table).isEmpty()) {
                tr.notes << QStringLiteral("record %1: le opzioni globali sono quelle del primo record").arg(r + 1);
                continue;
            }
            // Deleted option rows are dropped without a note. Together with the check above, this
            // leaves at most one pending options record, and it is a live one.
            if (table == Table::gmemory && row.deleted)
                continue;
            // Years come from live cards and holidays only; an invalid holiday date cannot get
            // here, since checkRecord has refused it.
            if (!row.deleted) {
                if (table == Table::monthcrd)
                    years.insert(int(rec.integer(Field::anno)));
                if (table == Table::lmh)
                    years.insert(rec.date(Field::hdate).year());
            }
            if (table == Table::USERS && !row.deleted && Passwords::isLegacy(rec))
                ++renew;
            pending[table].push_back({ rec, row.deleted });
            ++tr.imported;
            tr.deleted += row.deleted ? 1 : 0;
        }
        if (renew > 0)
            tr.notes << QStringLiteral("utenti DA RINNOVARE: %1 (l'AMMINISTRATORE imposti loro una chiave nuova)")
                            .arg(renew);
        report.tables.push_back(tr);
        // The total is one more than the number of tables: with five tables, steps 1 to 5 are the
        // readings and step 6 follows the commit.
        if (options.progress)
            options.progress(int(report.tables.size()), int(legacyTables().size()) + 1);
    }
    // Must stay ahead of beginWrite: with a refusal the base is neither locked nor changed.
    if (report.anyRefused())
        return report;

    // Covers every table written below, including those only emptied by `replace`. A table added
    // to the DELETE list belongs here too.
    QStringList lock = legacyTables();
    lock << Table::lmh_year << Table::lmh_every << Table::absence << Table::rotation << Table::card_history
         << Table::worker_token;
    if (auto r = db.beginWrite(lock); !r)
        return r.error();
    // Once beginWrite has succeeded, each early return has to go through this, or the transaction
    // would stay open.
    auto fail = [&](const Error& e) -> Result<Report> {
        db.rollbackWrite();
        return e;
    };
    // The name is trimmed and upper-cased in SQL, so the administrator is recognised however it
    // was typed. The counts are taken inside the write, together with the inserts that depend on
    // them.
    auto others = countAll(db,
        Table::USERS,
        QStringLiteral(" WHERE UPPER(TRIM(%1)) <> ?").arg(Field::uname),
        { UserAccounts::kAdministrator });
    auto cards = countAll(db, Table::monthcrd);
    auto workers = countAll(db, Table::employee);
    if (!others || !cards || !workers)
        return fail(!others ? others.error() : !cards ? cards.error() : workers.error());
    // Other users, cards and workers, even if marked as deleted, make the base count as not empty;
    // holidays or options alone do not.
    if ((*others > 0 || *cards > 0 || *workers > 0) && !options.replace)
        return fail(makeError(ErrorKind::Refused, kNotEmpty));
    if (options.replace) {
        // Here rows are really removed, not marked. The options table is absent because its row is
        // updated further down.
        for (const QString& t : { Table::monthcrd,
                 Table::employee,
                 Table::lmh,
                 Table::lmh_year,
                 Table::lmh_every,
                 Table::absence,
                 Table::rotation,
                 Table::card_history,
                 // A code given again must not take over an address of the workers replaced.
                 Table::worker_token }) {
            if (auto r = db.exec(QStringLiteral("DELETE FROM %1").arg(Database::quoted(t))); !r)
                return fail(r.error());
        }
        if (auto r = db.exec(QStringLiteral("DELETE FROM %1 WHERE UPPER(TRIM(%2)) <> ?")
                                 .arg(Database::quoted(Table::USERS), Field::uname),
                { UserAccounts::kAdministrator });
            !r)
            return fail(r.error());
    }

    for (const QString& table : legacyTables()) {
        const QVector<Pending> rows = pending.value(table);
        if (table == Table::gmemory) {
            // Without a live options record in the file, the base keeps its own options.
            if (rows.isEmpty())
                continue;
            // The one record of the options keeps the fields the earlier program did not have.
            auto current = db.selectAll(Table::gmemory);
            if (!current)
                return fail(current.error());
            const Record& src = rows.first().record;
            QVector<int> fields;
            for (const Dbf::Column& c : legacyColumns(table))
                fields << src.def()->fieldIndex(c.name.toLower());
            // An empty table takes the record whole. Otherwise the first row is updated in the
            // listed fields only, against the row version just read; a result other than one
            // changed row is treated as a conflict and undoes the import.
            if (current->isEmpty()) {
                if (auto r = db.insertRow(src); !r)
                    return fail(r.error());
            } else if (auto r
                       = db.updateRow(*src.def(), current->first().id(), current->first().rowVersion(), fields, src);
                       !r || *r != 1) {
                return fail(r ? makeError(
                                ErrorKind::Conflict, QStringLiteral("Le opzioni globali sono cambiate nel frattempo."))
                              : r.error());
            }
            continue;
        }
        for (const Pending& p : rows) {
            auto id = db.insertRow(p.record);
            if (!id)
                return fail(id.error());
            if (p.deleted) {
                if (auto r = db.exec(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = ?")
                                         .arg(Database::quoted(table))
                                         .arg(Field::deleted)
                                         .arg(Field::id),
                        { *id });
                    !r)
                    return fail(r.error());
            }
        }
    }
    // A QSet has no order, so the years are sorted for the report.
    QList<int> sortedYears(years.cbegin(), years.cend());
    std::sort(sortedYears.begin(), sortedYears.end());
    for (int y : sortedYears) {
        auto there = countAll(db, Table::lmh_year, QStringLiteral(" WHERE %1 = ?").arg(Field::anno), { y });
        if (!there)
            return fail(there.error());
        // A year already recorded gets no second row, yet it is still listed in the report. Live
        // cards of 2003 and a holiday of 2004 give both years.
        if (*there == 0) {
            Record r(&Schema::holidayYears());
            r.setValue(Field::anno, qlonglong(y));
            if (auto id = db.insertRow(r); !id)
                return fail(id.error());
        }
        report.yearsFilled << y;
    }
    if (auto r = db.commitWrite(); !r)
        return fail(r.error());
    // Set only after the commit, since lines() announces a completed import from it.
    report.stored = true;
    if (options.progress)
        options.progress(int(legacyTables().size()) + 1, int(legacyTables().size()) + 1);
    return report;
}

Result<QStringList> exportFolder(const Database& db, const QString& folder)
{
    const QFileInfo info(folder);
    // A symbolic link is refused even when it leads to an empty folder, and hidden or system
    // entries count as content. A missing folder or an empty one is accepted.
    if (info.isSymLink()
        || (info.exists()
            && (!info.isDir()
                || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))))
        return makeError(ErrorKind::Refused,
            QStringLiteral("La cartella %1 esiste già e non è vuota: indicare una cartella nuova.")
                .arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkpath(folder))
        return makeError(
            ErrorKind::Io, QStringLiteral("La cartella %1 non si crea.").arg(QDir::toNativeSeparators(folder)));
    QStringList written;
    for (const QString& table : legacyTables()) {
        const TableDef& def = *Schema::find(table);
        const QVector<Dbf::Column> columns = legacyColumns(table);
        // The deletion mark comes first, so column i of the file is at position i + 1 of the
        // query.
        QStringList select { Field::deleted };
        QVector<int> fields;
        for (const Dbf::Column& c : columns) {
            fields << def.fieldIndex(c.name.toLower());
            select << Database::quoted(c.name.toLower());
        }
        QSqlQuery q(db.sql());
        // There is no filter on the mark: deleted rows are exported with it, in id order.
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(select.join(QStringLiteral(", ")), Database::quoted(table))
                        .arg(Field::id)))
            return db.lastSqlError(
                QStringLiteral("Lettura della tabella %1 non riuscita.").arg(table), q.lastError().text());
        QVector<Dbf::Row> rows;
        while (q.next()) {
            Dbf::Row row;
            row.deleted = q.value(0).toLongLong() != 0;
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = Database::fromStorage(def.field(fields.at(i)).type, q.value(i + 1));
                const FieldType t = def.field(fields.at(i)).type;
                // An empty date goes to the writer as a null value instead of an invalid QDate or
                // QDateTime.
                if ((t == FieldType::Date && !v.toDate().isValid())
                    || (t == FieldType::DateTime && !v.toDateTime().isValid()))
                    row.values << QVariant();
                else
                    row.values << v;
            }
            rows.push_back(row);
        }
        // If a later table fails, the files already written stay, and a new attempt on the same
        // folder is refused as not empty.
        const QString path = QDir(folder).filePath(table + QStringLiteral(".DBF"));
        if (auto w = Dbf::write(path, columns, rows); !w)
            return w.error();
        written << path;
    }
    return written;
}

Result<StationValues> readStation(const QString& memoryDbf)
{
    auto file = Dbf::read(memoryDbf);
    if (!file)
        return file.error();
    // Points into file->rows, so `file` must outlive its use in the two lambdas below. The first
    // row not marked as deleted is the station's.
    const Dbf::Row* row = nullptr;
    for (const Dbf::Row& r : file->rows) {
        if (!r.deleted) {
            row = &r;
            break;
        }
    }
    if (!row)
        return makeError(ErrorKind::Invalid,
            QStringLiteral("%1: nessun record della stazione.").arg(QFileInfo(memoryDbf).fileName()));
    // Unlike the import, a missing column is no error here: it reads as an empty text, or as 0 in
    // `number`, which also cuts decimals (12.9 gives 12).
    auto text = [&](const QString& f) {
        const int c = file->column(f);
        return c < 0 ? QString() : row->values.at(c).toString().trimmed();
    };
    auto number = [&](const QString& f) {
        const int c = file->column(f);
        return c < 0 ? qint64(0) : qint64(row->values.at(c).toDouble());
    };
    StationValues v;
    v.ibpath = text(Field::ibpath);
    v.ibbackup = text(Field::ibbackup);
    v.wsname = number(Field::wsname);
    v.gsanno = number(Field::gsanno);
    v.garbage = text(Field::garbage);
    v.uname = text(Field::uname).toUpper();
    v.uprofile = text(Field::uprofile).toUpper();
    return v;
}

} // namespace LegacySite

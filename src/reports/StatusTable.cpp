/*
 * Keeps synopsis rows in a SQLite table inside a work folder of its own and reads them back as
 * rows. create() makes the folder and the database, and only then clears older folders; fill()
 * writes records in one transaction, and tlSinossi() turns the stored records back into sorted
 * rows. The three share definition() and the field name helpers, so a field renamed there changes
 * for writing and reading alike. fill() and tlSinossi() need the open database, which create()
 * sets before it hands the object out.
 */
#include "reports/StatusTable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <iterator>

namespace {

// The position is the shift kind: entry k names the columns for row.n[k] and row.h[k]. The order
// must follow the kinds of ShiftStatistics, with an entry for each, because fill() and tlSinossi()
// count up to ShiftStatistics::Kinds.
const char* const kCounts[] = { "matg", "mats", "pomg", "poms", "notg" };

// The fields of the scratch table, each named once here.
const QString kOac = QStringLiteral("oac");
const QString kTurnista = QStringLiteral("turnista");
const QString kNota = QStringLiteral("nota");
// The prefix picks the n or h half of a row: 'n' with kind 0 gives n_matg, 'h' with kind 4 gives
// h_notg. The kind is not checked against the array.
QString countField(char prefix, int kind)
{
    return QString(QLatin1Char(prefix)) + QLatin1Char('_') + QString::fromLatin1(kCounts[kind]);
}
QString totalField(char prefix) { return QString(QLatin1Char(prefix)) + QStringLiteral("_totale"); }

// Goes from the newest folder to the oldest and removes those past the limit: with keep at 20 and
// 23 folders, the three oldest go. keepAlways stays wherever it falls in the order, even with keep
// at 0.
void pruneWorkFolders(const QString& cache, const QString& keepAlways, int keep)
{
    QDir dir(cache);
    // Names start with the creation time, so name order is age order.
    const QFileInfoList folders
        = dir.entryInfoList({ QString::fromLatin1(StatusTable::FolderPrefix) + QLatin1Char('*') },
            QDir::Dirs | QDir::NoDotAndDotDot,
            QDir::Name | QDir::Reversed);
    int kept = 0;
    for (const QFileInfo& fi : folders) {
        if (fi.absoluteFilePath() == QFileInfo(keepAlways).absoluteFilePath()) {
            ++kept;
            continue;
        }
        // If the clock was set back, keepAlways may come after `keep` newer names; it is then kept
        // on top of them, one more than the limit.
        if (kept < keep) {
            ++kept;
            continue;
        }
        // A folder still in use elsewhere may refuse; it goes at a later opening.
        QDir(fi.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

StatusTable::~StatusTable() = default;

// Built at the first call and kept until the program ends, because the database and each Record
// are given its address.
const TableDef& StatusTable::definition()
{
    static const TableDef def = [] {
        // Names are kept whole (up to the 39 characters of a slot), so a long name is matched and
        // counted on one row like any other.
        QVector<FieldDef> fields { { kOac, FieldType::Text, 0 }, { kTurnista, FieldType::Text, 39 } };
        for (char prefix : { 'n', 'h' }) {
            for (int k = 0; k < int(std::size(kCounts)); ++k)
                fields.push_back({ countField(prefix, k), FieldType::Int, 0 });
            fields.push_back({ totalField(prefix), FieldType::Num, 0 });
        }
        fields.push_back({ kNota, FieldType::Text, 60 });
        return TableDef(QStringLiteral("TLSTATUS"), fields);
    }();
    return def;
}

QString StatusTable::file() const { return QDir(m_folder).filePath(QStringLiteral("TLSTATUS.sqlite")); }

Result<std::unique_ptr<StatusTable>> StatusTable::create(const QString& cache, int keep)
{
    if (!QDir().mkpath(cache))
        return makeError(
            ErrorKind::Io, QStringLiteral("Impossibile creare la cartella %1.").arg(QDir::toNativeSeparators(cache)));
    // The creation time first (for pruning by age), then a unique part.
    const QString name = QString::fromLatin1(FolderPrefix)
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('_')
        + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString folder = QDir(cache).filePath(name);
    // mkdir also fails when the folder exists already, so a name clash ends in an error and not in
    // a shared table.
    if (!QDir(cache).mkdir(name))
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile creare la cartella di lavoro %1.").arg(QDir::toNativeSeparators(folder)));

    Location loc;
    loc.kind = Location::Kind::Sqlite;
    loc.folder = folder;
    loc.file = QDir(folder).filePath(QStringLiteral("TLSTATUS.sqlite"));
    loc.display = QDir::toNativeSeparators(loc.file);
    auto db = Database::open(loc, { &definition() }, Database::Open::Create);
    if (!db) {
        // The folder was made by this call, so removing it whole takes no other opening's data.
        QDir(folder).removeRecursively();
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile creare la tabella di lavoro TLSTATUS."),
            db.message() + QLatin1Char(' ') + db.error().cause);
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<StatusTable> table(new StatusTable);
    table->m_db = std::move(db.value());
    table->m_folder = folder;
    // Pruning comes last, so an opening that fails costs no older folder.
    pruneWorkFolders(cache, folder, keep);
    return table;
}

// Adds to what the table already holds; nothing is emptied first. A row that fails rolls back the
// whole transaction, so the rows before it are not kept either.
Result<void> StatusTable::fill(const QVector<ShiftStatistics::StatusRow>& rows)
{
    const TableDef& def = definition();
    if (auto r = m_db->beginWrite(); !r)
        return r;
    for (const ShiftStatistics::StatusRow& row : rows) {
        Record rec(&def);
        bool set = rec.setValues({ { kOac, row.oac },
            { kTurnista, row.turnista },
            { totalField('n'), row.n_totale() },
            { totalField('h'), row.h_totale() },
            { kNota, row.nota } });
        // `set` stops the loop at the first field refused, and the check below then covers both
        // the named fields and the counts.
        for (int k = 0; set && k < ShiftStatistics::Kinds; ++k) {
            set = rec.setValue(countField('n', k), qlonglong(row.n[k]))
                && rec.setValue(countField('h', k), qlonglong(row.h[k]));
        }
        if (!set) {
            m_db->rollbackWrite();
            return makeError(ErrorKind::Database,
                QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
                QStringLiteral("a status row did not take its fields"));
        }
        if (auto id = m_db->insertRow(rec); !id) {
            m_db->rollbackWrite();
            return id.error();
        }
    }
    return m_db->commitWrite();
}

Result<QVector<ShiftStatistics::StatusRow>> StatusTable::tlSinossi() const
{
    auto records = m_db->selectAll(definition().name());
    if (!records)
        return records.error();
    QVector<ShiftStatistics::StatusRow> rows;
    rows.reserve(records.value().size());
    for (const Record& rec : records.value()) {
        ShiftStatistics::StatusRow row;
        row.oac = rec.text(kOac);
        row.turnista = rec.text(kTurnista);
        for (int k = 0; k < ShiftStatistics::Kinds; ++k) {
            row.n[k] = int(rec.integer(countField('n', k)));
            row.h[k] = int(rec.integer(countField('h', k)));
        }
        // The table holds totals as decimal numbers and the row holds cents, so the product is
        // rounded: 0.29 * 100 gives 28.999999999999996, which must become 29 and not 28.
        row.nTotalCents = qRound64(rec.number(totalField('n')) * 100.0);
        row.hTotalCents = qRound64(rec.number(totalField('h')) * 100.0);
        row.nota = rec.text(kNota);
        rows.push_back(row);
    }
    // Sorting here keeps the result independent of the order in which the records were read.
    return ShiftStatistics::sorted(rows);
}

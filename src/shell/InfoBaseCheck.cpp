/*
 * Checks the station file and the information base, repairs damaged SQLite files and rebuilds the
 * base. Run carries the work and gathers lines, errors and repairs in one Report. checkFile sorts
 * out the kind of damage; checkAndRepair then chooses between REINDEX, a full repair and an error
 * for rows that break the schema. A full repair builds a new file beside the old one and replaces
 * the old content only after the new file passes the integrity check. The rebuild comes last and
 * renews IBBK.sqlite, which later repairs consult as the earlier known copy.
 */
#include "shell/InfoBaseCheck.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Log.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "infobase/SchemaNames.h"
#include "roster/CardStore.h"
#include "shell/Session.h"
#include "shell/SqliteFiles.h"
#include "shell/SqliteWriteLock.h"
#include "shell/StationSessions.h"
#include "shell/WorkFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUuid>

#include <functional>

#include <sqlite3.h>

namespace {

// Qt keeps connections in one list for the whole program, and adding a name already in use
// replaces that connection. The UUID keeps two checks from disturbing each other.
QString uniqueName(const char* what)
{
    return QStringLiteral("brivo-%1-%2").arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A raw connection to one SQLite file for the span of `work`, removed afterwards.
template <typename F> void withFile(const QString& file, bool readOnly, F&& work)
{
    // The inner block ends the life of `db` before removeDatabase, since Qt warns about a
    // connection still in use when a copy of it remains. Queries made inside `work` must not
    // outlive it for the same reason.
    const QString name = uniqueName("file");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // The timeout is in milliseconds: a file locked by another station is waited for up to 5
        // seconds before the operation fails.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        // `work` runs even when the opening fails, so it has to look at the flag first; the reason
        // can still be read from db.lastError().
        work(db, db.open());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// REINDEX and VACUUM cannot be prepared on PostgreSQL: they go as plain statements.
Result<void> utility(Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    if (!q.exec(sql))
        return makeError(ErrorKind::Database, QStringLiteral("Operazione non riuscita."), q.lastError().text());
    q.finish();
    return {};
}

QString shown(const QString& file) { return QDir::toNativeSeparators(file); }

QString journalOf(const QString& file) { return file + QStringLiteral("-journal"); }

// A folder for the work of a check, beside the file it works on (never the system's temporary folder):
// a killed check leaves it where the next check clears it away.
std::unique_ptr<WorkFolder> workFolder(const QString& file)
{
    auto dir = std::make_unique<WorkFolder>(QFileInfo(file).absolutePath());
    // Null tells the caller that no folder could be made, for instance where the directory cannot
    // be written to.
    if (!dir->isValid())
        return nullptr;
    return dir;
}

// An opening for writing plays a hot journal back, as the next station to open the file would.
void playBackJournal(const QString& file)
{
    withFile(file, false, [](QSqlDatabase& db, bool opened) {
        // Opening alone does not touch the pages. SQLite looks for a hot journal when it first
        // reads, so a small query is what sets the playback off.
        if (opened) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            q.finish();
        }
    });
}

// --- rows against the schema -------------------------------------------------------------------

bool cleanText(const QString& s, bool memo)
{
    // The replacement character stands for bytes that could not be decoded, so it is refused too.
    // Line ends and tabs pass in a memo but not in a plain text.
    for (QChar c : s) {
        if (c == QChar::ReplacementCharacter)
            return false;
        // C0 and C1 controls: what an altered byte inside a UTF-8 text most often reads back as.
        if (c.category() == QChar::Other_Control
            && !(memo && (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))))
            return false;
    }
    return true;
}

bool isDayField(const QString& name)
{
    // The number must have two digits between 01 and 31: g07 and k31 match, g7 and k32 do not.
    static const QRegularExpression day(QStringLiteral("^[gk](0[1-9]|[12][0-9]|3[01])$"));
    return day.match(name).hasMatch();
}

// Printable ASCII only (with tabs and line ends in a memo): most stored texts, and clean without
// decoding them.
bool plainAscii(const QByteArray& bytes, bool memo)
{
    for (const char ch : bytes) {
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative.
        // Bytes from 0x7f upwards fail here and send the text to the full decoding.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f)
            continue;
        if (memo && (c == '\n' || c == '\r' || c == '\t'))
            continue;
        return false;
    }
    return true;
}

// Why one stored value breaks the schema; empty when it does not.
// One stored value as SQLite holds it: its storage class, the bytes of a text, the number.
struct Cell
{
    // One Cell is used again for a whole table. `bytes` may borrow SQLite's own memory, which
    // stays valid until the next step of the statement.
    int type = SQLITE_NULL;
    QByteArray bytes; // a text's UTF-8 bytes as stored, not decoded
    qint64 integer = 0;
};

// Returns the first rule the value breaks, as text for the user. NULL passes for dates and stamps,
// and is refused for texts, memos and numbers.
QString badValue(const TableDef& def, const FieldDef& f, bool dayText, const Cell& v)
{
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        if (v.type != SQLITE_TEXT)
            return QStringLiteral("%1 non è un testo").arg(f.name);
        const QByteArray& bytes = v.bytes;
        const bool memo = f.type == FieldType::Memo;
        if (plainAscii(bytes, memo)) {
            // Clean already; of the rules below only the day text's needs the characters.
            if (dayText && !CardStore::validDayText(QLatin1StringView(bytes)))
                return QStringLiteral("%1 non è un testo del giorno di 254 caratteri").arg(f.name);
            // Users go on to the rules for urights and utime below; in the other tables a plain
            // text is finished here.
            if (def.name() != Table::USERS)
                return {};
        }
        // Stateless makes a sequence cut off at the end of the bytes an error, where the decoder
        // would otherwise wait for more.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = utf8.decode(bytes);
        if (utf8.hasError() || !cleanText(s, memo))
            return QStringLiteral("%1 contiene caratteri non validi").arg(f.name);
        if (dayText && !CardStore::validDayText(s))
            return QStringLiteral("%1 non è un testo del giorno di 254 caratteri").arg(f.name);
        if (def.name() == Table::USERS && f.name == Field::urights) {
            static const QRegularExpression rights(QStringLiteral("^[01]{6}"));
            // The first six characters must be 0 or 1 and the whole must be 17 long; the other
            // eleven are held only to the general rules for text.
            if (s.size() != 17 || !rights.match(s).hasMatch())
                return QStringLiteral("urights non è un testo dei diritti di 17 caratteri");
        }
        // An empty time is accepted. Anything else must be a real time of day, so 23:59:59 passes
        // and 24:00:00 does not.
        if (def.name() == Table::USERS && f.name == Field::utime && !s.isEmpty()
            && !QTime::fromString(s, QStringLiteral("HH:mm:ss")).isValid())
            return QStringLiteral("utime non è un'ora valida");
        return {};
    }
    case FieldType::Int: {
        if (v.type != SQLITE_INTEGER)
            return QStringLiteral("%1 non è un numero intero").arg(f.name);
        const qint64 n = v.integer;
        // The limits on month and year hold in monthcrd alone, while those on escludi and codice
        // go by the field's name in whichever table it stands.
        if (def.name() == Table::monthcrd && f.name == Field::mese && (n < 1 || n > 12))
            return QStringLiteral("mese %1 fuori da 1-12").arg(n);
        if (def.name() == Table::monthcrd && f.name == Field::anno && (n < 1 || n > 9999))
            return QStringLiteral("anno %1 non valido").arg(n);
        if (f.name == Field::escludi && n != 0 && n != 1)
            return QStringLiteral("escludi vale %1 invece di 0 o 1").arg(n);
        if (f.name == Field::codice && n < 0)
            return QStringLiteral("codice negativo");
        return {};
    }
    case FieldType::Num:
        // SQLite can keep a whole number such as 3 as an integer even in a numeric column, so both
        // storage classes are good.
        if (v.type != SQLITE_INTEGER && v.type != SQLITE_FLOAT)
            return QStringLiteral("%1 non è un numero").arg(f.name);
        return {};
    case FieldType::Date:
        if (v.type == SQLITE_NULL)
            return {};
        // The length is tested because the parser may accept a date with more text behind it.
        // 2024-02-29 passes; 2023-02-29 has ten characters but is no day.
        if (v.type != SQLITE_TEXT || v.bytes.size() != 10
            || !QDate::fromString(QString::fromUtf8(v.bytes), Qt::ISODate).isValid())
            return QStringLiteral("%1 non è una data valida").arg(f.name);
        return {};
    case FieldType::DateTime:
        if (v.type == SQLITE_NULL)
            return {};
        {
            QDate d;
            QTime t;
            if (v.type != SQLITE_TEXT || !readStoredStamp(QString::fromUtf8(v.bytes), d, t))
                return QStringLiteral("%1 non è una data e ora valida").arg(f.name);
            return {};
        }
    }
    return {};
}

constexpr int kBadRowsShown = 50;

// Every row of one table against the schema, read through SQLite's own interface on the
// connection's handle: a row costs what SQLite's reading of it costs, with no value converted
// that the rules do not look at.
void validateRows(QSqlDatabase& db, const TableDef& def, QStringList& bad, qint64& badCount)
{
    // The three bookkeeping columns come first, so the schema's fields start at result column 3.
    // The loops below rely on that order.
    QStringList cols { Field::id, Field::rowversion, Field::deleted };
    QVector<bool> dayText;
    for (const FieldDef& f : def.fields()) {
        cols << Database::quoted(f.name);
        dayText << (def.name() == Table::monthcrd && isDayField(f.name));
    }
    // The handle is used only if the driver reports it as sqlite3*; any other type would make the
    // cast meaningless. It belongs to the Qt connection and must not be closed here.
    const QVariant handle = db.driver()->handle();
    sqlite3* h = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.data())
        : nullptr;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2")
                               .arg(cols.join(QStringLiteral(", ")), Database::quoted(def.name()))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    // A table whose statement cannot be prepared counts as one bad entry. Finalizing a null
    // statement does nothing, so the call is right on both ways into this branch.
    if (!h || sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        ++badCount;
        bad << QStringLiteral("%1: tabella illeggibile").arg(def.name());
        return;
    }
    const int n = int(def.fields().size());
    Cell cell;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList why;
        // A value's storage class is read before anything converts it.
        const bool ids[3] = { sqlite3_column_type(st, 0) == SQLITE_INTEGER,
            sqlite3_column_type(st, 1) == SQLITE_INTEGER,
            sqlite3_column_type(st, 2) == SQLITE_INTEGER };
        // The type is tested beside the value because SQLite would convert a text such as "12" to
        // 12 without complaint.
        if (!ids[0] || sqlite3_column_int64(st, 0) <= 0)
            why << QStringLiteral("numero di registrazione non valido");
        if (!ids[1] || sqlite3_column_int64(st, 1) < 0)
            why << QStringLiteral("rowversion non valido");
        if (const qint64 d = sqlite3_column_int64(st, 2); !ids[2] || (d != 0 && d != 1))
            why << QStringLiteral("deleted non valido");
        for (int i = 0; i < n; ++i) {
            const int col = 3 + i;
            cell.type = sqlite3_column_type(st, col);
            cell.integer = cell.type == SQLITE_INTEGER ? sqlite3_column_int64(st, col) : 0;
            if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
                // The stored bytes, borrowed until the next step.
                const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, col));
                // fromRawData copies nothing, which keeps the reading cheap. SQLite may return a
                // null pointer for a value of length zero, hence the empty literal.
                cell.bytes = QByteArray::fromRawData(bytes ? bytes : "", sqlite3_column_bytes(st, col));
            } else {
                cell.bytes = QByteArray();
            }
            const QString w = badValue(def, def.field(i), dayText.at(i), cell);
            if (!w.isEmpty())
                why << w;
        }
        if (!why.isEmpty()) {
            // Each bad row is counted, but the text of a row is kept only while the count is at
            // most kBadRowsShown. The counter is shared by the tables of a file, so the limit
            // holds for the file and not for each table.
            if (++badCount <= kBadRowsShown)
                bad << QStringLiteral("%1 n. %2: %3")
                           .arg(def.name(),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                               why.join(QStringLiteral(", ")));
        }
    }
    // Lets go of the borrowed bytes before the statement that owns them is finalized.
    cell.bytes = QByteArray();
    // A loop that ends with anything but SQLITE_DONE stopped on an error. It counts as one entry
    // and is listed even when the limit of rows shown has been reached.
    if (rc != SQLITE_DONE) {
        ++badCount;
        bad << QStringLiteral("%1: lettura interrotta (%2)").arg(def.name(), QString::fromUtf8(sqlite3_errmsg(h)));
    }
    sqlite3_finalize(st);
}

// The integrity check and the schema of one readable SQLite file.
void inspect(const QString& file, const QVector<const TableDef*>& tables, InfoBaseCheck::FileCheck& fc)
{
    withFile(file, true, [&](QSqlDatabase& db, bool opened) {
        if (!opened) {
            fc.finding = QStringLiteral("il file non si apre");
            fc.problems << db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
            fc.finding = QStringLiteral("il file non si legge");
            fc.problems << q.lastError().text();
            return;
        }
        // A sound file answers with the single line "ok"; other lines each describe a problem.
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (line != QLatin1String("ok"))
                fc.problems << line;
        }
        // Damage can also stop the check half way, and that error then counts as a problem like
        // the others.
        if (q.lastError().isValid())
            fc.problems << q.lastError().text();
        q.finish();
        if (!fc.problems.isEmpty()) {
            fc.finding = QStringLiteral("pagine danneggiate");
            // A problem is an index's when it names one, or names a b-tree whose root is an index.
            static const QRegularExpression tree(QStringLiteral("^Tree (\\d+) page"));
            static const QRegularExpression index(
                QStringLiteral("\\bindex\\b"), QRegularExpression::CaseInsensitiveOption);
            fc.onlyIndexes = true;
            // One problem that cannot be laid to an index is enough to settle the matter: the flag
            // falls and the search ends. The flag decides whether REINDEX is tried, since an index
            // can be made again from its table and a table's own pages cannot.
            for (const QString& p : std::as_const(fc.problems)) {
                if (p.startsWith(QLatin1String("*** in database")))
                    continue;
                if (index.match(p).hasMatch())
                    continue;
                const auto m = tree.match(p);
                bool isIndex = false;
                if (m.hasMatch()) {
                    QSqlQuery t(db);
                    // A line beginning "Tree 7 page" speaks of the b-tree with root page 7. Its
                    // row in sqlite_master tells whether that is an index; when the lookup fails,
                    // the problem counts as a table's.
                    t.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE rootpage = ?"));
                    t.addBindValue(m.captured(1).toInt());
                    isIndex = t.exec() && t.next() && t.value(0).toString() == QLatin1String("index");
                    t.finish();
                }
                if (!isIndex) {
                    fc.onlyIndexes = false;
                    break;
                }
            }
            if (fc.onlyIndexes)
                fc.finding = QStringLiteral("indici danneggiati");
            return;
        }
        // Without a list of tables the integrity check is the whole test. repair uses this to tell
        // a broken file from one with rows that merely break the schema.
        if (tables.isEmpty()) {
            fc.consistent = true;
            return;
        }
        // A file of ours holds the schema version and every table with our columns.
        QStringList missing;
        {
            // Only the presence of the table and its column is tested; the version found is not
            // compared with anything.
            QSqlQuery v(db);
            if (!v.exec(QStringLiteral("SELECT %1 FROM %2").arg(Field::version, Table::schema_version)))
                missing << Table::schema_version;
            v.finish();
        }
        for (const TableDef* t : tables) {
            QSqlQuery c(db);
            c.setForwardOnly(true);
            QSet<QString> have;
            if (c.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Database::quoted(t->name())))) {
                while (c.next())
                    have.insert(c.value(1).toString());
            }
            c.finish();
            // Columns beyond the schema's are tolerated. One missing column is enough to report
            // the whole table as missing.
            bool complete
                = have.contains(Field::id) && have.contains(Field::rowversion) && have.contains(Field::deleted);
            for (const FieldDef& f : t->fields())
                complete = complete && have.contains(f.name);
            if (!complete)
                missing << t->name();
        }
        // Returns before validateRows, whose SELECT names the columns looked for above.
        if (!missing.isEmpty()) {
            fc.finding = QStringLiteral("file estraneo: mancano le tabelle %1").arg(missing.join(QStringLiteral(", ")));
            return;
        }
        qint64 badCount = 0;
        for (const TableDef* t : tables)
            validateRows(db, *t, fc.badRows, badCount);
        // With 60 bad rows the list holds 50 and ends with a line for the other 10.
        if (badCount > kBadRowsShown)
            fc.badRows << QStringLiteral("... e altre %1 righe non valide").arg(badCount - kBadRowsShown);
        fc.badCount = badCount;
        if (badCount > 0) {
            fc.finding = QStringLiteral("%1 righe non valide").arg(badCount);
            return;
        }
        fc.consistent = true;
    });
}

} // namespace

namespace InfoBaseCheck {

// The number follows the enum's value, so a change to the values of ErrorKind changes the numbers
// users see.
int errorNumber(ErrorKind kind)
{
    // Numbers of our own, one per kind of failure, so a developer can tell them apart.
    return 1700 + int(kind);
}

// The cheap tests come first: presence, size and header are settled before SQLite is asked to open
// anything. Every way out returns a FileCheck with the file's name, and a failed test leaves its
// reason in `finding`.
FileCheck checkFile(const QString& file, const QVector<const TableDef*>& tables)
{
    FileCheck fc;
    fc.file = file;
    const QFileInfo fi(file);
    fc.exists = fi.exists();
    if (!fc.exists) {
        fc.finding = QStringLiteral("file non trovato");
        return fc;
    }
    // SQLite takes an empty file for an empty base, and says nothing of a file that is not its own
    // until it is read: both are damage here.
    if (fi.size() == 0) {
        fc.finding = QStringLiteral("file vuoto");
        fc.problems << QStringLiteral("empty file");
        return fc;
    }
    {
        // The block closes the file before SQLite opens it.
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            fc.finding = QStringLiteral("il file non si legge");
            fc.problems << f.errorString();
            return fc;
        }
        // The header is 15 characters and a zero byte. The length is given because a byte array
        // made from the literal alone would end at that zero.
        if (f.read(16) != QByteArray("SQLite format 3\0", 16)) {
            fc.finding = QStringLiteral("file estraneo (non è un file SQLite)");
            fc.problems << QStringLiteral("file is not a database");
            return fc;
        }
    }
    const QString journal = journalOf(file);
    // size() is 0 for a missing file as well, so an absent journal and an emptied one are treated
    // alike.
    if (QFileInfo(journal).size() > 0) {
        // A journal left by a write that was cut short: checked on a copy where it is played back,
        // as the next opening of the base will do, so the file itself stays as it is.
        auto work = workFolder(file);
        if (work) {
            const QString copy = QDir(work->path()).filePath(QFileInfo(file).fileName());
            // Both copies are needed, because the file without its journal would show the
            // half-done write as its content. If either fails, the original is inspected read-only
            // further down.
            if (QFile::copy(file, copy) && QFile::copy(journal, journalOf(copy))) {
                playBackJournal(copy);
                // A journal that is gone or empty after the opening was taken up by SQLite, which
                // is what marks the write as interrupted and undone.
                fc.interruptedWrite = !QFileInfo::exists(journalOf(copy)) || QFileInfo(journalOf(copy)).size() == 0;
                inspect(copy, tables, fc);
                return fc;
            }
        }
    }
    inspect(file, tables, fc);
    return fc;
}

QVector<QVariantList> readableRows(const QString& file, const TableDef& def)
{
    QVector<QVariantList> out;
    if (!QFileInfo::exists(file))
        return out;
    withFile(file, true, [&](QSqlDatabase& db, bool opened) {
        if (!opened)
            return;
        const QStringList cols = SqliteFiles::storedColumns(def);
        const QString table = Database::quoted(def.name());
        // Keyed by record number, so the rows come out in ascending order and a number met twice
        // keeps the row read last.
        QMap<qint64, QVariantList> rows;
        auto take = [&](QSqlQuery& q) {
            QVariantList row;
            row.reserve(cols.size());
            for (int i = 0; i < cols.size(); ++i)
                row << q.value(i);
            rows.insert(row.at(0).toLongLong(), row);
        };
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(cols.join(QStringLiteral(", ")), table)
                           .arg(Field::id))) {
                // Damage may end the loop early; the rows read up to there are still returned.
                // Rows marked as deleted are included, so callers filter them if they need to.
                while (q.next())
                    take(q);
            }
            q.finish();
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out.push_back(it.value());
    });
    return out;
}

QVector<QVariantList> recoveredRows(const QString& file, const QVector<const TableDef*>& tables, const TableDef& def)
{
    QVector<QVariantList> rows = readableRows(file, def);
    // Rows read directly are taken as they are. The costlier recovery is tried only when there
    // were none and the recovery tool is at hand.
    if (!rows.isEmpty() || !QFileInfo::exists(file) || !SqliteRecovery::available())
        return rows;
    auto work = workFolder(file);
    if (!work)
        return rows;
    const QString copy = QDir(work->path()).filePath(QStringLiteral("copia.sqlite"));
    const QString rebuilt = QDir(work->path()).filePath(QStringLiteral("recuperato-schema.sqlite"));
    if (!QFile::copy(file, copy))
        return rows;
    // The recovery works on the copy, so the journal is copied beside it under the matching name
    // and played back there. The original stays untouched.
    if (QFileInfo::exists(journalOf(file)) && QFile::copy(journalOf(file), journalOf(copy)))
        playBackJournal(copy);
    if (auto r = SqliteRecovery::recover(copy, rebuilt, tables, work->path()); r)
        rows = readableRows(rebuilt, def);
    return rows;
}

// Returns the name of the copy; the damaged file itself stays in place. Failure here stops the
// repair, since the file as found could not be given back.
Result<QString> keepAside(const QString& file)
{
    const QString aside = SqliteFiles::asideName(file, QStringLiteral("danneggiato"));
    if (!QFile::copy(file, aside))
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile mettere da parte il file danneggiato %1: nessuna riparazione.")
                .arg(shown(file)));
    // The journal takes the name that belongs to the copy, because SQLite finds a journal by the
    // name of its database.
    const QString journal = journalOf(file);
    if (QFileInfo::exists(journal))
        QFile::copy(journal, journalOf(aside));
    return aside;
}

// Announces a repair to other stations by a small file holding the UTC time at which it should be
// over. The destructor removes it, so each return from repair takes it away. If the file cannot be
// opened the repair goes on without a notice.
RepairNotice::RepairNotice(const QString& file, const QDateTime& until)
    : m_file(Database::repairNoticeFile(file))
{
    QFile notice(m_file);
    if (notice.open(QIODevice::WriteOnly | QIODevice::Truncate))
        notice.write(until.toUTC().toString(Qt::ISODate).toUtf8() + '\n');
}

RepairNotice::~RepairNotice() { QFile::remove(m_file); }

qint64 Report::lost() const
{
    qint64 n = 0;
    for (const FileRepair& r : repairs)
        n += r.outcome.lost();
    return n;
}

qint64 Report::altered() const
{
    qint64 n = 0;
    for (const FileRepair& r : repairs)
        n += r.altered;
    return n;
}

QStringList Report::summary() const
{
    QStringList out;
    for (const FileRepair& r : repairs) {
        // A repair of indexes alone touches no rows, so one line says it and the counts per table
        // are left out.
        if (r.indexesOnly) {
            out << QStringLiteral("%1 riparato: indici ricostruiti, nessuna riga persa.").arg(r.name);
            continue;
        }
        const SqliteRecovery::Outcome& o = r.outcome;
        out << QStringLiteral("%1 riparato: %2 righe recuperate, %3 perse; %4 completate con valori predefiniti.")
                   .arg(r.name)
                   .arg(o.recovered())
                   .arg(o.lost())
                   .arg(o.defaulted());
        // One short line a table, so that a message box shows each whole.
        for (const SqliteRecovery::TableOutcome& t : o.tables) {
            QString l = QStringLiteral("  %1: %2 recuperate, %3 perse").arg(t.table).arg(t.recovered).arg(t.lost);
            if (t.defaulted > 0)
                l += QStringLiteral(", %1 con valori predefiniti").arg(t.defaulted);
            if (t.discarded > 0)
                l += QStringLiteral(", %1 frammenti danneggiati scartati").arg(t.discarded);
            if (t.table == Table::USERS && !r.restoredUsers.isEmpty())
                l += QStringLiteral(", %1 utenti ripresi dalla copia del %2")
                         .arg(r.restoredUsers.size())
                         .arg(r.restoredFrom);
            out << l;
        }
        if (!r.restoredUsers.isEmpty())
            out << QStringLiteral("  Utenti ripresi dalla copia del %1, da verificare: %2")
                       .arg(r.restoredFrom, r.restoredUsers.join(QStringLiteral(", ")));
        if (r.altered > 0) {
            out << QStringLiteral("  %1 righe recuperate con contenuto alterato, da verificare:").arg(r.altered);
            // A few are named; the check without repair lists them all.
            constexpr int kShown = 5;
            for (int i = 0; i < r.alteredRows.size() && i < kShown; ++i)
                out << QStringLiteral("    ") + r.alteredRows.at(i);
            if (r.altered > kShown)
                out << QStringLiteral("    ... e altre %1").arg(r.altered - kShown);
        }
        out << QStringLiteral("  File danneggiato conservato in %1").arg(shown(r.asideFile));
    }
    return out;
}

namespace {

// What restoreUsers gave back. An empty list means that nothing was missing or that the insertion
// failed as a whole.
struct RestoredUsers
{
    QStringList users; // their codes
    qint64 counted = 0; // of them, rows the recovery had counted as lost
};

// Gives back to the rebuilt file the users of `copy` that the recovery did not bring back: those
// with neither their record number nor their code there, and that the earlier copy `known` does
// not show as removed for good by a rebuild.
RestoredUsers restoreUsers(const QString& rebuilt, const QString& copy, const QString& known, qint64 highest)
{
    RestoredUsers out;
    const TableDef& def = Schema::users();
    // A stored row begins with id, rowversion and deleted, so a schema field stands three places
    // after its own index.
    const int uname = 3 + def.fieldIndex(Field::uname);
    QSet<qint64> ids;
    QSet<QString> codes;
    for (const QVariantList& row : readableRows(rebuilt, def)) {
        ids.insert(row.at(0).toLongLong());
        // Codes are compared without outer spaces and in capitals: "ab1 " and "AB1" are the same
        // user.
        codes.insert(row.at(uname).toString().trimmed().toUpper());
    }
    QSet<qint64> knownIds;
    qint64 knownTop = 0;
    if (!known.isEmpty() && QFileInfo::exists(known)) {
        for (const QVariantList& row : readableRows(known, def)) {
            knownIds.insert(row.at(0).toLongLong());
            // The highest number in the earlier copy marks how far that copy can bear witness.
            // Without such a copy it stays 0 and excludes no user.
            knownTop = qMax(knownTop, row.at(0).toLongLong());
        }
    }
    QVector<QVariantList> missing;
    for (const QVariantList& row : readableRows(copy, def)) {
        const qint64 id = row.at(0).toLongLong();
        const QString code = row.at(uname).toString().trimmed().toUpper();
        if (row.at(2).toInt() != 0 || ids.contains(id) || codes.contains(code))
            continue;
        // If the earlier copy holds 1, 2 and 4, number 3 was removed before that copy was made and
        // stays out. Number 5 lies beyond what the copy knows and comes back.
        if (id <= knownTop && !knownIds.contains(id))
            continue;
        missing << row;
    }
    if (missing.isEmpty())
        return out;
    // The users go in as one transaction, so the rebuilt file receives the whole group or none of
    // it.
    withFile(rebuilt, false, [&](QSqlDatabase& db, bool opened) {
        if (!opened || !db.transaction())
            return;
        const QStringList cols = SqliteFiles::storedColumns(def);
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Database::quoted(def.name()), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        // Filled beside `out` and handed over after the commit, so the caller is not told of users
        // that were rolled back.
        RestoredUsers done;
        qint64 top = 0;
        for (const QVariantList& row : std::as_const(missing)) {
            for (int i = 0; i < row.size(); ++i)
                q.bindValue(i, row.at(i));
            if (!q.exec()) {
                db.rollback();
                return;
            }
            done.users << row.at(uname).toString().trimmed();
            const qint64 id = row.at(0).toLongLong();
            top = qMax(top, id);
            // The recovery's count of lost rows reaches up to `highest`. If that is 10 and users 9
            // and 12 return, one of them is taken off the count.
            if (id <= highest)
                ++done.counted;
        }
        q.finish();
        QSqlQuery seq(db);
        // Raises the table's counter for new numbers to the highest one restored, so that such a
        // number is not given out twice. The last condition keeps a higher counter as it is.
        seq.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"));
        seq.addBindValue(top);
        seq.addBindValue(def.name());
        seq.addBindValue(top);
        seq.exec();
        seq.finish();
        if (db.commit())
            out = done;
    });
    return out;
}

// The state of one check. It keeps references to the Report and the Options, so both must outlive
// it; `done` and `total` serve the progress hook.
struct Run
{
    Report& report;
    const Options& options;
    int done = 0;
    int total = 0;

    void line(const QString& text)
    {
        report.lines << text;
        if (options.progress)
            options.progress(text);
    }
    void advance(int tables)
    {
        // The clamp keeps the progress from passing its total, even if the steps announced turn
        // out to be fewer than those taken.
        done = qMin(done + tables, total);
        if (options.tables)
            options.tables(done, total);
    }
    void fail(ErrorKind kind, const QString& message)
    {
        // An error goes into two lists: `errors` with its number for the session, and `lines` for
        // whoever follows the check.
        report.errors.push_back({ errorNumber(kind), message });
        line(QStringLiteral("ERRORE: ") + message);
    }
    void fail(const Error& e)
    {
        fail(e.kind, e.message);
        // The technical cause goes to the detail and not to the lines the user sees.
        if (!e.cause.isEmpty())
            report.detail << e.cause;
    }

    // Check and, unless verifying only, repair of one SQLite file. False when the file is unusable.
    bool checkAndRepair(const QString& name,
        const QString& file,
        const QVector<const TableDef*>& tables,
        const QString& knownCopy,
        bool station)
    {
        line(QStringLiteral("Controllo di %1 ...").arg(name));
        const FileCheck fc = checkFile(file, tables);
        report.detail << fc.problems;
        if (!fc.exists) {
            fail(ErrorKind::NotFound, QStringLiteral("%1: file %2 non trovato.").arg(name, shown(file)));
            return false;
        }
        if (fc.interruptedWrite) {
            report.interrupted = true;
            line(QStringLiteral(
                "%1: trovata una scrittura interrotta (giornale %2): non è un danno, la prossima apertura "
                "la annulla e la base torna com'era prima di quella registrazione.")
                     .arg(name, shown(journalOf(file))));
            // The real file is played back only when its copy proved sound and repairs are
            // allowed. A damaged file keeps its journal, so that keepAside can preserve both as
            // found.
            if (fc.consistent && !options.verifyOnly)
                playBackJournal(file);
        }
        if (fc.consistent) {
            line(QStringLiteral("%1: integro.").arg(name));
            return true;
        }
        report.damaged = true;
        line(QStringLiteral("%1: DANNEGGIATO (%2).").arg(name, fc.finding));
        for (const QString& b : fc.badRows)
            line(QStringLiteral("  ") + b);
        // When only verifying, damage is reported and the file is left alone; false tells run not
        // to go further with it.
        if (options.verifyOnly)
            return false;
        if (!fc.badRows.isEmpty()) {
            // Pages are sound: the recovery would read back the same values. Someone has to correct them.
            fail(ErrorKind::Invalid,
                QStringLiteral("%1: le righe elencate non rispettano lo schema; correggerle o "
                               "ripristinare una copia di riserva.")
                    .arg(name));
            return true;
        }
        // Rebuilding indexes needs no outside program, so a missing recovery tool is an obstacle
        // only for other damage. The test comes before keepAside and leaves no copy behind when it
        // fails.
        if (auto ready = SqliteRecovery::available(); !ready && !fc.onlyIndexes) {
            fail(ready.error());
            return false;
        }
        // The file as found, hot journal included, before anything opens it for writing.
        auto aside = keepAside(file);
        if (!aside) {
            fail(aside.error());
            return false;
        }
        // The lighter way first. REINDEX builds the indexes again from the tables, so the rows
        // stay as they are.
        if (fc.onlyIndexes) {
            bool done = false;
            withFile(file, false, [&](QSqlDatabase& db, bool opened) {
                QSqlQuery q(db);
                done = opened && q.exec(QStringLiteral("REINDEX"));
                q.finish();
            });
            // A REINDEX that reports success is still confirmed by a new integrity check. If
            // either fails, the work passes to the full repair.
            if (done && checkFile(file).consistent) {
                report.repaired = true;
                report.repairs.push_back({ name, aside.value(), true, {}, 0, {}, {}, {} });
                line(QStringLiteral("%1: indici ricostruiti, tutte le righe conservate; il file com'era è in %2.")
                         .arg(name, shown(aside.value())));
                return true;
            }
            // REINDEX may have written: the copy kept aside is the file as found, and stays.
            return repair(name, file, tables, knownCopy, station, aside.value(), true);
        }
        // The last argument lets the copy be dropped if the repair cannot be done, since nothing
        // has written to the file up to here.
        return repair(name, file, tables, knownCopy, station, aside.value(), false);
    }

    // `aside` is the copy of the file as found; it is removed again when the file stays untouched, so
    // that a repair that cannot be done leaves nothing behind.
    bool repair(const QString& name,
        const QString& file,
        const QVector<const TableDef*>& tables,
        const QString& knownCopy,
        bool station,
        const QString& asideFile,
        bool keepAsideAnyway)
    {
        const Result<QString> aside = asideFile;
        // Called on the ways out that leave the file as it was. After a REINDEX the copy is the
        // only record of the first state and is kept.
        auto dropAside = [&] {
            if (keepAsideAnyway)
                return;
            QFile::remove(aside.value());
            QFile::remove(journalOf(aside.value()));
        };
        // From here until the new content stands in the file, no station can commit to it.
        auto lock = SqliteWriteLock::take(file);
        // Busy means that somebody is working on the file, so the repair gives way. Another
        // failure to lock points to damage in the file itself, and the work goes on without a
        // lock.
        if (!lock && lock.kind() == ErrorKind::Busy) {
            dropAside();
            fail(lock.error());
            return false;
        }
        if (!lock) {
            line(QStringLiteral("%1: %2 Nessuna stazione può scriverci: il file sarà sostituito per intero.")
                     .arg(name, lock.message()));
            report.detail << lock.error().cause;
        }
        // Stations are asked for only through the lock. One counts as live when its last heartbeat
        // lies within kLiveSeconds of now, and the session that started the repair is left out.
        if (lock) {
            const QStringList live = lock.value()->liveStations(
                Clock::now().addSecs(-StationSessions::kLiveSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                options.ownSession);
            if (!live.isEmpty()) {
                dropAside();
                fail(ErrorKind::Busy,
                    QStringLiteral("%1 è in uso da %2: riparazione non eseguita.")
                        .arg(name, live.join(QStringLiteral("; "))));
                return false;
            }
        }
        // The repair is bounded: a file whatever its damage never holds the stations off for long.
        const QDeadlineTimer deadline(qint64(options.repairSeconds) * 1000);
        // The notice gives the end as a time of day that other stations can read, while the
        // deadline is a timer of this process. Both start from repairSeconds. It is removed when
        // this method returns.
        const RepairNotice notice(file, QDateTime::currentDateTimeUtc().addSecs(options.repairSeconds));
        // Used for a recovery cut short and for a repair that ran over before the replacement. A
        // limit under a minute is shown as one minute.
        auto timeIsUp = [&] {
            dropAside();
            fail(ErrorKind::Io,
                QStringLiteral("%1: la riparazione ha superato il tempo concesso (%2 minuti) ed è stata interrotta; "
                               "il file resta com'è.")
                    .arg(name)
                    .arg(qMax(1, options.repairSeconds / 60)));
            return false;
        };
        auto work = workFolder(file);
        if (!work) {
            dropAside();
            fail(ErrorKind::Io,
                QStringLiteral("Impossibile creare una cartella di lavoro accanto a %1.").arg(shown(file)));
            return false;
        }
        // The recovery reads the copy and writes to another file, both in the work folder, so the
        // real file is unchanged until the replacement further down.
        const QString copy = QDir(work->path()).filePath(QStringLiteral("danneggiato.sqlite"));
        const QString rebuilt = QDir(work->path()).filePath(QStringLiteral("ricostruito.sqlite"));
        // Under the lock the file is read only through the locked connection (see SqliteWriteLock).
        const Result<void> copied = lock
            ? lock.value()->copyTo(copy)
            : (QFile::copy(file, copy) ? Result<void>() : makeError(ErrorKind::Io, QString()));
        if (!copied) {
            dropAside();
            fail(ErrorKind::Io,
                QStringLiteral("Lettura di %1 non riuscita: riparazione non eseguita.").arg(shown(file)));
            return false;
        }
        line(QStringLiteral("%1: recupero delle righe con il programma sqlite3 ...").arg(name));
        auto outcome = SqliteRecovery::recover(copy, rebuilt, tables, work->path(), knownCopy, deadline);
        // Any failure after the deadline is put down to the time, since the recovery is handed the
        // same deadline.
        if (!outcome && deadline.hasExpired())
            return timeIsUp();
        if (!outcome) {
            dropAside();
            fail(outcome.error());
            return false;
        }
        report.detail << outcome->detail;
        // Users whose rows could not be recovered come back from the copy that recognised the
        // administrator, so that a repaired base never stands without them.
        RestoredUsers restored;
        const QString usersCopy = options.usersCopy.isEmpty() ? knownCopy : options.usersCopy;
        // A copy named in the options goes before the known one. The station file has no users to
        // restore, and a missing copy leaves the list empty.
        if (!station && !usersCopy.isEmpty() && QFileInfo::exists(usersCopy)) {
            for (SqliteRecovery::TableOutcome& t : outcome.value().tables) {
                if (t.table != Schema::users().name())
                    continue;
                restored = restoreUsers(rebuilt, usersCopy, knownCopy, t.highest);
                // Restored users are taken off the lost ones: 3 lost with 2 of them counted leaves
                // 1. The floor of 0 guards against a count that covers less than was restored.
                t.lost = qMax<qint64>(0, t.lost - restored.counted);
            }
        }
        // An information base without a single recovered row is not allowed to replace the damaged
        // one. A station file may come back empty, because runAtStartup gives it its one record
        // again.
        if (outcome->recovered() == 0 && !station) {
            dropAside();
            fail(ErrorKind::Database,
                QStringLiteral("%1: nessuna riga recuperabile da %2, il file resta com'è. Ripristinare da una copia di "
                               "riserva.")
                    .arg(name, shown(file)));
            return false;
        }
        // This first check looks at the pages alone and is decisive. Rows that break the schema do
        // not stop the repair; the second check finds them so that they can be named.
        if (!checkFile(rebuilt).consistent) {
            dropAside();
            fail(ErrorKind::Database,
                QStringLiteral("%1: la base ricostruita non supera il controllo; il file resta com'è.").arg(name));
            return false;
        }
        // The recovery gives back what the pages hold: a row whose page was damaged may come back
        // with altered contents, which only the row check can tell.
        const FileCheck recoveredRows = checkFile(rebuilt, tables);
        // The last look at the clock stands before the replacement, so running out of time here
        // still leaves the file as it was.
        if (deadline.hasExpired())
            return timeIsUp();
        Result<void> replaced;
        if (lock) {
            replaced = lock.value()->replaceContentWith(rebuilt);
            // Pages so damaged (the schema, the header) that SQLite cannot write over them through
            // the lock: no station can work on the file either, and the new file takes its place whole.
            if (!replaced && replaced.kind() != ErrorKind::Busy) {
                report.detail << replaced.error().cause;
                // The lock is given up first, because it holds the very file that is about to be
                // replaced. A Busy failure does not come this way and ends the repair.
                lock.value().reset();
                replaced = SqliteFiles::replaceWith(rebuilt, file);
            }
        } else {
            // So damaged that SQLite cannot lock it: no station can write to it either. The new file
            // takes its place whole.
            replaced = SqliteFiles::replaceWith(rebuilt, file);
            // A journal left beside the new file could be played back into it and damage it. It is
            // removed only if its copy stands beside the file kept aside.
            if (replaced && QFileInfo::exists(journalOf(file)) && QFileInfo::exists(journalOf(aside.value())))
                QFile::remove(journalOf(file));
        }
        if (!replaced) {
            dropAside();
            fail(replaced.error());
            return false;
        }
        report.repaired = true;
        // The restored users are named apart from the recovered rows, and the date of their copy
        // is added so that the summary can say how old they are.
        FileRepair r { name, aside.value(), false, outcome.value(), 0, {}, restored.users, {} };
        if (!restored.users.isEmpty())
            r.restoredFrom = QFileInfo(usersCopy).lastModified().toString(QStringLiteral("dd-MM-yyyy"));
        // Every row that did not come back as it was stored is named once, with every reason found:
        // contents that break the schema, values the record lacked, pieces that are no row.
        QStringList order;
        QHash<QString, QStringList> why;
        auto note = [&](const QString& line) {
            // "USERS n. 3: uname non è un testo" splits into the key "USERS n. 3" and its reason.
            // A second line with the same key adds a reason and not another row. A line without ":
            // " is a key by itself.
            const int colon = int(line.indexOf(QStringLiteral(": ")));
            const QString key = colon < 0 ? line : line.left(colon);
            if (!why.contains(key))
                order << key;
            if (colon >= 0)
                why[key] << line.mid(colon + 2);
            else
                why[key];
        };
        // The closing line that says how many more rows there are is no row, so it is left out.
        for (const QString& b : recoveredRows.badRows) {
            if (!b.startsWith(QLatin1String("...")))
                note(b);
        }
        for (const SqliteRecovery::TableOutcome& t : outcome->tables) {
            for (const QString& d : t.damagedRows)
                note(d);
        }
        // `order` holds the keys as first met, because a QHash has no order of its own to rely on.
        for (const QString& key : std::as_const(order))
            r.alteredRows << (why.value(key).isEmpty()
                    ? key
                    : key + QStringLiteral(": ") + why.value(key).join(QStringLiteral(", ")));
        // The counts: those named, and those beyond the names shown (each list names its first ones).
        qint64 beyond = qMax<qint64>(0, recoveredRows.badCount - recoveredRows.badRows.size());
        // Adds the damaged rows a table counted but did not name: 12 completed and 3 discarded
        // with 10 named make 5 more.
        for (const SqliteRecovery::TableOutcome& t : outcome->tables)
            beyond += qMax<qint64>(0, t.defaulted + t.discarded - t.damagedRows.size());
        // Restored users count as altered too, since they come from an older copy and need to be
        // looked at.
        r.altered = r.alteredRows.size() + beyond + restored.users.size();
        report.repairs.push_back(r);
        // A report holding just this repair lets summary() write its lines here without repeating
        // those of an earlier repair.
        Report one;
        one.repairs.push_back(r);
        for (const QString& l : one.summary())
            line(l);
        return true;
    }

    // Rows of stations that stopped without ending their session.
    void removeStaleSessions(Database& db)
    {
        // The stamps run from year to second with fixed widths, so comparing them as text puts
        // them in order of time. A row without a heartbeat is removed as well.
        const QString since
            = Clock::now().addSecs(-StationSessions::kLiveSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        auto n = db.exec(
            QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL OR %2 < ?").arg(Table::station_session, Field::heartbeat),
            { since });
        if (!n)
            fail(ErrorKind::Database,
                QStringLiteral("Rimozione delle sessioni scadute non riuscita (%1).").arg(n.error().cause));
        else if (n.value() > 0)
            line(QStringLiteral("%1 sessioni di stazioni terminate senza chiusura rimosse dal registro.")
                     .arg(n.value()));
    }

    // Takes the marked rows out for good, renews the indexes, compacts the base and makes the
    // copy. One table's failure is recorded and the next table still gets its turn.
    void rebuild(const QString& programFolder, const Location& loc)
    {
        auto opened = Database::openInfoBase(loc, Database::Open::Existing, uniqueName("rebuild"));
        if (!opened) {
            fail(opened.error());
            return;
        }
        Database& db = *opened.value();
        // Dead sessions go before the live ones are listed, so what is left in the register is as
        // current as it can be.
        removeStaleSessions(db);
        QVector<StationSessions::Entry> foreign;
        if (auto live = StationSessions::liveOthers(db, options.ownSession); live)
            foreign = live.value();
        else
            fail(live.error());
        const int errorsBefore = report.errors.size();
        for (const TableDef* t : Schema::infoBaseTables()) {
            // One live station elsewhere holds back all the tables, not just some. They are still
            // reported one by one, and the progress moves on as if they had been done.
            if (!foreign.isEmpty()) {
                const QString why = QStringLiteral("in uso da %1").arg(StationSessions::describe(foreign));
                report.skipped << QStringLiteral("%1: %2").arg(t->name(), why);
                fail(ErrorKind::Busy, QStringLiteral("Tabella %1 %2: non ricostruita.").arg(t->name(), why));
                advance(1);
                continue;
            }
            line(QStringLiteral("Ricostruzione di %1 ...").arg(t->name()));
            // This is where rows marked as deleted leave the base. The gaps in the record numbers
            // that result are what restoreUsers reads from IBBK.sqlite to tell a removed user from
            // a lost one.
            auto purged = db.exec(
                QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(Database::quoted(t->name())).arg(Field::deleted));
            if (!purged)
                fail(ErrorKind::Database,
                    QStringLiteral("Tabella %1: eliminazione definitiva non riuscita (%2).")
                        .arg(t->name(), purged.error().cause));
            else
                line(QStringLiteral("%1: %2 righe eliminate definitivamente.").arg(t->name()).arg(purged.value()));
            // PostgreSQL wants the kind of object named, while SQLite takes the table's name
            // directly.
            const QString reindex = db.isPostgres() ? QStringLiteral("REINDEX TABLE %1") : QStringLiteral("REINDEX %1");
            if (auto r = utility(db, reindex.arg(Database::quoted(t->name()))); !r)
                fail(ErrorKind::Database,
                    QStringLiteral("Tabella %1: ricostruzione degli indici non riuscita (%2).")
                        .arg(t->name(), r.error().cause));
            else
                line(QStringLiteral("%1: indici ricostruiti.").arg(t->name()));
            advance(1);
        }
        // VACUUM rewrites the whole base, so it waits for a time when no other station is in it.
        if (foreign.isEmpty()) {
            if (auto r = utility(db, QStringLiteral("VACUUM")); !r)
                fail(ErrorKind::Database, QStringLiteral("Compattazione non riuscita (%1).").arg(r.error().cause));
            else
                line(QStringLiteral("Base di informazioni compattata."));
        }
        // A SQLite base has its copy beside it. A PostgreSQL base has no folder, so its copy goes
        // to the program's folder.
        const QString target
            = QDir(loc.isPostgres() ? programFolder : loc.folder).filePath(QStringLiteral("IBBK.sqlite"));
        // IBBK.sqlite is the copy of a rebuilt base: after a rebuild that skipped or failed, or a
        // check that left rows it could not mend, the earlier copy is worth more than this one.
        if (report.errors.size() > errorsBefore || !report.ok()) {
            line(QStringLiteral("Ricostruzione incompleta: la copia %1 resta com'era.").arg(shown(target)));
            return;
        }
        // The copy IBBK.sqlite: consistent by construction, never a plain copy of a live file.
        auto work = workFolder(target);
        if (!work) {
            fail(ErrorKind::Io, QStringLiteral("Copia %1 non riuscita: cartella non scrivibile.").arg(shown(target)));
            return;
        }
        // Written under the work folder first: the earlier IBBK.sqlite stays whole until the new
        // one is complete.
        const QString temp = QDir(work->path()).filePath(QStringLiteral("IBBK.sqlite"));
        Result<void> made;
        if (!db.isPostgres()) {
            // SQLite writes a compact copy from one consistent reading. It refuses a target that
            // already has content, which the fresh folder rules out.
            auto r = db.exec(QStringLiteral("VACUUM INTO ?"), { temp });
            if (!r)
                made = r.error();
        } else {
            const QString conn = uniqueName("ibbk");
            made = SqliteFiles::createStandalone(temp, Schema::infoBaseTables(), conn);
            // Every table as it stood at one moment.
            QSqlQuery snapshot(db.sql());
            if (made && !snapshot.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
                made = makeError(ErrorKind::Database,
                    QStringLiteral("Lettura della base non riuscita."),
                    snapshot.lastError().text());
            else if (made) {
                // copyRows reads through `db`, the connection on which the snapshot was opened, so
                // the tables agree with each other. The first failure ends the copying.
                for (const TableDef* t : Schema::infoBaseTables()) {
                    if (auto r = SqliteFiles::copyRows(db, *t, conn); !r) {
                        made = r.error();
                        break;
                    }
                }
                // Reached after a failed copy too, so the connection does not stay inside the
                // transaction.
                snapshot.exec(QStringLiteral("COMMIT"));
            }
            // The file is closed and its connection removed before replaceWith handles it. Passing
            // false keeps Qt from opening the connection just to close it.
            QSqlDatabase::database(conn, false).close();
            QSqlDatabase::removeDatabase(conn);
        }
        if (made)
            made = SqliteFiles::replaceWith(temp, target);
        if (!made)
            fail(ErrorKind::Io, QStringLiteral("Copia %1 non riuscita: %2").arg(shown(target), made.message()));
        else
            line(QStringLiteral("Copia della base ricostruita: %1").arg(shown(target)));
    }
};

} // namespace

// The station file comes first, then the base, then the rebuild. Errors are gathered in the
// report, which is returned at each way out.
Report run(const QString& programFolder, const QString& ibpath, const Options& options)
{
    Report report;
    Run run { report, options };
    // The station table, the five tables checked, and unless only verifying the five rebuilt.
    const int tables = int(Schema::infoBaseTables().size());
    // With five tables that makes 11 steps, or 6 when only verifying.
    run.total = 1 + tables + (options.verifyOnly ? 0 : tables);
    // Announces the total at once, before the first check has finished.
    run.advance(0);
    const Location station = Location::station(programFolder);
    if (!options.verifyOnly) {
        // What a killed check or repair left behind.
        WorkFolder::sweep(programFolder, { QStringLiteral("IBBK.sqlite"), QString::fromLatin1(kStationFile) });
        // A path that cannot be resolved is passed over here; the same call further down reports
        // it.
        if (auto where = Location::fromIbpath(ibpath, programFolder); where && !where->isPostgres())
            WorkFolder::sweep(where->folder, { QStringLiteral("IBBK.sqlite"), QString::fromLatin1(kInfoBaseFile) });
    }
    if (QFileInfo::exists(station.file))
        run.checkAndRepair(Table::MEMORY, station.file, Schema::stationTables(), {}, true);
    else
        run.line(QStringLiteral("MEMORY: non ancora presente in %1.").arg(shown(programFolder)));
    run.advance(1);

    auto loc = Location::fromIbpath(ibpath, programFolder);
    if (!loc) {
        run.fail(loc.error());
        return report;
    }
    if (!loc->isPostgres()) {
        if (!QFileInfo::exists(loc->file)) {
            // Set apart from damage, so a caller can tell an absent base from a broken one.
            report.noBase = true;
            run.fail(ErrorKind::NotFound,
                QStringLiteral("Nessuna base di informazioni nella cartella %1: nulla da controllare.")
                    .arg(shown(loc->folder)));
            return report;
        }
        const QString ibbk = QDir(loc->folder).filePath(QStringLiteral("IBBK.sqlite"));
        const bool usable
            = run.checkAndRepair(QStringLiteral("INFOBASE"), loc->file, Schema::infoBaseTables(), ibbk, false);
        run.advance(tables);
        // An unusable base is not rebuilt, and the earlier IBBK.sqlite is left as it was. Rows
        // that merely break the schema do not stop the rebuild.
        if (!usable)
            return report;
    } else {
        run.line(QStringLiteral("Controllo di %1 ...").arg(loc->display));
        auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, uniqueName("verify"));
        if (!db) {
            run.fail(db.error());
            return report;
        }
        // Every row read once, none kept: the memory stays the same whatever the size of the base.
        for (const TableDef* t : Schema::infoBaseTables()) {
            QSqlQuery q(db.value()->sql());
            q.setForwardOnly(true);
            bool read = q.exec(
                QStringLiteral("SELECT %1 FROM %2")
                    .arg(SqliteFiles::storedColumns(*t).join(QStringLiteral(", ")), Database::quoted(t->name())));
            // The body is empty because fetching the rows is itself the test. An error met on the
            // way shows in lastError once the loop has ended.
            while (read && q.next()) { }
            read = read && !q.lastError().isValid();
            if (!read) {
                report.damaged = true;
                run.fail(ErrorKind::Database,
                    QStringLiteral("Tabella %1 illeggibile (%2).").arg(t->name(), q.lastError().text()));
            }
            q.finish();
        }
        if (!report.damaged)
            run.line(QStringLiteral("INFOBASE: integro."));
        run.advance(tables);
    }
    // Everything from here on writes, so a mere check ends at this point.
    if (options.verifyOnly)
        return report;
    run.rebuild(programFolder, loc.value());
    run.advance(tables);
    return report;
}

// The station's part of run by itself, as a single step: the base is neither looked at nor
// rebuilt.
Report runStation(const QString& programFolder, const Options& options)
{
    Report report;
    Run run { report, options };
    run.total = 1;
    run.advance(0);
    const Location station = Location::station(programFolder);
    if (!options.verifyOnly)
        WorkFolder::sweep(programFolder, { QStringLiteral("IBBK.sqlite"), QString::fromLatin1(kStationFile) });
    if (QFileInfo::exists(station.file))
        run.checkAndRepair(Table::MEMORY, station.file, Schema::stationTables(), {}, true);
    else
        run.line(QStringLiteral("MEMORY: non ancora presente in %1.").arg(shown(programFolder)));
    run.advance(1);
    return report;
}

Report runAtStartup(Session& session, const CheckHooks& hooks)
{
    // The session's own connections are closed first, because the repair may put other files in
    // place of those they hold open. `station` is a handle to the same connection as the
    // session's, so closing it here and opening it again below acts on both.
    session.closeInfoBase();
    QSqlDatabase station = session.station() ? session.station()->sql() : QSqlDatabase();
    if (station.isValid())
        station.close();
    Options options;
    options.progress = hooks.lines;
    options.tables = hooks.tables;
    Report report;
    // Only copies of what the work needs cross to the runner's thread, never the session.
    const QString programFolder = session.programFolder();
    const QString ibpath = session.gs_infopath;
    // The report and the paths are captured by reference, so a runner has to finish the work
    // before it returns.
    const auto work = [&] { report = run(programFolder, ibpath, options); };
    if (hooks.runner)
        hooks.runner(work);
    else
        work();
    if (station.isValid() && station.open()) {
        // This setting belongs to the connection and not to the file, so it must be given again
        // after reopening.
        QSqlQuery(station).exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // A station file rebuilt from nothing readable still needs its one record.
        if (auto n = session.station()->count(Schema::memory().name()); n && n.value() == 0)
            logIfFailed(session.station()->insert(Record(&Schema::memory())), lcShell());
    }
    // The session keeps a single number and message: each error overwrites the one before, and the
    // last one stays.
    for (const Problem& p : std::as_const(report.errors))
        SetErrorMonitor(session, p.number, p.message);
    // The repair's summary is what the session keeps last: it says what was recovered and lost.
    if (report.repaired) {
        const QString summary = report.summary().join(QLatin1Char('\n'));
        // A repair that lost or altered rows is recorded with the number of a database error; one
        // that kept them intact gets kRepairedNumber.
        SetErrorMonitor(session,
            report.lost() > 0 || report.altered() > 0 ? errorNumber(ErrorKind::Database) : kRepairedNumber,
            summary);
    }
    // Without a repair the summary is emptied, so that lines of an earlier check do not stay in
    // the session.
    session.checkSummary = report.repaired ? report.summary() : QStringList();
    if (!report.ok() && !report.repaired)
        session.checkSummary << QStringLiteral("Controllo terminato con %1 errori; l'ultimo: %2")
                                    .arg(report.errors.size())
                                    .arg(report.errors.last().message);
    return report;
}

} // namespace InfoBaseCheck

void SetErrorMonitor(Session& session, int number, const QString& message)
{
    session.em_number = number;
    session.em_msg = message;
}

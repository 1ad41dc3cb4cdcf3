/*
 * Stores the periods workers are away and answers which of them touch a day or a month. Reads of
 * the absence table go through select, which skips rows flagged deleted and sorts by worker, start
 * and id. Writes through a caller's cursor follow one path: check the input, position or append,
 * commit, and revert if the commit fails. Kinds are known by their place in the worktype
 * vocabulary: user input passes through kindOf, and the away option is kept as row numbers that
 * kindsOfText and awayKindsText translate.
 */
#include "archives/AbsenceArchive.h"

#include "common/Dates.h"
#include "common/Vocabulary.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/SchemaNames.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cstdlib>

QString Absence::describe() const
{
    // One arg call fills the three places in a single pass, so a percent sign inside the kind is
    // not taken for a place marker.
    QString text = QStringLiteral("%1 dal %2 al %3").arg(kind, shownDate(from), shownDate(to));
    if (!note.trimmed().isEmpty())
        text += QStringLiteral(" - ") + note.trimmed();
    return text;
}

namespace AbsenceArchive {

namespace {

// The column order is a contract with fromQuery, which reads by position: a column added or moved
// here must be moved there too.
const QString kFields
    = QStringList { Field::id, Field::codice, Field::dal, Field::al, Field::tipo, Field::annota }.join(
        QStringLiteral(", "));

Absence fromQuery(const QSqlQuery& q)
{
    Absence a;
    a.id = q.value(0).toLongLong();
    a.codice = q.value(1).toLongLong();
    a.from = Database::fromStorage(FieldType::Date, q.value(2)).toDate();
    a.to = Database::fromStorage(FieldType::Date, q.value(3)).toDate();
    a.kind = q.value(4).toString().trimmed();
    a.note = q.value(5).toString();
    return a;
}

// The where text continues the deleted test, so it must be empty or begin with " AND ", and binds
// must follow the order of its question marks.
Result<QVector<Absence>> select(const Database& db, const QString& where, const QVariantList& binds)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // The first arg call fills %1 to %6 together; %7 is then the lowest marker left and takes the
    // deleted field.
    q.prepare(QStringLiteral("SELECT %1 FROM %3 WHERE %7 = 0%2 ORDER BY %4, %5, %6")
                  .arg(kFields, where, Table::absence, Field::codice, Field::dal, Field::id)
                  .arg(Field::deleted));
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return db.lastSqlError(Table::absence, q.lastError().text());
    QVector<Absence> out;
    while (q.next())
        out.push_back(fromQuery(q));
    q.finish();
    return out;
}

// Run inside the commit's write: what it reads cannot change before the row is written.
std::function<Result<void>()> stillFits(const Database& db, const Absence& period)
{
    // The period is copied into the closure but the database is held by reference, so the database
    // must outlive the commit that runs this.
    return [&db, period]() -> Result<void> {
        auto worker = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %3 = 0 AND %2 = ?")
                                    .arg(Table::employee, Field::codice)
                                    .arg(Field::deleted),
            { period.codice });
        if (!worker)
            return worker.error();
        if (worker.value().toLongLong() == 0)
            return makeError(ErrorKind::NotFound, QStringLiteral("Turnista %1 non presente.").arg(period.codice));
        // Two periods overlap when each starts no later than the other ends. With 03-02 to 07-02
        // stored, a new 07-02 to 10-02 clashes because both ends count, while one from 08-02 fits.
        // The id test keeps a changed period from clashing with its own stored row.
        auto clash = select(db,
            QStringLiteral(" AND %1 = ? AND %2 <= ? AND %3 >= ? AND %4 <> ?")
                .arg(Field::codice, Field::dal, Field::al, Field::id),
            { period.codice,
                db.toStorage(FieldType::Date, period.to),
                db.toStorage(FieldType::Date, period.from),
                period.id });
        if (!clash)
            return clash.error();
        if (!clash.value().isEmpty()) {
            const Absence& other = clash.value().first();
            return makeError(ErrorKind::DuplicateKey,
                QStringLiteral("Il periodo si sovrappone a un'altra assenza del turnista: %1.").arg(other.describe()));
        }
        return {};
    };
}

} // namespace

// The entry at index 0 of the vocabulary is left out, so index 0 of this list is row 2. The
// conversions between row and index elsewhere rely on this offset of two.
QStringList kinds()
{
    QStringList out;
    const QVector<WorkType>& rows = Support().worktype;
    for (int i = 1; i < rows.size(); ++i)
        out << rows.at(i).description.trimmed();
    return out;
}

// Text that reads as a whole number is taken only as a row number and never compared with the
// descriptions. "2" gives the first kind; "1" or a number past the end gives an empty string.
QString kindOf(const QString& typed)
{
    const QString wanted = typed.simplified();
    if (wanted.isEmpty())
        return {};
    const QStringList all = kinds();
    bool isNumber = false;
    const int row = wanted.toInt(&isNumber);
    if (isNumber)
        return row >= 2 && row - 2 < all.size() ? all.at(row - 2) : QString();
    for (const QString& k : all) {
        if (k.compare(wanted, Qt::CaseInsensitive) == 0)
            return k;
    }
    return {};
}

QString awayKindsField() { return Field::assenze; }

// The two duties are removed by exact text, so a different spelling in the vocabulary would make
// them count as absences.
QStringList defaultAwayKinds()
{
    QStringList out = kinds();
    out.removeAll(QStringLiteral("Turno di Reperibilità"));
    out.removeAll(QStringLiteral("Turno di Monitoraggio"));
    return out;
}

namespace {
// Blank text means the option was never set and gives the default. Parts that are not valid row
// numbers are skipped and duplicates count once: "4, 2,2,x" gives rows 2 and 4. The "-" written by
// awayKindsText is no number, so it yields an empty list instead of the default.
QStringList kindsOfText(const QString& stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return defaultAwayKinds();
    const QStringList all = kinds();
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int row = part.trimmed().toInt(&ok);
        if (ok && row >= 2 && row - 2 < all.size() && !out.contains(all.at(row - 2)))
            out << all.at(row - 2);
    }
    // In the vocabulary's order, whatever order the text had.
    QStringList ordered;
    for (const QString& k : all) {
        if (out.contains(k))
            ordered << k;
    }
    return ordered;
}
} // namespace

// A record whose definition lacks the option's field is treated like one that never set it. The
// null test comes first, before the definition is asked for.
QStringList awayKinds(const Record& gmemory)
{
    if (gmemory.isNull() || gmemory.def()->fieldIndex(awayKindsField()) < 0)
        return defaultAwayKinds();
    return kindsOfText(gmemory.text(awayKindsField()));
}

// The option is read from the first undeleted gmemory row by id. A null value becomes empty text,
// hence the default kinds.
Result<QStringList> awayKinds(const Database& db)
{
    auto stored = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %4 = 0 ORDER BY %3")
                                .arg(Field::assenze, Table::gmemory, Field::id)
                                .arg(Field::deleted));
    if (!stored)
        return stored.error();
    return kindsOfText(stored.value().toString());
}

// The inverse of kindsOfText: the first and third kinds give "2,4". Walking the vocabulary instead
// of the choice puts the numbers in order and drops names it does not contain.
QString awayKindsText(const QStringList& chosen)
{
    const QStringList all = kinds();
    QStringList rows;
    for (int i = 0; i < all.size(); ++i) {
        if (chosen.contains(all.at(i)))
            rows << QString::number(i + 2);
    }
    // "-" for none: an empty text is the default.
    return rows.isEmpty() ? QStringLiteral("-") : rows.join(QLatin1Char(','));
}

// The start is tested before the end, and a distance of exactly kPlausibleYears is still near: for
// work year 2027, 2025 to 2029 pass and 2024 is returned. Invalid dates are passed over here; save
// refuses them.
QDate farEnd(const Absence& period, int workYear)
{
    for (const QDate& d : { period.from, period.to }) {
        if (d.isValid() && std::abs(d.year() - workYear) > kPlausibleYears)
            return d;
    }
    return {};
}

QString farText(const QDate& date, int workYear)
{
    return QStringLiteral("La data %1 è lontana dall'anno di lavoro %2.").arg(shownDate(date)).arg(workYear);
}

Absence fromRecord(const Record& r)
{
    Absence a;
    a.id = r.id();
    a.codice = r.integer(Field::codice);
    a.from = r.date(Field::dal);
    a.to = r.date(Field::al);
    a.kind = r.trimmed(Field::tipo);
    a.note = r.text(Field::annota);
    return a;
}

Result<QVector<Absence>> list(const Database& db, qint64 codice)
{
    if (codice > 0)
        return select(db, QStringLiteral(" AND %1 = ?").arg(Field::codice), { codice });
    return select(db, QString(), {});
}

// An impossible year or month gives an empty list, not an error. A failure to read the away option
// is returned, since without it the kinds cannot be filtered.
Result<QVector<Absence>> monthAbsences(const Database& db, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return QVector<Absence>();
    auto counted = awayKinds(db);
    if (!counted)
        return counted.error();
    // A period touches the month if it starts by the last day and ends on or after the first, so
    // one that spans the whole month is found too. For February 2025 the bounds are 28-02 and
    // 01-02.
    auto touching = select(db,
        QStringLiteral(" AND %1 <= ? AND %2 >= ?").arg(Field::dal, Field::al),
        { db.toStorage(FieldType::Date, first.addMonths(1).addDays(-1)), db.toStorage(FieldType::Date, first) });
    if (!touching)
        return touching;
    QVector<Absence> out;
    for (const Absence& a : std::as_const(touching.value())) {
        // The stored kind goes through kindOf so that a difference in case or spacing still
        // matches the vocabulary's spelling.
        if (counted.value().contains(kindOf(a.kind)))
            out.push_back(a);
    }
    return out;
}

// An invalid day and a day without absence both give an empty optional; an error means only that
// the read failed. The away option is not consulted.
Result<std::optional<Absence>> absenceOn(const Database& db, qint64 codice, const QDate& day)
{
    if (!day.isValid())
        return std::optional<Absence>();
    auto found = select(db,
        QStringLiteral(" AND %1 = ? AND %2 <= ? AND %3 >= ?").arg(Field::codice, Field::dal, Field::al),
        { codice, db.toStorage(FieldType::Date, day), db.toStorage(FieldType::Date, day) });
    if (!found)
        return found.error();
    if (found.value().isEmpty())
        return std::optional<Absence>();
    return std::optional<Absence>(found.value().first());
}

// Days outside the month are not indexed: a period from 30-01 to 02-02 gives February only days 1
// and 2. A worker with no day in the month gets no entry. If two periods cover the same day, the
// later one in the input replaces the earlier.
MonthIndex indexByDay(const QVector<Absence>& absences, int year, int month)
{
    MonthIndex index;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return index;
    const int days = first.daysInMonth();
    for (const Absence& a : absences) {
        for (int d = 1; d <= days; ++d) {
            if (a.covers(first.addDays(d - 1)))
                index[a.codice].insert(d, a);
        }
    }
    return index;
}

// The checks that need no database come first, so a refusal there leaves the cursor where it was.
// An id above 0 selects the change of a stored row; otherwise a row is appended.
Result<qint64> save(Cursor& absence, const Absence& period)
{
    if (!period.from.isValid() || !period.to.isValid() || period.codice <= 0)
        return makeError(ErrorKind::Invalid, QStringLiteral("Informazioni incomplete."));
    if (period.to < period.from)
        return makeError(
            ErrorKind::Invalid, QStringLiteral("Il periodo termina prima di cominciare: controllare le date."));
    // The vocabulary's own spelling is what gets stored, even when the caller passed a number or
    // another case.
    const QString kind = kindOf(period.kind);
    if (kind.isEmpty())
        return makeError(ErrorKind::Invalid,
            QStringLiteral("Tipo di assenza non valido: indicare uno di questi (o il suo numero da 2 a 13): %1.")
                .arg(kinds().join(QStringLiteral(", "))));
    if (period.id > 0) {
        // The row may have come from another station since the cursor read its order.
        if (auto r = absence.requery(); !r)
            return r.error();
        if (!absence.goTo(period.id))
            return makeError(
                ErrorKind::NotFound, QStringLiteral("Assenza non più presente: eliminata da un'altra stazione."));
    } else {
        absence.append();
    }
    if (!absence.setValues({ { Field::codice, period.codice },
            { Field::dal, period.from },
            { Field::al, period.to },
            { Field::tipo, kind },
            { Field::annota, period.note.trimmed() } })) {
        // Drops the appended row or the half-set fields, so that a later commit on this cursor
        // cannot write them.
        absence.revert();
        return makeError(ErrorKind::Database,
            QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
            QStringLiteral("the absence row did not take its fields"));
    }
    Absence checked = period;
    // For a new period the id becomes 0, which is no stored row's id, so the overlap query leaves
    // none out.
    checked.id = qMax<qint64>(period.id, 0);
    if (auto r = absence.commit({}, stillFits(*absence.database(), checked)); !r) {
        absence.revert();
        return r.error();
    }
    // The commit leaves the cursor on the row just written, so its number is the result for a new
    // period as well as a changed one.
    return absence.recno();
}

// The requery brings in the changes of other stations before the row is looked for. If the commit
// fails, the revert takes the deletion mark off the buffer again.
Result<void> removeId(Cursor& absence, qint64 id)
{
    if (auto r = absence.requery(); !r)
        return r;
    if (!absence.goTo(id))
        return makeError(
            ErrorKind::NotFound, QStringLiteral("Assenza non più presente: eliminata da un'altra stazione."));
    absence.markDeleted();
    if (auto r = absence.commit(); !r) {
        absence.revert();
        return r;
    }
    return {};
}

// Works by a direct update, without a cursor or a transaction of its own: the caller's write
// supplies that. Rows already deleted keep their version, and a worker with no periods is a
// success.
Result<void> dropWorker(Database& db, qint64 codice)
{
    auto n = db.exec(QStringLiteral("UPDATE %1 SET %3 = 1, %4 = %4 + 1 WHERE %2 = ? AND %3 = 0")
                         .arg(Table::absence, Field::codice)
                         .arg(Field::deleted)
                         .arg(Field::rowversion),
        { codice });
    if (!n)
        return n.error();
    return {};
}

// The start date is enough to pick a period, because save lets no two periods of one worker share
// a day. The row is then deleted by id through removeId.
Result<void> remove(Cursor& absence, qint64 codice, const QDate& from)
{
    auto stored = list(*absence.database(), codice);
    if (!stored)
        return stored.error();
    for (const Absence& a : stored.value()) {
        if (a.from == from)
            return removeId(absence, a.id);
    }
    return makeError(ErrorKind::NotFound,
        QStringLiteral("Nessuna assenza del turnista %1 comincia il %2.").arg(codice).arg(shownDate(from)));
}

} // namespace AbsenceArchive

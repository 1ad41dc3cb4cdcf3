/*
 * Carries a worker's limits between three forms: the WorkerLimit struct, its row in worker_limit,
 * and the text that is typed or printed. Rows become structs in fromRecord(), for a single worker
 * too, since read() picks him out of readAll(). write() first retires the live row through
 * dropWorker() and then inserts a new one only when something is limited, so both statements
 * belong in one write held by the caller. For organisations and columns, stored or typed, a blank
 * text allows everything and "-" nothing.
 */
#include "archives/WorkerLimits.h"

#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A blank text already means that everything is allowed, so an empty choice needs a mark of its
// own.
const QString kNone = QStringLiteral("-");

// simplified() also folds runs of blanks inside a part, so a slot name typed with two spaces still
// matches. Empty parts are dropped: " A ;; B+" gives "A" and "B".
QStringList parts(const QString& typed)
{
    QStringList out;
    for (const QString& p : typed.split(QRegularExpression(QStringLiteral("[,;+]")))) {
        if (!p.trimmed().isEmpty())
            out << p.simplified();
    }
    return out;
}

bool allColumns(const QSet<int>& columns)
{
    // Only the five known numbers are looked for; another number in the set changes nothing.
    return std::all_of(
        WorkerLimits::kColumns.cbegin(), WorkerLimits::kColumns.cend(), [&](int c) { return columns.contains(c); });
}

} // namespace

QSet<int> WorkerLimit::everyColumn()
{
    static const QSet<int> all(WorkerLimits::kColumns.cbegin(), WorkerLimits::kColumns.cend());
    return all;
}

bool WorkerLimit::isFree() const
{
    // A negative maximum counts as no limit, in line with write(), which would store it as 0.
    return maxShifts <= 0 && maxNights <= 0 && organisations[0] && organisations[1] && allColumns(columns);
}

bool WorkerLimit::operator==(const WorkerLimit& o) const
{
    // The maxima are compared as they are: -1 and 0 differ here although isFree() treats both as
    // no limit.
    return codice == o.codice && maxShifts == o.maxShifts && maxNights == o.maxNights
        && organisations == o.organisations && columns == o.columns;
}

namespace WorkerLimits {

QString columnName(int column)
{
    switch (column) {
    case 1:
        return QStringLiteral("Mattino Guardia");
    case 2:
        return QStringLiteral("Pomeriggio Guardia");
    case 3:
        return QStringLiteral("Notte Guardia");
    case 6:
        return QStringLiteral("Mattino Servizio");
    case 7:
        return QStringLiteral("Pomeriggio Servizio");
    default:
        // Numbers outside kColumns have no name and give a null text.
        return {};
    }
}

WorkerLimit fromRecord(const Record& r)
{
    WorkerLimit l;
    l.codice = r.integer(Field::codice);
    // Clamped while still 64 bits wide, so a negative number in the row reads as 0, no limit.
    l.maxShifts = int(std::max<qint64>(0, r.integer(Field::maxturni)));
    l.maxNights = int(std::max<qint64>(0, r.integer(Field::maxnotti)));
    // A blank text leaves the struct's default, both allowed. Otherwise each letter is looked for
    // by itself: "A" allows only the first, and "-" holds neither letter and so allows none.
    if (const QString orgs = r.trimmed(Field::organizz).toUpper(); !orgs.isEmpty())
        l.organisations = { orgs.contains(QLatin1Char('A')), orgs.contains(QLatin1Char('B')) };
    if (const QString cols = r.trimmed(Field::colonne); !cols.isEmpty()) {
        // The set starts with all five columns, so it must be emptied before the stored digits are
        // added; otherwise the row could never take a column away. "136" gives 1, 3 and 6, and "-"
        // leaves the set empty.
        l.columns.clear();
        for (QChar c : cols) {
            // digitValue() is -1 for anything but a digit, which is not in kColumns, so stray
            // characters drop out just as the digits 4 and 5 do.
            if (const int column = c.digitValue();
                std::find(kColumns.cbegin(), kColumns.cend(), column) != kColumns.cend())
                l.columns.insert(column);
        }
    }
    return l;
}

Result<QHash<qint64, WorkerLimit>> readAll(const Database& db)
{
    auto rows = db.selectAll(Table::worker_limit);
    if (!rows)
        return rows.error();
    QHash<qint64, WorkerLimit> out;
    for (const Record& r : std::as_const(rows.value()))
        out.insert(r.integer(Field::codice), fromRecord(r)); // the newest row of a code counts
    return out;
}

Result<WorkerLimit> read(const Database& db, qint64 codice)
{
    auto all = readAll(db);
    if (!all)
        return all.error();
    // value() gives a default WorkerLimit when the code has no row: nothing limited, but with
    // codice 0, which is why the code is set afterwards.
    WorkerLimit l = all.value().value(codice);
    l.codice = codice;
    return l;
}

Result<void> dropWorker(Database& db, qint64 codice)
{
    // The row is marked deleted, not removed, and its rowversion goes up by one. The test on
    // deleted keeps rows retired earlier from being counted up again. Only a failing statement is
    // an error; how many rows it touched is not looked at.
    auto n
        = db.exec(QStringLiteral("UPDATE %1 SET deleted = 1, rowversion = rowversion + 1 WHERE %2 = ? AND deleted = 0")
                      .arg(Table::worker_limit, Field::codice),
            { codice });
    if (!n)
        return n.error();
    return {};
}

Result<void> write(Database& db, const WorkerLimit& limit)
{
    // Refused before anything is touched. A WorkerLimit whose code was never set has 0 and ends
    // here.
    if (limit.codice <= 0)
        return makeError(ErrorKind::Invalid, QStringLiteral("Errore interno: limiti senza turnista."));
    // The old row goes first, so that the insert below leaves the code with one live row.
    if (auto r = dropWorker(db, limit.codice); !r)
        return r;
    // No row reads back as a free limit, so dropping the old one was all there was to do.
    if (limit.isFree())
        return {};
    QString orgs;
    if (!(limit.organisations[0] && limit.organisations[1])) {
        // At least one of the two is off here, so "A" means A alone; both allowed stays a blank
        // text.
        orgs = limit.organisations[0] ? QStringLiteral("A") : limit.organisations[1] ? QStringLiteral("B") : kNone;
    }
    QString cols;
    // All five columns are stored as a blank text. The loop follows kColumns and not the set's own
    // order, so 7 and 1 are always written as "17"; an empty set becomes "-".
    if (!allColumns(limit.columns)) {
        for (int c : kColumns) {
            if (limit.columns.contains(c))
                cols += QString::number(c);
        }
        if (cols.isEmpty())
            cols = kNone;
    }
    Record r(&Schema::workerLimits());
    r.setValue(Field::codice, limit.codice);
    r.setValue(Field::maxturni, qlonglong(std::max(0, limit.maxShifts)));
    r.setValue(Field::maxnotti, qlonglong(std::max(0, limit.maxNights)));
    r.setValue(Field::organizz, orgs);
    r.setValue(Field::colonne, cols);
    auto id = db.insertRow(r);
    if (!id)
        return id.error();
    return {};
}

Result<std::array<bool, 2>> typedOrganisations(const QString& typed, const QString& orgaA, const QString& orgaB)
{
    if (typed.trimmed().isEmpty())
        return std::array<bool, 2> { true, true };
    if (typed.trimmed() == kNone)
        return std::array<bool, 2> { false, false };
    std::array<bool, 2> out { false, false };
    for (const QString& p : parts(typed)) {
        const QString u = p.toUpper();
        // Each part may be the letter or the organisation's name, whatever its case and spacing. A
        // blank name is left out of the comparison, so without names only the letters are
        // accepted.
        if (u == QLatin1String("A") || (!orgaA.trimmed().isEmpty() && u == orgaA.simplified().toUpper()))
            out[0] = true;
        else if (u == QLatin1String("B") || (!orgaB.trimmed().isEmpty() && u == orgaB.simplified().toUpper()))
            out[1] = true;
        else
            return makeError(ErrorKind::Invalid, QStringLiteral("\"%1\" non è un'organizzazione (A o B).").arg(p));
    }
    return out;
}

Result<QSet<int>> typedColumns(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return WorkerLimit::everyColumn();
    QSet<int> out;
    if (typed.trimmed() == kNone)
        return out;
    for (const QString& p : parts(typed)) {
        // No slot has the number 0, so it can stand for "not recognised".
        int found = 0;
        for (int c : kColumns) {
            // "3" and "notte guardia" both give 3.
            if (p == QString::number(c) || p.compare(columnName(c), Qt::CaseInsensitive) == 0)
                found = c;
        }
        if (found == 0) {
            QStringList names;
            for (int c : kColumns)
                names << QStringLiteral("%1 (%2)").arg(columnName(c)).arg(c);
            // Both texts go in with a single arg() call, so a "%2" typed by the user is not taken
            // for a place to fill.
            return makeError(ErrorKind::Invalid,
                QStringLiteral("\"%1\" non è un turno della scheda: %2.").arg(p, names.join(QStringLiteral(", "))));
        }
        out.insert(found);
    }
    return out;
}

Result<int> typedMaximum(const QString& typed)
{
    QString t = typed.trimmed();
    if (t.isEmpty())
        return 0;
    // A spreadsheet may keep a whole number as 12.0.
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    // "12.0" has become "12" by now and passes; "12.5" is no whole number and is refused, as is
    // ".0", which was left empty.
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0 || n > 99)
        return makeError(ErrorKind::Invalid,
            QStringLiteral("\"%1\" non è un numero da 0 a 99 (0 = nessun limite).").arg(typed.trimmed()));
    return n;
}

// Without names the letters are printed, which typedOrganisations() reads on its own; a text with
// names needs the same names passed when it is read back.
QString organisationsText(const std::array<bool, 2>& allowed, const QString& orgaA, const QString& orgaB)
{
    QStringList out;
    if (allowed[0])
        out << (orgaA.trimmed().isEmpty() ? QStringLiteral("A") : orgaA.trimmed());
    if (allowed[1])
        out << (orgaB.trimmed().isEmpty() ? QStringLiteral("B") : orgaB.trimmed());
    return out.isEmpty() ? kNone : out.join(QStringLiteral(", "));
}

QString columnsText(const QSet<int>& allowed)
{
    QStringList out;
    // Going through kColumns gives the names in the order of the grid, whatever order the set
    // keeps.
    for (int c : kColumns) {
        if (allowed.contains(c))
            out << columnName(c);
    }
    return out.isEmpty() ? kNone : out.join(QStringLiteral(", "));
}

} // namespace WorkerLimits

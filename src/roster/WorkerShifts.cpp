/*
 * Reads stored month cards and turns their day cells into a flat list of duties, for one worker or
 * for everybody. A card is read in two layers: readMonthDays loads the cells and stamps, and
 * readMonth adds the sequence and runs the month's holidays over the arrays. The function shifts
 * works only on a card already in memory, while upcoming and listing call readMonth month by month
 * and pass the result to it. Cells hold display names rather than codes, so workers are matched by
 * name, and codes are looked up only to find absences. Any failed read ends the call with its
 * error, so no partial result is returned.
 */
#include "roster/WorkerShifts.h"

#include "archives/HolidayArchive.h"
#include "common/Vocabulary.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "roster/Assignment.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"

#include <algorithm>

namespace WorkerShifts {

namespace {

// Columns in the order of the day: morning guard and service, afternoon guard and service, night.
constexpr int kDayOrder[] = { DayArray::MorningGuard,
    DayArray::MorningService,
    DayArray::AfternoonGuard,
    DayArray::AfternoonService,
    DayArray::NightGuard };

// The index in kDayOrder is the rank, and halving it gives the part of the day: afternoon service
// is 3, so part 1; night is 4, so part 2. A column that is not a duty slot gets 5, which also
// halves to 2.
int timeRank(int column)
{
    for (int i = 0; i < 5; ++i) {
        if (kDayOrder[i] == column)
            return i;
    }
    return 5;
}

// Morning, afternoon, night: the two slots of a part of the day share a rank.
int partOfDay(int column) { return timeRank(column) / 2; }

} // namespace

// A month without a card is not an error: the arrays are then loaded from a blank record and
// `found` stays false, so callers must test `found` before using the stamps.
Result<MonthCard> readMonthDays(const Database& db, int year, int month)
{
    MonthCard card;
    card.year = year;
    card.month = month;
    // The order by id makes the choice repeatable should several undeleted rows share the month.
    auto id = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND deleted = 0 ORDER BY %1")
                            .arg(Field::id, Table::monthcrd, Field::anno, Field::mese),
        { year, month });
    if (!id)
        return id.error();
    Record record;
    if (!id.value().isNull()) {
        auto row = db.readRow(*db.table(Table::monthcrd), id.value().toLongLong());
        if (!row)
            return row.error();
        record = row.value();
    }
    // Judged on the record rather than the id, so a row that comes back null also counts as no
    // card.
    card.found = !record.isNull();
    CardStore::GetData(record, card.wt, card.wtk);
    if (card.found) {
        card.howmany = record.integer(Field::howmany);
        card.modify = record.dateTime(Field::modify);
    }
    return card;
}

Result<MonthCard> readMonth(const Database& db, int year, int month)
{
    auto days = readMonthDays(db, year, month);
    if (!days)
        return days.error();
    MonthCard card = std::move(days.value());
    if (card.found) {
        // The sequence depends on the card's howmany, so it can be asked for only once a stored
        // card was found.
        auto sequence = CardStore::sequence(db, year, month, card.howmany);
        if (!sequence)
            return sequence.error();
        card.sequence = sequence.value();
    }
    auto holidays = HolidayArchive::monthHolidays(db, year, month);
    if (!holidays)
        return holidays.error();
    // ShowMonth needs somewhere to put the labels; only its effect on the card's arrays is kept
    // here.
    DayLabels dd;
    MonthGrid::ShowMonth(year, month, holidays.value(), card.wt, card.wtk, dd);
    return card;
}

// Counts duties from the day `from` onwards, listing only months that have at least one. With 15
// March 2025, the March card is read whole but its duties up to the 14th are left out by the date
// test. A blank worker counts everybody's duties.
Result<Upcoming> upcoming(const Database& db, const QString& worker, const QDate& from)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // DISTINCT keeps a month from being counted twice when more than one row carries it, since
    // readMonth reads a single card per month.
    if (!q.prepare(QStringLiteral("SELECT DISTINCT %1, %2 FROM %3 WHERE deleted = 0 AND (%1 > ? OR "
                                  "(%1 = ? AND %2 >= ?)) ORDER BY %1, %2")
                       .arg(Field::anno, Field::mese, Table::monthcrd)))
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura delle schede non riuscita."), q.lastError().text());
    q.addBindValue(from.year());
    q.addBindValue(from.year());
    q.addBindValue(from.month());
    if (!q.exec())
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura delle schede non riuscita."), q.lastError().text());
    // The periods are collected and the query finished first, because readMonth runs queries of
    // its own on the same database.
    QVector<std::pair<int, int>> periods;
    while (q.next())
        periods.push_back({ q.value(0).toInt(), q.value(1).toInt() });
    q.finish();
    Upcoming out;
    for (const auto& [year, month] : std::as_const(periods)) {
        // A stored year or month that forms no date, such as month 13, is passed over.
        if (!QDate(year, month, 1).isValid())
            continue;
        auto card = readMonth(db, year, month);
        if (!card)
            return card.error();
        int count = 0;
        for (const Shift& s : shifts(card.value(), QString(), QString(), worker))
            count += s.date >= from ? 1 : 0;
        if (count > 0)
            out.months.push_back({ QDate(year, month, 1), count });
        out.total += count;
    }
    return out;
}

// Names are compared here and not in SQL because the display name is built from two columns.
// Workers with the same display name all match, so several codes can come back; none is an empty
// list, not an error.
Result<QVector<qint64>> workerCodes(const Database& db, const QString& worker)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1")
                       .arg(Field::codice, Field::tcognome, Field::tnome, Table::employee))
        || !q.exec())
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura dei turnisti non riuscita."), q.lastError().text());
    QVector<qint64> codes;
    while (q.next()) {
        if (sameWorker(Assignment::displayName(q.value(1).toString(), q.value(2).toString()), worker))
            codes << q.value(0).toLongLong();
    }
    q.finish();
    return codes;
}

// The first match wins, which is the earliest start once listing has sorted the absences. The
// pointer refers into this Listing and lasts only as long as its absences are left unchanged.
const Absence* Listing::absenceOn(const QDate& day) const
{
    for (const Absence& a : absences) {
        if (a.covers(day))
            return &a;
    }
    return nullptr;
}

Result<QString> workerName(const Database& db, qint64 code)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // Ordering by deleted puts a live row first, so a deleted worker's name is used only when no
    // live row has the code.
    if (!q.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY deleted, %5")
                       .arg(Field::tcognome, Field::tnome, Table::employee, Field::codice, Field::id)))
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura dei turnisti non riuscita."), q.lastError().text());
    q.addBindValue(code);
    if (!q.exec())
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura dei turnisti non riuscita."), q.lastError().text());
    if (!q.next())
        return makeError(ErrorKind::NotFound, QStringLiteral("Nessun turnista con codice %1.").arg(code));
    const QString name = Assignment::displayName(q.value(0).toString(), q.value(1).toString());
    q.finish();
    return name;
}

QString shiftName(int column)
{
    switch (column) {
    case DayArray::MorningGuard:
        return QStringLiteral("Mattino Guardia");
    case DayArray::AfternoonGuard:
        return QStringLiteral("Pomeriggio Guardia");
    case DayArray::NightGuard:
        return QStringLiteral("Notte Guardia");
    case DayArray::MorningService:
        return QStringLiteral("Mattino Servizio");
    case DayArray::AfternoonService:
        return QStringLiteral("Pomeriggio Servizio");
    default:
        return QString();
    }
}

// Outer spaces and case are ignored, but inner spacing must agree. The filter in shifts follows
// the same rule and must change together with this one.
bool sameWorker(const QString& a, const QString& b) { return a.trimmed().toCaseFolded() == b.trimmed().toCaseFolded(); }

QVector<Shift> shifts(const MonthCard& card, const QString& orga, const QString& orga01, const QString& worker)
{
    QVector<Shift> list;
    const int days = GetDaysOfMonth(card.year, card.month);
    // An empty name after trimming means no filter: every filled duty cell is listed.
    const QString wanted = worker.trimmed().toCaseFolded();
    const struct
    {
        const DayArray* days;
        int organisation;
        QString name;
    } pages[] = {
        { &card.wt, 1, orga.trimmed().isEmpty() ? QStringLiteral("Organizzazione A") : orga.trimmed() },
        { &card.wtk, 2, orga01.trimmed().isEmpty() ? QStringLiteral("Organizzazione B") : orga01.trimmed() },
    };
    for (int day = 1; day <= days; ++day) {
        const QDate date(card.year, card.month, day);
        for (const auto& page : pages) {
            for (int column : kDayOrder) {
                const QString name = page.days->text(day, column).trimmed();
                if (name.isEmpty() || (!wanted.isEmpty() && name.toCaseFolded() != wanted))
                    continue;
                Shift s;
                s.date = date;
                s.organisation = page.organisation;
                s.organisationName = page.name;
                s.column = column;
                s.worker = name;
                s.holiday = page.days->holiday(day) == 1;
                s.note = page.days->text(day, DayArray::Note).trimmed();
                s.sequence = card.sequence;
                list.push_back(s);
            }
        }
    }
    // The loops give all of one organisation's day before the other's. Sorting regroups by part of
    // the day: A morning, A night, B morning becomes A morning, B morning, A night. Within one
    // part and organisation, guard precedes service.
    std::stable_sort(list.begin(), list.end(), [](const Shift& a, const Shift& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (partOfDay(a.column) != partOfDay(b.column))
            return partOfDay(a.column) < partOfDay(b.column);
        if (a.organisation != b.organisation)
            return a.organisation < b.organisation;
        return timeRank(a.column) < timeRank(b.column);
    });
    return list;
}

Result<Listing>
listing(const Database& db, const QString& orga, const QString& orga01, const QString& worker, int year, int month)
{
    Listing l;
    l.worker = worker.trimmed();
    l.year = year;
    l.month = month;
    // Month 0 stands for the whole year, January to December.
    const int first = month == 0 ? 1 : month;
    const int last = month == 0 ? 12 : month;
    for (int m = first; m <= last; ++m) {
        auto card = readMonth(db, year, m);
        if (!card)
            return card.error();
        if (!card.value().found) {
            l.monthsWithoutCard << m;
            continue;
        }
        l.shifts += shifts(card.value(), orga, orga01, l.worker);
    }
    // Without a worker there is nobody to look up absences for, so the listing ends with the
    // duties.
    if (l.worker.isEmpty())
        return l;
    auto codes = workerCodes(db, l.worker);
    if (!codes)
        return codes.error();
    const QDate from(year, first, 1);
    // The last day is found by stepping a month on and a day back: for February 2025, 1 March less
    // one day gives the 28th.
    const QDate to = QDate(year, last, 1).addMonths(1).addDays(-1);
    // Only the kinds that keep a worker off the card: an on-call day is a duty, not a day away.
    auto counted = AbsenceArchive::awayKinds(db);
    if (!counted)
        return counted.error();
    for (qint64 code : codes.value()) {
        auto away = AbsenceArchive::list(db, code);
        if (!away)
            return away.error();
        for (const Absence& a : away.value()) {
            // Any overlap with the period is enough: an absence from 28 January to 3 February
            // appears in a February listing, with its own dates uncut.
            if (a.from <= to && a.to >= from && counted.value().contains(AbsenceArchive::kindOf(a.kind)))
                l.absences << a;
        }
    }
    // Absences were appended code by code, so they need one common order by start date.
    std::stable_sort(
        l.absences.begin(), l.absences.end(), [](const Absence& a, const Absence& b) { return a.from < b.from; });
    return l;
}

} // namespace WorkerShifts

/*
 * Gathers what the planner needs for one month and carries a finished plan back into the card.
 * read combines the open card, the options, holidays, staff with absences, limits, wishes, the
 * year's earlier duties and the cells to leave alone. Limits and wishes are matched to a worker by
 * codice, the earlier duties and absences by name. apply then runs the plan's changes through the
 * card's own modify and confirm steps.
 */
#include "roster/PlanSource.h"

#include "archives/HolidayArchive.h"
#include "archives/WishArchive.h"
#include "common/Clock.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "reports/YearLedger.h"
#include "roster/Assignment.h"
#include "roster/CardLocks.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"
#include "roster/RosterCheck.h"
#include "roster/Workcard.h"

namespace PlanSource {

namespace {

// Gives 0 for a missing options record or a field its definition lacks. read takes 0 as "off" for
// copriserv and as "keep the planner's default" for the time limit, threads and weights.
int option(const Record& gmemory, const QString& field)
{
    if (gmemory.isNull() || gmemory.def()->fieldIndex(field) < 0)
        return 0;
    return int(gmemory.integer(field));
}

// Names are compared trimmed and without regard to case, since a card holds them as plain text.
QString key(const QString& name) { return name.trimmed().toCaseFolded(); }

// The ledger of one organisation's pages of the year's cards before `month`, by worker name.
Result<std::array<QHash<QString, std::array<int, Planner::Loads>>, 2>>
ledgerBefore(const Database& db, int year, int month)
{
    std::array<QHash<QString, std::array<int, Planner::Loads>>, 2> out;
    // Read once and filtered in the loop for each organisation. For January no month passes the
    // filter, so both ledgers stay empty.
    auto cards = db.selectAll(Table::monthcrd);
    if (!cards)
        return cards.error();
    const ShiftStatistics::ShiftValues values;
    for (int o = 0; o < 2; ++o) {
        YearLedger::Ledger ledger;
        ledger.year = year;
        for (const Record& card : std::as_const(cards.value())) {
            const int m = int(card.integer(Field::mese));
            if (card.integer(Field::anno) != year || m < 1 || m >= month)
                continue;
            auto holidays = HolidayArchive::monthHolidays(db, year, m);
            if (!holidays)
                return holidays.error();
            DayArray wt, wtk, none;
            DayLabels dd;
            CardStore::GetData(card, wt, wtk);
            // GetData leaves the holiday flags alone, so they are set here before the month is
            // added. The labels are not used.
            MonthGrid::ShowMonth(year, m, holidays.value(), wt, wtk, dd);
            // The other organisation's page goes in blank, so each ledger holds the duties of one
            // organisation alone.
            YearLedger::addMonth(ledger,
                m,
                o == 0 ? wt : none,
                o == 0 ? none : wtk,
                holidays.value(),
                QStringLiteral("A"),
                QStringLiteral("B"),
                values);
        }
        for (const YearLedger::Row& row : std::as_const(ledger.rows)) {
            // The counts are added, not assigned: rows whose names differ only in case or outer
            // blanks fall under one key and are summed.
            auto& counts = out[o][key(row.turnista)];
            counts[Planner::Nights] += row.nights();
            counts[Planner::Saturdays] += row.onDays(YearLedger::Saturday);
            counts[Planner::Sundays] += row.onDays(YearLedger::Sunday);
            counts[Planner::Holidays] += row.onDays(YearLedger::Holiday);
        }
    }
    return out;
}

} // namespace

Result<QSet<Planner::Cell>> lockedCells(const Database& db, int year, int month)
{
    return CardLocks::read(db, year, month);
}

Result<Planner::Input> read(const Database& db, const Workcard& card, const Record& gmemory)
{
    Planner::Input in;
    in.year = card.year();
    in.month = card.month();
    const QDate first(in.year, in.month, 1);
    // A card without a real month stops here, before the days are counted or any archive is read.
    if (!first.isValid())
        return makeError(ErrorKind::Invalid, Workcard::kBadMonth);
    in.times = ShiftTimes::fromOptions(gmemory);
    in.maxNights = RosterCheck::maxNights(gmemory);
    in.coverServices = option(gmemory, Field::copriserv) != 0;
    // Only a positive value replaces the planner's own default; the threads and the three weights
    // below follow the same rule.
    if (const int s = option(gmemory, Field::pianosec); s > 0)
        in.timeLimit = s;
    if (const int t = option(gmemory, Field::pianothr); t > 0)
        in.threads = t;
    if (const int w = option(gmemory, Field::peso_cambio); w > 0)
        in.weights.change = w;
    if (const int w = option(gmemory, Field::peso_equil); w > 0)
        in.weights.balance = w;
    if (const int w = option(gmemory, Field::peso_desid); w > 0)
        in.weights.wish = w;
    for (int i = 0; i < 2; ++i) {
        const QString name = gmemory.isNull() ? QString() : gmemory.trimmed(i == 0 ? Field::orga : Field::orga01);
        if (!name.isEmpty())
            in.organisations[i] = name;
    }
    in.wt = card.days('A');
    in.wtk = card.days('B');
    // Left unset when the card has no month before it, which is not the same as a blank month.
    if (const Workcard::MonthBefore* before = card.monthBefore())
        in.before = std::array<DayArray, 2> { before->wt, before->wtk };

    auto holidays = HolidayArchive::monthHolidays(db, in.year, in.month);
    if (!holidays)
        return holidays.error();
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const YearLedger::DayKind kind
            = YearLedger::dayKind(first.addDays(d - 1), in.wt.holiday(d) == 1, holidays.value());
        // -1 marks a working day; any other day carries the number of its kind.
        in.dayLoad[d] = kind == YearLedger::Working ? -1 : int(kind);
    }

    auto staff = Assignment::readStaff(db);
    if (!staff)
        return staff.error();
    // Fills the absences into the staff list, which is used again further down to generate the
    // comparison pages.
    if (auto r = Assignment::readAbsences(db, in.year, in.month, staff.value()); !r)
        return r.error();
    auto limits = db.selectAll(Table::worker_limit);
    if (!limits)
        return limits.error();
    auto wishes = WishArchive::monthWishes(db, in.year, in.month);
    if (!wishes)
        return wishes.error();
    auto ledger = ledgerBefore(db, in.year, in.month);
    if (!ledger)
        return ledger.error();
    for (const Assignment::StaffMember& m : std::as_const(staff.value())) {
        Planner::Worker w;
        w.code = m.codice;
        w.name = m.name;
        for (int d = 1; d <= first.daysInMonth(); ++d) {
            if (const QString away = card.absenceOf(d, m.name); !away.isEmpty())
                w.away.insert(d, away);
        }
        // The loop does not stop at the first match, so with several rows for one worker the last
        // limits win. Negative limits are raised to 0.
        for (const Record& r : std::as_const(limits.value())) {
            if (r.integer(Field::codice) != m.codice)
                continue;
            w.maxShifts = int(std::max<qint64>(0, r.integer(Field::maxturni)));
            w.maxNights = int(std::max<qint64>(0, r.integer(Field::maxnotti)));
            // An empty text keeps the planner's default; "A" gives organisation A alone, and a
            // text with neither letter gives none.
            if (const QString orgs = r.trimmed(Field::organizz).toUpper(); !orgs.isEmpty())
                w.organisations = { orgs.contains(QLatin1Char('A')), orgs.contains(QLatin1Char('B')) };
            if (const QString cols = r.trimmed(Field::colonne); !cols.isEmpty()) {
                // Each character is read as one column number and those that are not plannable are
                // skipped. A text with no usable digit therefore leaves the worker without
                // columns, while an empty one keeps the default.
                w.columns.clear();
                for (QChar c : cols) {
                    if (const int column = c.digitValue(); Planner::isGuard(column) || column == 6 || column == 7)
                        w.columns.insert(column);
                }
            }
        }
        w.wishes = wishes.value().value(m.codice);
        // value returns zero counts for a worker without earlier duties.
        for (int o = 0; o < 2; ++o)
            w.ledger[o] = ledger.value().at(o).value(key(m.name));
        in.workers.push_back(w);
    }

    auto locked = lockedCells(db, in.year, in.month);
    if (!locked)
        return locked.error();
    in.fixed = locked.value();
    // A cell typed by hand is one the generation would not write: the user's, kept.
    DayArray gwt = in.wt, gwtk = in.wtk;
    // The copies are emptied so that the generation starts from blank cells and what it writes can
    // be compared with the card.
    for (DayArray* a : { &gwt, &gwtk }) {
        for (int d = 1; d <= DayArray::Days; ++d) {
            for (int column : Planner::kColumns)
                a->setText(d, column, QString());
        }
    }
    Assignment::generate(staff.value(), in.year, in.month, gwt, gwtk);
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        for (char page : { 'A', 'B' }) {
            for (int column : Planner::kColumns) {
                const QString now = (page == 'A' ? in.wt : in.wtk).text(d, column).trimmed();
                const QString generated = (page == 'A' ? gwt : gwtk).text(d, column).trimmed();
                // An empty cell stays open to the planner, even where the generation would fill
                // it. A name that differs from the generated one only in case or outer blanks is
                // not taken as typed by hand. The cells found here join the locked ones already in
                // fixed.
                if (!now.isEmpty() && key(now) != key(generated))
                    in.fixed.insert({ d, page, column });
            }
        }
    }
    return in;
}

// All or nothing: one refused cell or a failed confirm annuls the whole modification. An empty
// plan returns before the card is opened for changes, so it causes no save.
Result<void> apply(Workcard& card, const Planner::Result& plan)
{
    if (plan.changes.isEmpty())
        return {};
    if (auto r = card.beginModify(); !r)
        return r;
    for (const Planner::Change& c : plan.changes) {
        if (!card.setCell(c.cell.page, c.cell.day, c.cell.column, c.after)) {
            card.annul();
            return makeError(ErrorKind::Invalid, QStringLiteral("Turno non modificabile."));
        }
    }
    if (auto r = card.confirm(Clock::now()); !r) {
        card.annul();
        return r;
    }
    return {};
}

} // namespace PlanSource

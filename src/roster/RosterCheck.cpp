/*
 * Gathers what is worth a second look on a month card into one sorted list. One pass over the card
 * reports empty guard slots, absences and broken wishes on the spot, and files the duties by
 * upper-case worker name. Those groups then go to WorkRules, whose findings come back as indexes
 * into the worker's own lists, and a last pass adds the unmet soft wishes as notes. The month
 * before must be filed ahead of this month, so that a worker's duties lie in date order. The
 * overload for a Workcard builds the options and hands over to the first.
 */
#include "roster/RosterCheck.h"

#include "archives/GlobalOptions.h"
#include "infobase/Record.h"
#include "roster/Workcard.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace RosterCheck {

namespace {

constexpr int kNightColumn = 3;

// Where a duty of the rules stands on a card.
struct Slot
{
    QDate date;
    // The 0 keeps the two months apart: take() turns it into the last field of the Duty, while the
    // date still lets a message name the earlier duty.
    int day = 0; // of the card's month; 0 for a day of the month before
    char page = 'A';
    int column = 0;
    QString name; // as the card has it
};

bool isGuard(int column) { return column >= 1 && column <= 3; }

} // namespace

// An impossible month, such as 13, gives an empty list, the same answer as a card with nothing to
// report.
QVector<RosterProblem> check(int year, int month, const DayArray& wt, const DayArray& wtk, const Options& options)
{
    QVector<RosterProblem> problems;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return problems;
    const int days = first.daysInMonth();
    // A limit of 0 or less counts as not set and falls back to the default.
    const int allowedNights = options.maxNights >= 1 ? options.maxNights : kDefaultMaxNights;
    const auto orgName = [&](char page) { return options.organisations.at(page == 'A' ? 0 : 1); };
    const auto describe = [&](const Slot& d) {
        return QStringLiteral("%1 di %2 del %3")
            .arg(DayArray::slotName(d.column), orgName(d.page), d.date.toString(QStringLiteral("dd-MM")));
    };
    const auto add = [&](const Slot& d, const QString& what) {
        problems.push_back({ d.day, d.page, d.column, d.name, what });
    };

    // Every duty, by worker: the card names workers by their display name.
    struct Worker
    {
        // The two lists run in parallel: duty i was made from cell i. WorkRules answers with
        // indexes into duties, which are then used on cells, so anything added to or left out of
        // one must be so in the other.
        QVector<WorkRules::Duty> duties;
        QVector<Slot> cells;
    };
    QHash<QString, Worker> byWorker;
    // The wishes by upper-case name, and the cells each named worker holds by day.
    QHash<QString, const MonthWishes*> wishes;
    // The pointers lead into options.wishes, which stays unchanged for the whole call. Keys are
    // trimmed and put in upper case to match the names looked up from the cells.
    for (auto it = options.wishes.cbegin(); it != options.wishes.cend(); ++it)
        wishes.insert(it.key().trimmed().toUpper(), &it.value());
    QHash<QString, QHash<int, QVector<Slot>>> held;
    // Files a duty under its worker. A slot without a valid period is dropped before either list
    // grows, which keeps their indexes in step; it then takes no part in the working-time rules.
    // The name must come trimmed, since it is only put in upper case here.
    const auto take = [&](const QDate& date, int day, char page, int column, const QString& name) {
        const ShiftTimes::Period p = options.times.slotPeriodAtOffset(date, page == 'A' ? 1 : 2, column);
        if (!p.isValid())
            return;
        Worker& w = byWorker[name.toUpper()];
        w.duties.push_back({ p.start, p.end, date, column == kNightColumn, day == 0 });
        w.cells.push_back({ date, day, page, column, name });
    };
    if (options.before) {
        // Going back from the 1st crosses the year too: January 2025 gives 1 December 2024, and
        // its day 31 is start plus 30 days.
        const QDate start = first.addMonths(-1);
        for (int day = 1; day <= start.daysInMonth(); ++day) {
            for (char page : { 'A', 'B' }) {
                const DayArray& array = page == 'A' ? options.before->wt : options.before->wtk;
                for (int column : DayArray::SlotColumns) {
                    if (const QString name = array.text(day, column).trimmed(); !name.isEmpty())
                        take(start.addDays(day - 1), 0, page, column, name);
                }
            }
        }
    }
    for (int day = 1; day <= days; ++day) {
        const QDate date = first.addDays(day - 1);
        for (char page : { 'A', 'B' }) {
            const DayArray& array = page == 'A' ? wt : wtk;
            for (int column : DayArray::SlotColumns) {
                const QString name = array.text(day, column).trimmed();
                const Slot slot { date, day, page, column, name };
                // An empty cell ends here whatever its column, but it is a problem in columns 1 to
                // 3 alone; an empty 6 or 7 passes in silence.
                if (name.isEmpty()) {
                    if (isGuard(column))
                        add(slot, QStringLiteral("Turno di guardia scoperto"));
                    continue;
                }
                if (options.absenceOf) {
                    if (const QString away = options.absenceOf(day, name); !away.isEmpty())
                        add(slot, QStringLiteral("Turnista assente: %1").arg(away));
                }
                if (const MonthWishes* w = wishes.value(name.toUpper()))
                    if (const QString wish = w->broken(day); !wish.isEmpty())
                        add(slot, QStringLiteral("Desiderio non rispettato: %1").arg(wish));
                // Held before take() looks at the times, so a slot without a valid period still
                // counts towards the soft wishes of its day.
                held[name.toUpper()][day].push_back(slot);
                take(date, day, page, column, name);
            }
        }
    }

    // The hash yields workers in no fixed order; the sort at the end puts the findings in card
    // order.
    for (const Worker& w : std::as_const(byWorker)) {
        for (const WorkRules::Finding& f : WorkRules::breaches(w.duties, allowedNights)) {
            const Slot& d = w.cells.at(f.duty);
            switch (f.breach) {
            case WorkRules::Breach::Overlap:
                // The finding stands on the cell of f.duty, and f.before supplies the other duty
                // for the text, which may belong to the month before.
                add(d, QStringLiteral("Orario sovrapposto a %1").arg(describe(w.cells.at(f.before))));
                break;
            case WorkRules::Breach::ShortRest:
                add(d,
                    QStringLiteral("Riposo di %1 dopo %2 (almeno %3 ore)")
                        .arg(WorkRules::duration(f.seconds), describe(w.cells.at(f.before)))
                        .arg(WorkRules::kMinRestHours));
                break;
            case WorkRules::Breach::LongStretch:
                add(d,
                    QStringLiteral("%1 di servizio di fila dopo %2: meno di %3 ore di riposo nelle 24 ore")
                        .arg(WorkRules::duration(f.seconds), describe(w.cells.at(f.before)))
                        .arg(WorkRules::kMinRestHours));
                break;
            case WorkRules::Breach::LongDuty:
                add(d,
                    QStringLiteral("Turno di %1 (al massimo %2 ore di fila)")
                        .arg(WorkRules::duration(f.seconds))
                        .arg(WorkRules::kLongestHours));
                break;
            case WorkRules::Breach::Nights:
                add(d, QStringLiteral("%1 notti di fila (al massimo %2)").arg(f.nights).arg(allowedNights));
                break;
            }
        }
    }

    for (auto it = options.wishes.cbegin(); it != options.wishes.cend(); ++it) {
        const MonthWishes& w = it.value();
        // A worker with no duty this month gets an empty hash, so his wishes are still gone
        // through, with no columns for any day.
        const auto mine = held.value(it.key().trimmed().toUpper());
        // A set, so that a day found in both preferences is asked about once and does not give its
        // note twice.
        QSet<int> soft(w.preferFree.cbegin(), w.preferFree.cend());
        for (auto k = w.preferKind.cbegin(); k != w.preferKind.cend(); ++k)
            soft.insert(k.key());
        for (int day : std::as_const(soft)) {
            // The days of a wish are not bound to the length of this month: a 31 is passed over in
            // April.
            if (day < 1 || day > days)
                continue;
            const QVector<Slot> cells = mine.value(day);
            QList<int> columns;
            for (const Slot& c : cells)
                columns << c.column;
            // Asked even when he holds nothing that day, because a wish for a kind of duty can be
            // unmet by a day off.
            const QString wish = w.unmet(day, columns);
            if (wish.isEmpty())
                continue;
            const QString text = QStringLiteral("Nota: desiderio non soddisfatto: %1").arg(wish);
            if (cells.isEmpty()) {
                // A day off that is not the duty he wished: the note stands on the day.
                problems.push_back({ day, 'A', 0, it.key().trimmed(), text, true });
                continue;
            }
            // The note is repeated on each slot he holds that day, so two duties give two notes
            // with the same text.
            for (const Slot& c : cells)
                problems.push_back({ c.day, c.page, c.column, c.name, text, true });
        }
    }

    // Stable, so the findings of one slot keep the order of the passes: absence, broken wish,
    // working-time rules, notes. A note on a day off has page A and column 0 and so comes ahead of
    // that day's slots.
    std::stable_sort(problems.begin(), problems.end(), [](const RosterProblem& a, const RosterProblem& b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.page != b.page)
            return a.page < b.page;
        return a.column < b.column;
    });
    return problems;
}

QVector<RosterProblem> check(const Workcard& card, const Record& gmemory)
{
    Options o;
    o.times = ShiftTimes::fromOptions(gmemory);
    o.maxNights = GlobalOptions::maxNights(gmemory);
    // With a null record, or an empty name in a field, the organisation keeps its default letter,
    // so the messages have a name to show.
    if (!gmemory.isNull()) {
        for (int i = 0; i < 2; ++i) {
            const QString name = gmemory.trimmed(i == 0 ? Field::orga : Field::orga01);
            if (!name.isEmpty())
                o.organisations[i] = name;
        }
    }
    // Holds the card by reference, which is sound because the options do not outlive this call.
    o.absenceOf = [&card](int day, const QString& cell) { return card.absenceOf(day, cell); };
    o.wishes = card.wishes();
    if (const Workcard::MonthBefore* before = card.monthBefore())
        o.before = Options::Before { before->wt, before->wtk };
    return check(card.year(), card.month(), card.days('A'), card.days('B'), o);
}

} // namespace RosterCheck

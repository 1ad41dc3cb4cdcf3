#include "roster/RosterCheck.h"

#include "infobase/Record.h"
#include "roster/Workcard.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace RosterCheck {

namespace {

constexpr int kDutyColumns[] = { 1, 2, 3, 6, 7 };
constexpr int kNightColumn = 3;

// Where a duty of the rules stands on a card.
struct Slot
{
    QDate date;
    int day = 0; // of the card's month; 0 for a day of the month before
    char page = 'A';
    int column = 0;
    QString name; // as the card has it
};

bool isGuard(int column) { return column >= 1 && column <= 3; }

} // namespace

QString maxNightsField() { return Field::maxnotti; }

int maxNights(const Record& gmemory)
{
    if (gmemory.isNull() || gmemory.def()->fieldIndex(maxNightsField()) < 0)
        return kDefaultMaxNights;
    const qint64 n = gmemory.integer(maxNightsField());
    return n >= 1 && n <= 31 ? int(n) : kDefaultMaxNights;
}

QString slotName(int column)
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
        return {};
    }
}

QVector<RosterProblem> check(int year, int month, const DayArray& wt, const DayArray& wtk, const Options& options)
{
    QVector<RosterProblem> problems;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return problems;
    const int days = first.daysInMonth();
    const int allowedNights = options.maxNights >= 1 ? options.maxNights : kDefaultMaxNights;
    const auto orgName = [&](char page) { return options.organisations.at(page == 'A' ? 0 : 1); };
    const auto describe = [&](const Slot& d) {
        return QStringLiteral("%1 di %2 del %3")
            .arg(slotName(d.column), orgName(d.page), d.date.toString(QStringLiteral("dd-MM")));
    };
    const auto add = [&](const Slot& d, const QString& what) {
        problems.push_back({ d.day, d.page, d.column, d.name, what });
    };

    // Every duty, by worker: the card names workers by their display name.
    struct Worker
    {
        QVector<WorkRules::Duty> duties;
        QVector<Slot> cells;
    };
    QHash<QString, Worker> byWorker;
    const auto take = [&](const QDate& date, int day, char page, int column, const QString& name) {
        const ShiftTimes::Period p = options.times.slotPeriodAtOffset(date, page == 'A' ? 1 : 2, column);
        if (!p.isValid())
            return;
        Worker& w = byWorker[name.toUpper()];
        w.duties.push_back({ p.start, p.end, date, column == kNightColumn, day == 0 });
        w.cells.push_back({ date, day, page, column, name });
    };
    if (options.before) {
        const QDate start = first.addMonths(-1);
        for (int day = 1; day <= start.daysInMonth(); ++day) {
            for (char page : { 'A', 'B' }) {
                const DayArray& array = page == 'A' ? options.before->wt : options.before->wtk;
                for (int column : kDutyColumns) {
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
            for (int column : kDutyColumns) {
                const QString name = array.text(day, column).trimmed();
                const Slot slot { date, day, page, column, name };
                if (name.isEmpty()) {
                    if (isGuard(column))
                        add(slot, QStringLiteral("Turno di guardia scoperto"));
                    continue;
                }
                if (options.absenceOf) {
                    if (const QString away = options.absenceOf(day, name); !away.isEmpty())
                        add(slot, QStringLiteral("Turnista assente: %1").arg(away));
                }
                take(date, day, page, column, name);
            }
        }
    }

    for (const Worker& w : std::as_const(byWorker)) {
        for (const WorkRules::Finding& f : WorkRules::breaches(w.duties, allowedNights)) {
            const Slot& d = w.cells.at(f.duty);
            switch (f.breach) {
            case WorkRules::Breach::Overlap:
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
    o.maxNights = maxNights(gmemory);
    if (!gmemory.isNull()) {
        for (int i = 0; i < 2; ++i) {
            const QString name = gmemory.trimmed(i == 0 ? Field::orga : Field::orga01);
            if (!name.isEmpty())
                o.organisations[i] = name;
        }
    }
    o.absenceOf = [&card](int day, const QString& cell) { return card.absenceOf(day, cell); };
    if (const Workcard::MonthBefore* before = card.monthBefore())
        o.before = Options::Before { before->wt, before->wtk };
    return check(card.year(), card.month(), card.days('A'), card.days('B'), o);
}

} // namespace RosterCheck

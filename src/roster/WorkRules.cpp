/*
 * Tests one worker's duties against the working-time rules and puts lengths of time into Italian
 * words. breaches sorts indices by start, then makes separate passes for overlaps and long duties,
 * for stretches and the rest between them, and for nights in a row. breachesOf runs it without and
 * with a candidate and keeps the difference. No state is kept between calls.
 */
#include "roster/WorkRules.h"

#include <algorithm>
#include <tuple>

namespace WorkRules {

QVector<Finding> breaches(const QVector<Duty>& duties, int maxNights)
{
    const int allowed = maxNights >= 1 ? maxNights : kDefaultMaxNights;
    // Indices are sorted, not duties, so findings carry positions in the caller's list.
    QVector<int> order;
    for (int i = 0; i < duties.size(); ++i) {
        if (duties.at(i).start.isValid() && duties.at(i).end.isValid())
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return duties.at(a).start < duties.at(b).start; });
    QVector<Finding> out;
    // A context duty is dropped only as the breaker; it can still be the duty another is measured
    // against.
    const auto add = [&](const Finding& f) {
        if (!duties.at(f.duty).context)
            out.push_back(f);
    };
    const qint64 longest = qint64(kLongestHours) * 3600;

    for (int k = 0; k < order.size(); ++k) {
        const Duty& d = duties.at(order.at(k));
        if (const qint64 length = d.start.secsTo(d.end); length > longest)
            add({ Breach::LongDuty, order.at(k), -1, length, 0 });
        // Starts are sorted, so the first duty starting at or after d.end finishes the search.
        for (int j = k + 1; j < order.size() && duties.at(order.at(j)).start < d.end; ++j)
            add({ Breach::Overlap, order.at(j), order.at(k), 0, 0 });
    }

    if (!order.isEmpty()) {
        QDateTime stretchStart = duties.at(order.first()).start, stretchEnd = duties.at(order.first()).end;
        for (int k = 1; k < order.size(); ++k) {
            const Duty& d = duties.at(order.at(k));
            if (d.start < stretchEnd) { // an overlap, told above
                // The later end wins: after 8-20 and 10-12, rest counts from 20.
                stretchEnd = std::max(stretchEnd, d.end);
                continue;
            }
            if (d.start == stretchEnd) {
                stretchEnd = d.end;
                // 7-14 and 14-21 touch and make 14 hours, over the 13 allowed.
                if (const qint64 length = stretchStart.secsTo(stretchEnd); length > longest)
                    add({ Breach::LongStretch, order.at(k), order.at(k - 1), length, 0 });
                continue;
            }
            // Exactly 11 hours passes; 21:00 to 07:00 is 36000 seconds, under 39600, and is
            // reported.
            if (const qint64 rest = stretchEnd.secsTo(d.start); rest < qint64(kMinRestHours) * 3600)
                add({ Breach::ShortRest, order.at(k), order.at(k - 1), rest, 0 });
            stretchStart = d.start;
            stretchEnd = d.end;
        }
    }

    // Nights in a row, counted by the days they begin on.
    QVector<int> nights;
    for (int i : std::as_const(order)) {
        if (duties.at(i).night && duties.at(i).day.isValid())
            nights.push_back(i);
    }
    std::stable_sort(nights.begin(), nights.end(), [&](int a, int b) { return duties.at(a).day < duties.at(b).day; });
    int run = 0;
    QDate last;
    for (int i : std::as_const(nights)) {
        const QDate day = duties.at(i).day;
        if (last.isValid() && day == last)
            continue; // two nights of one day are one night, and an overlap
        // With 3 allowed, nights on the 3rd to the 7th give findings on the 6th (run 4) and the
        // 7th (run 5).
        run = last.isValid() && last.addDays(1) == day ? run + 1 : 1;
        last = day;
        if (run > allowed)
            add({ Breach::Nights, i, -1, 0, run });
    }

    std::stable_sort(out.begin(), out.end(), [&](const Finding& a, const Finding& b) {
        return duties.at(a.duty).start < duties.at(b.duty).start;
    });
    return out;
}

QVector<Finding> breachesOf(const QVector<Duty>& others, const Duty& candidate, int maxNights)
{
    // Seconds and nights stay out of the key, so a known breach that only changes its size is not
    // new. Appending the candidate last keeps the other indices comparable.
    const auto key = [](const Finding& f) { return std::tuple(int(f.breach), f.duty, f.before); };
    QVector<Finding> before = breaches(others, maxNights);
    QVector<Duty> all = others;
    all.push_back(candidate);
    QVector<Finding> out;
    for (const Finding& f : breaches(all, maxNights)) {
        const bool known
            = std::any_of(before.cbegin(), before.cend(), [&](const Finding& b) { return key(b) == key(f); });
        if (!known)
            out.push_back(f);
    }
    return out;
}

QString duration(qint64 seconds)
{
    // Spare seconds are dropped: 39599 gives "10 ore e 59 minuti", not 11 hours. Negative input
    // reads "0 ore".
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    const qint64 h = minutes / 60, m = minutes % 60;
    const QString hours = h == 1 ? QStringLiteral("1 ora") : QStringLiteral("%1 ore").arg(h);
    if (m == 0)
        return hours;
    if (h == 0)
        return m == 1 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minuti").arg(m);
    return m == 1 ? QStringLiteral("%1 e 1 minuto").arg(hours) : QStringLiteral("%1 e %2 minuti").arg(hours).arg(m);
}

} // namespace WorkRules

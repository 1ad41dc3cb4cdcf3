/*
 * Holds the start and end of three shift kinds for two organisations and turns them, with a date,
 * into periods. An object begins with the defaults; fromOptions and set put other times in, with
 * an invalid one replaced by its default, and store writes them back to gmemory. slotPeriod maps a
 * card column to a kind and hands over to period, which works in zone(). slotPeriodAtOffset takes
 * the offsets that dayOffset caches by day instead, and falls back on period when a change of
 * clocks touches the shift.
 */
#include "archives/ShiftTimes.h"

#include "infobase/Record.h"
#include "common/DayArray.h"
#include "infobase/SchemaNames.h"

#include <QHash>

#include <limits>
#include <optional>

namespace {

// The gmemory fields of the starts and ends: [organisation][kind].
const QString* const kStartFields[ShiftTimes::Organisations][ShiftTimes::Kinds]
    = { { &Field::ti_mat, &Field::ti_pom, &Field::ti_not }, { &Field::ti_mat01, &Field::ti_pom01, &Field::ti_not01 } };
// The inner order must be that of ShiftTimes::Kind, here and in kStartFields, because the number
// of the kind is the index.
const QString* const kEndFields[ShiftTimes::Organisations][ShiftTimes::Kinds]
    = { { &Field::tf_mat, &Field::tf_pom, &Field::tf_not }, { &Field::tf_mat01, &Field::tf_pom01, &Field::tf_not01 } };

constexpr ShiftTimes::Kind kAllKinds[]
    = { ShiftTimes::Kind::Morning, ShiftTimes::Kind::Afternoon, ShiftTimes::Kind::Night };

// Marks a day of change in the cache of dayOffset. An offset is a matter of hours in seconds, so
// it cannot be mistaken for this value.
constexpr int kChangeDay = std::numeric_limits<int>::min();

// The offset of ShiftTimes::zone() through the whole of a day, or none on a day the clocks change.
// Asked for the same few hundred days at every card shown: kept per thread, by day.
std::optional<int> dayOffset(const QDate& date)
{
    thread_local QHash<qint64, int> known;
    const qint64 day = date.toJulianDay();
    if (const auto it = known.constFind(day); it != known.constEnd())
        return *it == kChangeDay ? std::nullopt : std::optional<int>(*it);
    const QTimeZone zone = ShiftTimes::zone();
    const QDateTime from = date.startOfDay(zone);
    const QDateTime to = date.addDays(1).startOfDay(zone);
    // Stays at the mark unless both midnights are valid and no transition falls between them.
    int offset = kChangeDay;
    if (from.isValid() && to.isValid()) {
        const QTimeZone::OffsetData next = zone.nextTransition(from);
        // An invalid atUtc means that no later transition is known. One that falls exactly on the
        // next midnight belongs to the next day, hence >=.
        if (!next.atUtc.isValid() || next.atUtc >= to)
            offset = zone.offsetFromUtc(from);
    }
    // Bounds the memory of a long-lived thread. The whole cache goes, and days still in use are
    // worked out again.
    if (known.size() > 50000)
        known.clear();
    known.insert(day, offset);
    return offset == kChangeDay ? std::nullopt : std::optional<int>(offset);
}

} // namespace

ShiftTimes::ShiftTimes()
{
    for (int o = 0; o < Organisations; ++o) {
        for (Kind k : kAllKinds) {
            m_start[o][int(k)] = defaultStart(k);
            m_end[o][int(k)] = defaultEnd(k);
        }
    }
}

ShiftTimes ShiftTimes::fromOptions(const Record& gmemory)
{
    ShiftTimes t;
    if (gmemory.isNull())
        return t;
    // An empty or unreadable text comes out of parse as an invalid time, which set replaces with
    // the default for that start or end alone.
    for (int org = 1; org <= Organisations; ++org) {
        for (Kind k : kAllKinds)
            t.set(org, k, parse(gmemory.trimmed(startField(org, k))), parse(gmemory.trimmed(endField(org, k))));
    }
    return t;
}

void ShiftTimes::store(Record& gmemory) const
{
    for (int org = 1; org <= Organisations; ++org) {
        for (Kind k : kAllKinds) {
            gmemory.setValue(startField(org, k), shown(start(org, k)));
            gmemory.setValue(endField(org, k), shown(end(org, k)));
        }
    }
}

QTime ShiftTimes::parse(const QString& text)
{
    const QString s = text.trimmed();
    // The first format that yields a valid time wins. A text such as "25:00" fits none of them and
    // comes back invalid.
    for (const char* format : { "H:mm", "HH:mm", "H.mm", "HH.mm" }) {
        const QTime t = QTime::fromString(s, QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    return {};
}

QString ShiftTimes::shown(QTime time) { return time.toString(QStringLiteral("HH:mm")); }

QTime ShiftTimes::defaultStart(Kind kind)
{
    switch (kind) {
    case Kind::Morning:
        return QTime(8, 0);
    case Kind::Afternoon:
        return QTime(14, 0);
    case Kind::Night:
        return QTime(20, 0);
    }
    return {};
}

QTime ShiftTimes::defaultEnd(Kind kind)
{
    switch (kind) {
    case Kind::Morning:
        return QTime(14, 0);
    case Kind::Afternoon:
        return QTime(20, 0);
    case Kind::Night:
        return QTime(8, 0);
    }
    return {};
}

QTime ShiftTimes::start(int organisation, Kind kind) const { return m_start[orgIndex(organisation)][int(kind)]; }

QTime ShiftTimes::end(int organisation, Kind kind) const { return m_end[orgIndex(organisation)][int(kind)]; }

void ShiftTimes::set(int organisation, Kind kind, QTime start, QTime end)
{
    // Start and end fall back separately: a morning set with 09:00 and an invalid end becomes
    // 09:00-14:00.
    m_start[orgIndex(organisation)][int(kind)] = start.isValid() ? start : defaultStart(kind);
    m_end[orgIndex(organisation)][int(kind)] = end.isValid() ? end : defaultEnd(kind);
}

// When the result is false, kind is left as it was, so a caller must test the result before
// reading it.
bool ShiftTimes::kindOfColumn(int column, Kind& kind)
{
    switch (column) {
    case DayArray::MorningGuard:
    case DayArray::MorningService:
        kind = Kind::Morning;
        return true;
    case DayArray::AfternoonGuard:
    case DayArray::AfternoonService:
        kind = Kind::Afternoon;
        return true;
    case DayArray::NightGuard:
        kind = Kind::Night;
        return true;
    default:
        return false;
    }
}

QString ShiftTimes::startField(int organisation, Kind kind) { return *kStartFields[orgIndex(organisation)][int(kind)]; }

QString ShiftTimes::endField(int organisation, Kind kind) { return *kEndFields[orgIndex(organisation)][int(kind)]; }

QTimeZone ShiftTimes::zone()
{
    // Built on the first call and copied from then on, so the zone is not looked up by name for
    // each period.
    static const QTimeZone rome(QByteArrayLiteral("Europe/Rome"));
    return rome;
}

ShiftTimes::Period ShiftTimes::period(const QDate& date, int organisation, Kind kind) const
{
    if (!date.isValid())
        return {};
    const QTime from = start(organisation, kind);
    const QTime to = end(organisation, kind);
    Period p;
    p.start = QDateTime(date, from, zone());
    // Equal times count as an end on the next day too: 08:00-08:00 is a whole day, not an empty
    // shift.
    p.end = QDateTime(to <= from ? date.addDays(1) : date, to, zone());
    return p;
}

ShiftTimes::Period ShiftTimes::slotPeriod(const QDate& date, int organisation, int column) const
{
    Kind kind;
    if (!kindOfColumn(column, kind))
        return {};
    return period(date, organisation, kind);
}

ShiftTimes::Period ShiftTimes::slotPeriodAtOffset(const QDate& date, int organisation, int column) const
{
    Kind kind;
    if (!kindOfColumn(column, kind) || !date.isValid())
        return {};
    const QTime from = start(organisation, kind);
    const QTime to = end(organisation, kind);
    const QDate endDay = to <= from ? date.addDays(1) : date;
    const std::optional<int> startOffset = dayOffset(date);
    const std::optional<int> endOffset = dayOffset(endDay);
    // One day of change is enough to need the zone. If the clocks change on a Sunday, the night
    // that begins on Saturday has a fixed offset for its start but none for its end.
    if (!startOffset || !endOffset)
        return period(date, organisation, kind);
    return { QDateTime(date, from, Qt::OffsetFromUTC, *startOffset),
        QDateTime(endDay, to, Qt::OffsetFromUTC, *endOffset) };
}

/*
 * Sorts a worker's stored wishes into days off, days preferred free and preferred kinds of duty,
 * then tells which of them a duty breaks or leaves unmet. take fills the three containers and the
 * other methods only read them.
 */
#include "roster/MonthWishes.h"

#include "roster/ShiftTimes.h"

#include <QList>

namespace {

const QString kUnavailable = QStringLiteral("Non disponibile");
const QString kPreferFree = QStringLiteral("Preferisce Libero");
// The trailing blank matters: take cuts off this length to reach the name of the shift.
const QString kPrefer = QStringLiteral("Preferisce ");

QString kindName(int kind)
{
    switch (ShiftTimes::Kind(kind)) {
    case ShiftTimes::Kind::Morning:
        return QStringLiteral("Mattino");
    case ShiftTimes::Kind::Afternoon:
        return QStringLiteral("Pomeriggio");
    case ShiftTimes::Kind::Night:
        return QStringLiteral("Notte");
    }
    return {};
}

} // namespace

// "Preferisce Libero" also begins with the general prefix, so it is tested before the kinds of
// shift. A second hard wish for the same day replaces the first one's note. An unknown kind
// changes nothing.
bool MonthWishes::take(int day, const QString& kind, const QString& note)
{
    const QString k = kind.simplified();
    if (k.compare(kUnavailable, Qt::CaseInsensitive) == 0) {
        unavailable.insert(day, note.trimmed());
        return true;
    }
    if (k.compare(kPreferFree, Qt::CaseInsensitive) == 0) {
        preferFree.insert(day);
        return true;
    }
    if (!k.startsWith(kPrefer, Qt::CaseInsensitive))
        return false;
    const QString shift = k.mid(kPrefer.size()).toLower();
    for (auto wanted : { ShiftTimes::Kind::Morning, ShiftTimes::Kind::Afternoon, ShiftTimes::Kind::Night }) {
        if (shift == kindName(int(wanted)).toLower()) {
            preferKind.insert(day, int(wanted));
            return true;
        }
    }
    return false;
}

QString MonthWishes::broken(int day) const
{
    const auto it = unavailable.constFind(day);
    if (it == unavailable.constEnd())
        return {};
    return it->isEmpty() ? kUnavailable : QStringLiteral("%1: %2").arg(kUnavailable, *it);
}

bool MonthWishes::wanted(int day, int column) const
{
    ShiftTimes::Kind kind;
    // kind is set only when the column has one, so that test comes first. The -1 stands for a day
    // without a preferred kind.
    return ShiftTimes::kindOfColumn(column, kind) && preferKind.value(day, -1) == int(kind);
}

// A wish for a free day is reported first and hides a preferred kind on the same day. With no
// columns that wish is met, but a preferred kind is still unmet.
QString MonthWishes::unmet(int day, const QList<int>& columns) const
{
    if (unwanted(day) && !columns.isEmpty())
        return kPreferFree;
    if (const auto it = preferKind.constFind(day); it != preferKind.constEnd()) {
        for (int column : columns) {
            if (wanted(day, column))
                return {};
        }
        return kPrefer + kindName(*it);
    }
    return {};
}

#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// What one worker wishes for the days of a month, and the rules the planner weighs and the card check
// reports by: a duty on a day "Non disponibile" breaks a hard wish, a duty on a day he would have off
// or a day without the kind of duty he would rather work leaves a soft one unmet.
struct MonthWishes
{
    QHash<int, QString> unavailable; // day -> the wish's note
    QSet<int> preferFree; // days he would rather have off
    QHash<int, int> preferKind; // day -> the ShiftTimes::Kind he would rather work

    bool isEmpty() const { return unavailable.isEmpty() && preferFree.isEmpty() && preferKind.isEmpty(); }
    // Takes a stored wish of one day, its kind as the wish archive names it; false for a kind it
    // does not know.
    bool take(int day, const QString& kind, const QString& note);

    // The hard wish a duty on that day breaks, "Non disponibile" with its note; empty when none.
    QString broken(int day) const;
    // Whether a duty on that day goes against a wish to have it off.
    bool unwanted(int day) const { return preferFree.contains(day); }
    // Whether a duty in that column of that day is the kind he wishes to work.
    bool wanted(int day, int column) const;
    // The soft wish of a day left unmet when he works `columns` that day ("Preferisce Libero",
    // "Preferisce Notte"); empty when it is met or there is none.
    QString unmet(int day, const QList<int>& columns) const;
};

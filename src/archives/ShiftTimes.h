#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <array>

class Record;

// When the shifts of a card begin and end: per organisation (1 = A, orga; 2 = B, orga01) and per
// kind, a start and an end time of day. An end at or before its start falls on the next day (the
// night guard 20:00-08:00). The times live in gmemory as "HH:mm" texts; an empty or unreadable one
// stands for its default (morning 08-14, afternoon 14-20, night 20-08).
//
// The card's slots map onto the kinds: morning guard and morning service (columns 1 and 6) are
// morning, afternoon guard and afternoon service (2 and 7) afternoon, night guard (3) night.
class ShiftTimes
{
public:
    enum class Kind { Morning, Afternoon, Night };
    static constexpr int Kinds = 3;
    static constexpr int Organisations = 2;

    // A shift of one day: start on the day, end on the day or the next.
    struct Period
    {
        QDateTime start;
        QDateTime end;
        bool isValid() const { return start.isValid() && end.isValid(); }
    };

    // The defaults for both organisations.
    ShiftTimes();
    // The times of a gmemory record; a null record gives the defaults.
    static ShiftTimes fromOptions(const Record& gmemory);
    // Writes every time into a gmemory record as "HH:mm" (a default is written like any other).
    void store(Record& gmemory) const;

    // "8:00", "08:00" or "08.00" as a time of day; invalid for anything else, empty included.
    static QTime parse(const QString& text);
    // "08:00".
    static QString shown(QTime time);

    static QTime defaultStart(Kind kind);
    static QTime defaultEnd(Kind kind);

    // organisation 1 or 2; anything else reads as 1.
    QTime start(int organisation, Kind kind) const;
    QTime end(int organisation, Kind kind) const;
    // An invalid time sets the default.
    void set(int organisation, Kind kind, QTime start, QTime end);

    // The kind of a card column (1, 2, 3, 6, 7); false for columns 4 and 5, which are no shift.
    static bool kindOfColumn(int column, Kind& kind);
    // The gmemory fields holding the start and the end of a kind for an organisation, e.g.
    // "ti_mat"/"tf_mat" for organisation A's morning and "ti_mat01"/"tf_mat01" for B's.
    static QString startField(int organisation, Kind kind);
    static QString endField(int organisation, Kind kind);

    // The local time zone of the rosters; durations between periods are counted in it, so a
    // night across the change to or from summer time lasts 11 or 13 hours.
    static QTimeZone zone();

    // The shift of a kind on a date, in zone(). Invalid for an invalid date.
    Period period(const QDate& date, int organisation, Kind kind) const;
    // The shift of a card slot (column 1, 2, 3, 6, 7) on a date; invalid for any other column.
    Period slotPeriod(const QDate& date, int organisation, int column) const;
    // The same instants as slotPeriod, at the fixed offset from UTC that zone() has on their days
    // (in the zone itself on a day of a change of time): they compare and count the same, at a
    // fraction of the cost, for the checks that weigh hundreds of periods. Not for showing or
    // writing a time in the zone.
    Period slotPeriodAtOffset(const QDate& date, int organisation, int column) const;

    bool operator==(const ShiftTimes&) const = default;

private:
    static int orgIndex(int organisation) { return organisation == 2 ? 1 : 0; }
    std::array<std::array<QTime, Kinds>, Organisations> m_start;
    std::array<std::array<QTime, Kinds>, Organisations> m_end;
};

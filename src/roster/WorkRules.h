#pragma once

#include "archives/GlobalOptions.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

// The working-time rules of the rosters, in one place: the card check reads a card with them, and
// whatever plans a month must ask the same rules, not a copy of them.
//
//   - at least 11 consecutive hours of rest between two stretches of work (D.Lgs. 66/2003 art. 7);
//   - duties that touch make one stretch, which may not pass 24 - 11 = 13 hours;
//   - no single duty longer than 13 hours either;
//   - no worker in two duties at once;
//   - no more nights in a row than the options allow (3 unless set).
//
// The rules look at one worker's duties at a time, from any organisation: a night at one and a
// morning at the other the day after is a short rest all the same.
namespace WorkRules {

constexpr int kMinRestHours = 11;
constexpr int kLongestHours = 24 - kMinRestHours;
constexpr int kDefaultMaxNights = GlobalOptions::kDefaultMaxNights;

struct Duty
{
    QDateTime start;
    QDateTime end;
    QDate day; // the day the duty belongs to (a night's evening)
    bool night = false;
    // Read only for what comes after it: a duty of the month before, already judged with its own card.
    bool context = false;
};

enum class Breach {
    Overlap, // starts before an earlier duty ends
    ShortRest, // less than kMinRestHours after the stretch before it
    LongStretch, // ends a stretch of touching duties longer than kLongestHours
    LongDuty, // lasts longer than kLongestHours by itself
    Nights, // one night more than allowed in a row
};

struct Finding
{
    Breach breach = Breach::Overlap;
    int duty = -1; // index, in the list given, of the duty that breaks the rule
    int before = -1; // the duty it is measured against (Overlap, ShortRest, LongStretch), else -1
    qint64 seconds = 0; // the rest (ShortRest), the stretch (LongStretch) or the duty (LongDuty)
    int nights = 0; // the nights in a row (Nights)
};

// Every breach of one worker's duties, in the order of their starts; a duty marked `context` is never
// the one that breaks a rule. Duties need not be sorted; invalid ones are left out.
QVector<Finding> breaches(const QVector<Duty>& duties, int maxNights = kDefaultMaxNights);

// Whether one more duty fits beside a worker's others: the breaches that adding it brings, the
// candidate's index being others.size().
QVector<Finding> breachesOf(const QVector<Duty>& others, const Duty& candidate, int maxNights = kDefaultMaxNights);

// "1 ora", "7 ore", "1 minuto", "2 ore e 1 minuto", "10 ore e 30 minuti".
QString duration(qint64 seconds);

} // namespace WorkRules

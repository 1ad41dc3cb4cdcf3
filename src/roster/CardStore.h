#pragma once

#include "common/Result.h"
#include "infobase/Record.h"
#include "common/DayArray.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVector>

class Cursor;
class Database;

// The stored form of a card's days: 254-character day texts with six 39-character slots at
// 1, 40, 80, 120, 160 and 200 (blanks at 79, 119, 159, 199 and 239-254).
namespace CardStore {
constexpr int DayTextLength = 254;
constexpr int SlotWidth = 39;
// Column (1-4, 6, 7) to its 1-based start position in the day text; 0 for column 5.
int slotStart(int column);

// Whether a 1-based position of a day text lies outside every slot, where a stored day keeps a blank.
bool betweenSlots(int position);
// A day text as stored: empty (a card never saved) or DayTextLength characters, blank between and
// after its slots. Text: QString, or QLatin1StringView for bytes not decoded.
template <typename Text> bool validDayText(const Text& s)
{
    if (s.isEmpty())
        return true;
    if (s.size() != DayTextLength)
        return false;
    for (int pos = 1; pos <= DayTextLength; ++pos) {
        if (betweenSlots(pos) && s.at(pos - 1) != QLatin1Char(' '))
            return false;
    }
    return true;
}

QString encodeDay(const DayArray& days, int day);
void decodeDay(const QString& text, DayArray& days, int day);

// GetData: wt from g01..g31 and wtk from k01..k31 of the card; holiday flags untouched.
void GetData(const Record& card, DayArray& wt, DayArray& wtk);
// RecordData: all 31 days of both organisations into the current card's buffer; false when a day
// did not take (no current card).
bool RecordData(Cursor& monthcrd, const DayArray& wt, const DayArray& wtk);

// A stored card with its holiday flags laid out as the month grid does.
struct MonthCard
{
    int year = 0;
    int month = 0;
    bool found = false; // false: no card for that month; the arrays are blank
    Record record; // the stored row; null when not found
    DayArray wt;
    DayArray wtk;
    QSet<QDate> holidays; // the month's dates of lmh (rows not deleted)
    qint64 howmany = 0; // saves of the card so far
    qint64 sequence = 0; // its calendar sequence (see sequence()): it never goes back
    QDateTime modify; // its latest save; invalid when never saved
};

// The stored card of a month, not deleted (the earliest when there are more); a null record when the
// month has none.
Result<Record> storedCard(const Database& db, int year, int month);
// A stored card's days with the holiday flags of its month (the local ones from lmh); its calendar
// sequence is left at 0.
Result<MonthCard> laidOut(const Database& db, const Record& card);
// The card of a month with its holiday flags and calendar sequence; a month without a card is no
// error (found false). A failed read is an error.
Result<MonthCard> readMonth(const Database& db, int year, int month);
// The same card's slots alone: no holiday flags and no calendar sequence (0), for the checks.
Result<MonthCard> readMonthDays(const Database& db, int year, int month);

// The name a page of the card goes by: its organisation's name from the global options, trimmed, or
// "Organizzazione A" (organisation 1) / "Organizzazione B" (2) when that is empty.
QString pageName(int organisation, const QString& option);

// "201909" for September 2019: the key of monthcrd's tag v1.
QString cardKey(int year, int month);

// A card as a list names it: its month and its latest save, without its day texts.
struct Summary
{
    int anno = 0;
    int mese = 0;
    QString modifyby; // without surrounding blanks
    QDate modifyDate; // invalid when the card was never saved
    QTime modifyTime;
    qint64 howmany = 0;
};
// Every card not deleted, newest first (the navigation list's order), in one narrow read.
Result<QVector<Summary>> summaries(const Database& db);

// The calendar sequence of the card of a month saved `howmany` times: its saves on top of those of
// every card that month had before (deleted, or moved to another month), so that it never goes back.
Result<qint64> sequence(const Database& db, int year, int month, qint64 howmany);
// Inside the write that deletes a card of that month saved `howmany` times, or moves it away: the
// month's later cards go on from its sequence.
Result<void> retireSequence(Database& db, int year, int month, qint64 howmany);
} // namespace CardStore

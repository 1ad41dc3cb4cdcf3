/*
 * Converts between a month card's stored form, one fixed-width text per day and page, and the slot
 * arrays used in memory, and reads cards and their sequence numbers from the database. GetData and
 * RecordData go through decodeDay and encodeDay, which share the positions given by slotStart.
 * readMonth finds the record with storedCard, lays it out with its holidays and adds the sequence;
 * readMonthDays stops after the slots. The sequence is the base kept in card_sequence plus the
 * card's own count, so retireSequence has to move a count into the base before it is lost.
 */
#include "roster/CardStore.h"

#include "archives/HolidayArchive.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/Schema.h"
#include "roster/MonthGrid.h"
#include "infobase/SchemaNames.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace CardStore {

// Positions count from 1, and 0 stands for a column with no slot in the text. The first two starts
// are 39 apart and the others 40, so a SlotWidth above 39 would make slots overlap.
int slotStart(int column)
{
    switch (column) {
    case DayArray::MorningGuard:
        return 1;
    case DayArray::AfternoonGuard:
        return 40;
    case DayArray::NightGuard:
        return 80;
    case DayArray::Note:
        return 120;
    case DayArray::MorningService:
        return 160;
    case DayArray::AfternoonService:
        return 200;
    default:
        return 0;
    }
}

bool betweenSlots(int position)
{
    static const auto gaps = [] {
        // Index 0 is not a position; it is there so that positions can index the array directly.
        // The last slot must end within DayTextLength, or the loop would write past the array.
        std::array<bool, DayTextLength + 1> g {};
        g.fill(true);
        for (int column : DayArray::TextColumns)
            for (int p = slotStart(column); p < slotStart(column) + SlotWidth; ++p)
                g[size_t(p)] = false;
        return g;
    }();
    return position >= 1 && position <= DayTextLength && gaps[size_t(position)];
}

namespace {
// A slot cut out of a longer text without half a character of two UTF-16 units at either end:
// the base keeps UTF-8, where half a character would come back as a replacement character.
QString wholeCharacters(QString slot)
{
    if (!slot.isEmpty() && slot.front().isLowSurrogate())
        slot.remove(0, 1);
    if (!slot.isEmpty() && slot.back().isHighSurrogate())
        slot.chop(1);
    return slot;
}
} // namespace

QString encodeDay(const DayArray& days, int day)
{
    QString text(DayTextLength, QLatin1Char(' '));
    for (int column : DayArray::TextColumns) {
        // The order matters: the cut comes before the check for half characters, and the padding
        // last, so the value is exactly SlotWidth long and replacing it shifts no later slot.
        const QString value = wholeCharacters(days.text(day, column).trimmed().left(SlotWidth))
                                  .leftJustified(SlotWidth, QLatin1Char(' '));
        text.replace(slotStart(column) - 1, SlotWidth, value);
    }
    return text;
}

void decodeDay(const QString& text, DayArray& days, int day)
{
    // A text too short for a slot, or a null one, gives an empty value there, so the day's earlier
    // content is overwritten rather than kept.
    for (int column : DayArray::TextColumns)
        days.setText(day, column, wholeCharacters(text.mid(slotStart(column) - 1, SlotWidth)));
}

namespace {
// g01..g31 and k01..k31, named once: every load and store of a card goes through all 62.
const QString& dayName(QChar page, int day)
{
    static const auto names = [] {
        std::array<std::array<QString, DayArray::Days + 1>, 2> n;
        for (int d = 1; d <= DayArray::Days; ++d) {
            n[0][size_t(d)] = Schema::dayField(QLatin1Char('g'), d);
            n[1][size_t(d)] = Schema::dayField(QLatin1Char('k'), d);
        }
        return n;
    }();
    // A page other than g is taken as k. The day must be 1 to DayArray::Days, as entry 0 is left
    // empty.
    return names[page == QLatin1Char('g') ? 0 : 1][size_t(day)];
}
} // namespace

void GetData(const Record& card, DayArray& wt, DayArray& wtk)
{
    for (int day = 1; day <= DayArray::Days; ++day) {
        decodeDay(card.isNull() ? QString() : card.text(dayName(QLatin1Char('g'), day)), wt, day);
        decodeDay(card.isNull() ? QString() : card.text(dayName(QLatin1Char('k'), day)), wtk, day);
    }
}

bool RecordData(Cursor& monthcrd, const DayArray& wt, const DayArray& wtk)
{
    bool took = true;
    for (int day = 1; day <= DayArray::Days; ++day) {
        // setValue stands before && took, so a refused field does not keep the remaining ones from
        // being set.
        took = monthcrd.setValue(dayName(QLatin1Char('g'), day), encodeDay(wt, day)) && took;
        took = monthcrd.setValue(dayName(QLatin1Char('k'), day), encodeDay(wtk, day)) && took;
    }
    return took;
}

Result<Record> storedCard(const Database& db, int year, int month)
{
    // If a month has several cards, the lowest id is the one used. MIN over no rows still returns
    // a row holding NULL, so a missing card comes back as a blank record and not as an error.
    auto id = db.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %5 = 0 AND %3 = ? AND %4 = ?")
                            .arg(Field::id, Table::monthcrd, Field::anno, Field::mese)
                            .arg(Field::deleted),
        { qlonglong(year), qlonglong(month) });
    if (!id)
        return id.error();
    if (id.value().isNull())
        return Record();
    return db.readRow(Schema::monthcrd(), id.value().toLongLong());
}

namespace {
Result<MonthCard> layOut(const Database& db, const Record& card, int year, int month)
{
    MonthCard out;
    out.year = year;
    out.month = month;
    out.found = !card.isNull();
    out.record = card;
    if (out.found) {
        out.howmany = card.integer(Field::howmany);
        out.modify = card.dateTime(Field::modify);
    }
    GetData(card, out.wt, out.wtk);
    // Holidays are read even when the month has no card, so an empty month is laid out like any
    // other.
    auto holidays = HolidayArchive::monthHolidays(db, year, month);
    if (!holidays)
        return holidays.error();
    out.holidays = holidays.value();
    DayLabels dd;
    MonthGrid::ShowMonth(year, month, out.holidays, out.wt, out.wtk, dd);
    return out;
}
} // namespace

Result<MonthCard> laidOut(const Database& db, const Record& card)
{
    if (card.isNull())
        return layOut(db, card, 0, 0);
    return layOut(db, card, int(card.integer(Field::anno)), int(card.integer(Field::mese)));
}

Result<MonthCard> readMonth(const Database& db, int year, int month)
{
    auto record = storedCard(db, year, month);
    if (!record)
        return record.error();
    auto card = layOut(db, record.value(), year, month);
    if (!card || !card.value().found)
        return card;
    auto seq = sequence(db, year, month, card.value().howmany);
    if (!seq)
        return seq.error();
    card.value().sequence = seq.value();
    return card;
}

Result<MonthCard> readMonthDays(const Database& db, int year, int month)
{
    auto record = storedCard(db, year, month);
    if (!record)
        return record.error();
    MonthCard out;
    out.year = year;
    out.month = month;
    out.found = !record.value().isNull();
    out.record = record.value();
    if (out.found) {
        out.howmany = out.record.integer(Field::howmany);
        out.modify = out.record.dateTime(Field::modify);
    }
    GetData(out.record, out.wt, out.wtk);
    return out;
}

QString pageName(int organisation, const QString& option)
{
    const QString name = option.trimmed();
    if (!name.isEmpty())
        return name;
    return organisation == 2 ? QStringLiteral("Organizzazione B") : QStringLiteral("Organizzazione A");
}

QString cardKey(int year, int month)
{
    // Zero padding gives March 2024 as 202403, so for four-digit years the keys sort in date order
    // as text.
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

Result<QVector<Summary>> summaries(const Database& db)
{
    // Five columns per card: the day texts would be most of what a whole-row read costs.
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // Newest month first; within a month the lowest id leads, the same card that storedCard picks.
    if (!q.prepare(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %8 = 0 "
                                  "ORDER BY %1 DESC, %2 DESC, %7")
                       .arg(Field::anno,
                           Field::mese,
                           Field::modifyby,
                           Field::modify,
                           Field::howmany,
                           Table::monthcrd,
                           Field::id)
                       .arg(Field::deleted))
        || !q.exec())
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura delle schede non riuscita."), q.lastError().text());
    QVector<Summary> list;
    while (q.next()) {
        Summary s;
        s.anno = q.value(0).toInt();
        s.mese = q.value(1).toInt();
        s.modifyby = q.value(2).toString().trimmed();
        // The stamp is stored as "yyyy-MM-ddTHH:mm:ss"; date and time are read apart, which spares the
        // time-zone work a date-time would do for every card.
        const QString stamp = q.value(3).toString();
        // A stamp of another shape leaves date and time unset, but the card stays in the list.
        // Longer ones are cut: from 2024-03-05T14:30:00.250 the parts read are 2024-03-05 and
        // 14:30:00.
        if (stamp.size() >= 19 && stamp.at(10) == QLatin1Char('T')) {
            const QDate date = QDate::fromString(stamp.left(10), Qt::ISODate);
            const QTime time = QTime::fromString(stamp.mid(11, 8), Qt::ISODate);
            if (date.isValid() && time.isValid()) {
                s.modifyDate = date;
                s.modifyTime = time;
            }
        }
        s.howmany = q.value(4).toLongLong();
        list.push_back(s);
    }
    q.finish();
    return list;
}

Result<qint64> sequence(const Database& db, int year, int month, qint64 howmany)
{
    auto base = db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %5 = 0 AND %3 = ? AND %4 = ?")
                              .arg(Field::base, Table::card_sequence, Field::anno, Field::mese)
                              .arg(Field::deleted),
        { qlonglong(year), qlonglong(month) });
    if (!base)
        return base.error();
    // A NULL maximum converts to 0, so a month with no base starts from the card's own count; a
    // negative count adds nothing. A base of 12 and a count of 3 give 15.
    return base.value().toLongLong() + std::max<qint64>(howmany, 0);
}

// Adds the count to the month's base: with 12 and 3 the base becomes 15, and a new card with a
// count of 0 still gives 15. A card that kept its count afterwards would have it counted twice.
Result<void> retireSequence(Database& db, int year, int month, qint64 howmany)
{
    if (howmany <= 0)
        return {};
    auto n = db.exec(QStringLiteral("UPDATE %1 SET %2 = %2 + ?, %6 = %6 + 1 "
                                    "WHERE %5 = 0 AND %3 = ? AND %4 = ?")
                         .arg(Table::card_sequence, Field::base, Field::anno, Field::mese)
                         .arg(Field::deleted)
                         .arg(Field::rowversion),
        { howmany, qlonglong(year), qlonglong(month) });
    if (!n)
        return n.error();
    if (n.value() > 0)
        return {};
    Record row(&Schema::cardSequence());
    row.setValue(Field::anno, year);
    row.setValue(Field::mese, month);
    row.setValue(Field::base, howmany);
    if (auto id = db.insertRow(row); !id)
        return id.error();
    return {};
}

} // namespace CardStore

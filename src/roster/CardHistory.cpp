/*
 * Turns the difference between two states of a month card into history rows, stores them, and
 * reads them back for filtering and display. A writer passes the result of changes(), or rows of
 * its own as CardLocks does, to write() inside its transaction. read() returns the rows oldest
 * first, which replacedFrom() relies on. matches(), workersNamed() and shownCells() then work on
 * entries in memory without touching the database. Slots are decoded by CardStore, so a cell here
 * has the same page, day and column as on the card.
 */
#include "roster/CardHistory.h"

#include "common/Dates.h"
#include "infobase/Database.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "roster/CardStore.h"
#include "common/DayArray.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace CardHistory {

namespace {
constexpr auto kColumns = DayArray::TextColumns;

// Cuts to the stored slot width as well as trimming, so a text read from a day and one kept whole
// in a history row compare alike.
QString slot(const QString& v) { return v.trimmed().left(CardStore::SlotWidth); }

// The columns write() fills, in the order of its values.
QStringList columns()
{
    // The order here must stay that of the values bound in write(), which are matched by position;
    // a new column also needs its own question mark there.
    return { Field::anno,
        Field::mese,
        Field::evento,
        Field::orga,
        Field::giorno,
        Field::colonna,
        Field::prima,
        Field::dopo,
        Field::utente,
        Field::stazione,
        Field::quando };
}
} // namespace

QVector<Change> changes(const Record& before, const Record& after, const QString& evento)
{
    QVector<Change> out;
    DayArray beforeDays, afterDays; // one day at a time, row 1
    for (const QChar page : { QLatin1Char('A'), QLatin1Char('B') }) {
        const QChar field = page == QLatin1Char('A') ? QLatin1Char('g') : QLatin1Char('k');
        for (int day = 1; day <= DayArray::Days; ++day) {
            const QString name = Schema::dayField(field, day);
            // With a blank record every slot counts as empty before, so a new card yields one
            // change per filled slot.
            const QString b = before.isNull() ? QString() : before.text(name);
            const QString a = after.text(name);
            if (a == b) // the same day text holds the same slots
                continue;
            // decodeDay overwrites every text column of row 1, so nothing of the previous day is
            // left when the two arrays are used again.
            CardStore::decodeDay(b, beforeDays, 1);
            CardStore::decodeDay(a, afterDays, 1);
            for (int column : kColumns) {
                const QString was = slot(beforeDays.text(1, column));
                const QString now = slot(afterDays.text(1, column));
                if (now != was)
                    out.push_back({ evento, page, day, column, was, now });
            }
        }
    }
    const QString kAnnota = Field::annota;
    const QString noteBefore = before.isNull() ? QString() : before.text(kAnnota);
    // No slot() here, so the note is kept at full length. A null and an empty string are equal in
    // Qt, so a new card with no note adds no row.
    if (after.text(kAnnota) != noteBefore)
        out.push_back({ evento, QChar(), 0, kNoteColumn, noteBefore, after.text(kAnnota) });
    return out;
}

Result<void> write(Database& db,
    int anno,
    int mese,
    const QVector<Change>& changes,
    const QString& user,
    const QString& station,
    const QDateTime& when)
{
    // CardLocks::addInsideWrite counts on this when all its cells were locked already.
    if (changes.isEmpty())
        return {};
    // One statement for every row of every write, kept prepared: a new card may bring a few hundred.
    static const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                      .arg(Table::card_history, columns().join(QStringLiteral(", ")));
    // Converted once before the loop, so all rows of one write carry the same stamp and read() has
    // to order them by id.
    const QVariant stamp = db.toStorage(FieldType::DateTime, when);
    const auto text = [&](const QString& v) { return db.toStorage(FieldType::Text, v); };
    const QVariant who = text(user), where = text(station);
    for (const Change& c : changes) {
        // A null page is stored as an empty text, which read() turns back into a null QChar.
        auto n = db.execKept(insert,
            { qlonglong(anno),
                qlonglong(mese),
                text(c.evento),
                text(c.orga.isNull() ? QString() : QString(c.orga)),
                qlonglong(c.giorno),
                qlonglong(c.colonna),
                db.toStorage(FieldType::Memo, c.prima),
                db.toStorage(FieldType::Memo, c.dopo),
                who,
                where,
                stamp });
        // Rows already inserted stay in the open transaction; the caller must roll it back to be
        // rid of them.
        if (!n)
            return makeError(ErrorKind::Database,
                QStringLiteral("Registrazione della storia della scheda non riuscita."),
                n.error().cause);
    }
    return {};
}

Result<QVector<Entry>> read(const Database& db, int anno, int mese)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // Each string numbers its own place markers. In the second, the first arg() call fills %1 to
    // %5 and the next one takes the lowest marker left, %6.
    q.prepare(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 ")
                  .arg(Field::quando,
                      Field::utente,
                      Field::stazione,
                      Field::evento,
                      Field::orga,
                      Field::giorno,
                      Field::colonna,
                      Field::prima,
                      Field::dopo)
        + QStringLiteral("FROM %1 WHERE %6 = 0 AND %2 = ? AND %3 = ? ORDER BY %4, %5")
              .arg(Table::card_history, Field::anno, Field::mese, Field::quando, Field::id)
              .arg(Field::deleted));
    q.addBindValue(qlonglong(anno));
    q.addBindValue(qlonglong(mese));
    if (!q.exec())
        return makeError(ErrorKind::Database,
            QStringLiteral("Lettura della storia della scheda non riuscita."),
            q.lastError().text());
    QVector<Entry> out;
    while (q.next()) {
        Entry e;
        e.quando = Database::fromStorage(FieldType::DateTime, q.value(0)).toDateTime();
        e.utente = q.value(1).toString();
        e.stazione = q.value(2).toString();
        e.change.evento = q.value(3).toString();
        const QString orga = q.value(4).toString();
        e.change.orga = orga.isEmpty() ? QChar() : orga.at(0);
        e.change.giorno = q.value(5).toInt();
        e.change.colonna = q.value(6).toInt();
        e.change.prima = q.value(7).toString();
        e.change.dopo = q.value(8).toString();
        out.push_back(e);
    }
    q.finish();
    return out;
}

Result<std::optional<Entry>> latest(const Database& db, int anno, int mese)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %9 = 0 AND %6 = ? "
                             "AND %7 = ? ORDER BY %1 DESC, %8 DESC")
                  .arg(Field::quando,
                      Field::utente,
                      Field::stazione,
                      Field::evento,
                      Table::card_history,
                      Field::anno,
                      Field::mese,
                      Field::id)
                  .arg(Field::deleted));
    q.addBindValue(qlonglong(anno));
    q.addBindValue(qlonglong(mese));
    if (!q.exec())
        return makeError(ErrorKind::Database,
            QStringLiteral("Lettura della storia della scheda non riuscita."),
            q.lastError().text());
    std::optional<Entry> out;
    if (q.next()) {
        // Only the stamp, user, station and event are filled; the rest of the change keeps its
        // defaults, so day 0 and column 0 here do not mean a card row.
        Entry e;
        e.quando = Database::fromStorage(FieldType::DateTime, q.value(0)).toDateTime();
        e.utente = q.value(1).toString();
        e.stazione = q.value(2).toString();
        e.change.evento = q.value(3).toString();
        out = e;
    }
    q.finish();
    return out;
}

QVector<Entry> replacedFrom(const QVector<Entry>& history, const QString& station, const QDateTime& since)
{
    QVector<Entry> out;
    const auto sameCell = [](const Change& a, const Change& b) {
        return a.orga == b.orga && a.giorno == b.giorno && a.colonna == b.colonna;
    };
    for (qsizetype i = 0; i < history.size(); ++i) {
        const Entry& merged = history.at(i);
        if (merged.change.evento != kMerged || merged.stazione == station || merged.quando < since)
            continue;
        // Looks back for the nearest earlier row of the same cell, which alone decides. If this
        // station left X in row 3 and another's merge in row 7 has X as its before value, row 7 is
        // returned; if a row 5 from elsewhere had set that cell to Y, the search ends there and
        // row 7 is not.
        for (qsizetype j = i - 1; j >= 0; --j) {
            const Entry& earlier = history.at(j);
            if (!sameCell(earlier.change, merged.change))
                continue;
            // Both sides go through slot(), since padding or a text longer than the slot would
            // otherwise make the same value look different.
            if (earlier.stazione == station && slot(earlier.change.dopo) == slot(merged.change.prima))
                out.push_back(merged);
            break;
        }
    }
    return out;
}

QString columnName(int colonna)
{
    switch (colonna) {
    case DayArray::Note:
        return QStringLiteral("Nota del giorno");
    case kNoteColumn:
        return QStringLiteral("Nota della scheda");
    default:
        break;
    }
    const QString slot = DayArray::slotName(colonna);
    return slot.isEmpty() ? QStringLiteral("Scheda") : slot;
}

namespace {
bool isDuty(int colonna)
{
    // Depends on the numbering of the DayArray columns: the duties lie between these two ends, and
    // the card (0) and its note (8) fall outside.
    return colonna >= DayArray::MorningGuard && colonna <= DayArray::AfternoonService && colonna != DayArray::Note
        && colonna != DayArray::Holiday;
}
} // namespace

bool matches(const Entry& entry, const Filter& filter)
{
    const Change& c = entry.change;
    if (!filter.creation && c.evento == kCreated)
        return false;
    // A chosen day also drops the rows of the card and its note, whose day is 0.
    if (filter.giorno > 0 && c.giorno != filter.giorno)
        return false;
    if (filter.worker.trimmed().isEmpty())
        return true;
    const auto same
        = [&](const QString& v) { return v.trimmed().compare(filter.worker.trimmed(), Qt::CaseInsensitive) == 0; };
    return isDuty(c.colonna) && (same(c.prima) || same(c.dopo));
}

QStringList workersNamed(const QVector<Entry>& entries)
{
    QStringList names;
    for (const Entry& e : entries) {
        if (!isDuty(e.change.colonna))
            continue;
        for (const QString& v : { e.change.prima.trimmed(), e.change.dopo.trimmed() }) {
            // The first spelling met is the one kept: AB followed by ab gives only AB.
            if (!v.isEmpty() && !names.contains(v, Qt::CaseInsensitive))
                names << v;
        }
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return names;
}

QStringList headings()
{
    return { QStringLiteral("Data e ora"),
        QStringLiteral("Utente"),
        QStringLiteral("Stazione"),
        QStringLiteral("Evento"),
        QStringLiteral("Organizzazione"),
        QStringLiteral("Giorno"),
        QStringLiteral("Cella"),
        QStringLiteral("Prima"),
        QStringLiteral("Dopo") };
}

QStringList shownCells(const Entry& entry, int anno, int mese, const QString& orgA, const QString& orgB)
{
    const Change& c = entry.change;
    QString org;
    if (c.orga == QLatin1Char('A'))
        org = orgA.trimmed().isEmpty() ? QStringLiteral("A") : orgA.trimmed();
    else if (c.orga == QLatin1Char('B'))
        org = orgB.trimmed().isEmpty() ? QStringLiteral("B") : orgB.trimmed();
    const QDate day = c.giorno > 0 ? QDate(anno, mese, c.giorno) : QDate();
    // A row of a day beyond the month's end has no date: its number says which row it was.
    const QString dayText = c.giorno <= 0 ? QString() : day.isValid() ? shownDate(day) : QString::number(c.giorno);
    // Nine cells in the order of headings(); a column added to one must be added to the other.
    return { shownStamp(entry.quando),
        entry.utente,
        entry.stazione,
        c.evento,
        org,
        dayText,
        c.colonna == kCardColumn ? QString() : columnName(c.colonna),
        c.prima,
        c.dopo };
}

} // namespace CardHistory

#pragma once

#include "common/Result.h"
#include "infobase/Record.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class Database;

// Who changed what on the month cards: one row of card_history per changed cell, per change of the
// card note and per creation, period change or deletion of a card. Rows are kept by year and month,
// never by the card's record, so the history outlives the card. The writers add them inside the
// card's own write, so a card and its history are stored, or refused, together.
namespace CardHistory {

// What a row records.
inline const QString kCreated = QStringLiteral("Creazione");
inline const QString kModified = QStringLiteral("Modifica");
inline const QString kGenerated = QStringLiteral("Generazione");
inline const QString kDeleted = QStringLiteral("Eliminazione");
inline const QString kPeriod = QStringLiteral("Cambio periodo");
// A cell another station had stored, replaced by this station's own value when it reloaded the card
// and applied its edit again.
inline const QString kMerged = QStringLiteral("Riunione");
// A slot kept from the planner, and let go again; the row's before and after are the slot's text.
inline const QString kLocked = QStringLiteral("Blocco");
inline const QString kUnlocked = QStringLiteral("Sblocco");

// Columns of a row besides the day array's 1-4, 6, 7: the card as a whole and its note.
constexpr int kCardColumn = 0;
constexpr int kNoteColumn = 8;

struct Change
{
    QString evento;
    QChar orga; // 'A', 'B', or null for the card and its note
    int giorno = 0; // 0 for the card and its note
    int colonna = kCardColumn;
    QString prima;
    QString dopo;
};

// The cells, the day notes and the card note that differ between two states of a card, compared as
// every reader compares a slot (surrounding blanks dropped). `before` may be a blank record (a new
// card). Every change carries `evento`.
QVector<Change> changes(const Record& before, const Record& after, const QString& evento);

// Writes the changes of the card of that year and month; call inside the card's write transaction.
Result<void> write(Database& db,
    int anno,
    int mese,
    const QVector<Change>& changes,
    const QString& user,
    const QString& station,
    const QDateTime& when);

struct Entry
{
    QDateTime quando;
    QString utente;
    QString stazione;
    Change change;
};
// Every row of that year and month, oldest first.
Result<QVector<Entry>> read(const Database& db, int anno, int mese);
// The latest row of that year and month: who wrote the card last and from where. Empty when none.
Result<std::optional<Entry>> latest(const Database& db, int anno, int mese);

// The merge rows (kMerged) written by other stations at or after `since` that replaced a value
// `station` had stored: the cell's row before each of them is that station's and left that value.
QVector<Entry> replacedFrom(const QVector<Entry>& history, const QString& station, const QDateTime& since);

// What the Storia view shows: one day (0: every day), one worker (empty: everyone), and the rows
// the card's creation wrote only when asked (a new card writes one per filled cell).
struct Filter
{
    int giorno = 0;
    QString worker;
    bool creation = false;
};
// Whether a row passes the filter. A worker's rows are those of a duty slot that named him before
// or after the change (names compared trimmed, without case).
bool matches(const Entry& entry, const Filter& filter);
// The workers the duty rows name, before or after, in alphabetical order.
QStringList workersNamed(const QVector<Entry>& entries);

// "Mattino Guardia", ..., "Nota del giorno", "Nota della scheda", "Scheda".
QString columnName(int colonna);

// The history as the Storia view and brivo-cli show it: headings, then a row's cells in their order,
// the organisations named by the global options' names (A and B when those are empty).
QStringList headings();
QStringList shownCells(const Entry& entry, int anno, int mese, const QString& orgA, const QString& orgB);
} // namespace CardHistory

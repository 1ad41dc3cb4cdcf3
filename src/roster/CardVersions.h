#pragma once

#include "common/Result.h"
#include "infobase/Record.h"
#include "roster/CardHistory.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

class Database;

// The closed months: version n of a month is the card as it stood when it was closed (day texts and
// note) with the printouts made at that moment, kept in card_version with the SHA-256 of each file.
// A month stays closed until it is reopened; while it is, every write of its card refuses itself
// inside the write (refuseClosed), so a station that began an edit before the close loses it at
// its confirm with kClosed, whatever its form showed.
namespace CardVersions {

inline const QString kClosed = QStringLiteral("Il mese è chiuso: riaprirlo con brivo-cli card reopen");
inline const QString kShownClosed = QStringLiteral("Mese chiuso");
// What the card's history records of a close and of a reopen.
inline const QString kCloseEvent = QStringLiteral("Chiusura");
inline const QString kReopenEvent = QStringLiteral("Riapertura");

// The archived files of a version.
enum class File { WorksheetA, WorksheetB, Hours };
struct Files
{
    QByteArray worksheetA;
    QByteArray worksheetB;
    QByteArray hours;
};

// One version as the lists show it, without its files.
struct Version
{
    int versione = 0;
    bool closed = false; // the month's current close: not reopened since
    QString utente;
    QString stazione;
    QDateTime quando;
};

// Whether the option "Chiusura dei Mesi" lets a user with the modify right close and reopen months.
bool modifyRightMayClose(const Record& gmemory);
// The right to close or reopen: the administrator always, a user with the modify right when the
// option allows it. Refused with the Italian reason otherwise.
Result<void> mayClose(const QString& user, bool mayModify, const Record& gmemory);

Result<bool> isClosed(const Database& db, int anno, int mese);
// Inside a write of the card of that month (or of a cell lock of it): ErrorKind::Refused with
// kClosed when the month is closed. Its callers lock monthcrd first, as the close does.
Result<void> refuseClosed(const Database& db, int anno, int mese);

// Closes the month: in one write (monthcrd and card_version locked) reads the card, asks `print`
// for its files as of that card, and stores version max+1 with the files' hashes and a history row.
// NotFound without a card, Refused when the month is closed already; nothing is stored on any
// failure. Returns the new version's number.
using Printer = std::function<Result<Files>(const Record& card)>;
Result<int> close(Database& db,
    int anno,
    int mese,
    const Printer& print,
    const QString& user,
    const QString& station,
    const QDateTime& when);
// Reopens a closed month; the reason (required) goes into the card's history in the same write.
Result<void> reopen(Database& db,
    int anno,
    int mese,
    const QString& reason,
    const QString& user,
    const QString& station,
    const QDateTime& when);

// Every version of the month, oldest first.
Result<QVector<Version>> list(const Database& db, int anno, int mese);
// The whole row of one version; NotFound when the month has no such version.
Result<Record> read(const Database& db, int anno, int mese, int versione);
// An archived file as stored, after its hash is checked: ErrorKind::Invalid naming the damage when
// the bytes no longer match what was stored with them.
Result<QByteArray> file(const Record& version, File which);

// The card of a version as a monthcrd record (day texts and note), for the readers of a card.
Record card(const Record& version);
// The cells, day notes and card note that differ from version v1 to v2 (prima: v1, dopo: v2).
Result<QVector<CardHistory::Change>> diff(const Database& db, int anno, int mese, int v1, int v2);

QString sha256(const QByteArray& bytes); // lower-case hex
} // namespace CardVersions

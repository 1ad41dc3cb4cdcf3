/*
 * Keeps numbered versions of a month's card in card_version and decides whether the month is
 * closed. The closed state lives in those rows: a month is closed while a row not deleted has a
 * nonzero chiusa. close and reopen each work inside one write that locks monthcrd and
 * card_version, and both leave a row in the card's history. On the way back, read fetches a
 * version's row, from which file takes a checked printout and card rebuilds the day texts and
 * note; diff compares two cards rebuilt that way.
 */
#include "roster/CardVersions.h"

#include "access/Rights.h"
#include "access/UserAccounts.h"
#include "infobase/Database.h"
#include "infobase/Schema.h"
#include "roster/DayArray.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace CardVersions {

namespace {

// The day fields of page g, then those of page k, then the card's note. Both cellsOf and card go
// by this list, so a field missing here would be neither archived nor restored, and diff would not
// see it change.
QStringList cardFields()
{
    QStringList names;
    for (QChar page : { QLatin1Char('g'), QLatin1Char('k') }) {
        for (int d = 1; d <= DayArray::Days; ++d)
            names << Schema::dayField(page, d);
    }
    names << Field::annota;
    return names;
}

// The archived cells are one compact JSON object keyed by field name. card looks each value up by
// its name, so the order of the keys does not matter.
QString cellsOf(const Record& card)
{
    QJsonObject cells;
    for (const QString& f : cardFields())
        cells.insert(f, card.text(f));
    return QString::fromUtf8(QJsonDocument(cells).toJson(QJsonDocument::Compact));
}

// The field that holds a file's Base64 text. Hours leaves the switch for the final return, so
// every path returns a reference.
const QString& fileField(File which)
{
    switch (which) {
    case File::WorksheetA:
        return Field::pdf_a;
    case File::WorksheetB:
        return Field::pdf_b;
    case File::Hours:
        break;
    }
    return Field::pdf_ore;
}

// Has to stay paired with fileField: close fills both fields from the same bytes, and file checks
// the one against the other.
const QString& hashField(File which)
{
    switch (which) {
    case File::WorksheetA:
        return Field::sha_a;
    case File::WorksheetB:
        return Field::sha_b;
    case File::Hours:
        break;
    }
    return Field::sha_ore;
}

// Month first, both parts padded with zeros: year 2019 and month 9 give "09 - 2019".
QString monthText(int anno, int mese)
{
    return QStringLiteral("%1 - %2").arg(mese, 2, 10, QLatin1Char('0')).arg(anno, 4, 10, QLatin1Char('0'));
}

// With several cards for a month the lowest id wins. MIN over no rows still returns one row
// holding NULL, so a missing card shows up as a null value and not as a failed query.
Result<qint64> cardId(const Database& db, int anno, int mese)
{
    auto id = db.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE deleted = 0 AND %3 = ? AND %4 = ?")
                            .arg(Field::id, Table::monthcrd, Field::anno, Field::mese),
        { qlonglong(anno), qlonglong(mese) });
    if (!id)
        return id.error();
    if (id.value().isNull())
        return makeError(
            ErrorKind::NotFound, QStringLiteral("Scheda Lavoro Mensile %1 non presente.").arg(monthText(anno, mese)));
    return id.value().toLongLong();
}

} // namespace

// Without an options record the answer is no, which leaves closing to the administrator.
bool modifyRightMayClose(const Record& gmemory) { return !gmemory.isNull() && gmemory.integer(Field::chiusura) != 0; }

// The order decides both the outcome and the message: the administrator passes before the option
// is looked at, and a user with the modify right is still refused while the option is off.
Result<void> mayClose(const QString& user, bool mayModify, const Record& gmemory)
{
    if (UserAccounts::isAdministrator(user))
        return {};
    if (!modifyRightMayClose(gmemory))
        return makeError(
            ErrorKind::Refused, QStringLiteral("Chiusura e riapertura dei mesi riservate all'utente AMMINISTRATORE."));
    if (!mayModify)
        return makeError(ErrorKind::Refused, Rights::refusal(user, Rights::Modify));
    return {};
}

// Counts the versions not deleted that are still marked closed. reopen clears the mark on all of
// them, so earlier versions that were reopened do not count.
Result<bool> isClosed(const Database& db, int anno, int mese)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE deleted = 0 AND %2 = ? AND %3 = ? AND %4 <> 0")
                           .arg(Table::card_version, Field::anno, Field::mese, Field::chiusa),
        { qlonglong(anno), qlonglong(mese) });
    if (!n)
        return n.error();
    return n.value().toLongLong() > 0;
}

// The answer holds only as long as the caller's lock on monthcrd does. Asked outside a write, a
// close could slip in between this check and the caller's update.
Result<void> refuseClosed(const Database& db, int anno, int mese)
{
    auto closed = isClosed(db, anno, mese);
    if (!closed)
        return closed.error();
    if (closed.value())
        return makeError(ErrorKind::Refused, kClosed, QStringLiteral("card %1 closed").arg(monthText(anno, mese)));
    return {};
}

Result<int> close(Database& db,
    int anno,
    int mese,
    const Printer& print,
    const QString& user,
    const QString& station,
    const QDateTime& when)
{
    // monthcrd first, as every write of a card locks it: a confirm under way ends before the close
    // reads the card, and one that comes after finds the month closed.
    if (auto r = db.beginWrite({ Table::monthcrd, Table::card_version }); !r)
        return r.error();
    // Ends the write before the error is handed on, so that an early return does not leave it open
    // with its locks.
    const auto fail = [&](const Error& e) -> Result<int> {
        db.rollbackWrite();
        return e;
    };
    // Asked after the locks are taken: of two stations closing the same month, the second sees the
    // first one's version and is refused.
    auto closed = isClosed(db, anno, mese);
    if (!closed)
        return fail(closed.error());
    if (closed.value())
        return fail(makeError(ErrorKind::Refused,
            QStringLiteral("Il mese %1 è già chiuso: riaprirlo con brivo-cli card reopen.")
                .arg(monthText(anno, mese))));
    auto id = cardId(db, anno, mese);
    if (!id)
        return fail(id.error());
    // This one record feeds both the printouts and the archived cells, so the two describe the
    // same state of the card.
    auto card = db.readRow(Schema::monthcrd(), id.value());
    if (!card)
        return fail(card.error());
    // Reopened versions count too, so their numbers are not used again: after versions 1 and 2 the
    // next is 3. COALESCE turns the NULL of a month without versions into 0, which makes its first
    // version 1.
    auto last = db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE deleted = 0 AND %3 = ? AND %4 = ?")
                              .arg(Field::versione, Table::card_version, Field::anno, Field::mese),
        { qlonglong(anno), qlonglong(mese) });
    if (!last)
        return fail(last.error());
    const int versione = int(last.value().toLongLong()) + 1;
    // Printing comes before the insert, so a failed printout ends the close with no row to undo.
    // The locks are held while it runs.
    auto files = print(card.value());
    if (!files)
        return fail(files.error());

    Record row(&Schema::cardVersions());
    bool took = row.setValues({ { Field::anno, anno },
        { Field::mese, mese },
        { Field::versione, versione },
        { Field::chiusa, 1 },
        { Field::celle, cellsOf(card.value()) },
        { Field::utente, user },
        { Field::stazione, station },
        { Field::quando, when } });
    // The pointers refer to the byte arrays inside files, which has to outlive this table.
    const std::pair<File, const QByteArray*> archived[] = { { File::WorksheetA, &files.value().worksheetA },
        { File::WorksheetB, &files.value().worksheetB },
        { File::Hours, &files.value().hours } };
    for (const auto& entry : archived) {
        // The call stands to the left of && took, so it runs even after an earlier failure, while
        // took stays false once a field has been refused.
        took = row.setValue(fileField(entry.first), QString::fromLatin1(entry.second->toBase64())) && took;
        // The hash covers the raw bytes, not their Base64 text; file decodes before it compares.
        took = row.setValue(hashField(entry.first), sha256(*entry.second)) && took;
    }
    if (!took)
        return fail(makeError(ErrorKind::Database,
            QStringLiteral("Chiusura del mese non riuscita."),
            QStringLiteral("card_version did not take its fields")));
    if (auto r = db.insertRow(row); !r)
        return fail(r.error());
    // Written before the commit, so a version and its history row are stored together or not at
    // all. The entry belongs to the whole card: day 0, no page, and the version number as its
    // text.
    if (auto r = CardHistory::write(db,
            anno,
            mese,
            { { kCloseEvent, QChar(), 0, CardHistory::kCardColumn, {}, QStringLiteral("Versione %1").arg(versione) } },
            user,
            station,
            when);
        !r)
        return fail(r.error());
    if (auto r = db.commitWrite(); !r)
        return r.error();
    return versione;
}

Result<void> reopen(Database& db,
    int anno,
    int mese,
    const QString& reason,
    const QString& user,
    const QString& station,
    const QDateTime& when)
{
    // simplified trims the ends and joins runs of blanks, so a reason made of blanks alone comes
    // out empty. It is refused before any lock is taken.
    const QString why = reason.simplified();
    if (why.isEmpty())
        return makeError(ErrorKind::Invalid, QStringLiteral("Indicare il motivo della riapertura."));
    if (auto r = db.beginWrite({ Table::monthcrd, Table::card_version }); !r)
        return r;
    // Clears the mark on the month's rows and leaves their cells, files and hashes as they were,
    // so the version can still be read and compared. The condition on chiusa makes the row count
    // tell whether the month was closed at all.
    auto n = db.exec(QStringLiteral("UPDATE %1 SET %2 = 0, rowversion = rowversion + 1 "
                                    "WHERE deleted = 0 AND %3 = ? AND %4 = ? AND %2 <> 0")
                         .arg(Table::card_version, Field::chiusa, Field::anno, Field::mese),
        { qlonglong(anno), qlonglong(mese) });
    if (!n) {
        db.rollbackWrite();
        return n.error();
    }
    // No row changed means there was no close to undo, so the write is dropped before a history
    // row is added.
    if (n.value() == 0) {
        db.rollbackWrite();
        return makeError(ErrorKind::Invalid, QStringLiteral("Il mese %1 non è chiuso.").arg(monthText(anno, mese)));
    }
    if (auto r = CardHistory::write(
            db, anno, mese, { { kReopenEvent, QChar(), 0, CardHistory::kCardColumn, {}, why } }, user, station, when);
        !r) {
        db.rollbackWrite();
        return r;
    }
    return db.commitWrite();
}

Result<QVector<Version>> list(const Database& db, int anno, int mese)
{
    // The narrow columns only: the archived files are most of a row.
    QSqlQuery q(db.sql());
    // The rows are read once from first to last, so Qt need not cache them for moving back.
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE deleted = 0 AND %7 = ? AND %8 = ? "
                                  "ORDER BY %1")
                       .arg(Field::versione,
                           Field::chiusa,
                           Field::utente,
                           Field::stazione,
                           Field::quando,
                           Table::card_version,
                           Field::anno,
                           Field::mese)))
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura delle versioni non riuscita."), q.lastError().text());
    // The binds are positional: year, then month, as in the WHERE clause.
    q.addBindValue(qlonglong(anno));
    q.addBindValue(qlonglong(mese));
    if (!q.exec())
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura delle versioni non riuscita."), q.lastError().text());
    QVector<Version> out;
    while (q.next()) {
        Version v;
        v.versione = q.value(0).toInt();
        v.closed = q.value(1).toLongLong() != 0;
        v.utente = q.value(2).toString().trimmed();
        v.stazione = q.value(3).toString().trimmed();
        v.quando = Database::fromStorage(FieldType::DateTime, q.value(4)).toDateTime();
        out.push_back(v);
    }
    return out;
}

// Takes the lowest id if a version number occurs twice. As in cardId, the null test is what tells
// a missing version from a failed query.
Result<Record> read(const Database& db, int anno, int mese, int versione)
{
    auto id = db.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE deleted = 0 AND %3 = ? AND %4 = ? AND %5 = ?")
                            .arg(Field::id, Table::card_version, Field::anno, Field::mese, Field::versione),
        { qlonglong(anno), qlonglong(mese), qlonglong(versione) });
    if (!id)
        return id.error();
    if (id.value().isNull())
        return makeError(ErrorKind::NotFound,
            QStringLiteral("Versione %1 del mese %2 non presente.").arg(versione).arg(monthText(anno, mese)));
    return db.readRow(Schema::cardVersions(), id.value().toLongLong());
}

// fromBase64 skips characters that are not Base64 instead of failing, so damaged text may still
// decode to something; the hash comparison is what catches it. An empty file or a missing hash
// counts as damage too. The stored hash is lowered first because sha256 returns lower-case hex.
Result<QByteArray> file(const Record& version, File which)
{
    const QByteArray bytes = QByteArray::fromBase64(version.text(fileField(which)).toLatin1());
    const QString stored = version.trimmed(hashField(which));
    if (bytes.isEmpty() || stored.isEmpty() || sha256(bytes) != stored.toLower())
        return makeError(ErrorKind::Invalid,
            QStringLiteral("Il file archiviato della versione %1 del mese %2 è danneggiato: non corrisponde "
                           "all'impronta registrata alla chiusura.")
                .arg(version.integer(Field::versione))
                .arg(monthText(int(version.integer(Field::anno)), int(version.integer(Field::mese)))),
            QStringLiteral("card_version id %1: %2 does not match its hash").arg(version.id()).arg(fileField(which)));
    return bytes;
}

// Fills year, month, day texts and note; the record's other fields are not set. Cells that do not
// parse as JSON give an empty object, so every day text and the note come out blank without an
// error.
Record card(const Record& version)
{
    Record out(&Schema::monthcrd());
    out.setValue(Field::anno, version.integer(Field::anno));
    out.setValue(Field::mese, version.integer(Field::mese));
    const QJsonObject cells = QJsonDocument::fromJson(version.text(Field::celle).toUtf8()).object();
    for (const QString& f : cardFields())
        out.setValue(f, cells.value(f).toString());
    return out;
}

// v1 is the earlier side and v2 the later, whatever their numbers, so swapping them swaps before
// and after. A missing version ends the comparison with the error from read.
Result<QVector<CardHistory::Change>> diff(const Database& db, int anno, int mese, int v1, int v2)
{
    auto first = read(db, anno, mese, v1);
    if (!first)
        return first.error();
    auto second = read(db, anno, mese, v2);
    if (!second)
        return second.error();
    return CardHistory::changes(card(first.value()), card(second.value()), QString());
}

// close stores this text and file compares against it, so another algorithm or format would make
// the files already archived read as damaged.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace CardVersions

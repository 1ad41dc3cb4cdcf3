/*
 * Words the messages about other stations' saves of the same card. whoStored() gives the "who,
 * when, where" that the conflict question, the deletion message and the merge notice share.
 * tellMerges() goes from a cheap count to the month's history, drops the cells already told and
 * shows the rest in one message. What was told, and since when, lives in function statics for the
 * whole run, so it is shared by every card opened.
 */
#include "roster/forms/CardNotices.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Log.h"
#include "common/forms/Messages.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"
#include "roster/CardHistory.h"

#include <QDate>
#include <QSet>

namespace CardNotices {

// Each missing part is left out: without a user the text starts "un altro utente", without a valid
// time there is no "il ...", and without a station no brackets.
QString whoStored(const Workcard::LastSave& last)
{
    QString who = last.user.trimmed().isEmpty() ? QStringLiteral("un altro utente") : last.user.trimmed();
    if (last.when.isValid())
        who += QStringLiteral(" il %1").arg(shownStamp(last.when));
    if (!last.station.trimmed().isEmpty())
        who += QStringLiteral(" (%1)").arg(last.station.trimmed());
    return who;
}

QString conflictQuestion(const Workcard::LastSave& last)
{
    return QStringLiteral("Dopo l'inizio di questa modifica la scheda è stata registrata da\n%1.\n\n"
                          "Ricarica e riapplica: caricare la scheda registrata e riapplicarvi le proprie "
                          "modifiche?")
        .arg(whoStored(last));
}

QString deletedMessage(const Workcard::LastSave& last)
{
    return QStringLiteral("La Scheda Lavoro Mensile è stata eliminata da\n%1.\n"
                          "Le modifiche non possono essere registrate: Alt+A per annullarle.")
        .arg(whoStored(last));
}

namespace {
// The merges told in this run, so a refresh says each one once; and when the run began, so an old
// merge, told in an earlier run or to be read in the card's history, is not told again.
QSet<QString>& told()
{
    static QSet<QString> set;
    return set;
}
// Set on the first call, not when the program is launched, and unchanged from then on.
const QDateTime& runStart()
{
    static const QDateTime start = Clock::now();
    return start;
}
} // namespace

void tellMerges(QWidget* parent,
    const Database& db,
    int anno,
    int mese,
    const QString& station,
    const std::function<QString(char page)>& pageName)
{
    // Taken before any early return, so the first call fixes the starting time even when the month
    // has no merge.
    const QDateTime since = runStart();
    // Every activation comes here: the month's whole history is read only when it holds a merge.
    auto merges = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %5 = 0 AND %2 = ? AND "
                                           "%3 = ? AND %4 = ?")
                                .arg(Table::card_history, Field::anno, Field::mese, Field::evento)
                                .arg(Field::deleted),
        { qlonglong(anno), qlonglong(mese), db.toStorage(FieldType::Text, CardHistory::kMerged) });
    if (!merges) {
        // A failed read only goes to the log: nothing has been marked as told, so a later call
        // tries again.
        logFailure(merges.error(), lcForms());
        return;
    }
    if (merges.value().toLongLong() == 0)
        return;
    auto history = CardHistory::read(db, anno, mese);
    if (!history) {
        logFailure(history.error(), lcForms());
        return;
    }
    QStringList lines;
    QString by;
    for (const CardHistory::Entry& e : CardHistory::replacedFrom(history.value(), station, since)) {
        const CardHistory::Change& c = e.change;
        // Per base too: a program that opens another base later meets other cards.
        const QString key = QStringLiteral("%1|%2-%3|%4|%5|%6|%7|%8")
                                .arg(db.location().display)
                                .arg(anno)
                                .arg(mese)
                                .arg(e.quando.toString(Qt::ISODateWithMs), QString(c.orga))
                                .arg(c.giorno)
                                .arg(c.colonna)
                                .arg(e.stazione);
        if (told().contains(key))
            continue;
        // Marked before the message opens, so a call made while it is on screen does not repeat
        // the cell.
        told().insert(key);
        // Day 0 gives an invalid date, and so does a row past the month's end: 31 in September is
        // shown as "giorno 31".
        const QDate day = c.giorno > 0 ? QDate(anno, mese, c.giorno) : QDate();
        const QString where = c.colonna == CardHistory::kNoteColumn
            ? CardHistory::columnName(c.colonna)
            : QStringLiteral("%1, %2, %3")
                  .arg(pageName(c.orga.toLatin1()),
                      day.isValid() ? shownDate(day) : QStringLiteral("giorno %1").arg(c.giorno),
                      CardHistory::columnName(c.colonna));
        const auto shown
            = [](const QString& v) { return v.trimmed().isEmpty() ? QStringLiteral("(vuota)") : v.trimmed(); };
        lines << QStringLiteral("%1: %2 sostituito da %3").arg(where, shown(c.prima), shown(c.dopo));
        by = whoStored({ false, e.utente, e.stazione, e.quando });
    }
    if (lines.isEmpty())
        return;
    // Put in front only now, because the name comes from the loop. Month and year are padded with
    // zeros: 9 and 2019 give "Scheda 09-2019".
    lines.prepend(QStringLiteral("Scheda %1-%2: %3 ha riunito la propria modifica con quella registrata da questa "
                                 "stazione e ha tenuto i propri valori:")
                      .arg(mese, 2, 10, QLatin1Char('0'))
                      .arg(anno, 4, 10, QLatin1Char('0'))
                      .arg(by));
    Messages::show(parent, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"), lines);
}

// Gives one text per cell, in the order of the cells. Page 0 stands for the card's note, which has
// no day or column; for the others the day counts from 1, so day 1 reads labels[0].
QStringList contestedPlaces(const QVector<ContestedCell>& cells,
    const MonthLabels& labels,
    const QString& pageA,
    const QString& pageB)
{
    QStringList where;
    for (const ContestedCell& c : cells) {
        if (c.page == 0) {
            where << QStringLiteral("Note della scheda");
            continue;
        }
        // Rows past the month's end have no label: their number says which.
        const QString day = labels[c.day - 1].text;
        where << QStringLiteral("%1, %2, %3")
                     .arg(c.page == 'A' ? pageA : pageB,
                         day.isEmpty() ? QStringLiteral("giorno %1").arg(c.day) : day,
                         CardHistory::columnName(c.column));
    }
    return where;
}

} // namespace CardNotices

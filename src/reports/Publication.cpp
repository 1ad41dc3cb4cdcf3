/*
 * Publishes the shifts as static files: a page and a calendar for each worker, named by the
 * worker's token, and an index of all of them in the coordinator's folder. publish() checks the
 * folder, obtains the tokens, reads cards and absences once for everybody, writes the files and
 * only then removes those no longer wanted. A failure on the way ends it with an error and leaves
 * the files already written in place. The content depends on the stored data and not on the time
 * of writing, so that writeFile() can skip files that have not changed. publishAfterChange() wraps
 * publish() for callers that have already stored a change and need messages instead of an error.
 */
#include "reports/Publication.h"

#include "archives/GlobalOptionFields.h"
#include "archives/WorkerTokens.h"
#include "common/Dates.h"
#include "common/Log.h"
#include "common/OutputTarget.h"
#include "common/SavedFile.h"
#include "common/Vocabulary.h"
#include "infobase/BaseIdentity.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"
#include "reports/CalendarExport.h"
#include "reports/ReportLayouts.h"
#include "roster/Assignment.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace Publication {

namespace {

// The number of cards publish() reads, counted from the current month; all of them go into the
// calendar.
constexpr int kCalendarMonths = 3;
// The page shows the first of those cards, so this must not exceed kCalendarMonths. It also bounds
// the absences that are passed to the page.
constexpr int kPageMonths = 2;
// Ten minutes: a temporary file must be older than this before publish() deletes it.
constexpr qint64 kLeftoverSeconds = 600;

// Names, notes and other texts pass through here before they enter the markup; otherwise a & or <
// in them would be read as HTML.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

// Inline only: the page must show the same from a folder served as it is, without scripts and
// without anything fetched from elsewhere; the policy says so to the browser too.
const char kHead[] = R"(<!DOCTYPE html>
<html lang="it">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="referrer" content="no-referrer">
<meta name="robots" content="noindex, nofollow">
<title>%1</title>
<style>
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 0; padding: 12px; color: #1d2733; background: #f4f6f9; font-size: 16px; line-height: 1.35; }
h1 { font-size: 1.3em; margin: 0 0 4px 0; }
h2 { font-size: 1.1em; margin: 20px 0 6px 0; color: #24476b; }
p.stamp { margin: 0 0 8px 0; color: #56606b; font-size: 0.85em; }
ul.days { list-style: none; margin: 0; padding: 0; }
ul.days li { background: #fff; border: 1px solid #d5dbe3; border-radius: 6px; margin: 0 0 6px 0; padding: 8px 10px; display: flex; gap: 10px; }
ul.days li.holiday { background: #fdeeee; border-color: #e7c2c2; }
ul.days li.away { background: #eef4ea; border-color: #c5d8bb; }
.day { flex: 0 0 4.4em; font-weight: bold; }
.day small { display: block; font-weight: normal; color: #56606b; }
.what { flex: 1 1 auto; min-width: 0; overflow-wrap: anywhere; }
.shift { margin: 0 0 4px 0; }
.shift:last-child { margin-bottom: 0; }
.time { color: #24476b; white-space: nowrap; }
.note { color: #56606b; font-size: 0.9em; }
p.none { color: #56606b; font-style: italic; }
a { color: #1d5fa0; }
table.list { border-collapse: collapse; width: 100%; background: #fff; }
table.list th, table.list td { border: 1px solid #d5dbe3; padding: 6px 8px; text-align: left; }
</style>
</head>
<body>
)";

// arg() replaces only a % followed by a digit, so the 100% in the styles stays as it is.
QString head(const QString& title) { return QString::fromUtf8(kHead).arg(esc(title)); }

QString weekday(const QDate& date)
{
    // "Lun", "Mar", ...
    return GetWeekDay(date).left(3);
}

QString timeText(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm")); }

struct Written
{
    QString path;
    QByteArray bytes;
};

// Written only when its content changed: a confirm rewrites the files of the workers it touched, and
// a web server's client that asks again is not told of a change that is none.
Result<void> writeFile(const QString& path, const QByteArray& bytes)
{
    // An empty refusal means that the path may be written.
    if (const QString why = OutputTarget::refusal(path); !why.isEmpty())
        return makeError(ErrorKind::Refused, why);
    // Sizes are compared first, so the old content is read only when it could be equal. A missing
    // file fails to open and goes on to the write.
    if (QFile present(path);
        present.size() == bytes.size() && present.open(QIODevice::ReadOnly) && present.readAll() == bytes)
        return {};
    // QSaveFile collects the bytes in a temporary file beside the target and replaces the target
    // on commit, so a reader meets the old file or the new one, not half of one. An interrupted
    // write can leave that temporary file behind, which publish() clears later.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !SavedFile::write(file, bytes) || !SavedFile::commit(file))
        return makeError(ErrorKind::Io,
            SavedFile::failure(
                file, path, QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(path))),
            file.errorString());
    return {};
}

// Without a valid time, as when none of the cards was found, the line is left out.
QString stampLine(const QDateTime& stamp)
{
    if (!stamp.isValid())
        return {};
    return QStringLiteral("<p class=\"stamp\">Turni registrati il %1 alle %2.</p>\n")
        .arg(shownDate(stamp.date()), stamp.time().toString(QStringLiteral("HH:mm")));
}

QString coordinatorFolder(const QString& token) { return QStringLiteral("coordinatore-") + token; }

} // namespace

// An empty result means that publishing is off. A base whose options record lacks the field counts
// as off too, which is why the definition is asked before the field is read.
QString folderOf(const Record& gmemory)
{
    if (gmemory.isNull() || !gmemory.def() || gmemory.def()->fieldIndex(Field::pubdir) < 0)
        return {};
    return gmemory.trimmed(Field::pubdir);
}

// Returns the reason for refusing the folder, or an empty string when it is accepted. The rules of
// the option itself come first; a base that is not on Postgres has a folder of its own, and the
// choice is then checked against that as well.
QString folderRefusal(const Database& db, const QString& folder)
{
    if (const QString why = GlobalOptionFields::folderRefusal(folder); !why.isEmpty())
        return why;
    if (db.isPostgres())
        return {};
    return OutputTarget::folderRefusal(QDir::fromNativeSeparators(folder), { db.location().folder });
}

// Builds the whole page in memory. A month without a card gets a notice instead of a list, and
// days with neither a shift nor an absence are left out.
QByteArray page(const Worker& worker,
    const QVector<Month>& months,
    const QVector<Absence>& absences,
    const ShiftTimes& times,
    const QDateTime& stamp)
{
    QString h = head(QStringLiteral("Turni di %1").arg(worker.name));
    h += QStringLiteral("<h1>Turni di %1</h1>\n").arg(esc(worker.name));
    h += stampLine(stamp);
    for (const Month& m : months) {
        h += QStringLiteral("<h2>%1</h2>\n").arg(esc(ReportLayouts::period(m.year, m.month)));
        if (!m.found) {
            h += QStringLiteral("<p class=\"none\">La scheda del mese non è ancora pronta.</p>\n");
            continue;
        }
        QString items;
        const QDate first(m.year, m.month, 1);
        for (QDate d = first; d.month() == m.month; d = d.addDays(1)) {
            QString what;
            bool holiday = false;
            for (const WorkerShifts::Shift& s : m.shifts) {
                if (s.date != d)
                    continue;
                // One shift marked as a holiday is enough to mark the day.
                holiday = holiday || s.holiday;
                const ShiftTimes::Period p = times.slotPeriod(s.date, s.organisation, s.column);
                what += QStringLiteral("<div class=\"shift\"><b>%1</b> &middot; %2")
                            .arg(esc(DayArray::slotName(s.column)), esc(s.organisationName));
                // A shift without valid times is still listed, only without its hours. One from
                // 20:00 to 08:00 ends on another date and gets the words for the following day.
                if (p.isValid())
                    what += QStringLiteral("<br><span class=\"time\">dalle %1 alle %2</span>%3")
                                .arg(timeText(p.start),
                                    timeText(p.end),
                                    p.end.date() != p.start.date() ? QStringLiteral(" del giorno dopo") : QString());
                if (!s.note.isEmpty())
                    what += QStringLiteral("<br><span class=\"note\">Nota: %1</span>").arg(esc(s.note));
                what += QStringLiteral("</div>");
            }
            // Only that he is away, never the kind or the note: the page is read by whoever has its
            // address, and a sick leave is nobody else's business.
            QString away;
            for (const Absence& a : absences) {
                if (a.covers(d))
                    away = QStringLiteral("Assenza");
            }
            if (what.isEmpty() && away.isEmpty())
                continue;
            if (!away.isEmpty())
                what = QStringLiteral("<div class=\"shift\"><b>%1</b></div>").arg(esc(away)) + what;
            // The absence itself is one such block, so a count of 1 means an absence and no shift.
            // With a shift beside it the count is 2 or more and the day is coloured as a holiday
            // or not at all. A note cannot disturb the count, because esc() turns its quotation
            // marks into entities.
            const QString kind = !away.isEmpty() && what.count(QStringLiteral("class=\"shift\"")) == 1
                ? QStringLiteral(" class=\"away\"")
                : holiday ? QStringLiteral(" class=\"holiday\"")
                          : QString();
            // The four values go in through a single arg() call: with chained calls, a %1 typed in
            // a note would be taken for a place to fill.
            items += QStringLiteral(
                "<li%1><div class=\"day\">%2<small>%3</small></div><div class=\"what\">%4</div></li>\n")
                         .arg(kind, QString::number(d.day()), esc(weekday(d)), what);
        }
        h += items.isEmpty() ? QStringLiteral("<p class=\"none\">Nessun turno nel mese.</p>\n")
                             : QStringLiteral("<ul class=\"days\">\n%1</ul>\n").arg(items);
    }
    // The link is relative and works because publish() writes the calendar beside the page under
    // the same token.
    h += QStringLiteral("<p><a href=\"%1.ics\">Calendario dei turni per il telefono</a> (questo mese e i due "
                        "seguenti).</p>\n</body>\n</html>\n")
             .arg(worker.token);
    return h.toUtf8();
}

// The links climb one level because this page lies in the coordinator's subfolder, while the
// workers' files lie in the folder above.
QByteArray index(const QVector<Worker>& workers, const QDateTime& stamp)
{
    QString h = head(QStringLiteral("Turni pubblicati"));
    h += QStringLiteral("<h1>Turni pubblicati</h1>\n");
    h += stampLine(stamp);
    h += QStringLiteral("<p class=\"stamp\">Ogni turnista riceve solo l'indirizzo della propria pagina.</p>\n");
    if (workers.isEmpty()) {
        h += QStringLiteral("<p class=\"none\">Nessun turnista nell'anagrafica.</p>\n");
    } else {
        h += QStringLiteral("<table class=\"list\">\n<tr><th>Turnista</th><th>Pagina</th><th>Calendario</th></tr>\n");
        for (const Worker& w : workers)
            h += QStringLiteral("<tr><td>%1</td><td><a href=\"../%2.html\">Pagina</a></td>"
                                "<td><a href=\"../%2.ics\">Calendario</a></td></tr>\n")
                     .arg(esc(w.name), w.token);
        h += QStringLiteral("</table>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

// Returns an untouched Outcome when no folder is set. Otherwise the order matters: the clean-up at
// the end compares the folder with the names written in this run, so it must not start before
// every worker has been handled.
Result<Outcome> publish(Database& db, const Record& gmemory, const QDateTime& now)
{
    Outcome out;
    const QString folder = folderOf(gmemory);
    if (folder.isEmpty())
        return out;
    out.off = false;
    out.folder = QDir::fromNativeSeparators(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (const QString why = folderRefusal(db, folder); !why.isEmpty())
        return makeError(ErrorKind::Refused, why);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.folder))
        return makeError(
            ErrorKind::Io, QStringLiteral("La Cartella di Pubblicazione %1 non si può creare.").arg(shown));
    const QDir dir(out.folder);

    // Who: every worker of the registry, by code.
    auto rows = db.selectAll(Table::employee);
    if (!rows)
        return rows.error();
    QVector<Worker> workers;
    for (const Record& r : rows.value()) {
        const qint64 code = r.integer(Field::codice);
        // Registry rows with a code of zero or less get no token and no files.
        if (code > 0)
            workers.push_back({ code, Assignment::displayName(r.text(Field::tcognome), r.text(Field::tnome)), {} });
    }
    // A fixed order keeps the index the same from run to run, whatever order the base returns the
    // rows in; otherwise writeFile() would see a change.
    std::sort(workers.begin(), workers.end(), [](const Worker& a, const Worker& b) { return a.code < b.code; });
    // The coordinator's token is requested together with the workers' and later names the
    // subfolder of the index.
    QVector<qint64> codes { WorkerTokens::kCoordinator };
    for (const Worker& w : std::as_const(workers))
        codes << w.code;
    auto tokens = WorkerTokens::ensure(db, codes);
    if (!tokens)
        return tokens.error();
    for (Worker& w : workers)
        w.token = tokens.value().value(w.code);

    // What: the cards of this month and the next two, read once for all.
    const QString orga = gmemory.trimmed(Field::orga);
    // The record needs no null check here, since folderOf() gives an empty folder for a null one
    // and publish() has already returned.
    const QString orga01 = gmemory.trimmed(Field::orga01);
    QVector<WorkerShifts::MonthCard> cards;
    // The files say when the shifts they show were last stored, not when they were written: unchanged
    // shifts give unchanged files.
    QDateTime stamp;
    const QDate first(now.date().year(), now.date().month(), 1);
    for (int i = 0; i < kCalendarMonths; ++i) {
        const QDate m = first.addMonths(i);
        auto card = CardStore::readMonth(db, m.year(), m.month());
        if (!card)
            return card.error();
        cards << card.value();
        // Keeps the latest change among the cards found: with cards stored on the 3rd and on the
        // 9th, the stamp is the 9th.
        if (card.value().found && card.value().modify.isValid() && (!stamp.isValid() || card.value().modify > stamp))
            stamp = card.value().modify;
    }
    auto absences = AbsenceArchive::list(db);
    if (!absences)
        return absences.error();
    auto base = BaseIdentity::of(db);
    if (!base)
        return base.error();
    const ShiftTimes times = ShiftTimes::fromOptions(gmemory);

    // The file names of this run; the clean-up below spares them.
    QSet<QString> kept;
    for (const Worker& w : std::as_const(workers)) {
        QVector<WorkerShifts::Shift> all;
        QVector<Month> months;
        for (int i = 0; i < cards.size(); ++i) {
            // The shifts are picked from the card by the worker's display name, while the absences
            // below are picked by code.
            const auto shifts = WorkerShifts::shifts(cards.at(i), orga, orga01, w.name);
            all += shifts;
            if (i < kPageMonths)
                months.push_back({ cards.at(i).year, cards.at(i).month, cards.at(i).found, shifts });
        }
        QVector<Absence> own;
        for (const Absence& a : absences.value()) {
            // Keeps an absence that overlaps the months of the page. With first on 1 March the
            // limit is 1 May: one from 27 February to 2 March stays, one starting on 1 May does
            // not.
            if (a.codice == w.code && a.to >= first && a.from < first.addMonths(kPageMonths))
                own << a;
        }
        // Without a stamp the first of the month at midnight stands in; the current time would
        // make the calendar differ at each run.
        const auto calendar = CalendarExport::build(all,
            times,
            QStringLiteral("Turni - %1").arg(w.name),
            base.value(),
            stamp.isValid() ? stamp : QDateTime(first, QTime(0, 0)));
        const QString ics = w.token + QStringLiteral(".ics");
        const QString html = w.token + QStringLiteral(".html");
        if (auto r = writeFile(dir.filePath(ics), calendar.ics); !r)
            return r.error();
        if (auto r = writeFile(dir.filePath(html), page(w, months, own, times, stamp)); !r)
            return r.error();
        kept << ics << html;
        ++out.workers;
    }
    const QString coordinator = coordinatorFolder(tokens.value().value(WorkerTokens::kCoordinator));
    if (!dir.mkpath(coordinator))
        return makeError(ErrorKind::Io,
            QStringLiteral("La cartella %1 non si può creare.")
                .arg(QDir::toNativeSeparators(dir.filePath(coordinator))));
    out.index = QDir(dir.filePath(coordinator)).filePath(kIndex);
    if (auto r = writeFile(out.index, index(workers, stamp)); !r)
        return r.error();
    // A server that lists a folder without an index page would list every name: it gets an empty one.
    const QString blank = dir.filePath(QStringLiteral("index.html"));
    // An index page already in the folder is left alone, whatever it contains.
    if (!QFileInfo::exists(blank)) {
        if (auto r = writeFile(blank, head(QStringLiteral("Turni")).toUtf8() + "</body>\n</html>\n"); !r)
            return r.error();
    }

    // The files of workers gone from the registry, or of names replaced, go: only names of our own shape.
    static const QRegularExpression ours(QStringLiteral("^([0-9a-f]{32})\\.(ics|html)$"));
    // Lists files and not folders, so the coordinator's subfolder is not considered by either loop
    // below.
    const QStringList present = dir.entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : present) {
        // Deletes only names of 32 lowercase hexadecimal digits ending in .ics or .html that this
        // run did not write. Other files that share the folder, such as turni.html, stay.
        if (kept.contains(name) || !ours.match(name).hasMatch())
            continue;
        // A worker's file that cannot be deleted is an error, because it would go on being served.
        if (!QFile::remove(dir.filePath(name)))
            return makeError(ErrorKind::Io,
                QStringLiteral("Il file %1 di un turnista non più in anagrafica non si può eliminare.")
                    .arg(QDir::toNativeSeparators(dir.filePath(name))));
        ++out.removed;
    }
    // What a station killed while writing left beside its target; a write of another station now
    // running is younger than that.
    static const QRegularExpression cut(QStringLiteral("^([0-9a-f]{32}\\.(ics|html)|index\\.html)\\.[A-Za-z0-9]{6}$"));
    // Both times are taken in UTC, so a change of the local clock does not alter the age of a
    // file.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverSeconds);
    for (const QString& name : present) {
        const QFileInfo fi(dir.filePath(name));
        // The deletion comes last in the condition, so it is tried only on a matching name that is
        // old enough. If it fails, the file is just not counted, and a later run can try again.
        if (cut.match(name).hasMatch() && fi.lastModified().toUTC() < stale && QFile::remove(fi.filePath()))
            ++out.removed;
    }
    return out;
}

// Returns nothing to tell when publishing succeeded or is off. Otherwise the list holds a general
// sentence, saying that the change is stored but not published, and then the reason; the error is
// logged as well.
QStringList publishAfterChange(Database& db, const QDateTime& now)
{
    const QStringList told { QStringLiteral("La modifica è registrata, ma i turni non sono stati pubblicati.") };
    auto options = db.selectAll(Table::gmemory);
    if (!options) {
        logFailure(options.error(), lcReports());
        return told + QStringList { options.message() };
    }
    // An empty options table gives a null record, which folderOf() treats as publishing being off.
    const Record gmemory = options.value().isEmpty() ? Record() : options.value().first();
    if (folderOf(gmemory).isEmpty())
        return {};
    auto r = publish(db, gmemory, now);
    if (r)
        return {};
    logFailure(r.error(), lcReports());
    return told + QStringList { r.message() };
}

} // namespace Publication

#pragma once

#include "archives/AbsenceArchive.h"
#include "common/Result.h"
#include "archives/ShiftTimes.h"
#include "roster/WorkerShifts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

class Database;
class Record;

// The workers' shifts published as static files into the folder of the global options (pubdir), for
// a site's web server to serve: per worker "<name>.ics" (the calendar export of this month and the
// next two) and "<name>.html" (a page of this month and the next for a phone's screen, no scripts,
// nothing from outside), where <name> is the worker's random name (WorkerTokens) and never his own.
// The coordinator's "indice.html", which links them all, lies in "coordinatore-<name>/": at the
// top of the folder it would hand every address to whoever guesses its name. Each file is written
// beside and renamed into place; the files of a worker no longer in the registry, or of a name
// replaced, are removed.
namespace Publication {

inline const QString kIndex = QStringLiteral("indice.html");

struct Outcome
{
    bool off = true; // pubdir empty: nothing was read or written
    QString folder;
    int workers = 0;
    int removed = 0; // files of names no longer in use
    QString index; // the coordinator's page
};

// The folder's field of the global options.
QString folderOf(const Record& gmemory);
// Empty when `folder` may receive the publication: an absolute path, neither the base's folder (of
// `db`, and every folder OutputTarget guards) nor one that holds it, links looked through.
QString folderRefusal(const Database& db, const QString& folder);

// Writes the publication now (`now` gives its months; the files carry the latest save of those
// months' cards, so that unchanged shifts leave unchanged files, which are not written again). With
// pubdir empty it returns at once. A failure names the folder in Italian (ErrorKind::Refused for a
// folder refused, ErrorKind::Io for one that cannot be written); what was written before it stays.
Result<Outcome> publish(Database& db, const Record& gmemory, const QDateTime& now);

// What every change of a card (confirm, generation, plan, deletion, close) and of the registry
// calls once it is stored: publish() with the global options as stored now (a station that began
// before the folder was named publishes too), a failure logged with its cause and given back as the
// Italian lines to tell the user; empty when all went well or the publication is off. It never
// undoes what was stored. With pubdir empty it costs the one read of the options.
QStringList publishAfterChange(Database& db, const QDateTime& now);

// One worker's page and the index, as written; `stamp`: when the shifts were last stored (invalid:
// never).
struct Worker
{
    qint64 code = 0;
    QString name; // as the cards name him
    QString token;
};
struct Month
{
    int year = 0;
    int month = 0;
    bool found = false; // a card exists
    QVector<WorkerShifts::Shift> shifts; // the worker's, in the card's order
};
QByteArray page(const Worker& worker,
    const QVector<Month>& months,
    const QVector<Absence>& absences,
    const ShiftTimes& times,
    const QDateTime& stamp);
QByteArray index(const QVector<Worker>& workers, const QDateTime& stamp);

} // namespace Publication

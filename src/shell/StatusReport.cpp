/*
 * Builds a plain-text picture of the running program and saves it in the developer folder. The
 * text goes section by section: session values, working environment, a fixed list of tables, then
 * the station record when there is one. Building it is separate from writing it, so the text can
 * be had without touching the disk. Information-base paths pass through one helper that decides
 * what may be shown.
 */
#include "shell/StatusReport.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "common/SavedFile.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"
#include "shell/ProgramFolder.h"
#include "shell/Session.h"

#include <QDir>
#include <QSaveFile>

namespace {
QString yesNo(bool b) { return b ? QStringLiteral("sì") : QStringLiteral("no"); }

// A station's ibpath may have been typed with credentials in it; only what may be shown is written.
QString shownPath(const QString& path)
{
    // An empty answer for a path that is not blank means Location had nothing it could show, so a
    // fixed notice stands in its place; the raw path is not written. A blank path stays empty.
    const QString shown = Location::shown(path);
    return shown.isEmpty() && !path.trimmed().isEmpty() ? QStringLiteral("(indirizzo PostgreSQL non valido)") : shown;
}
} // namespace

namespace StatusReport {

QString text(const Session& s)
{
    QStringList out;
    out << QStringLiteral("Stato dell'ambiente di lavoro - %1").arg(shownStamp(Clock::now()));
    out << s.vrelease << QString();
    out << QStringLiteral("[Sessione]");
    out << QStringLiteral("gs_lrp        = %1").arg(s.gs_lrp);
    out << QStringLiteral("gs_logicpath  = %1").arg(s.gs_logicpath);
    out << QStringLiteral("gs_imago      = %1").arg(s.gs_imago);
    out << QStringLiteral("gs_infopath   = %1").arg(shownPath(s.gs_infopath));
    out << QStringLiteral("gs_ibtype     = %1").arg(s.gs_ibtype);
    out << QStringLiteral("gs_isserver   = %1").arg(yesNo(s.gs_isserver));
    out << QStringLiteral("gs_ibcheck    = %1").arg(yesNo(s.gs_ibcheck));
    out << QStringLiteral("gs_anno       = %1").arg(s.gs_anno);
    out << QStringLiteral("gs_manager    = %1").arg(s.gs_manager);
    out << QStringLiteral("gs_username   = %1").arg(s.gs_username);
    out << QStringLiteral("gs_ruolo      = %1").arg(s.gs_ruolo);
    out << QStringLiteral("gs_new/gs_modify/gs_kill = %1/%2/%3")
               .arg(yesNo(s.gs_new()), yesNo(s.gs_modify()), yesNo(s.gs_kill()));
    out << QStringLiteral("em_number     = %1").arg(s.em_number);
    out << QStringLiteral("em_msg        = %1").arg(s.em_msg);
    out << QStringLiteral("livello transazioni = %1").arg(s.transactionLevel());
    out << QString() << QStringLiteral("[Ambiente]");
    const WorkingEnvironment& env = workingEnvironment();
    out << QStringLiteral("formato date  = %1").arg(env.dateFormat);
    out << QStringLiteral("formato ore   = %1").arg(env.timeFormat);
    out << QStringLiteral("decimali      = %1").arg(env.decimals);
    // The setting says whether deleted records are hidden and the report whether they are visible,
    // hence the negation.
    out << QStringLiteral("record eliminati visibili = %1").arg(yesNo(!env.deletedHidden));
    out << QStringLiteral("confronto esatto = %1").arg(yesNo(env.exactComparison));
    out << QString() << QStringLiteral("[Tabelle aperte]");
    for (const QString& name :
        { Table::MEMORY, Table::USERS, Table::gmemory, Table::lmh, Table::monthcrd, Table::employee }) {
        const Cursor* c = s.table(name);
        // A null cursor means the table is not open; it still gets a line, so the report names the
        // whole list each time.
        if (!c) {
            out << QStringLiteral("%1: chiusa").arg(name);
            continue;
        }
        const QString where = c->database() ? c->database()->location().display : QStringLiteral("?");
        // Each single arg() fills the lowest placeholder left: name, count and record number take
        // %1 to %3, and the last call fills %4 to %6 together.
        out << QStringLiteral("%1: %2 righe, record corrente %3, ordine %4, modifiche in sospeso %5, in %6")
                   .arg(name)
                   .arg(c->count())
                   .arg(c->recno())
                   .arg(
                       c->order().isEmpty() ? QStringLiteral("(naturale)") : c->order(), yesNo(c->isModified()), where);
    }
    // At end of table there is no station record to read, and the section is left out with its
    // heading.
    if (const Cursor* m = s.table(Table::MEMORY); m && !m->eof()) {
        out << QString() << QStringLiteral("[Stazione di lavoro]");
        for (const QString& f : { Field::ibpath,
                 Field::ibbackup,
                 Field::wsname,
                 Field::gsanno,
                 Field::garbage,
                 Field::manager,
                 Field::uname,
                 Field::uprofile }) {
            QString v = m->value(f).toString().trimmed();
            // This is the address as stored in the record, read apart from gs_infopath above, so
            // it needs the same filter before it is written.
            if (f == Field::ibpath)
                v = shownPath(v);
            out << QStringLiteral("%1 = %2").arg(f, v);
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

Result<QString> write(const Session& session)
{
    const QString folder = ProgramFolder::developerFolder(session.programFolder());
    // mkpath also succeeds when the folder already exists, so only a real failure stops here.
    if (!QDir().mkpath(folder))
        return makeError(
            ErrorKind::Io, QStringLiteral("Impossibile creare la cartella %1").arg(QDir::toNativeSeparators(folder)));
    const QString file = QDir(folder).filePath(QStringLiteral("infobase.txt"));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // that leaves an earlier report as it was. Text mode turns each newline into the platform's
    // line ending.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile scrivere %1").arg(QDir::toNativeSeparators(file)),
            out.errorString());
    // The commit is tried only after the whole text was written; either failure gives the same
    // kind of error, with the detail taken from `out`.
    if (!SavedFile::write(out, text(session).toUtf8()) || !SavedFile::commit(out))
        return makeError(ErrorKind::Io,
            SavedFile::failure(
                out, file, QStringLiteral("Impossibile scrivere %1").arg(QDir::toNativeSeparators(file))),
            out.errorString());
    return QDir::toNativeSeparators(file);
}

} // namespace StatusReport

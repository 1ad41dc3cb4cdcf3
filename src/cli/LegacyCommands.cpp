/*
 * Moves archives between the information base and a folder of files in the earlier version's
 * format, in both directions, for the administrator alone. Importing has two separate parts: first
 * the archives, then, if a station file was named, the settings of this station. The second part
 * runs only after the first was stored, and nothing here takes the archives back if it fails.
 */
#include "cli/LegacyCommands.h"

#include "cli/CliSession.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "shell/LegacySite.h"
#include "shell/Setup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// This station's settings from an earlier station's MEMORY.DBF. A folder that does not exist here
// keeps this station's own: the base is the one named with --infobase (or the one in use).
int importStation(CliContext& ctx, const QString& file)
{
    // The old file is read before the station's database is opened, so an unreadable file changes
    // nothing.
    auto values = LegacySite::readStation(file);
    if (!values)
        return ctx.fail(values.error());
    auto station = Database::openStation(ctx.programFolder, QStringLiteral("legacy-station"));
    if (!station)
        return ctx.fail(station.error());
    Database& db = *station.value();
    auto rows = db.selectAll(Table::MEMORY);
    // A failed read and an empty table both end here, each with its own error; past this point
    // rows->first() has a row to return.
    if (!rows || rows->isEmpty())
        return ctx.fail(
            rows ? makeError(ErrorKind::NotFound, QStringLiteral("La tabella della stazione è vuota.")) : rows.error());
    Record rec = rows->first();
    const TableDef& def = *rec.def();
    QVector<int> fields;
    // Sets the value and notes its field index together. The update writes the noted fields, so a
    // setting that is skipped below keeps this station's own value.
    auto set = [&](const QString& f, const QVariant& v) {
        rec.setValue(f, v);
        fields << def.fieldIndex(f);
    };
    const QString oldBase
        = Location::isPostgresUri(values->ibpath) ? values->ibpath : Location::folderPath(values->ibpath);
    // A PostgreSQL address counts as usable without a connection being tried, while a folder has
    // to exist on this station. An empty path is never usable.
    const bool baseHere
        = !values->ibpath.isEmpty() && (Location::isPostgresUri(values->ibpath) || QFileInfo(oldBase).isDir());
    if (!ctx.has(QStringLiteral("--infobase")) && !baseHere)
        ctx.out << QStringLiteral("La cartella della base di informazioni \"%1\" non esiste su questa stazione: "
                                  "resta quella già indicata (cambiarla con brivo-cli station --infobase).")
                       .arg(values->ibpath)
                << Qt::endl;
    // The backup folder is taken over if it exists here; otherwise the user is told. An empty one
    // is passed over without a message.
    if (!values->ibbackup.isEmpty() && QFileInfo(Location::folderPath(values->ibbackup)).isDir())
        set(Field::ibbackup, Location::folderPath(values->ibbackup));
    else if (!values->ibbackup.isEmpty())
        ctx.out << QStringLiteral(
            "La cartella della copia di riserva \"%1\" non esiste su questa stazione: resta quella già indicata.")
                       .arg(values->ibbackup)
                << Qt::endl;
    set(Field::wsname, values->wsname);
    // Zero or less is not taken over, so the station's present value stays.
    if (values->gsanno > 0)
        set(Field::gsanno, values->gsanno);
    set(Field::uname, values->uname);
    set(Field::uprofile, values->uprofile);
    if (auto r = db.beginWrite(); !r)
        return ctx.fail(r.error());
    // The row version read earlier goes along with the update. If the row changed in between, no
    // row is updated and the count of 0 is reported as a conflict.
    auto n = db.updateRow(def, rec.id(), rec.rowVersion(), fields, rec);
    if (!n || *n != 1) {
        // Needed on both paths, error and conflict, to end the write begun above.
        db.rollbackWrite();
        return ctx.fail(n
                ? makeError(ErrorKind::Conflict, QStringLiteral("La tabella della stazione è cambiata nel frattempo."))
                : n.error());
    }
    if (auto r = db.commitWrite(); !r)
        return ctx.fail(r.error());
    // A base named on the command line wins over the one in the old file; if neither can be used,
    // the present one stays. The station row is already committed, so a failure from here on
    // leaves the other settings stored.
    if (ctx.has(QStringLiteral("--infobase"))) {
        auto shown = Setup::useInfoBase(ctx.programFolder, ctx.take(QStringLiteral("--infobase")));
        if (!shown)
            return ctx.fail(shown.error());
    } else if (baseHere) {
        auto shown = Setup::useInfoBase(ctx.programFolder, values->ibpath);
        if (!shown)
            return ctx.fail(shown.error());
    }
    ctx.out << QStringLiteral("Impostazioni della stazione importate da %1.").arg(QFileInfo(file).fileName())
            << Qt::endl;
    return 0;
}

} // namespace

int cmdImportLegacy(CliContext& ctx)
{
    // The base named with --infobase is also the one this session opens, so the archives go into
    // it.
    auto opened = openCliSession(ctx, CliUse::Writes, std::nullopt, ctx.take(QStringLiteral("--infobase")));
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    if (auto r = requireAdministrator(session); !r)
        return ctx.fail(r.error());
    LegacySite::ImportOptions options;
    options.replace = ctx.has(QStringLiteral("--replace"));
    auto report = LegacySite::importFolder(*session.infoBase(), ctx.args.value(0), options);
    // A base that already holds data is recognised by its message. The error is copied so that a
    // hint on --replace, which makes sense on the command line only, can be added to it.
    if (!report && report.message() == LegacySite::kNotEmpty) {
        Error said = report.error();
        said.message += QStringLiteral(" Per sostituirli con quelli della versione precedente usare --replace.");
        return ctx.fail(said);
    }
    if (!report)
        return ctx.fail(report.error());
    // The same report goes to the output when the import was stored and to the error stream when
    // it was not; in that case the command returns 1 and the station is left alone.
    for (const QString& line : report->lines())
        (report->stored ? ctx.out : ctx.err) << line << Qt::endl;
    if (!report->stored)
        return 1;
    const QString station = ctx.take(QStringLiteral("--station"));
    return station.isEmpty() ? 0 : importStation(ctx, station);
}

int cmdExportLegacy(CliContext& ctx)
{
    auto opened = openCliSession(ctx, CliUse::ReadsOnly);
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    // The files carry every user's password hash: only the administrator writes them out.
    if (auto r = requireAdministrator(session); !r)
        return ctx.fail(r.error());
    auto written = LegacySite::exportFolder(*session.infoBase(), ctx.args.value(0));
    if (!written)
        return ctx.fail(written.error());
    for (const QString& f : written.value())
        ctx.out << QDir::toNativeSeparators(f) << Qt::endl;
    return 0;
}

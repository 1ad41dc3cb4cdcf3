#include "cli/ArchiveCommands.h"

#include "archives/AbsenceArchive.h"
#include "archives/EmployeeRegistry.h"
#include "archives/HolidayArchive.h"
#include "archives/HolidayYears.h"
#include "archives/WeeklyPattern.h"
#include "cli/CliSession.h"
#include "common/TextTable.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "roster/Assignment.h"

namespace {

// Quotes a value only when it holds a comma, a quote or a line break. Inner quotes are doubled
// before the outer ones are added, or the outer ones would be doubled too: Festa, "locale" becomes
// "Festa, ""locale""".
QString csvField(const QString& value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int listHolidays(CliContext& ctx, Session& session, HolidayArchive& archive)
{
    QDate from, to;
    if (ctx.options.contains(QStringLiteral("--year"))) {
        bool ok = false;
        const int year = ctx.options.value(QStringLiteral("--year")).toInt(&ok);
        if (!ok || year < 1 || year > 9999)
            return ctx.usage(QStringLiteral("Anno non valido: indicare un anno da 1 a 9999."));
        from = QDate(year, 1, 1);
        to = QDate(year, 12, 31);
    }
    auto everyYear = HolidayYears::everyYearDates(*session.infoBase(), from, to);
    if (!everyYear)
        return ctx.fail(everyYear.error());
    if (auto r = archive.orderBy(Field::hdate); !r)
        return ctx.fail(r.error());
    const bool csv = ctx.value(QStringLiteral("--format"), QStringLiteral("text")).toLower() == QLatin1String("csv");
    if (csv)
        ctx.out << "Data,Descrizione,Ogni anno" << Qt::endl;
    for (const Record& r : archive.rows()) {
        const QDate date = r.date(Field::hdate);
        if (from.isValid() && (date < from || date > to))
            continue;
        const bool every = everyYear->contains(date);
        const QString desc = r.trimmed(Field::hdesc);
        if (csv) {
            ctx.out << HolidayArchive::dateText(date) << ',' << csvField(desc) << ','
                    << (every ? QStringLiteral("sì") : QStringLiteral("no")) << Qt::endl;
            continue;
        }
        QString line = HolidayArchive::dateText(date) + QStringLiteral("  ") + desc;
        if (every)
            line += QStringLiteral("  (ogni anno)");
        ctx.out << line.trimmed() << Qt::endl;
    }
    return 0;
}

} // namespace

int cmdEmployee(CliContext& ctx)
{
    const QString format = ctx.value(QStringLiteral("--format"), QStringLiteral("text"));
    auto session = openCliSession(ctx, CliUse::ReadsOnly);
    if (!session)
        return ctx.fail(session.error());

    EmployeeRegistry registry(*session.value()->table(Table::employee));
    auto workers = registry.byCode();
    if (!workers)
        return ctx.fail(workers.error());

    QStringList header { Field::codice, Field::tcognome, Field::tnome, Field::escludi };
    header << WeeklyPattern::fields();
    QVector<QStringList> table;
    for (const Record& r : std::as_const(workers.value())) {
        QStringList row { QString::number(r.integer(Field::codice)),
            r.trimmed(Field::tcognome),
            r.trimmed(Field::tnome),
            QString::number(r.integer(Field::escludi)) };
        for (const QString& f : WeeklyPattern::fields())
            row << r.trimmed(f);
        table << row;
    }

    if (format == QLatin1String("csv")) {
        ctx.out << header.join(QLatin1Char(',')) << Qt::endl;
        for (const QStringList& row : std::as_const(table)) {
            QStringList cells;
            for (const QString& c : row)
                cells << csvField(c);
            ctx.out << cells.join(QLatin1Char(',')) << Qt::endl;
        }
        return 0;
    }
    // Text: aligned columns; a day without a fixed shift shows "-" so that the columns stay readable.
    for (QStringList& row : table) {
        for (int i = 4; i < row.size(); ++i) {
            if (row.at(i).isEmpty())
                row[i] = QStringLiteral("-");
        }
    }
    QVector<TextTable::Column> columns(header.size());
    columns[0].align = TextTable::Align::Right;
    TextTable text(columns);
    text.add(header);
    for (const QStringList& row : std::as_const(table))
        text.add(row);
    ctx.out << text.text();
    ctx.out.flush();
    return 0;
}

int cmdHoliday(CliContext& ctx)
{
    const QString& action = ctx.action;
    auto opened = openCliSession(ctx, action == QLatin1String("list") ? CliUse::ReadsOnly : CliUse::Writes);
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    HolidayArchive archive(*session.table(Table::lmh));

    if (action == QLatin1String("list"))
        return listHolidays(ctx, session, archive);

    if (action == QLatin1String("national")) {
        if (auto r = requireRight(session, 1); !r)
            return ctx.fail(r.error());
        const int year = ctx.args.takeFirst().toInt(); // checked with the command line
        auto added = HolidayYears::addNational(*session.infoBase(), year);
        if (!added)
            return ctx.fail(added.error());
        ctx.out << QStringLiteral("Festività nazionali del %1: %2 aggiunte.").arg(year).arg(added.value()) << Qt::endl;
        return 0;
    }

    const QDate date = HolidayArchive::parseDate(ctx.args.takeFirst()); // checked with the command line

    if (action == QLatin1String("add")) {
        if (auto r = requireRight(session, 1); !r)
            return ctx.fail(r.error());
        const QString description = ctx.args.join(QLatin1Char(' '));
        const bool everyYear = ctx.options.contains(QStringLiteral("--every-year"));
        if (auto r = archive.add(date, description, everyYear); !r)
            return ctx.fail(r.error());
        if (everyYear) {
            ctx.out << QStringLiteral("Festività del %1 aggiunta, ogni anno.").arg(HolidayArchive::dateText(date))
                    << Qt::endl;
            return 0;
        }
        ctx.out << QStringLiteral("Festività del %1 aggiunta.").arg(HolidayArchive::dateText(date)) << Qt::endl;
        return 0;
    }
    if (auto r = requireRight(session, 3); !r)
        return ctx.fail(r.error());
    // A holiday that comes back every year goes on the year after unless told to end.
    const bool ends = ctx.options.contains(QStringLiteral("--end-every-year"));
    const QString shown = HolidayArchive::dateText(date);
    auto marked = HolidayYears::everyYearDates(*session.infoBase(), date, date);
    if (!marked)
        return ctx.fail(marked.error());
    auto removed = archive.remove(date, ends ? HolidayArchive::Recurrence::Ends : HolidayArchive::Recurrence::MovesOn);
    if (!removed)
        return ctx.fail(removed.error());
    if (removed.value().isValid())
        ctx.out << QStringLiteral("Festività del %1 eliminata; torna ogni anno dal %2 (--end-every-year la termina).")
                       .arg(shown, HolidayArchive::dateText(removed.value()))
                << Qt::endl;
    else if (marked.value().contains(date))
        ctx.out << QStringLiteral("Festività del %1 eliminata; non torna più ogni anno.").arg(shown) << Qt::endl;
    else
        ctx.out << QStringLiteral("Festività del %1 eliminata.").arg(shown) << Qt::endl;
    return 0;
}

int cmdAbsence(CliContext& ctx)
{
    const QString& action = ctx.action;
    auto opened = openCliSession(ctx, action == QLatin1String("list") ? CliUse::ReadsOnly : CliUse::Writes);
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    Database& db = *session.infoBase();
    const qint64 code = ctx.args.isEmpty() ? 0 : ctx.args.takeFirst().toLongLong(); // checked with the line

    // The workers by code, so that a listing names them and a command names a worker that exists.
    QHash<qint64, QString> names;
    for (const Record& r : session.table(Table::employee)->rows())
        names.insert(r.integer(Field::codice), Assignment::displayName(r.text(Field::tcognome), r.text(Field::tnome)));
    if (code > 0 && !names.contains(code))
        return ctx.fail(makeError(ErrorKind::NotFound, QStringLiteral("Turnista %1 non presente.").arg(code)));

    if (action == QLatin1String("list")) {
        auto stored = AbsenceArchive::list(db, code);
        if (!stored)
            return ctx.fail(stored.error());
        TextTable text({ { TextTable::Align::Right, 4 },
            { TextTable::Align::Left, 24 },
            {},
            {},
            { TextTable::Align::Left, 21 },
            {} });
        for (const Absence& a : stored.value())
            text.add({ QString::number(a.codice),
                names.value(a.codice),
                shownDate(a.from),
                shownDate(a.to),
                a.kind,
                a.note.trimmed() });
        ctx.out << text.text();
        ctx.out.flush();
        return 0;
    }

    Cursor& absence = *session.table(Table::absence);
    const QDate from = HolidayArchive::parseDate(ctx.args.takeFirst());
    if (action == QLatin1String("add")) {
        if (auto r = requireRight(session, 1); !r)
            return ctx.fail(r.error());
        Absence period;
        period.codice = code;
        period.from = from;
        period.to = HolidayArchive::parseDate(ctx.args.takeFirst());
        period.kind = ctx.args.takeFirst();
        period.note = ctx.args.join(QLatin1Char(' '));
        if (auto r = AbsenceArchive::save(absence, period); !r)
            return ctx.fail(r.error());
        // Stored as typed, but a year far off is said: it is more often a slip than a plan.
        const int workYear = session.gs_anno > 0 ? session.gs_anno : Clock::today().year();
        if (const QDate far = AbsenceArchive::farEnd(period, workYear); far.isValid())
            ctx.err << QStringLiteral("Attenzione: %1").arg(AbsenceArchive::farText(far, workYear)) << Qt::endl;
        period.kind = AbsenceArchive::kindOf(period.kind);
        ctx.out << QStringLiteral("Assenza di %1 registrata: %2.").arg(names.value(code), period.describe())
                << Qt::endl;
        return 0;
    }
    if (auto r = requireRight(session, 3); !r)
        return ctx.fail(r.error());
    if (auto r = AbsenceArchive::remove(absence, code, from); !r)
        return ctx.fail(r.error());
    ctx.out << QStringLiteral("Assenza di %1 dal %2 eliminata.").arg(names.value(code), shownDate(from)) << Qt::endl;
    return 0;
}

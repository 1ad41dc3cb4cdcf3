/*
 * Lists, adds and deletes the wishes of workers. The actions share the start: open the session,
 * take the worker code, load the names and check the code. The listing returns before a date is
 * read, while the other two parse the date and then ask for their own right. What is neither list
 * nor add reaches the deletion at the end, so a new action needs its branch before that.
 */
#include "cli/WishCommands.h"

#include "archives/HolidayArchive.h"
#include "archives/WishArchive.h"
#include "cli/CliSession.h"
#include "common/TextTable.h"
#include "common/Dates.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "roster/Assignment.h"

int cmdWish(CliContext& ctx)
{
    const QString& action = ctx.action;
    auto opened = openCliSession(ctx);
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    Database& db = *session.infoBase();
    // No argument gives 0, which skips the check for a known worker and goes to the listing as it
    // is. Taking the code off the list leaves the date as the next argument.
    const qint64 code = ctx.args.isEmpty() ? 0 : ctx.args.takeFirst().toLongLong();

    // One map serves the check of the code, the name column of the listing and the closing
    // messages.
    QHash<qint64, QString> names;
    for (const Record& r : session.table(Table::employee)->rows())
        names.insert(r.integer(Field::codice), Assignment::displayName(r.text(Field::tcognome), r.text(Field::tnome)));
    if (code > 0 && !names.contains(code))
        return ctx.fail(makeError(ErrorKind::NotFound, QStringLiteral("Turnista %1 non presente.").arg(code)));

    if (action == QLatin1String("list")) {
        auto stored = WishArchive::list(db, code);
        if (!stored)
            return ctx.fail(stored.error());
        TextTable text(
            { { TextTable::Align::Right, 4 }, { TextTable::Align::Left, 24 }, {}, { TextTable::Align::Left, 21 }, {} });
        // A wish whose worker has no employee row is still listed, with an empty name.
        for (const Wish& w : stored.value())
            text.add({ QString::number(w.codice), names.value(w.codice), shownDate(w.day), w.kind, w.note });
        ctx.out << text.text();
        ctx.out.flush();
        return 0;
    }
    const QDate day = HolidayArchive::parseDate(ctx.args.takeFirst());
    if (!day.isValid())
        return ctx.usage(QStringLiteral("Data non valida."));
    if (action == QLatin1String("add")) {
        if (auto r = requireRight(session, 1); !r)
            return ctx.fail(r.error());
        Wish w;
        w.codice = code;
        w.day = day;
        w.kind = ctx.args.takeFirst();
        // Code, date and wish are already taken off, so the words left form the note: "solo" and
        // "mattina" become "solo mattina".
        w.note = ctx.args.join(QLatin1Char(' '));
        if (auto r = WishArchive::add(db, w); !r)
            return ctx.fail(r.error());
        ctx.out << QStringLiteral("Desiderio di %1 registrato: %2 il %3.")
                       .arg(names.value(code), WishArchive::kindOf(w.kind), shownDate(day))
                << Qt::endl;
        return 0;
    }
    // Deleting asks for a different right than adding, 3 instead of 1, and the listing asks for
    // none here.
    if (auto r = requireRight(session, 3); !r)
        return ctx.fail(r.error());
    if (auto r = WishArchive::remove(db, code, day); !r)
        return ctx.fail(r.error());
    ctx.out << QStringLiteral("Desiderio di %1 del %2 eliminato.").arg(names.value(code), shownDate(day)) << Qt::endl;
    return 0;
}

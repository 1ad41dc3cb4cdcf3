/*
 * Lists the users, lets the administrator reset a user's password and lets a user change the own
 * one. Both password commands take the same path: open the session, get the new password twice,
 * refuse it when blank or different, find the user's record and pass its id to UserAccounts. The
 * users table is set to table order before it is read, since the lookup depends on which record of
 * a code comes first.
 */
#include "cli/UserCommands.h"

#include "access/Authentication.h"
#include "access/Passwords.h"
#include "access/UserAccounts.h"
#include "cli/CliSession.h"
#include "common/TextTable.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Log.h"
#include "infobase/Cursor.h"

namespace {

QString day(const Record& r, const QString& field) { return shownDate(r.date(field)); }

int userList(CliContext& ctx)
{
    auto session = openCliSession(ctx, CliUse::ReadsOnly);
    if (!session)
        return ctx.fail(session.error());
    if (auto r = requireAdministrator(*session.value()); !r)
        return ctx.fail(r.error());
    Cursor* users = session.value()->table(Table::USERS);
    logIfFailed(users->setOrder({}), lcCli()); // table order, as the users form lists them
    const TextTable::Align left = TextTable::Align::Left;
    // Column formats, headings and row cells match by position, eight of each: a new column has to
    // go into all three at the same place.
    TextTable text(
        { { left, 16 }, { left, 20 }, { left, 10 }, { left, 10 }, { left, 10 }, { left, 7 }, { left, 13 }, {} });
    text.add({ QStringLiteral("Profile"),
        QStringLiteral("Codice Utente"),
        QStringLiteral("Sigla"),
        QStringLiteral("Val. Dal"),
        QStringLiteral("Val. Al"),
        QStringLiteral("Diritti"),
        QStringLiteral("Chiave"),
        QStringLiteral("Nome Utente") });
    // Only the first six characters of the rights are shown, which fit the column of 7.
    for (const Record& r : users->rows())
        text.add({ r.trimmed(Field::uprofile),
            r.trimmed(Field::uname),
            r.trimmed(Field::sigla),
            day(r, Field::vdal),
            day(r, Field::val),
            r.text(Field::urights).left(6),
            Passwords::stateText(r),
            r.trimmed(Field::luname) });
    ctx.out << text.text();
    ctx.out.flush();
    return 0;
}

// The new password typed twice: the first two lines of the file (one line counts as typed
// twice), or two prompts.
bool newPassword(CliContext& ctx, const QString& file, QString& first, QString& second)
{
    // When this returns false the failure has already gone through ctx.fail, so the callers just
    // return 1 and add no message.
    if (file.isEmpty()) {
        // The pointers let one loop fill both results in prompt order; a failure at either prompt
        // ends it at once. The prompts go to ctx.err, apart from the command's output.
        for (auto [prompt, out] : { std::pair { QStringLiteral("Nuova Chiave di Accesso: "), &first },
                 std::pair { QStringLiteral("Ridigita Chiave: "), &second } }) {
            auto typed = CliInput::promptPassword(prompt, ctx.err);
            if (!typed) {
                ctx.fail(typed.error());
                return false;
            }
            *out = typed.value();
        }
        return true;
    }
    QStringList lines;
    QString error;
    if (!CliInput::readPasswordLines(file, 2, lines, error)) {
        ctx.fail(error);
        return false;
    }
    // value(0) gives an empty string when there is no line, and the callers then refuse it as
    // blank. With the single line "abc" both results are "abc" and the comparison passes; with
    // "abc" and "abd" the callers refuse the pair.
    first = lines.value(0);
    second = lines.size() > 1 ? lines.at(1) : first;
    return true;
}

// The administrator gives a user a new password, which the user changes at the next login: the way
// back for a record that still holds the older digest, or a forgotten password.
int userReset(CliContext& ctx)
{
    // The code is trimmed and put in capitals before the lookup: " rossi " becomes "ROSSI". A
    // missing argument gives an empty code.
    const QString target = ctx.args.value(0).trimmed().toUpper();
    const QString newFile = ctx.take(QStringLiteral("--new-password-file"));
    auto session = openCliSession(ctx);
    if (!session)
        return ctx.fail(session.error());
    if (auto r = requireAdministrator(*session.value()); !r)
        return ctx.fail(r.error());
    QString first, second;
    // Asked only after the administrator check, so nobody else gets as far as the prompts.
    if (!newPassword(ctx, newFile, first, second))
        return 1;
    if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
        return ctx.fail(QStringLiteral("Campo/i della parola chiave non specificato !!!"));
    // Outer spaces do not count here: "abc " and "abc" pass as equal.
    if (first.trimmed() != second.trimmed())
        return ctx.fail(QStringLiteral("Chiavi di Accesso Diverse !"));
    Cursor* users = session.value()->table(Table::USERS);
    logIfFailed(users->setOrder({}), lcCli()); // the record the login tries: the first of that code in table order
    const QVector<Record> rows = users->rows();
    // The result is an index into this same rows vector, negative when the code is not found; the
    // record id below must come from the same vector.
    const int i = Authentication::findUser(rows, target);
    if (i < 0)
        return ctx.fail(QStringLiteral("Utente Autorizzato non presente !"));
    // Only an Invalid error is shown in its own words; the other kinds get the common failure
    // lines, joined into one.
    if (auto r = UserAccounts::resetPassword(*users, rows.at(i).id(), first, Clock::now()); !r)
        return ctx.fail(
            r.kind() == ErrorKind::Invalid ? r.message() : UserAccounts::commitFailureLines().join(QLatin1Char(' ')));
    ctx.out << QStringLiteral("Chiave di Accesso impostata per l'utente %1: va cambiata al primo accesso.")
                   .arg(rows.at(i).trimmed(Field::uname))
            << Qt::endl;
    return 0;
}

} // namespace

// Chooses by the action word; one that is neither list nor reset ends as a usage error.
int cmdUser(CliContext& ctx)
{
    if (ctx.action == QLatin1String("list"))
        return userList(ctx);
    if (ctx.action == QLatin1String("reset"))
        return userReset(ctx);
    return ctx.usage(QStringLiteral("Operazione sconosciuta: %1").arg(ctx.action));
}

int cmdPasswd(CliContext& ctx)
{
    // Kept for the lookup after the login, which finds the record to change by this code.
    const QString code = ctx.take(QStringLiteral("--user"));
    const QString newFile = ctx.take(QStringLiteral("--new-password-file"));
    // The one command a user accepted by the older digest may run: it gives him a new password.
    auto session = openCliSession(ctx, CliUse::ChangesOwnPassword);
    if (!session)
        return ctx.fail(session.error());
    QString first, second;
    // The session is already open here, so a failed login ends the command before a new password
    // is asked.
    if (!newPassword(ctx, newFile, first, second))
        return 1;
    if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
        return ctx.fail(QStringLiteral("Campo/i della parola chiave non specificato !!!"));
    if (first.trimmed() != second.trimmed())
        return ctx.fail(QStringLiteral("Chiavi di Accesso Diverse !"));
    Cursor* users = session.value()->table(Table::USERS);
    logIfFailed(users->setOrder({}), lcCli()); // the record the login matched: the first of that code in table order
    const QVector<Record> rows = users->rows();
    const int i = Authentication::findUser(rows, code);
    if (i < 0)
        return ctx.fail(QStringLiteral("Nome Utente Errato !!!"));
    // Unlike the reset, each failure here gets the common lines, whatever its kind.
    if (auto r = UserAccounts::setPassword(*users, rows.at(i).id(), first, Clock::now()); !r)
        return ctx.fail(UserAccounts::commitFailureLines().join(QLatin1Char(' ')));
    ctx.out << QStringLiteral("Chiave di Accesso modificata per l'utente %1.").arg(rows.at(i).trimmed(Field::uname))
            << Qt::endl;
    return 0;
}

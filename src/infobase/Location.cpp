/*
 * Turns the typed place of a database into a Location, either a SQLite file in a folder or a
 * PostgreSQL address, and decides what of it may be shown. isPostgresUri makes that choice for the
 * other methods, so a folder never goes through the URI checks. fromIbpath asks containsPassword
 * before it fills in any field, and its error texts leave parameter values out. shown relies on
 * the same test, but strips the secrets instead of refusing the address.
 */
#include "infobase/Location.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

bool Location::isPostgresUri(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString Location::folderPath(const QString& typed)
{
    QString p = typed.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size test keeps a lone "/" as the root: "/x//" loses two slashes and becomes "/x", while
    // "/" stays as it is.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return QDir::cleanPath(p);
}

namespace {

const QString kNoPassword = QStringLiteral("La password del server non va scritta nel percorso: va nel file .pgpass "
                                           "dell'utente.");

// Parameters that carry a secret, or name the file that holds them: libpq's own files
// (~/.pgpass, PGPASSFILE) keep them per user, never the address the stations share.
bool isPasswordKey(const QString& key)
{
    // Blanks around the name and its case are ignored, so "PassFile" counts as a secret just like
    // "passfile".
    const QString k = key.trimmed();
    for (const char* secret : { "password", "sslpassword", "passfile" }) {
        if (k.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A value that libpq's "key=value" list takes as it stands: no blanks, quotes, backslashes or ';'.
bool plainValue(const QString& value)
{
    for (QChar c : value) {
        if (c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\') || c == QLatin1Char(';'))
            return false;
    }
    // An empty value is refused too, so "sslmode=" makes fromIbpath fail instead of passing on a
    // parameter without a value.
    return !value.isEmpty();
}

bool plainKey(const QString& key)
{
    if (key.isEmpty())
        return false;
    for (QChar c : key) {
        // isLetterOrNumber also accepts letters such as "è"; the limit of 128 is what keeps a key
        // to ASCII.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

} // namespace

bool Location::containsPassword(const QString& text)
{
    if (!isPostgresUri(text))
        return false;
    const QString t = text.trimmed();
    const QUrl url(t, QUrl::TolerantMode);
    if (!url.password().isEmpty())
        return true;
    // Read by hand as well: a URI that QUrl cannot parse may still hold "user:secret@".
    const int scheme = t.indexOf(QLatin1String("://"));
    QString authority = t.mid(scheme + 3);
    for (QChar end : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
        if (const int i = authority.indexOf(end); i >= 0)
            authority.truncate(i);
    }
    // Only a colon before the last "@" means a password: "anna:pw@host:5432" is caught, while in
    // "anna@host:5432" the colon belongs to the port.
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0 && authority.left(at).contains(QLatin1Char(':')))
        return true;
    const int q = t.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        // Names are compared after decoding, so "pass%77ord=x" is recognised as "password".
        const QUrlQuery query(t.mid(q + 1));
        for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
            if (isPasswordKey(item.first))
                return true;
        }
    }
    return false;
}

QString Location::shown(const QString& text)
{
    if (!isPostgresUri(text))
        return text;
    if (containsPassword(text)) {
        QUrl url(text.trimmed(), QUrl::StrictMode);
        if (!url.isValid())
            return {};
        url.setPassword(QString());
        QUrlQuery query(url);
        // queryItems returns a list of its own, so removing items from the query inside the loop
        // does not disturb the iteration.
        for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
            if (isPasswordKey(item.first))
                query.removeAllQueryItems(item.first);
        }
        url.setQuery(query);
        return url.toString();
    }
    return QUrl(text.trimmed(), QUrl::StrictMode).isValid() ? text.trimmed() : QString();
}

Result<Location> Location::fromIbpath(const QString& ibpath, const QString& programFolder)
{
    const QString trimmed = ibpath.trimmed();
    Location loc;
    if (isPostgresUri(trimmed)) {
        // Checked before anything else, and never with the text in the message or its cause.
        if (containsPassword(trimmed))
            return makeError(ErrorKind::Invalid, kNoPassword);
        // A fragment means nothing to libpq, and what follows it could hide anything.
        if (trimmed.contains(QLatin1Char('#')))
            return makeError(ErrorKind::Invalid,
                QStringLiteral("Indirizzo PostgreSQL non valido: il carattere # non è ammesso "
                               "(postgresql://utente@host:porta/base)."));
        const QUrl url(trimmed, QUrl::StrictMode);
        // The path includes its leading slash, so a size below 2 means that no database is named:
        // "" and "/" are refused, "/base" passes and gives "base" below.
        if (!url.isValid() || url.path().size() < 2)
            return makeError(ErrorKind::Invalid,
                QStringLiteral("Indirizzo PostgreSQL non valido: usare postgresql://utente@host:porta/base"));
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // The message repeats the key only when it is plain, and never the value, since either
            // could hold text that must not be shown.
            if (!plainKey(key) || !plainValue(value))
                return makeError(ErrorKind::Invalid,
                    QStringLiteral("Parametro di connessione non valido nell'indirizzo PostgreSQL: %1")
                        .arg(plainKey(key) ? key : QStringLiteral("?")));
            loc.options << key + QLatin1Char('=') + value;
        }
        loc.kind = Kind::Postgres;
        loc.host = url.host();
        // -1 stands for an address without a port, the same as the field's default.
        loc.port = url.port(-1);
        loc.user = url.userName();
        loc.database = url.path().mid(1);
        loc.display = url.toString();
        return loc;
    }
    // From here kind keeps its default, Sqlite, and the server fields stay blank. Nothing here
    // checks that the folder or the file exists.
    loc.folder = folderPath(trimmed.isEmpty() ? programFolder : trimmed);
    loc.file = QDir(loc.folder).filePath(QLatin1String(kInfoBaseFile));
    loc.display = QDir::toNativeSeparators(loc.folder);
    return loc;
}

Location Location::station(const QString& programFolder)
{
    Location loc;
    loc.folder = folderPath(programFolder);
    loc.file = QDir(loc.folder).filePath(QLatin1String(kStationFile));
    loc.display = QDir::toNativeSeparators(loc.file);
    return loc;
}

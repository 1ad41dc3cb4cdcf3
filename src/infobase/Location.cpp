#include "infobase/Location.h"

#include <QDir>
#include <QUrl>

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
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return QDir::cleanPath(p);
}

Result<Location> Location::fromIbpath(const QString& ibpath, const QString& programFolder)
{
    const QString trimmed = ibpath.trimmed();
    Location loc;
    if (isPostgresUri(trimmed)) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || url.path().size() < 2)
            return makeError(ErrorKind::Invalid,
                             QStringLiteral("Indirizzo PostgreSQL non valido: usare postgresql://utente@host:porta/base"),
                             url.errorString());
        if (!url.password().isEmpty())
            return makeError(ErrorKind::Invalid,
                             QStringLiteral("La password del server non va scritta nel percorso: "
                                            "va nel file .pgpass dell'utente."));
        loc.kind = Kind::Postgres;
        loc.host = url.host();
        loc.port = url.port(-1);
        loc.user = url.userName();
        loc.database = url.path().mid(1);
        QUrl shown = url;
        shown.setPassword(QString());
        loc.display = shown.toString();
        return loc;
    }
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

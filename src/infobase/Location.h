#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

// Where a container lives: a SQLite file in a folder, or a PostgreSQL database named by a URI
// "postgresql://user@host:port/dbname?key=value&..." whose password libpq reads from its own
// .pgpass. The query's libpq parameters (sslmode, application_name, ...) reach the connection; a
// password, as "user:password@" or as a parameter, is refused here for every entry of an address.
struct Location
{
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString folder; // Sqlite: the folder, without a trailing separator
    QString file; // Sqlite: full path of the file
    QString host; // Postgres: empty for the local socket
    int port = -1;
    QString user;
    QString database;
    QStringList options; // Postgres: "key=value" connection parameters from the URI's query
    QString display; // what may be shown to the user: never a password

    bool isPostgres() const { return kind == Kind::Postgres; }

    // The information base named by a station's ibpath; an empty ibpath means the program folder.
    static Result<Location> fromIbpath(const QString& ibpath, const QString& programFolder);
    // The station table's own file in the program folder.
    static Location station(const QString& programFolder);
    static bool isPostgresUri(const QString& text);
    // Whether a typed address carries a server password; such a text is never stored or shown.
    static bool containsPassword(const QString& text);
    // What of a stored or typed address may be shown: a URI without any password, empty when the
    // URI cannot be read (a half-typed password could stand anywhere in it); folders as they are.
    static QString shown(const QString& text);
    // Folder text as typed by a user ("C:\x\", "/x/") to a path Qt can use, without trailing separator.
    static QString folderPath(const QString& typed);
};

inline constexpr const char* kInfoBaseFile = "INFOBASE.sqlite";
inline constexpr const char* kStationFile = "MEMORY.sqlite";

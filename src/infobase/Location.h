#pragma once

#include "shell/Result.h"

#include <QString>

// Where a container lives: a SQLite file in a folder, or a PostgreSQL database named by a URI
// "postgresql://user@host:port/dbname" whose password libpq reads from its own .pgpass.
struct Location
{
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString folder;   // Sqlite: the folder, without a trailing separator
    QString file;     // Sqlite: full path of the file
    QString host;     // Postgres: empty for the local socket
    int port = -1;
    QString user;
    QString database;
    QString display;  // what may be shown to the user: never a password

    bool isPostgres() const { return kind == Kind::Postgres; }

    // The information base named by a station's ibpath; an empty ibpath means the program folder.
    static Result<Location> fromIbpath(const QString& ibpath, const QString& programFolder);
    // The station table's own file in the program folder.
    static Location station(const QString& programFolder);
    static bool isPostgresUri(const QString& text);
    // Folder text as typed by a user ("C:\x\", "/x/") to a path Qt can use, without trailing separator.
    static QString folderPath(const QString& typed);
};

inline constexpr const char* kInfoBaseFile = "INFOBASE.sqlite";
inline constexpr const char* kStationFile = "MEMORY.sqlite";

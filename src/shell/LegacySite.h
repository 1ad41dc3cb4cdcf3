#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class Database;

// A site of the earlier stations brought over, and sent back: the five tables of the information
// base as DBF files (USERS, gmemory, lmh, monthcrd, employee, with their FPT memo files; index files
// are left alone) and a station's MEMORY.DBF.
namespace LegacySite {

struct TableReport
{
    QString table;
    int read = 0; // records in the file, deleted ones included
    int imported = 0;
    int deleted = 0; // of the imported, those that came marked deleted
    QStringList refused; // "record N: why"
    QStringList notes; // what was done otherwise than imported
};

struct Report
{
    QVector<TableReport> tables;
    QVector<int> yearsFilled; // years whose national holidays are not to be added again
    bool stored = false; // false when any record was refused: then nothing changed
    bool anyRefused() const;
    QStringList lines() const; // the report as the user reads it, in Italian
};

inline const QString kNotEmpty = QStringLiteral("La base di informazioni contiene già schede, turnisti o utenti.");

struct ImportOptions
{
    bool replace = false; // a base that holds cards, workers or users other than the administrator
    // Steps done of the steps to do: each table read, then the write; called on the caller's thread.
    std::function<void(int done, int total)> progress;
};

// The tables read from `folder` into the base in one write: on any error nothing changes. A
// damaged file is an error; refused records come back in the report with stored false. The base's
// own administrator stays as he is: he is the one logged in, and the file's has the older digest.
// A base that already holds cards, workers or users is refused (Refused, kNotEmpty) without replace.
Result<Report> importFolder(Database& db, const QString& folder, const ImportOptions& options = {});

// The five tables written into a new (or empty) folder as DBF + FPT files that importFolder reads
// back into the same rows, deleted rows included.
Result<QStringList> exportFolder(const Database& db, const QString& folder);

// What a station's MEMORY.DBF says, for this station's settings.
struct StationValues
{
    QString ibpath;
    QString ibbackup;
    qint64 wsname = 0;
    qint64 gsanno = 0;
    QString garbage;
    QString uname;
    QString uprofile;
};
Result<StationValues> readStation(const QString& memoryDbf);

} // namespace LegacySite

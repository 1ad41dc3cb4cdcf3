#pragma once

#include "common/Result.h"
#include "shell/Environment.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Record;

// A new information base from an end-of-work copy (the backup folder or one of its generations).
// The copy is checked first: each of the five tables in its own file, whole by SQLite's integrity
// check, with every column. The base is built in a work folder inside the new folder and moved into
// place only once complete; an existing base is never replaced.
namespace Restore {

struct TableState
{
    QString table;
    qint64 rows = -1;
    QString problem; // empty when the table's copy is usable
    bool missing = false; // a table newer than the copy: it starts empty
};

struct CopyCheck
{
    QString folder;
    QVector<TableState> tables;
    bool ok() const;
    QStringList problems() const;
};

// Checks the copy in `folder`, reading it only.
CopyCheck checkCopy(const QString& folder);
// The user rows of the copy, for the login of whoever restores it.
Result<QVector<Record>> copyUsers(const QString& folder);

struct Outcome
{
    QString file; // the new INFOBASE.sqlite
    QStringList lines; // rows restored, per table
};
// Refuses a copy that fails the check, a postgresql:// address, and a folder that holds a base.
Result<Outcome> restore(const QString& from, const QString& newFolder, const TablesHook& tables = {});

} // namespace Restore

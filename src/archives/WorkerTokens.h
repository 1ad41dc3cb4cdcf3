#pragma once

#include "common/Result.h"

#include <QHash>
#include <QString>
#include <QVector>

class Database;

// The random names under which the workers' shifts are published (worker_token): 32 lower-case
// hexadecimal digits, 128 bits from the system's cryptographic generator, so that whoever knows his
// own page cannot reach another worker's. Code 0 names the coordinator's index.
namespace WorkerTokens {

inline constexpr qint64 kCoordinator = 0;

// A new name.
QString make();
// Whether a text has the shape of a name made here: what the publication may remove from its folder.
bool isToken(const QString& text);

// Every code's name, the lowest id winning when two stations made one at once.
Result<QHash<qint64, QString>> read(const Database& db);
// Gives each of the codes that has none a name, in one write of its own; the names of all of them
// come back. Nothing is written when every code has one.
Result<QHash<qint64, QString>> ensure(Database& db, const QVector<qint64>& codes);
// "Nuovo Indirizzo": the code's name is replaced by a new one, which comes back.
Result<QString> renew(Database& db, qint64 code);
// Inside the caller's write (a worker's deletion): the code's names go with him, so that a code
// given again never takes over the address of the worker who had it.
Result<void> dropInsideWrite(Database& db, qint64 code);

} // namespace WorkerTokens

#pragma once

#include "access/EditorResult.h"
#include "common/Result.h"
#include "infobase/Record.h"

#include <QDateTime>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Cursor;

// The writes of the user management over the open USERS table. Each runs as one session
// transaction with one non-forced commit; on failure the buffer is rolled back and the Result
// carries the Italian message to show (commitFailureLines() for a failed commit).
namespace UserAccounts {
inline const QString kAdministrator = QStringLiteral("AMMINISTRATORE");
// The last day of validity a user saved without one gets: an empty one would never let him in.
inline const QDate kOpenEnd = QDate(2099, 12, 31);
inline const QString kAdministratorValidity
    = QStringLiteral("Il periodo di validità dell'utente AMMINISTRATORE deve comprendere la data di oggi: "
                     "modifica non registrata.");

bool isAdministrator(const QString& userAtWork);
// The first row whose code and role (trimmed, upper case) are these; -1 when none.
// The last day of validity stored for what the editor gave: kOpenEnd when it gave none.
QDate lastDay(const EditorResult& e);
int findByCodeAndRole(const QVector<Record>& rows, const QString& code, const QString& role);

// The users as the management lists them: in table order, whatever order the shared cursor keeps
// (it keeps it).
QVector<Record> listed(Cursor& users);
// The record a modification begins on, read afresh: a change another station commits from now on
// makes the modification's commit fail. NotFound when nobody has that row any more.
Result<Record> startModifying(Cursor& users, qint64 id);

// A new user from a confirmed editor result; returns its row. DuplicateKey when code and role exist
// already. An empty password stores no password at all: nobody can log in as that user until one
// is set.
Result<qint64> add(Cursor& users, const EditorResult& e, const QDateTime& now);
// Writes the editor's values into the selected record. NotFound when no record has the returned
// code and role; DuplicateKey when they name another record than the selected one. Both password
// boxes empty keep the stored password. Rights, list text and the validity period are stored only
// for the administrator; a period that would leave the user AMMINISTRATORE inactive today is
// Refused. The selected row must have been read when the modification began (startModifying), so
// that a change made meanwhile by another station makes the commit fail.
Result<void> modify(Cursor& users, qint64 selectedId, const EditorResult& e, bool administrator, const QDateTime& now);
// Marks the user deleted; Refused for the user AMMINISTRATORE.
Result<void> remove(Cursor& users, qint64 id);
// Sets a new password (digest, day and time in one update).
Result<void> setPassword(Cursor& users, qint64 id, const QString& password, const QDateTime& now);
// The administrator sets a user's password (the only renewal of an older digest): the owner must
// change it at the next login. Refused for an empty password.
Result<void> resetPassword(Cursor& users, qint64 id, const QString& password, const QDateTime& now);

// The records of the printed list: ordered by role, then code.
QVector<Record> printList(QVector<Record> rows);

QStringList commitFailureLines();
} // namespace UserAccounts

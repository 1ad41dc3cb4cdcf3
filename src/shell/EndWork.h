#pragma once

#include "common/Result.h"
#include "shell/Mirroring.h"

class Session;

// The end of a working session without the form.
namespace EndWork {
// Confirms every open editor of the session, then ends every logical transaction still open,
// committing the buffered changes of every table. On a failed confirm or commit the changes stay
// where they were and the failure is returned (the transactions stay open).
Result<void> commitOpenWork(Session& session);
// Drops what could not be committed, every editor's work included, so the session can end.
void abandonOpenWork(Session& session);
// The end-of-work copy into the station's backup folder.
Mirroring::Report mirror(Session& session, const Mirroring::Hook& hook = {});
// What the user is told when the copy failed, line by line (Italian).
QStringList failureLines(const Session& session, const QString& destination, const Mirroring::Report& report);
} // namespace EndWork

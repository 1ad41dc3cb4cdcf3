#pragma once

#include "cli/CliContext.h"
#include "common/Result.h"
#include "shell/Session.h"

#include <QStringList>

#include <memory>
#include <optional>

// A working session for one command: the station table and every table of the information base
// open, and (unless the command needs no login) the user of --user CODE authenticated with the
// password of --password-file FILE or typed at a prompt, under the external login's rules. The
// session takes the user through Session::applyLogin, as the desktop program does.
// On refusal the Italian message of the login form is the error.
// A user accepted by the older digest is always refused (only the administrator renews it); a
// user whose password the administrator set is refused unless the command is passwd.
// A command that writes counts as a live station while it runs; one that only reads registers
// nothing, so that with a clean login it leaves the information base's file untouched.
enum class CliUse { Writes, ReadsOnly, ChangesOwnPassword };
// `tables`: the tables the command works on beside USERS and gmemory; all of them when not given.
Result<std::unique_ptr<Session>>
openCliSession(CliContext& ctx, CliUse use = CliUse::Writes, const std::optional<QStringList>& tables = std::nullopt);

// Rights check for a command: position 1..6 of the rights string; the message names the right.
Result<void> requireRight(const Session& session, int position);
// The administrator user (code "AMMINISTRATORE").
Result<void> requireAdministrator(const Session& session);

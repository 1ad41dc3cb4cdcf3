#pragma once

#include "cli/CliContext.h"
#include "common/Result.h"
#include "shell/Session.h"

#include <memory>

// A working session for one command: the station table and every table of the information base
// open, and (unless the command needs no login) the user of --user CODE authenticated with the
// password of --password-file FILE or typed at a prompt, under the external login's rules. The
// session takes the user through Session::applyLogin, as the desktop program does.
// On refusal the Italian message of the login form is the error.
// A user accepted by the older digest is refused (the password must be renewed with passwd first)
// unless `renewal` says the command is that renewal.
Result<std::unique_ptr<Session>> openCliSession(CliContext& ctx, bool authenticate = true, bool renewal = false);

// Rights check for a command: position 1..6 of the rights string; the message names the right.
Result<void> requireRight(const Session& session, int position);
// The administrator user (code "AMMINISTRATORE").
Result<void> requireAdministrator(const Session& session);

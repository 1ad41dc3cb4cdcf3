#pragma once

#include "cli/CliContext.h"

// check [--verify-only] --user CODE [--password-file FILE]: the check, repair and rebuild of the
// information base. --verify-only changes nothing and needs no login; the repair needs the
// administrator, checked against the user rows that can still be read.
int cmdCheck(CliContext& ctx);
// backup [--to DIR] --user CODE [--password-file FILE]: the end-of-work copy, by any valid user.
int cmdBackup(CliContext& ctx);
// restore --from DIR --infobase NEWDIR --user CODE [--password-file FILE]: checks an end-of-work
// copy and makes a new information base of it in NEWDIR, which must not hold a base; the copy's
// own administrator logs in.
int cmdRestore(CliContext& ctx);

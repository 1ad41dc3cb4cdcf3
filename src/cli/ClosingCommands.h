#pragma once

#include "cli/CliContext.h"

class Session;

// brivo-cli card close | reopen | versions | diff | version-file: the closed months and their
// archived versions. 0 done, 1 refused or failed (a damaged archived file included).
int closingCommand(CliContext& ctx, Session& session, int year, int month);

// The actions of brivo-cli card that would change the card of a month.
bool changesCard(const CliContext& ctx);

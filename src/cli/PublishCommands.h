#pragma once

#include "cli/CliContext.h"

class Session;

// After a change a command stored (a card confirmed, generated, planned, deleted; a worker deleted or
// given a new address): the publication of the shifts, when the global options name its folder. A
// failure is said on stderr and logged; the change stays stored and the command's exit code is its own.
void publishAfterChange(CliContext& ctx, Session& session);

// publish: the publication written now, with where the coordinator's index lies.
int cmdPublish(CliContext& ctx);

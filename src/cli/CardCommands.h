#pragma once

#include "cli/CliContext.h"

// brivo-cli card list | show | new | generate | delete: the month cards, through the same core
// commands as the roster form (stamps, howmany, duplicate refusal, rights).
int cmdCard(CliContext& ctx);

#pragma once

#include "cli/CliContext.h"

// brivo-cli wish list [CODICE] | add CODICE DATA DESIDERIO [NOTA...] | delete CODICE DATA: a worker's
// wishes, with the conventions of the absence commands.
int cmdWish(CliContext& ctx);

#pragma once

#include "cli/CliContext.h"

int cmdInit(CliContext& ctx);
int cmdDemo(CliContext& ctx);
// station --infobase PATH|URI: this station works on an information base that is already there.
int cmdStation(CliContext& ctx);

#pragma once

#include "cli/CliContext.h"

int cmdInit(CliContext& ctx);
// What init needs, said when it is given nothing at all.
QString initNeeds();
int cmdDemo(CliContext& ctx);
// station --infobase PATH|URI: this station works on an information base that is already there.
int cmdStation(CliContext& ctx);

#pragma once

#include "cli/CliContext.h"

int cmdInit(CliContext& ctx);
int cmdDemo(CliContext& ctx);

#pragma once

#include "cli/CliContext.h"

// employee list [--format text|csv]
int cmdEmployee(CliContext& ctx);
// holiday list | add DATE [DESC] | delete DATE
int cmdHoliday(CliContext& ctx);

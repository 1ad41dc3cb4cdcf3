#pragma once

#include "cli/CliContext.h"

// employee list [--format text|csv]
int cmdEmployee(CliContext& ctx);
// holiday list | add DATE [DESC] | delete DATE
int cmdHoliday(CliContext& ctx);
// absence list [CODE] | add CODE FROM TO KIND [NOTE] | delete CODE FROM
int cmdAbsence(CliContext& ctx);

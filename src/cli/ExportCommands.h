#pragma once

#include "cli/CliContext.h"

// export ical YEAR MONTH [--worker CODE] --output FILE.ics
int cmdExport(CliContext& ctx);

#pragma once

#include "cli/CliContext.h"

// stats YEAR MONTH [--format text|csv] [--output FILE]
int cmdStats(CliContext& ctx);
// ledger YEAR: the ledger of the year's cards per organisation and worker.
int cmdLedger(CliContext& ctx);
// hours YEAR MONTH [--worker CODE]: the hours of the month per worker and organisation.
int cmdHours(CliContext& ctx);
// print worksheet YEAR MONTH --org A|B | print stats YEAR MONTH | print worker CODE YEAR [MONTH] | print workers |
// print users; --output FILE.pdf
int cmdPrint(CliContext& ctx);

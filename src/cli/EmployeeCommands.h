#pragma once

#include "cli/CliContext.h"
#include "cli/CliSyntax.h"

#include <vector>

// employee list|add|set|delete|show|import: the registry from the command line, through its editor.
int cmdWorker(CliContext& ctx);
// The options of add and set: every field the registry form edits and the weeks of the rotation.
std::vector<CliOption> workerOptions();

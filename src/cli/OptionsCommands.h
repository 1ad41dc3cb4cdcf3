#pragma once

#include "cli/CliContext.h"

// brivo-cli options list: every field of the global options form with its value and label;
// options set FIELD VALUE: one field, with the form's rules and the right to modify.
int cmdOptions(CliContext& ctx);

#pragma once

#include "cli/CliContext.h"

// brivo-cli user list: the users of the information base (administrator only).
int cmdUser(CliContext& ctx);
// brivo-cli passwd: a user changes the own password after giving the old one.
int cmdPasswd(CliContext& ctx);

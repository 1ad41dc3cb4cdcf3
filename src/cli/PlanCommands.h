#pragma once

#include "cli/CliContext.h"

class Session;
class Workcard;

// brivo-cli card plan: the card of a month planned by the solver, printed, and stored with --apply.
// 0 planned, 1 when some slot cannot be covered (nothing stored) or on a failure.
int planCard(CliContext& ctx, Session& session, Workcard& card, int year, int month);

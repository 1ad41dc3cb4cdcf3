#pragma once

#include "cli/CliContext.h"

class Session;
class Workcard;

// brivo-cli card plan: the card of a month planned by the solver, printed, and stored with --apply.
// 0 planned, 1 when some slot cannot be covered (nothing stored) or on a failure.
int planCard(CliContext& ctx, Session& session, Workcard& card, int year, int month);

// brivo-cli card set | lock | unlock | candidates ANNO MESE GIORNO A|B COLONNA: one slot of a card,
// COLONNA as the grid numbers the slots (1, 2, 3, 6, 7).
int cellCommand(CliContext& ctx, Session& session, Workcard& card, int year, int month);

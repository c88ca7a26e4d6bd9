// The penalty parameter of the method and the tolerances that follow it.
#pragma once

#include "auglag/auglag_state.h"

// The first penalty of modes 1, 4 and 5 (al_initpenalty, else from the
// objective and the infeasibility of the start), with its warning when the
// option exceeds al_maxpenalty.
double augLagrInitialPenalty(ZV_context *zc, const AugLagrState *al);
// pTol and dTol of the first outer iteration for the penalty.
void augLagrTolerancesFromPenalty(AugLagrState *al);
// The update between outer iterations (modes 1, 4 and 5): success keeps or
// halves the penalty and tightens the tolerances, failure raises it (10x in
// mode 4, 5x otherwise) up to al_maxpenalty; counts the converged iterations.
void augLagrUpdatePenalty(ZV_context *zc, AugLagrState *al);
// The largest |slack| of the point (mode 4 raises infeasibility to it).
double augLagrLargestSlack(const ZV_context *zc, const AugLagrState *al);

// The dynamic penalty mode of the LP subproblem (act_lppenalty dynamic): the
// LP starts with elastic columns on every row and drops those of the linear
// constraints once the linear rows are satisfied.
#pragma once

#include "context/context.h"

// Whether the run should switch now: dynamic mode, still penalising every
// row, not a crossover, linear constraints present and their largest row
// violation at the current point below act_lpfeastol.
bool linearPenaltySwitchDue(const ZV_context *zc);

// Switches the LP to penalty mode 2 (elastic columns on the rows of
// nonlinear constraints only): dimensions and column structure rebuilt; the
// engine's model is replaced by an empty one that the next solve loads in
// full. 0, or -1 when no new model can be made (-501, solve state 5).
int stopPenalizingLinearCons(ZV_context *zc);

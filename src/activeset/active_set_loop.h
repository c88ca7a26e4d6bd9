// The halves of one iteration of the active-set (SLQP) method, shared by
// the driver: the construction of the trial step and the trial phase.
#pragma once

#include "activeset/active_set_state.h"
#include "context/context.h"

// Outcomes of the step construction and of the trial phase.
enum ActiveSetStepOutcome : int {
  AS_STEP_READY = 0,  // a trial point with its prediction
  AS_STEP_FATAL = 1,  // the solve ends (code and solveState set)
};

// Builds step, xTrial and pred for the current iterate (an LP problem takes
// the LP step). AS_STEP_FATAL when a called step failed.
int buildActiveSetStep(ZV_context *zc, ActiveSetState &as);
// Evaluates and judges the trial point with its fallbacks until it is
// accepted or finally rejected; AS_STEP_FATAL when the solve ends.
int runActiveSetTrial(ZV_context *zc, ActiveSetState &as);
// The accepted iterate (objective, constraint values, multipliers, x) into
// the presolved arrays.
void copyAcceptedIterate(ZV_context *zc, ActiveSetState &as);

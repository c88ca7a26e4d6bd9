// The CG step of the barrier iteration (states 4 to 7: normal step, Hessian
// times normal step, tangential step, composite step) and the slack shift of
// the convex initial-point phase (state 10).
#pragma once

#include "context/context.h"

// Runs the CG state in stepState and sets the next one: 0 continues, 1
// finishes the run (returnCode set by the failing routine).
int barrierCgStep(ZV_context *zc);

// Shortens the composite step to the boundary of the slack part (every slack
// kept above 1 - tau of its value): stepFrac := the fraction; below 1 the
// step and its parts are scaled and the normal step's predicted reduction,
// the linearised residual and normalStepNormSq recomputed.
void truncateCompositeStep(ZV_context *zc);

// The CG step of the barrier iteration (states 4 to 7) and the slack shift
// of the convex initial-point phase (state 10).
#pragma once

#include "context/context.h"

// The CG step is not part of this build: "ERROR: " line, returnCode -600,
// solveState 5; returns 1 (the run finishes).
int barrierCgStepUnavailable(ZV_context *zc);

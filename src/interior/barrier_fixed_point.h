// The barrier run of a problem whose variables are all fixed.
#pragma once

#include "context/context.h"

// True when the run ended at the fixed point (code 0, solveState 5); false
// leaves the iterations to run.
bool barrierSolveAtFixedPoint(ZV_context *zc);

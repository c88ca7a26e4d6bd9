// Per-iteration evaluation of the barrier iterate: error measures, kept
// multipliers, feasibility flags, the optimality test, the saved and best
// solutions and the barrier-parameter signals.
#pragma once

#include "context/context.h"

// Sets algDone (terminationFlag) when the optimality test ends the run;
// lastRC (returnCode) then is 0 unless an evaluation at a restored point
// failed.
void barrierOptimalityCheck(ZV_context *zc, double feasTarget, double optTarget);

// The application-space objective of the barrier iterate.
double barrierAppObjective(ZV_context *zc);

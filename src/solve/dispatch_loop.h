// One continuous solve after the road's checks: option resolution, the
// start point's evaluation with recovery, early ends, then the loop that
// scales, runs the algorithm, maps back, and restarts or crosses over.
#pragma once

#include "context/context.h"
#include "solve/algorithm_registry.h"

// 0 normally (the solve's code is in returnCode), -1 on a fatal error.
int solveContinuous(ZV_context *zc, const SolveCallArgs &args);
// 1 when the loop ended (finished, or an algorithm left the solve
// unfinished), 0 on a fatal error (returnCode -503 or -505).
int runAlgorithms(ZV_context *zc);

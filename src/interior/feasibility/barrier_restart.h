// Whether a barrier run is abandoned and started again, and the request
// that hands the next run to the solve driver.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when a restart is requested (run ended infeasible on a non-convex
// nonlinear model, stalled switched problem, stagnation, iteration budget,
// or the complementarity heuristic), else 0.
int barrierRestart(ZV_context *zc);
// Marks the run as ending on a restart of `kind` for the driver.
void requestBarrierRestart(ZV_context *zc, int32_t kind);

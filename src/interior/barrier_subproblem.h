// Per-subproblem resets of the barrier iteration and the safeguard of its
// multipliers.
#pragma once

#include "context/context.h"

// After each barrier-parameter update: step counters, step kind, the
// alternative penalty floor and (monotone rule or a stall) a wider trust radius.
void beginBarrierSubproblem(ZV_context *zc);
// Clamps every multiplier to [-1e20, 1e20]; under the direct algorithm
// each inequality and bound slack's multiplier is also kept within the
// range its slack allows.
void safeguardMultipliers(ZV_context *zc, const double *x, double *lambda);

// Allocation of the barrier arrays for the dimensions of the run.
#pragma once

#include <cstdint>

#include "context/context.h"

// Allocates or resizes every array of the barrier block that the
// algorithm, the Hessian mode, the options and the back end call for; a and
// b size the limited-memory KKT update ((2 lmsize)^2 and 2 lmsize x
// (numPrimal + numDual) under the direct algorithm, 1 and 1 otherwise).
// An allocation failure ends the solve with -503.
void allocBarrierArrays(ZV_context *zc, int64_t a, int64_t b);

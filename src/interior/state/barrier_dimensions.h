// Sizes of the barrier problem, from the presolved counts and the counts of
// penalised, relaxed and conic constraints held in the barrier block.
#pragma once

#include "context/context.h"

// The dimensions of the barrier block (numVars .. switchSaveLen), with the
// Jacobian counts by row kind; numElimRows is cleared.
void setBarrierDimensions(ZV_context *zc);
// The diagonal entries missing from the presolved Hessian (direct algorithm
// with exact, limited-memory or Gauss-Newton Hessians; count 0 otherwise),
// and the map of the complementarity pairs into the Hessian pattern.
void countBarrierHessian(ZV_context *zc);
// Capacity of the filter monitor: 1 under the monotone rule, else the
// iteration limit plus 10, at most 100000.
int32_t filterCapacityFor(const ZV_context *zc);

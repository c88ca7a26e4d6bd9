// The stop rules of the outer iteration, tested at the start of each one.
#pragma once

#include "auglag/auglag_state.h"

// Measures the current point, records it and sets the last return code and
// the optimal flag (terminationFlag); returns the last return code.
int augLagrCheckTermination(ZV_context *zc);
// The optimality error at x (pre_n variables) with pre_l; sets
// stationarityErr and complementarityErr (with the pairs' multiplier error).
double augLagrOptimalityError(ZV_context *zc, AugLagrState *al, const double *x);

// The LP multiplier estimate: no cloned LP context is built yet, so every
// call answers -1 (no clone) and leaves lambda unchanged.
#include "auglag/auglag_lp_estimate.h"

int lpMultiplierEstimate(ZV_context *, const double *, double *, int, int) { return -1; }

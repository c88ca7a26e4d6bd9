#include "activeset/multiplier_lp.h"

// Placeholder until the LP is in place: leaves the multipliers as they are.
void solveMultiplierLp(ZV_context *) {}

// Least-squares multiplier estimate of a barrier iteration, made
// sign-correct and bounded.
#pragma once

#include "context/context.h"

// y (numDual) := argmin ||rhs - J^T y|| over the barrier Jacobian, by the
// dense QR factors of the iteration or by the factored AUG system.
void barrierLeastSquaresMultipliers(ZV_context *zc, const double *rhs, double *y);

// Fills lambdaLSPlus (the estimate with negative inequality multipliers
// zeroed) and lambdaLS (after every safeguard).
void barrierLsMultipliers(ZV_context *zc);

// Multipliers of the presolved problem at a fixed point from an LP solved on
// a cloned context, written into lambda.
#pragma once

#include "context/context.h"

// lp_algorithm value and iteration limit of the estimate's LP.
// 0 after a solve, -1 when no clone could be made (none is made yet).
int lpMultiplierEstimate(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm, int maxit);

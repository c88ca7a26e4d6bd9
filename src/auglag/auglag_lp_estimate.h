// Multipliers of the presolved problem at a fixed point from an LP solved on
// a cloned context, written into lambda.
#pragma once

#include "context/context.h"

// lpAlgorithm: the lp_algorithm value of the estimate's LP; maxit its
// iteration limit. 0 after a solve, -1 when no clone could be made (no clone
// is made yet, so the built-in answer is always -1).
int lpMultiplierEstimate(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm, int maxit);

// Replaces the estimate (NULL restores the built-in one); returns the one it replaces.
using LpMultiplierEstimateRoutine = int (*)(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm,
                                            int maxit);
LpMultiplierEstimateRoutine installLpMultiplierEstimate(LpMultiplierEstimateRoutine routine);

// Multipliers of the presolved problem at a fixed point from an LP solved on
// a cloned context, written into lambda.
#pragma once

#include "context/context.h"

// x: the point's pre_n variables (constraint values, gradient and Jacobian
// are the context's presolved ones); lambda gets pre_m constraint then pre_n
// bound multipliers. lpAlgorithm: the lp_algorithm value of the estimate's
// LP; maxit its iteration limit. The clone's solve result, or -1 when no
// clone could be made (lambda untouched).
int lpMultiplierEstimate(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm, int maxit);

// Replaces the estimate (NULL restores the built-in one); returns the one it replaces.
using LpMultiplierEstimateRoutine = int (*)(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm,
                                            int maxit);
LpMultiplierEstimateRoutine installLpMultiplierEstimate(LpMultiplierEstimateRoutine routine);

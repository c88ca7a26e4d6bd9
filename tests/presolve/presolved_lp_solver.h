// Stand-in algorithm steps for solves in tests: the presolved, scaled LP of
// the running solve solved by Clp's dual simplex, and the last step of an
// algorithm (values at the final point) for a point a test sets itself.
#pragma once

#include "context/context.h"

// Returns 0 with the optimum in pre_x and its multipliers in pre_l (c + J'
// lambda + z = 0 in the algorithm's sign); when Clp proves the LP
// infeasible the solve ends with -200; other Clp statuses are returned.
int solvePresolvedLp(ZV_context *zc);

// The values and first derivatives at pre_x, evaluated at the application
// point as an algorithm does; 0 or -1.
int evaluateFinalPoint(ZV_context *zc);

// A stand-in algorithm for solves of linear models in tests: the presolved,
// scaled LP of the running solve is solved by Clp's dual simplex and its
// optimum and multipliers are left where an algorithm leaves them.
#pragma once

#include "context/context.h"

// Returns Clp's status (0 optimal); on 0 pre_x and pre_l hold the optimum
// and its multipliers (c + J' lambda + z = 0 in the algorithm's sign).
int solvePresolvedLp(ZV_context *zc);

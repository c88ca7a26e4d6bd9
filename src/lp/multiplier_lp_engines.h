// The CPLEX and Xpress paths of the multiplier LP, on the context's second
// engine problem so that the LP subproblem's model is not touched.
#pragma once

#include "context/context.h"
#include "lp/multiplier_lp_clp.h"

// Load and solve; the LpEngineStatus of the solve (3 when an engine call
// failed) with the primal solution in lp.solution.
int32_t solveMultiplierLpCplex(ZV_context *zc, MultiplierLpData &lp, int iterationLimit);
int32_t solveMultiplierLpXpress(ZV_context *zc, MultiplierLpData &lp, int iterationLimit);

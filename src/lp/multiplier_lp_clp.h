// The multiplier LP as the engines take it, and its Clp path on the
// context's second Clp model (lp2ClpHandle).
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"

// Column-ordered LP with equality rows (row lower = row upper) and the
// primal solution of its last solve.
struct MultiplierLpData {
  int32_t ncols = 0, nrows = 0;
  std::vector<int64_t> starts;  // ncols + 1
  std::vector<int32_t> rowIndex;
  std::vector<double> values, cost, colLower, colUpper, rowLower, rowUpper;
  std::vector<double> solution;  // ncols
};

// Loads and solves the LP with Clp; the LpEngineStatus of the solve, its
// primal solution in lp.solution. An engine exception gives the status 3
// with a zero solution, a new empty model and a full load of the LP
// subproblem next time; out of memory raises ZvFatalError{-503}.
int32_t solveMultiplierLpClp(ZV_context *zc, MultiplierLpData &lp, int iterationLimit);

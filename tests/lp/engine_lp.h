// An LP in the argument form of the engine paths of the LP subproblem: the
// column arrays, the result arrays and the arguments that point at them.
#pragma once

#include <cstdint>
#include <vector>

#include "lp/clp_lp_path.h"

struct EngineLp {
  int32_t ncols = 0;
  int32_t nrows = 0;
  int32_t mEq = 0;
  std::vector<int64_t> starts;
  std::vector<int32_t> rowIndex, colIndex;
  std::vector<double> values, cost, colLower, colUpper, rowLower, rowUpper;
  std::vector<int32_t> basis;
  std::vector<double> primal, duals, reducedCosts;
  int32_t status = -1, iterations = 0;
  double objValue = 0.0;

  // The arguments of a solve with this load mode; the entry count is that of
  // values.
  LpEngineArgs args(int32_t mode);
};

// Fixtures of the node subproblem builder tests: a built subproblem read
// back from its context (sizes, bounds, rows as column-coefficient lists,
// objective terms, start point) and the solve of a subproblem context.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "context/context.h"

namespace classictest {

using Terms = std::vector<std::pair<int32_t, double>>;  // (column, coefficient)

struct BuiltSubproblem {
  int32_t n = 0, m = 0;
  std::vector<double> xLo, xUp, cLo, cUp, x0;
  std::map<int32_t, Terms> rows;
  Terms objective;  // linear objective terms
  int objGoal = -1;
};

// Finalises the subproblem's model store and reads it back.
BuiltSubproblem readSubproblem(ZV_context *sub);

struct SubSolve {
  int rc = 0;
  double obj = 0.0;
  std::vector<double> x;
};

// ZV_solve on the subproblem context and its objective and point.
SubSolve solveSubproblem(ZV_context *sub);

}  // namespace classictest

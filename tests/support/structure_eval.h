// Dense values of the structure a finalised model holds (linear, quadratic
// and L2-norm parts, without constants), read through the term stores.
#pragma once

#include <vector>

#include "context/context.h"

namespace zvtest {

struct StructureValues {
  double f = 0.0;
  std::vector<double> c;     // app_m values
  std::vector<double> grad;  // app_n entries
  std::vector<double> jac;   // app_m x app_n, row by row
  double jacAt(int i, int j) const { return jac[static_cast<size_t>(i) * grad.size() + j]; }
};

StructureValues evalStructure(ZV_context *zc, const std::vector<double> &x);

// The full symmetric n x n Hessian of (objective if withObjective) +
// sum lambda_i c_i over the quadratic terms, row by row.
std::vector<double> quadraticHessian(ZV_context *zc, const std::vector<double> &lambda, bool withObjective);

}  // namespace zvtest

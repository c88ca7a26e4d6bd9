// Self-check of a problem definition: sizes and patterns are consistent, and
// the gradient, the Jacobian and the Lagrangian Hessian agree with central
// differences of the values (and of the Lagrangian gradient) at two points.
#pragma once

#include <string>

#include "problem.h"

namespace nlpbench {

struct DerivativeError {
  double gradient = 0.0, jacobian = 0.0, hessian = 0.0;  // largest scaled errors
  std::string defect;                                    // empty when the definition is consistent
};

constexpr double kDerivativeTolerance = 1e-5;

DerivativeError checkDerivatives(const Problem &p);

}  // namespace nlpbench

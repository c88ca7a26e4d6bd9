// Checks the exact derivatives of the text models' nonlinear parts against
// central differences of their values (gradient) and of the gradient (Hessian).
#pragma once

#include <string>
#include <vector>

#include "support/minlp_text_model.h"

namespace zvtest {

constexpr double kMinlpDerivativeTolerance = 1e-5;

struct MinlpDerivativeCheck {
  double worstError = 0.0;  // largest scaled difference over every function checked
  int checked = 0;          // nonlinear functions evaluated at one probe point or more
  int unchecked = 0;        // nonlinear functions outside their domain at every probe point
};

// Probe points inside the variable bounds (a few fixed fractions of each box).
std::vector<std::vector<double>> minlpProbePoints(const MinlpModel &model);

// Derivatives of the objective's and every row's nonlinear part at the probe points.
MinlpDerivativeCheck checkMinlpDerivatives(const MinlpModel &model);

}  // namespace zvtest

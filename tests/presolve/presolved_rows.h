// Rows of a presolved problem read back in application indices, for tests
// that compare them with the rows of the model.
#pragma once

#include <vector>

#include "context/context.h"

namespace presolvetest {

// A linear row over the application variables (dense) and its sides.
struct DenseRow {
  std::vector<double> coefs;
  double lo, up;
  bool holds(const std::vector<double> &x, double tol = 1e-9) const;
};

// The constant coefficients of the presolved Jacobian (removed variables
// get 0) and the presolved sides, indexed by application row; removed rows
// stay empty.
std::vector<DenseRow> presolvedRows(const ZV_context *zc);
// The linear rows of the model and its sides, as the host gave them.
std::vector<DenseRow> modelRows(const ZV_context *zc);

}  // namespace presolvetest

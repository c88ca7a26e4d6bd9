// Tiny LP data become zero and no upper bound stays below its lower bound.
#include "lp/lp_data_clean.h"

#include <algorithm>
#include <cmath>

namespace {

void clean(double &v) {
  if (std::fabs(v) < kLpTinyData) v = 0.0;
}

void cleanBounds(double *lower, double *upper, int32_t count) {
  for (int32_t j = 0; j < count; ++j) {
    clean(lower[j]);
    clean(upper[j]);
    upper[j] = std::max(lower[j], upper[j]);
  }
}

}  // namespace

void cleanLpData(ZV_context *zc, int32_t ncols, int32_t nrows, int64_t nnz, double *cost, double *values,
                 double *colLower, double *colUpper, double *rowLower, double *rowUpper) {
  (void)zc;
  for (int32_t j = 0; j < ncols; ++j) clean(cost[j]);
  for (int64_t k = 0; k < nnz; ++k) clean(values[k]);
  cleanBounds(colLower, colUpper, ncols);
  cleanBounds(rowLower, rowUpper, nrows);
}

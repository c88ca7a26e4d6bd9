// Values of the stored rows at a point: the product of all rows with x, and
// the distance of one block's row from its finite bound.
#include <cfloat>
#include <cmath>

#include "cuts/linear_row_store.h"

void LINCONSmatVec(const MINLPlincons *store, const double x[], double y[]) {
  for (int32_t i = 0; i < store->numRows; ++i) y[i] = 0.0;
  for (int64_t k = 0; k < store->numNonzeros; ++k) y[store->rowIndex[k]] += store->coef[k] * x[store->colIndex[k]];
}

double LINCONSblockDistance(const MINLPlincons *store, const LINCONSblock *block, const double x[], double inf) {
  if (block->firstRow >= store->numRows) return DBL_MAX;  // an empty block has no row
  double activity = 0.0;
  for (int32_t k = 0; k < block->nnz; ++k)
    activity += store->coef[block->coefStart + k] * x[store->colIndex[block->colIndexStart + k]];
  const double lo = store->rowLo[block->firstRow], up = store->rowUp[block->firstRow];
  if (lo > -inf) return std::fabs(activity - lo);
  if (up < inf) return std::fabs(activity - up);
  return DBL_MAX;
}

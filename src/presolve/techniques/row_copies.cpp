/*
 * Copies matrix lines without removed entries, evaluates a row at app_x without one variable, and
 * sets a row multiplier while keeping the residuals in step with it.
 */
#include "presolve/techniques/row_copies.h"

SparseRow copyRowExcept(ZV_context *zc, const CompressedMatrix *matrix, int32_t line, int32_t key) {
  const int32_t *removed = zc->app_xPresolveRemoved;
  int32_t n = 0;
  // Counts the surviving entries first, so that the copy is allocated with its final size.
  for (int64_t p = matrix->lines[line].start; p < matrix->lines[line].end; ++p) {
    const int32_t k = matrix->minor[p];
    n += k != key && removed[k] == 0 ? 1 : 0;
  }
  SparseRow row = newSparseRow(zc, n);
  if (n > 0) fillSparseRowFromLine(zc, matrix, line, &row, removed, key);
  return row;
}

double rowActivityExcept(ZV_context *zc, const PresolveData *pd, int32_t row, int32_t key) {
  double sum = zc->app_cConstants != nullptr ? zc->app_cConstants[row] : 0.0;
  const CompressedMatrix *m = pd->rowMatrix;
  for (int64_t p = m->lines[row].start; p < m->lines[row].end; ++p) {
    const int32_t j = m->minor[p];
    if (j != key && zc->app_xPresolveRemoved[j] == 0) sum += m->values[p] * zc->app_x[j];
  }
  return sum;
}

// The coefficient coef must be nonzero, as t is divided by it.
void assignRowMultiplier(ZV_context *zc, double *residual, double *multipliers, int32_t row, int32_t var,
                         const SparseRow *column, double objCoef, double coef) {
  const int32_t m = zc->app_m;
  residual[var] -= multipliers[m + var];
  multipliers[m + var] = 0.0;
  double t = -objCoef;
  if (column != nullptr) {
    for (int32_t k = 0; k < column->count; ++k) t -= column->values[k] * multipliers[column->indices[k]];
  }
  t /= coef;
  const int64_t first = zc->app_jacRowStarts[row], last = zc->app_jacRowStarts[row + 1];
  // The row's old contribution leaves the residuals before the multiplier is overwritten, and the
  // new one enters afterwards. With a Jacobian entry 3 and a multiplier going from 2 to 5, the
  // residual changes by -6 + 15 = 9.
  for (int64_t p = first; p < last; ++p) residual[zc->app_jacIndexVars[p]] -= multipliers[row] * zc->app_jac[p];
  multipliers[row] = t;
  for (int64_t p = first; p < last; ++p) residual[zc->app_jacIndexVars[p]] += multipliers[row] * zc->app_jac[p];
}

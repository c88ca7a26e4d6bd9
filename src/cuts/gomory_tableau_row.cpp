// The Gomory cut of one simplex tableau row: the row over the LP columns and
// the row slacks (activity minus lower bound, 0 on an equality row) is
// rounded, then every slack of an inequality row is replaced by its row.
// Outcome 0 with the cut over the LP columns, or 1 when the rounding fails
// (a column without finite bounds or a slack of a row without a finite
// lower bound in the row, or no integer column).
#include <cfloat>
#include <cmath>

#include "context/scratch_array.h"
#include "cuts/gomory_cuts.h"

namespace {

bool finite(double bound, double range) { return std::fabs(bound) < range; }

}  // namespace

int CUTSgomoryFromRow(ZV_context *ctx, const CUTSgomoryLp &lp, const double row[], const int32_t colTypes[],
                      double beta, double cut[], double *rhs) {
  const double range = ctx->options.bndrange;
  const int64_t total = int64_t{lp.ncols} + lp.nrows;
  Scratch<double> lo(ctx, total), up(ctx, total), g(ctx, total);
  Scratch<int32_t> isInt(ctx, total);
  for (int32_t j = 0; j < lp.ncols; ++j) {
    lo[j] = lp.colLower[j];
    up[j] = lp.colUpper[j];
    isInt[j] = colTypes[j];
  }
  // A slack with no finite lower bound of its row has no bound at all: a
  // candidate whose row holds it fails in the rounding.
  for (int32_t i = 0; i < lp.nrows; ++i) {
    const bool equality = lp.rowLower[i] == lp.rowUpper[i];
    lo[lp.ncols + i] = finite(lp.rowLower[i], range) ? 0.0 : -DBL_MAX;
    up[lp.ncols + i] = equality ? 0.0 : DBL_MAX;
  }
  double r = 0.0;
  if (CUTSgomoryRound(total, row, lo.get(), up.get(), isInt.get(), beta, range, g.get(), &r) != 0) return 1;
  for (int32_t j = 0; j < lp.ncols; ++j) cut[j] = g[j];
  auto substituted = [&](int32_t i) { return lp.rowLower[i] != lp.rowUpper[i] && finite(lp.rowLower[i], range); };
  for (int32_t j = 0; j < lp.ncols; ++j) {
    for (int k = lp.starts[j]; k < lp.starts[j] + lp.lengths[j]; ++k) {
      const int32_t i = lp.rowIndex[k];
      if (substituted(i)) cut[j] += g[lp.ncols + i] * lp.values[k];
    }
  }
  for (int32_t i = 0; i < lp.nrows; ++i) {
    if (substituted(i)) r += g[lp.ncols + i] * lp.rowLower[i];
  }
  *rhs = r;
  return 0;
}

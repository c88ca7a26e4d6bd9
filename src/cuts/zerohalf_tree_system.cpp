// The integer system of the zero-half tree driver: the rows of a node's row
// set that read as pure integer rows of kind L, G or E at the node's point,
// with integer bounds of the mixed-integer context's columns.
#include <algorithm>
#include <cmath>

#include "cuts/row_helpers.h"
#include "cuts/row_set.h"
#include "cuts/zerohalf_drivers.h"
#include "cuts/zerohalf_system.h"

namespace {

constexpr double kFiniteSide = 1e9;          // sides beyond this are none

// The row's kind (L, G or E), or 0 for a free or ranged row.
char kindOf(double lo, double up) {
  const bool hasUp = up < kFiniteSide;
  const bool hasLo = lo > -kFiniteSide;
  if (hasUp && !hasLo) return 'L';
  if (hasLo && !hasUp) return 'G';
  if (hasUp && hasLo && std::ceil(up) == std::floor(lo)) return 'E';
  return 0;
}

// The row's integer coefficients into coefs; false when an entry is not on
// an integer column or not integral.
bool integerCoefficients(const ZV_context *ctx, const CUTSrowSet &set, int32_t r, int32_t coefs[]) {
  for (int32_t k = 0; k < set.nnz[r]; ++k) {
    if (!zhIsIntegerColumn(ctx, set.cols[r][k]) || isIntegral(set.coefs[r][k], kZhIntegralTolerance, &coefs[k]) == 0)
      return false;
  }
  return true;
}

bool takesPart(const ZV_context *ctx, const CUTSrowSet &set, const double x[], int32_t r, const int32_t coefs[]) {
  if (!CUTSrowInAppendedWindow(ctx, &set, r)) return false;
  if (CUTSrowIsCandidate(ctx, &set, x, r) == 0) return false;
  double activity = 0.0;
  for (int32_t k = 0; k < set.nnz[r]; ++k) {
    const int32_t j = set.cols[r][k];
    if (std::fabs(ctx->app_xLoBnds[j]) > kFiniteSide && std::fabs(ctx->app_xUpBnds[j]) > kFiniteSide) return false;
    activity += coefs[k] * x[j];
  }
  return activity >= set.lo[r] - kCutsZero && activity <= set.up[r] + kCutsZero;
}

int32_t integerBound(double bound, double rounded, int32_t none) {
  return std::fabs(bound) > kFiniteSide ? none : static_cast<int32_t>(rounded);
}

}  // namespace

void CUTSzeroHalfTreeSystem(ZV_context *ctx, ZV_context *nodeCtx, const CUTSrowSet &rowSet, const double x[],
                            ZEROHALFtreeSystem *s) {
  int64_t entries = 0;
  for (int32_t r = 0; r < rowSet.numRows; ++r) entries += rowSet.nnz[r];
  const int32_t m = rowSet.numRows;
  s->setRow.resize(nodeCtx, m);
  s->rowStart.resize(nodeCtx, m);
  s->rowLength.resize(nodeCtx, m);
  s->rhs.resize(nodeCtx, m);
  s->sense.resize(nodeCtx, m);
  s->colIndex.resize(nodeCtx, entries);
  s->coef.resize(nodeCtx, entries);
  s->rows = 0;
  s->nonzeros = 0;
  for (int32_t r = 0; r < m; ++r) {
    const char kind = kindOf(rowSet.lo[r], rowSet.up[r]);
    const int32_t nnz = rowSet.nnz[r];
    if (kind == 0 || nnz <= 0) continue;
    // A side beyond the 32-bit range leaves the row out, like such a coefficient.
    int32_t rhs = 0;
    const double side = kind == 'G' ? std::floor(rowSet.lo[r]) : std::ceil(rowSet.up[r]);
    if (isIntegral(side, 0.0, &rhs) == 0) continue;
    int32_t *coefs = s->coef.data() + s->nonzeros;
    if (!integerCoefficients(ctx, rowSet, r, coefs) || !takesPart(ctx, rowSet, x, r, coefs)) continue;
    const int32_t i = s->rows++;
    s->setRow[i] = r;
    s->rowStart[i] = s->nonzeros;
    s->rowLength[i] = nnz;
    std::copy_n(rowSet.cols[r], nnz, s->colIndex.data() + s->nonzeros);
    s->nonzeros += nnz;
    s->sense[i] = kind;
    s->rhs[i] = rhs;
  }
  const int32_t n = ctx->app_n;
  s->columns = n;
  s->lower.resize(nodeCtx, n);
  s->upper.resize(nodeCtx, n);
  for (int32_t j = 0; j < n; ++j) {
    const double l = ctx->app_xLoBnds[j];
    const double u = ctx->app_xUpBnds[j];
    s->lower[j] = integerBound(l, std::floor(l), -kZhInfiniteBound);
    s->upper[j] = integerBound(u, std::ceil(u), kZhInfiniteBound);
  }
}

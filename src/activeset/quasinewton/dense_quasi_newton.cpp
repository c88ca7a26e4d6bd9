// Dense BFGS and SR1 updates of the packed upper triangle (row by row) of
// the Hessian approximation. Terms that are not finite never enter; linear
// variables keep a zero row and column with a 1e-15 diagonal.
#include <algorithm>
#include <cmath>

#include "activeset/quasinewton/quasi_newton_update.h"
#include "linalg/blas.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kLinearDiagonal = 1e-15;
constexpr double kSr1SkipRatio = 1e-4;  // |r^T s| below this times ||r|| ||s||
constexpr double kSr1SkipAbs = 1e-15;

bool isLinear(const int32_t *linearVar, int32_t i) { return linearVar != nullptr && linearVar[i] == 1; }

// Adds a * w_i w_j to every packed entry where the new value is finite;
// with two vectors, a * w_i w_j + b * z_i z_j.
void rankUpdate(int32_t n, double *packed, double a, const double *w, double b, const double *z) {
  int64_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i; j < n; ++j, ++k) {
      double v = packed[k] + a * w[i] * w[j];
      if (z != nullptr) v += b * z[i] * z[j];
      if (std::isfinite(v)) packed[k] = v;
    }
  }
}

void clearLinearRows(int32_t n, const int32_t *linearVar, double *packed) {
  if (linearVar == nullptr) return;
  int64_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i; j < n; ++j, ++k) {
      if (isLinear(linearVar, i) || isLinear(linearVar, j)) packed[k] = i == j ? kLinearDiagonal : 0.0;
    }
  }
}

// u = B s and the curvature u^T s (floored at eps).
double productWithStore(ZV_context *zc, int32_t n, const double *s, const double *packed, double *u) {
  const int one = 1, order = n;
  const double alpha = 1.0, beta = 0.0;
  blasDspmv(zc, BLAS_LOWER, &order, &alpha, packed, s, &one, &beta, u, &one);
  return std::max(blasDdot(zc, n, u, 1, s, 1), kEps);
}

}  // namespace

void resetDenseQuasiNewton(int32_t n, const int32_t *linearVar, double *packed) {
  int64_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i; j < n; ++j, ++k) packed[k] = i == j ? (isLinear(linearVar, i) ? kLinearDiagonal : 1.0) : 0.0;
  }
}

void bfgsUpdate(ZV_context *zc, int32_t n, const double *s, const double *y, double sTy, double yTy, double *packed,
                double *u) {
  const double sBs = productWithStore(zc, n, s, packed, u);
  const double ny = blasDnrm2(zc, n, y, 1), ns = blasDnrm2(zc, n, s, 1);
  if (sBs > 0.0 && ny > 0.0 && ns > 0.0) {
    const double c = sTy > kEps * ny * ns ? sTy : yTy;
    rankUpdate(n, packed, -1.0 / sBs, u, 1.0 / c, y);
  }
  clearLinearRows(n, zc->pre_linearVar, packed);
}

void sr1Update(ZV_context *zc, int32_t n, const double *s, const double *y, double *packed, double *u, double *r) {
  productWithStore(zc, n, s, packed, u);
  for (int32_t i = 0; i < n; ++i) r[i] = y[i] - u[i];
  const double rTs = blasDdot(zc, n, r, 1, s, 1);
  const double bound = kSr1SkipRatio * blasDnrm2(zc, n, r, 1) * blasDnrm2(zc, n, s, 1);
  if (std::fabs(rTs) >= bound && std::fabs(rTs) >= kSr1SkipAbs) rankUpdate(n, packed, 1.0 / rTs, r, 0.0, nullptr);
  clearLinearRows(n, zc->pre_linearVar, packed);
}

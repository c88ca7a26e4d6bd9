// Products with the compact L-BFGS matrix: B v = theta v - W K^-1 W^T v, and
// the solve with the middle matrix K through its factor R (K = R^T E R).
#include <algorithm>

#include "activeset/quasinewton/lbfgs.h"
#include "linalg/blas.h"

void lbfgsMiddleSolve(ZV_context *zc, const double *R, int32_t ldR, double *w, int32_t p) {
  if (p <= 0) return;
  const int order = 2 * p, one = 1, ld = ldR;
  const double alpha = 1.0;
  // R^T z = w, then (E R) x = z, which is R x = E z.
  blasDtrsm(zc, BLAS_LEFT, BLAS_UPPER, BLAS_TRANS, BLAS_NON_UNIT, &order, &one, &alpha, R, &ld, w, &order);
  for (int32_t k = 0; k < p; ++k) w[k] = -w[k];
  blasDtrsm(zc, BLAS_LEFT, BLAS_UPPER, BLAS_NO_TRANS, BLAS_NON_UNIT, &order, &one, &alpha, R, &ld, w, &order);
}

void lbfgsProjectOnPairs(ZV_context *zc, const LbfgsMemory &mem, int32_t n, const double *v, double *w) {
  const int32_t p = mem.lbfgsPairCount, ls = mem.lmsize;
  for (int32_t k = 0; k < p; ++k) {
    const int32_t slot = lbfgsSlot(mem, k);
    w[k] = blasDdot(zc, n, mem.lbfgsY + slot, ls, v, 1);
    w[p + k] = mem.lbfgsTheta * blasDdot(zc, n, mem.lbfgsS + slot, ls, v, 1);
  }
}

void lbfgsHessVecProduct(ZV_context *zc, const LbfgsMemory &mem, int32_t n, const double *v, double *out) {
  const int32_t p = mem.lbfgsPairCount, ls = mem.lmsize;
  if (p <= 0) {
    std::copy(v, v + n, out);
    return;
  }
  double w[2 * kLbfgsMaxMemory];
  lbfgsProjectOnPairs(zc, mem, n, v, w);
  lbfgsMiddleSolve(zc, mem.lbfgsR, mem.lbfgsLdR, w, p);
  const int32_t *linear = zc->pre_linearVar;
  const double theta = mem.lbfgsTheta;
  for (int32_t i = 0; i < n; ++i) out[i] = linear != nullptr && linear[i] == 1 ? 0.0 : theta * v[i];
  for (int32_t k = 0; k < p; ++k) {
    const int32_t slot = lbfgsSlot(mem, k);
    blasDaxpy(zc, n, mem.lbfgsY + slot, ls, out, 1, -w[k]);
    blasDaxpy(zc, n, mem.lbfgsS + slot, ls, out, 1, -theta * w[p + k]);
  }
}

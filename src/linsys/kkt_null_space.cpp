// Null-space solve of the KKT system: the range step Y t from R^T t = P^T
// rhsCons, the null-space step Z z from (Z^T K_H Z) z = Z^T (rhsPrimal -
// K_H Y t), and the multipliers from R (P^T y) = Y^T (rhsPrimal - K_H dx).
// A failing Cholesky solve is reported with debug 1 and never ends the run.
#include "linsys/kkt_null_space.h"

#include <algorithm>

#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "linalg/blas.h"
#include "linalg/dense_cholesky.h"
#include "linalg/sparse_products.h"
#include "linalg/work_array.h"
#include "linsys/kkt_lbfgs_correction.h"
#include "linsys/linsys_backend_calls.h"
#include "zorvan.h"

namespace {

void reportCholesky(ZV_context *zc, int status) {
  if (status != 0 && zc->options.outlev >= 1) debugLine(zc, "*** KKT null space error %d", status);
}

// y := op(Q block) x with the block's leading dimension ld.
void gemv(ZV_context *zc, BlasSelector trans, int rows, int cols, const double *a, int ld, const double *x,
          double *y) {
  const double one = 1.0, zero = 0.0;
  const int inc = 1;
  blasDgemv(zc, trans, &rows, &cols, &one, a, &ld, x, &inc, &zero, y, &inc);
}

}  // namespace

void barrierPrimalBlockProduct(ZV_context *zc, const double *x, double *y) {
  const BarrierState *bs = zc->barrierState;
  const int32_t nv = bs->numVars;
  std::fill(y, y + bs->numPrimal, 0.0);
  if (zc->resolvedHessopt == ZV_HESSOPT_LBFGS) {
    // The KKT matrix holds theta I; the pair correction follows the solve.
    const double theta = lbfgsScaling(zc);
    for (int32_t j = 0; j < nv; ++j) y[j] = theta * x[j];
  } else if (zc->pre_nnzH > 0 && zc->pre_hess != nullptr) {
    cooSymMatVecAdd(zc, 0, nv, zc->pre_nnzH, zc->pre_hess, zc->pre_hessIndexVars1, zc->pre_hessIndexVars2, x, y);
  }
  const bool aug = bs->kktHoldsAug != 0;
  for (int32_t i = nv; i < bs->numPrimal; ++i) y[i] = x[i];
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t pos = i < bs->numIneqRows ? nv + i : nv + bs->numIneqRows + bs->cones.coneDim + (i - bs->numIneqRows);
    if (!aug) y[pos] = bs->slackDiag[i] * x[pos];
  }
  if (!aug) coneAndReformBlockProduct(zc, x, y);
}

void barrierKKTnullSpace(ZV_context *zc, int32_t n, int32_t m, int32_t r, double *work1, double *work2,
                         const double *Y, const double *Z, const double *R, const double *U, const double *rhsPrimal,
                         const double *rhsCons, double *primalOut, double *dualOut) {
  const int one = 1;
  int info = 0;
  if (m < 1) {
    std::copy(rhsPrimal, rhsPrimal + n, primalOut);
    lapackDpotrs(zc, BLAS_UPPER, &n, &one, U, &n, primalOut, &n, &info);
    reportCholesky(zc, info);
    return;
  }
  const BarrierState *bs = zc->barrierState;
  const int32_t *forward = bs->qrInts[1], *inverse = bs->qrInts[0];
  const int32_t nZ = std::max(0, n - r);
  WorkArray<double> t(zc, m);
  for (int32_t i = 0; i < m; ++i) t[forward[i]] = rhsCons[i];
  if (r > 0) lapackDtrtrs(zc, BLAS_UPPER, BLAS_TRANS, BLAS_NON_UNIT, &r, &one, R, &n, t.data(), &m, &info);
  std::fill(t.data() + r, t.data() + m, 0.0);
  std::fill(primalOut, primalOut + n, 0.0);
  if (nZ >= 1) {
    WorkArray<double> z(zc, nZ);
    gemv(zc, BLAS_NO_TRANS, n, r, Y, n, t.data(), work1);
    barrierPrimalBlockProduct(zc, work1, work2);
    for (int32_t i = 0; i < n; ++i) work1[i] = rhsPrimal[i] - work2[i];
    gemv(zc, BLAS_TRANS, n, nZ, Z, n, work1, z.data());
    lapackDpotrs(zc, BLAS_UPPER, &nZ, &one, U, &nZ, z.data(), &nZ, &info);
    reportCholesky(zc, info);
    gemv(zc, BLAS_NO_TRANS, n, nZ, Z, n, z.data(), primalOut);
  }
  if (r > 0) {
    gemv(zc, BLAS_NO_TRANS, n, r, Y, n, t.data(), work1);
    for (int32_t i = 0; i < n; ++i) primalOut[i] += work1[i];
  }
  barrierPrimalBlockProduct(zc, primalOut, work1);
  for (int32_t i = 0; i < n; ++i) work1[i] -= rhsPrimal[i];
  std::fill(work2, work2 + std::max(n, m), 0.0);
  if (r > 0) {
    gemv(zc, BLAS_TRANS, n, r, Y, n, work1, work2);
    lapackDtrtrs(zc, BLAS_UPPER, BLAS_NO_TRANS, BLAS_NON_UNIT, &r, &one, R, &n, work2, &m, &info);
  }
  for (int32_t i = 0; i < m; ++i) dualOut[inverse[i] - 1] = work2[i];
}

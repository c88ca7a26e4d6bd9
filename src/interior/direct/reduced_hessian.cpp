// Reduced Hessian of the dense-QR direct step: H Z column by column, then
// Z^T (H Z) in one matrix product; its shifts and its Cholesky factor, with
// the L-BFGS correction rebuilt on every positive definite factor.
// Outcome of an inertia attempt: the factor is positive definite or not.
#include "interior/direct/reduced_hessian.h"

#include <algorithm>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "linalg/blas.h"
#include "linalg/dense_cholesky.h"
#include "linalg/work_array.h"
#include "linsys/kkt_lbfgs_correction.h"
#include "linsys/kkt_null_space.h"
#include "zorvan.h"

namespace {

bool lbfgs(const ZV_context *zc) { return zc->resolvedHessopt == ZV_HESSOPT_LBFGS; }

// Without constraint rows Z is the identity: M = H itself.
void hessianWithoutRows(ZV_context *zc, double theta, int32_t k, double *M) {
  std::fill(M, M + int64_t{k} * k, 0.0);
  if (lbfgs(zc)) {
    for (int32_t j = 0; j < k; ++j) M[int64_t{j} * k + j] = theta;
    return;
  }
  if (zc->pre_hess == nullptr) return;
  for (int64_t e = 0; e < zc->pre_nnzH; ++e) {
    const int32_t i = zc->pre_hessIndexVars1[e], j = zc->pre_hessIndexVars2[e];
    M[int64_t{j} * k + i] += zc->pre_hess[e];
    if (i != j) M[int64_t{i} * k + j] += zc->pre_hess[e];
  }
}

}  // namespace

int32_t reducedHessOrder(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  if (bs->numDual < 1) return bs->numPrimal;
  return std::max(0, bs->numPrimal - bs->qrRank);
}

void ensureReducedHessCapacity(ZV_context *zc, int32_t k) {
  BarrierState *bs = zc->barrierState;
  if (bs->qrDirect[0] == nullptr || bs->qrDirect[1] == nullptr) bs->reducedHessCap = 0;  // buffers freed
  if (k <= bs->reducedHessCap) return;
  bs->reducedHessCap = std::min(bs->numPrimal, k + k / 4);
  const uint64_t cap = static_cast<uint64_t>(bs->reducedHessCap);
  for (double *&buffer : bs->qrDirect) allocDoubles(zc, &buffer, cap * cap);
}

void buildReducedHessian(ZV_context *zc, const double *Z, double *M) {
  const BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, k = reducedHessOrder(zc);
  const double theta = lbfgsScaling(zc);
  if (bs->numDual < 1) {
    hessianWithoutRows(zc, theta, k, M);
    return;
  }
  if (k < 1) return;
  WorkArray<double> hz(zc, int64_t{np} * k);
  for (int32_t c = 0; c < k; ++c) barrierPrimalBlockProduct(zc, Z + int64_t{c} * np, hz.data() + int64_t{c} * np);
  const double one = 1.0, zero = 0.0;
  blasDgemm(zc, BLAS_TRANS, BLAS_NO_TRANS, &k, &k, &np, &one, Z, &np, hz.data(), &np, &zero, M, &k);
}

void shiftDenseDiagonal(ZV_context *, int32_t k, double *M, double delta) {
  for (int32_t j = 0; j < k; ++j) M[int64_t{j} * k + j] += delta;
}

int denseCholeskyFactor(ZV_context *zc, int32_t k, double *M) {
  int info = 0;
  if (k > 0) lapackDpotrf(zc, BLAS_UPPER, &k, M, &k, &info);
  // The L-BFGS correction solves on the factor just made.
  if (info == 0 && lbfgs(zc)) barrierLmKktUpdate(zc);
  return info;
}

InertiaAttempt reducedHessInertiaAttempt(ZV_context *zc, int32_t attempt) {
  BarrierState *bs = zc->barrierState;
  const int32_t k = reducedHessOrder(zc);
  ensureReducedHessCapacity(zc, k);
  double *factor = bs->qrDirect[0], *held = bs->qrDirect[1];
  if (attempt == 0) {
    buildReducedHessian(zc, bs->numDual < 1 ? nullptr : bs->qrSquare + int64_t{bs->qrRank} * bs->numPrimal, held);
  } else {
    shiftDenseDiagonal(zc, k, held, bs->hessShift);
  }
  std::copy(held, held + int64_t{k} * k, factor);
  const bool ok = denseCholeskyFactor(zc, k, factor) == 0;
  return {ok, ok};
}

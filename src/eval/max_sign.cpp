/*
 * Negates evaluation arrays in place and records each change in transformState;
 * restoreMultiplierSign negates the multipliers once more and clears their bit. No routine reads
 * the bit before negating, so a repeated call flips the array back while the bit stays set, and
 * callers must pair the calls. The three evaluation-level routines are built from the single-array
 * ones.
 */
#include "eval/max_sign.h"

namespace {

void negate(double *v, int64_t n) {
  for (int64_t k = 0; k < n; ++k) v[k] = -v[k];
}

// Widened before the addition, so n = m = 2000000000 gives 4000000000 instead of overflowing
// int32_t.
int64_t multiplierCount(int32_t n, int32_t m) { return static_cast<int64_t>(n) + m; }

// Values of solveState while a request of that kind is pending.
bool hessianPending(int32_t state) { return state == EVALH || state == EVALH_NO_F; }
bool productPending(int32_t state) { return state == EVALHV || state == EVALHV_NO_F; }

}  // namespace

void negateObjective(ZV_context *zc, double *f) {
  *f = -*f;
  zc->transformState |= SIGN_OBJECTIVE;
}

void negateMultipliers(ZV_context *zc, int32_t n, int32_t m, double *lambda) {
  negate(lambda, multiplierCount(n, m));
  zc->transformState |= SIGN_MULTIPLIERS;
}

void negateObjGradient(ZV_context *zc, int32_t n, double *objGrad) {
  negate(objGrad, n);
  zc->transformState |= SIGN_OBJ_GRADIENT;
}

void restoreMultiplierSign(ZV_context *zc, int32_t m, int32_t n, double *lambda) {
  negate(lambda, multiplierCount(n, m));
  zc->transformState &= ~SIGN_MULTIPLIERS;
}

void negateFCEval(ZV_context *zc, int32_t n, int32_t m, const EvalArrays &alg) {
  negateObjective(zc, alg.obj);
  negateMultipliers(zc, n, m, alg.lambda);
}

void negateGAEval(ZV_context *zc, int32_t n, int32_t m, const EvalArrays &alg) {
  negateMultipliers(zc, n, m, alg.lambda);
  negateObjGradient(zc, n, alg.objGrad);
}

void negateHEval(ZV_context *zc, int32_t n, int32_t m, int64_t nnzH, const EvalArrays &alg) {
  negateMultipliers(zc, n, m, alg.lambda);
  const int32_t hessopt = zc->resolvedHessopt;
  // The Hessian mode and the pending request must agree; otherwise only the multipliers change
  // sign and no Hessian bit is set.
  if ((hessopt == ZV_HESSOPT_EXACT || hessopt == HESSOPT_GAUSS_NEWTON) && hessianPending(zc->solveState)) {
    negate(alg.hess, nnzH);
    zc->transformState |= SIGN_HESSIAN;
  } else if (hessopt == ZV_HESSOPT_PRODUCT && productPending(zc->solveState)) {
    negate(alg.hessVec, n);
    zc->transformState |= SIGN_HESSIAN_VECTOR;
  }
}

double compProductSum(const ZV_context *zc, const double *x) {
  double sum = 0.0;
  for (int32_t k = 0; k < zc->pre_ncc; ++k) sum += x[zc->pre_ccIndexList1[k]] * x[zc->pre_ccIndexList2[k]];
  return sum;
}

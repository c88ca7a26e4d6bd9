// Hessian of the barrier Lagrangian times a vector: the stored Hessian, the
// Gauss-Newton J_r^T J_r, the host's product or differences of gradients,
// then the complementarity coupling, the proximal term and Sigma v on the
// slacks. Status 1 when the product is not complete.
#include <algorithm>
#include <cmath>

#include "activeset/quasinewton/lbfgs.h"
#include "context/compcons_measures.h"
#include "context/scratch_array.h"
#include "eval/dispatchers.h"
#include "eval/findiff_hv.h"
#include "interior/derivatives/barrier_hessian.h"
#include "interior/multipliers/barrier_multiplier_map.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "interior/cones/cone_kernels.h"
#include "linalg/blas.h"
#include "linalg/sparse_products.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan.h"

namespace {

// Applies the barrier Hessian to a vector without forming a matrix for the whole system.
// barrierHessVecProduct clears Hv, lets variableBlock fill the first pre_n entries by the resolved
// hessopt, then adds the couplings and writes the slack and cone entries. The host's product and
// the gradient differences need an evaluation and may stop the product halfway, leaving Hv
// unusable. Both also write into shared presolved arrays such as pre_x. The slack entries rely on
// bs->slackDiag being formed already for the current point.
constexpr int32_t kSwitchedRun = 3;

bool noFSwitched(const ZV_context *zc) {
  return zc->options.hessian_no_f == ZV_HESSIAN_NO_F_ALLOW && zc->barrierState->switchMode != 0;
}

bool switchedProximal(const ZV_context *zc) {
  return zc->options.bar_switchobj != ZV_BAR_SWITCHOBJ_NONE && zc->barrierState->switchMode != 0 &&
         zc->restartKind == kSwitchedRun;
}

// Computes J^T (J v) by two sparse products, so J^T J is never formed: J = [1 2] and v = (3, 1)
// give J v = 5 and Hv = (5, 10).
void gaussNewtonProduct(ZV_context *zc, const double *v, double *Hv) {
  Scratch<double> jv(zc, zc->pre_rsd_n);
  csrMatVec(zc, 0, 0, zc->pre_n, zc->pre_rsd_n, zc->pre_rsd_nnzJ, nullptr, zc->pre_rsdJac, zc->pre_rsdJacRowStart,
            zc->pre_rsdJacIndexVars, v, jv.get());
  csrMatTransVec(zc, 0, 0, zc->pre_n, zc->pre_rsd_n, zc->pre_rsd_nnzJ, nullptr, zc->pre_rsdJac, zc->pre_rsdJacRowStart,
                 zc->pre_rsdJacIndexVars, jv.get(), Hv);
}

// The host's product at (x, lambda); false when it is not complete.
bool hostProduct(ZV_context *zc, const double *x, const double *lambda, const double *v, double *Hv) {
  const BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  // pre_hvVector carries v into the evaluation and the product out of it, so v has to be copied in
  // again for each call.
  std::copy(v, v + n, zc->pre_hvVector);
  std::copy(x, x + n, zc->pre_x);
  barrierToAppMultipliers(zc, lambda, zc->pre_l);
  const bool noF = bs->penaltyActive != 0 && noFSwitched(zc);
  if (bs->penaltyActive != 0 && !noF) {
    for (int32_t i = 0; i < zc->pre_m; ++i) zc->pre_l[i] /= bs->penaltyScale;
  }
  const int type = noF ? EVALHV_NO_F : EVALHV;
  zc->solveState = type;
  unscaleSolution(zc, zc->presolveData);
  if (ZvEvaluateH(zc, type, getEvalArrays(zc), 0) != 1) return false;
  for (int32_t j = 0; j < n; ++j) {
    // An undefined element ends the run here, whereas an undefined entry of a stored Hessian is
    // replaced by 0.
    if (std::isfinite(zc->pre_hvVector[j])) continue;
    logMessage(zc, "ERROR: Hessian-vector element Hv[%d] undefined at current point.\n", j);
    logMessage(zc, "       No further progress can be made.\n");
    zc->returnCode = -502;
    zc->solveState = SOLVE_STATE_DONE;
    return false;
  }
  // Multiplies back what was divided out of the multipliers: with scale 0.5 a multiplier 3 was
  // passed as 6, and 0.5 (Hf + 6 Hc) v equals 0.5 Hf v + 3 Hc v.
  const double scale = bs->penaltyActive != 0 && !noF ? bs->penaltyScale : 1.0;
  for (int32_t j = 0; j < n; ++j) Hv[j] = scale * zc->pre_hvVector[j];
  return true;
}

// Differences of the barrier Lagrangian gradient along v; false when not
// complete (a failed evaluation or an undefined value, -502).
bool differenceProduct(ZV_context *zc, const double *x, const double *lambda, const double *v, double *Hv) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  zc->solveState = EVALGA;
  // A linear problem has no curvature, so the product is zero and complete without an evaluation.
  if (zc->pre_isLinear != 0) {
    std::fill(Hv, Hv + n, 0.0);
    return true;
  }
  double *point = bs->fdHessWork[0], *savedGrad = bs->fdHessWork[1];
  double eps = 0.0;
  finDiffHvPoint(zc, n, x, v, point, &eps);
  // The evaluation below overwrites pre_objGrad and pre_jac, which hold the derivatives at x.
  // Copies are taken first, and the Jacobian copy also serves as the base value of the difference.
  std::copy(zc->pre_objGrad, zc->pre_objGrad + n, savedGrad);
  Scratch<double> jac(zc, zc->pre_nnzJ), mult(zc, int64_t{zc->pre_m} + n);
  std::copy(zc->pre_jac, zc->pre_jac + zc->pre_nnzJ, jac.get());
  barrierToAppMultipliers(zc, lambda, mult.get());
  std::copy(point, point + n, zc->pre_x);
  unscaleSolution(zc, zc->presolveData);
  const int64_t r = ZvEvaluateGA(zc, getEvalArrays(zc), zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1);
  bool complete = evalCode(r) != 0;
  if (complete) {
    penalizedGradient(zc, point, zc->pre_objGrad, false);
    // The base gradient is bs->objGrad and the trial values are read straight from the presolved
    // arrays, so these may be restored only after the quotient is formed.
    const FdHvGradients g{n,           zc->pre_nnzJ, zc->pre_jacIndexCons, zc->pre_jacIndexVars, mult.get(),
                          bs->objGrad, jac.get(),    zc->pre_objGrad,      zc->pre_jac};
    complete = finDiffHvQuotient(zc, g, eps, Hv) == 0;
  } else if (zc->solveState != SOLVE_STATE_DONE) {
    zc->solveState = EVALGA;
  }
  // Runs after failed evaluations too, so that the presolved derivatives and pre_x describe x
  // again whatever the outcome.
  std::copy(savedGrad, savedGrad + n, zc->pre_objGrad);
  std::copy(jac.get(), jac.get() + zc->pre_nnzJ, zc->pre_jac);
  std::copy(x, x + n, zc->pre_x);
  return complete;
}

bool variableBlock(ZV_context *zc, const double *x, const double *lambda, const double *v, double *Hv) {
  const int32_t n = zc->pre_n;
  switch (zc->resolvedHessopt) {
    case ZV_HESSOPT_PRODUCT: return hostProduct(zc, x, lambda, v, Hv);
    case ZV_HESSOPT_PRODUCT_FINDIFF: return differenceProduct(zc, x, lambda, v, Hv);
    case ZV_HESSOPT_LBFGS:
      lbfgsHessVecProduct(zc, quasiNewtonMemory(zc), n, v, Hv);
      return true;
    case HESSOPT_GAUSS_NEWTON:
      if (zc->leastSquares != 0 && zc->pre_rsd_n > 0) {
        gaussNewtonProduct(zc, v, Hv);
        return true;
      }
      // Gauss-Newton without residuals leaves the switch and uses the stored Hessian like the
      // default case, which also serves exact, BFGS and SR1.
      break;
    default: break;
  }
  cooSymMatVec(zc, 0, n, zc->pre_nnzH, zc->pre_hess, zc->pre_hessIndexVars1, zc->pre_hessIndexVars2, v, Hv);
  return true;
}

// The quadratic rows of the reformulated norm constraints.
void addReformulatedNormProduct(const ZV_context *zc, const double *lambda, const double *v, double *Hv) {
  const BarrierState *bs = zc->barrierState;
  // The constraint is a sum of signed squares without cross terms, so its curvature is diagonal
  // and touches just the last reformRows variables.
  for (int32_t j = bs->numVars - bs->cones.reformRows; j < bs->numVars; ++j) {
    Hv[j] += reformulatedNormCurvature(zc, j, lambda) * v[j];
  }
}

}  // namespace

int barrierHessVecProduct(ZV_context *zc, const double *x, const double *lambda, const double *v, double *Hv) {
  const BarrierState *bs = zc->barrierState;
  std::fill(Hv, Hv + bs->numPrimal, 0.0);
  if (!variableBlock(zc, x, lambda, v, Hv)) return 1;
  if (zc->pre_ncc > 0 && zc->resolvedHessopt != ZV_HESSOPT_PRODUCT_FINDIFF) addCompConsHessProduct(zc, v, Hv);
  if (switchedProximal(zc)) proxHessProduct(zc, v, Hv);
  // Relaxation and auxiliary variables have no objective curvature, so the range is cleared before
  // the norm rows add to its end. With pre_n = 4, numVars = 9 and reformRows = 2, entries 4 to 8
  // are cleared and 7 and 8 then filled.
  for (int32_t j = zc->pre_n; j < bs->numVars; ++j) Hv[j] = 0.0;
  addReformulatedNormProduct(zc, lambda, v, Hv);
  for (int32_t i = 0; i < bs->numIneqRows; ++i) {
    const int32_t pos = ineqSlackBegin(bs) + i;
    Hv[pos] = bs->slackDiag[i] * v[pos];
  }
  if (coneBlocksPresent(bs->cones)) SOConeMultiplyToP2(zc, v + coneBlockBegin(bs), Hv + coneBlockBegin(bs));
  for (int32_t j = 0; j < bs->numBoundRows; ++j) {
    const int32_t pos = boundSlackBegin(bs) + j;
    // slackDiag stores bound slacks right behind the inequality slacks, so its index differs from
    // the position in v and Hv, where the cone block has its own columns.
    Hv[pos] = bs->slackDiag[bs->numIneqRows + j] * v[pos];
  }
  return 0;
}

void proxHessProduct(ZV_context *zc, const double *v, double *Hv) {
  const BarrierState *bs = zc->barrierState;
  const int hessopt = zc->resolvedHessopt;
  // For any other hessopt Hv stays as it is.
  if (hessopt != ZV_HESSOPT_EXACT && hessopt != ZV_HESSOPT_PRODUCT && hessopt != HESSOPT_GAUSS_NEWTON) return;
  const int32_t n = zc->pre_n;
  if (zc->options.bar_switchobj == ZV_BAR_SWITCHOBJ_SCALARPROX) {
    // The scalar enters squared: weight 0.5 and scalar 3 add 4.5 v. The diagonal variant takes
    // proxDiag as stored, times the weight.
    const double w = bs->proxWeight * bs->proxScalar * bs->proxScalar;
    for (int32_t j = 0; j < n; ++j) Hv[j] += w * v[j];
  } else if (zc->options.bar_switchobj == ZV_BAR_SWITCHOBJ_DIAGPROX) {
    vecScaledProduct(zc, n, bs->proxDiag, v, Hv, bs->proxWeight, 1.0);
  }
}

void vecScaledProduct(ZV_context *zc, int32_t n, const double *a, const double *x, double *y, double alpha,
                      double beta) {
  // A symmetric band matrix with zero off-diagonals (k = 0, lda = 1) is a diagonal, so the BLAS
  // band product works entry by entry: a = (2, 3), x = (1, 4), y = (1, 1), alpha = 0.5, beta = 1
  // give (2, 7). x and y must not overlap.
  const int k = 0, lda = 1, inc = 1, count = n;
  blasDsbmv(zc, BLAS_UPPER, &count, &k, &alpha, a, &lda, x, &inc, &beta, y, &inc);
}

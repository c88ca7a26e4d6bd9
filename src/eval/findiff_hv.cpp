/*
 * Approximates a Hessian-vector product by evaluating first derivatives at one point displaced
 * along v and differencing them with those the caller supplies. finDiffHessVecProduct takes the
 * point and step from finDiffHvPoint, evaluates residuals if the model has them, then the
 * gradients, and leaves the quotient to finDiffHvQuotient. The same eps must serve the
 * displacement and the division. A failure on the way ends the solve, and the product is then not
 * usable.
 */
#include "eval/findiff_hv.h"

#include <cmath>

#include "eval/app_evaluations.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_gradients.h"
#include "linalg/blas.h"
#include "linalg/work_array.h"
#include "output/message.h"

namespace {

int undefinedAtPerturbedPoint(ZV_context *zc, const char *what, const char *array, int64_t k) {
  logMessage(zc, "ERROR: %s element %s[%lld] undefined at perturbed point.\n", what, array, static_cast<long long>(k));
  logMessage(zc, "       No further progress can be made.\n");
  zc->returnCode = -502;
  zc->solveState = SOLVE_STATE_DONE;
  return -502;
}

}  // namespace

void finDiffHvPoint(ZV_context *zc, int32_t n, const double *x, const double *v, double *xOut, double *eps) {
  // The 1 keeps the step positive at x = 0; a norm of 3 gives eps = 4e-7. The length of v is not
  // divided out, so the actual displacement is eps times that length.
  const double e = (1.0 + blasDnrm2(zc, n, x, 1)) * 1e-7;
  for (int32_t j = 0; j < n; ++j) xOut[j] = x[j] + e * v[j];
  *eps = e;
}

int finDiffHvQuotient(ZV_context *zc, const FdHvGradients &g, double eps, double *out) {
  for (int32_t i = 0; i < g.n; ++i) {
    if (!std::isfinite(g.objGradPerturbed[i])) return undefinedAtPerturbedPoint(zc, "Objective gradient", "objGrad", i);
    // This loop assigns and the next one adds, so out needs no clearing but their order matters.
    // Either loop can return early, leaving out partly filled and not yet divided by eps.
    out[i] = g.objGradPerturbed[i] - g.objGrad[i];
  }
  for (int64_t k = 0; k < g.nnz; ++k) {
    if (!std::isfinite(g.jacPerturbed[k])) return undefinedAtPerturbedPoint(zc, "Jacobian", "jac", k);
    // Entry k contributes to its column, weighted by its row's multiplier: a change from 2 to 2.5
    // with multiplier 4 adds 0.5 * 4 = 2.
    out[g.cols[k]] += (g.jacPerturbed[k] - g.jac[k]) * g.lambda[g.rows[k]];
  }
  for (int32_t i = 0; i < g.n; ++i) out[i] /= eps;
  return 0;
}

namespace {

// The residuals of a least-squares model at the perturbed point, with the
// model's own residual terms; false (the solve ended) when they could not be
// evaluated there.
bool residualsAtPerturbedPoint(ZV_context *zc, const double *point, double *r) {
  double f = 0.0;
  const int code = callbackForFC(zc, 1, point, &f, r, zc->runControl);
  if (code == 0) return true;
  if (code == -502) zc->returnCode = -502;
  zc->solveState = SOLVE_STATE_DONE;
  return false;
}

}  // namespace

int finDiffHessVecProduct(ZV_context *zc, const double *x, const double *lambda, const double *v,
                          const double *objGrad, const double *jac, double *out) {
  const int32_t n = zc->app_n;
  const bool residuals = evaluatesResiduals(zc);
  const int64_t nnz = residuals ? zc->rsd_nnzJ : zc->app_nnzJ;
  WorkArray<double> point(zc, n);
  WorkArray<double> objGradP(zc, n);
  WorkArray<double> jacP(zc, nnz);
  WorkArray<double> rsdP(zc, residuals ? zc->rsd_n : 0);
  double eps = 0.0;
  finDiffHvPoint(zc, n, x, v, point.data(), &eps);
  // The residuals come first because the gradient call below multiplies the new Jacobian by them,
  // and both must belong to the displaced point.
  if (residuals && !residualsAtPerturbedPoint(zc, point.data(), rsdP.data())) return 0;
  if (callbackForGAFinDiff(zc, point.data(), rsdP.data(), objGradP.data(), jacP.data(), nullptr) != 0) return 0;
  // A least-squares model has no constraints: its objective gradient J^T r
  // carries the whole product.
  const int64_t constraintEntries = residuals ? 0 : nnz;
  const FdHvGradients g{n, constraintEntries, zc->app_jacIndexCons, zc->app_jacIndexVars, lambda, objGrad, jac,
                        objGradP.data(), jacP.data()};
  // The quotient reports success as 0, while this function reports it as 1.
  return finDiffHvQuotient(zc, g, eps, out) == 0 ? 1 : 0;
}

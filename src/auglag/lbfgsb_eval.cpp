// Evaluations of the bounded quasi-Newton driver: the objective through the
// FC dispatcher and the gradient through the GA dispatcher, each at a point
// copied into pre_x and mapped to the application space. A non-finite
// gradient or Jacobian entry is reported by position (or name) and fails.
#include "auglag/lbfgsb_eval.h"

#include <cfloat>
#include <cstdio>

#include "auglag/non_finite.h"
#include "eval/dispatchers.h"
#include "linalg/blas.h"
#include "output/message.h"
#include "presolve/presolve_data.h"
#include "presolve/problem/scaling_bracket.h"

namespace {

constexpr int kSolveStateEvalFC = 1;
constexpr int kSolveStateEvalGA = 2;

void warnLeastSquares() {
  std::puts("WARNING: LEAST SQUARES!");
  std::fflush(stdout);
}

// pre_x := x, then mapped to app_x.
void loadPoint(ZV_context *zc, const double *x) {
  blasDcopy(zc, zc->pre_n, x, 1, zc->pre_x, 1);
  unscaleSolution(zc, zc->presolveData);
}

void reportJacobianEntry(ZV_context *zc, int64_t k) {
  const int32_t row = zc->app_jacIndexCons[k];
  const int32_t col = zc->app_jacIndexVars[k];
  logMessage(zc, "\nERROR: Jacobian element jac[%d] corresponding to\n", static_cast<int>(k));
  if (zc->app_cNames != nullptr) {
    logMessage(zc, "       Row Index    %15s,", zc->app_cNames[row]);
  } else {
    logMessage(zc, "       Row Index    %8d,", row);
  }
  if (zc->app_xNames != nullptr) {
    logMessage(zc, " Column Index  %15s,\n", zc->app_xNames[col]);
  } else {
    logMessage(zc, " Column Index  %8d,\n", col);
  }
  logMessage(zc, "       is undefined at the current point.\n");
  logMessage(zc, "       No further progress can be made.\n");
}

}  // namespace

int lbfgsbEvalF(ZV_context *zc, const double *x, double *f, int *code) {
  if (evaluatesResiduals(zc)) warnLeastSquares();
  blasDcopy(zc, zc->pre_n, x, 1, zc->pre_x, 1);
  const EvalArraySet set = getEvalArrays(zc);
  // While the evaluated flag is clear (after an evaluation error), a point
  // of a presolved problem is evaluated once before the evaluation that counts.
  const PresolveData *pd = zc->presolveData;
  if (zc->fcEvalOk == 0 && pd != nullptr && pd->opsTotal > 0) {
    unscaleSolution(zc, zc->presolveData);
    ZvEvaluateFC(zc, set, zc->runControl, 0, 1, 1);
  }
  unscaleSolution(zc, zc->presolveData);
  zc->solveState = kSolveStateEvalFC;
  const int rc = evalCode(ZvEvaluateFC(zc, set, zc->runControl, 0, 1, 1));
  if (code != nullptr) *code = rc;
  if (rc == 0 || rc == -402 || rc == -412) {
    *f = zc->pre_f;
    return rc;
  }
  if (rc == -502) {
    zc->app_f = zc->objGoal == 1 ? -DBL_MAX : DBL_MAX;
    *f = zc->pre_f;
    return rc;
  }
  return 1;
}

int lbfgsbEvalG(ZV_context *zc, const double *x, double *g) {
  if (zc->leastSquares != 0) warnLeastSquares();
  zc->solveState = kSolveStateEvalGA;
  loadPoint(zc, x);
  const int64_t ga = ZvEvaluateGA(zc, getEvalArrays(zc), zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1);
  if (evalCode(ga) != 1) return 1;
  const bool talk = zc->options.outlev > 0;
  const int64_t badGrad = firstNonFinite(zc->app_objGrad, zc->app_n);
  if (badGrad >= 0) {
    zc->returnCode = -502;
    if (talk) {
      logMessage(zc, "\nERROR: Objective gradient element objGrad[%d]\n", static_cast<int>(badGrad));
      logMessage(zc, "       is undefined at the current point.\n");
      logMessage(zc, "       No further progress can be made.\n");
    }
  }
  int64_t badJac = -1;
  if (zc->app_nnzJ > 0) {
    badJac = firstNonFinite(zc->app_jac, zc->app_nnzJ);
    if (badJac >= 0) {
      zc->returnCode = -502;
      if (talk) reportJacobianEntry(zc, badJac);
    }
  }
  if (badGrad >= 0 || badJac >= 0) return 1;
  if (g != zc->pre_objGrad) blasDcopy(zc, zc->pre_n, zc->pre_objGrad, 1, g, 1);
  return 0;
}

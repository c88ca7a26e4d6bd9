// First derivatives for the active-set method at a point: the application
// gradient and Jacobian are checked for undefined values, then the presolved
// gradient is copied out and the one-sided column copy of the Jacobian is
// rebuilt (complementarity rows appended). Outcome 0, or 1 with -502. In a
// crossover a failed derivative routine gives 0 with its negative code.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_derivatives.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/presolved_evaluation.h"
#include "activeset/quasinewton/quasi_newton_memory.h"
#include "output/message.h"
#include "zorvan_eval.h"

namespace {

const char kNoProgress[] = "       No further progress can be made.\n";
constexpr int32_t kRoutineFailure = -500, kHostStop = -504;

bool hasName(char **names, int32_t i) { return names != nullptr && names[i] != nullptr; }

// The first undefined entry of the application gradient (reported), or -1.
int32_t checkAppGradient(ZV_context *zc) {
  for (int32_t i = 0; i < zc->app_n; ++i) {
    if (std::isfinite(zc->app_objGrad[i])) continue;
    zc->returnCode = -502;
    if (zc->options.outlev > 0) {
      logMessage(zc, "\nERROR: Objective gradient element objGrad[%d]\n", i);
      if (hasName(zc->app_xNames, i)) logMessage(zc, "       (corresponding to named variable %s)\n", zc->app_xNames[i]);
      logMessage(zc, "       is undefined at the current point.\n");
      logMessage(zc, "%s", kNoProgress);
    }
    return i;
  }
  return -1;
}

void checkAppJacobian(ZV_context *zc) {
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
    if (std::isfinite(zc->app_jac[k])) continue;
    zc->returnCode = -502;
    if (zc->options.outlev <= 0) return;
    const int32_t row = zc->app_jacIndexCons[k], col = zc->app_jacIndexVars[k];
    logMessage(zc, "\nERROR: Jacobian element jac[%lld] corresponding to\n", static_cast<long long>(k));
    logRowColumnLines(zc, zc->app_cNames, row, zc->app_xNames, col);
    logMessage(zc, "       is undefined at the current point.\n");
    logMessage(zc, "%s", kNoProgress);
    return;
  }
}

}  // namespace

int evalActiveSetGradients(ZV_context *zc, ActiveSetState &as, const double *x, double *gradient,
                           double *maxGradient, double *rowJacValues) {
  const int32_t n = zc->pre_n;
  zc->solveState = EVALGA;
  if (!(zc->nGAEvals > 0 && zc->pre_isLinear != 0)) {
    std::copy(x, x + n, zc->pre_x);
    const bool evaluated = evaluateGradientsAtPresolvedPoint(zc) != 0;
    if (!evaluated && zc->crossoverMode == 0) return 1;
    // A crossover goes on past a failed routine (not a stop request): the
    // caller sees its code.
    const int32_t routineCode = zc->returnCode;
    zc->returnCode = 0;
    checkAppGradient(zc);
    checkAppJacobian(zc);
    if (zc->returnCode < 0 || (evaluated && routineCode < 0) || routineCode == kHostStop) {
      if (zc->returnCode >= 0) zc->returnCode = routineCode;
      zc->solveState = SOLVE_STATE_DONE;
      return 1;
    }
    if (!evaluated) {
      zc->returnCode = routineCode < 0 ? routineCode : kRoutineFailure;
      return 0;
    }
  }
  OneSidedRowForm &rows = as.rows;
  rows.rowJacValues = rowJacValues;
  if (buildSplitJacobian(zc, rows, n, zc->pre_objGrad, gradient, maxGradient, x) != 0) {
    zc->returnCode = -502;
    zc->solveState = SOLVE_STATE_DONE;
    return 1;
  }
  zc->returnCode = 0;
  return 0;
}

namespace {

// The context's quasi-Newton memory when the update reads previous derivatives.
LbfgsMemory *previousDerivativeStore(const ZV_context *zc) {
  const int hessopt = zc->resolvedHessopt;
  if (hessopt != ZV_HESSOPT_BFGS && hessopt != ZV_HESSOPT_SR1 && hessopt != ZV_HESSOPT_LBFGS) return nullptr;
  LbfgsMemory *mem = zc->lbfgsMemory;
  return mem != nullptr && mem->prevObjGrad != nullptr && mem->prevJac != nullptr ? mem : nullptr;
}

// Copies a gradient (n) and presolved Jacobian values (nnzJ) into a pair of
// previous-derivative arrays.
void copyDerivatives(const ZV_context *zc, const double *gradient, const double *jac, double *gradientTo,
                     double *jacTo) {
  std::copy(gradient, gradient + zc->pre_n, gradientTo);
  std::copy(jac, jac + zc->pre_nnzJ, jacTo);
}

}  // namespace

void keepStartDerivatives(const ZV_context *zc, const ActiveSetState &as) {
  LbfgsMemory *mem = previousDerivativeStore(zc);
  if (mem != nullptr) copyDerivatives(zc, as.gradient, zc->pre_jac, mem->prevObjGrad, mem->prevJac);
}

void keepPreviousDerivatives(const ZV_context *zc, ActiveSetState &as) {
  if (previousDerivativeStore(zc) != nullptr) {
    copyDerivatives(zc, as.gradient, zc->pre_jac, as.prevGradient, as.prevJacValues);
  }
}

void movePreviousDerivatives(const ZV_context *zc, const ActiveSetState &as) {
  LbfgsMemory *mem = previousDerivativeStore(zc);
  if (mem != nullptr) copyDerivatives(zc, as.prevGradient, as.prevJacValues, mem->prevObjGrad, mem->prevJac);
}

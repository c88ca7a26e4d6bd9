// First derivatives for the active-set method at a point: the application
// gradient and Jacobian are checked for undefined values, then the presolved
// gradient is copied out and the one-sided column copy of the Jacobian is
// rebuilt (complementarity rows appended). Outcome 0, or 1 with -502.
#include <algorithm>
#include <cmath>
#include <utility>

#include "activeset/active_set_derivatives.h"
#include "activeset/presolved_evaluation.h"
#include "output/message.h"
#include "zorvan_eval.h"

namespace {

const char kNoProgress[] = "       No further progress can be made.\n";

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

// Stops with the presolved-space message.
int undefinedPresolved(ZV_context *zc, const char *what) {
  zc->returnCode = -502;
  zc->solveState = SOLVE_STATE_DONE;
  if (zc->options.outlev > 0) {
    logMessage(zc, "\nERROR: %s undefined at current point.\n", what);
    logMessage(zc, "%s", kNoProgress);
  }
  return 1;
}

}  // namespace

int evalActiveSetGradients(ZV_context *zc, ActiveSetDerivState &as, const double *x, double *gradient,
                           double *maxGradient, double *rowJacValues) {
  const int32_t n = zc->pre_n;
  zc->solveState = EVALGA;
  if (!(zc->nGAEvals > 0 && zc->pre_isLinear != 0)) {
    std::copy(x, x + n, zc->pre_x);
    if (evaluateGradientsAtPresolvedPoint(zc) == 0 && zc->crossoverMode == 0) return 1;
    checkAppGradient(zc);
    checkAppJacobian(zc);
    if (zc->returnCode < 0) {
      zc->solveState = SOLVE_STATE_DONE;
      return 1;
    }
  }
  OneSidedRowForm &rows = as.rows;
  std::fill(rows.rowJacFill, rows.rowJacFill + n, 0);
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(zc->pre_objGrad[i])) return undefinedPresolved(zc, "Objective gradient");
    gradient[i] = zc->pre_objGrad[i];
  }
  bool undefined = false;
  forEachOneSidedEntry(zc, rows, rows.rowJacFill, [&](int64_t k, int32_t j, int64_t pos, int32_t row, double sign) {
    const double value = zc->pre_jac[k];
    if (!std::isfinite(value)) undefined = true;
    rowJacValues[pos] = sign * value;
    rows.rowJacRow[pos] = row + 1;
    rows.rowJacCol[pos] = j + 1;
  });
  if (undefined) return undefinedPresolved(zc, "Jacobian");
  const int32_t firstComp = rows.nRows - rows.numCompCons;
  for (int32_t i = 0; rows.hasCompCons != 0 && i < rows.numCompCons; ++i) {
    const int32_t a = rows.compConsVar1[i], b = rows.compConsVar2[i], row = firstComp + i + 1;
    for (const auto &[col, value] : {std::pair{a, -x[b]}, std::pair{b, -x[a]}}) {
      const int64_t pos = rows.rowJacColStart[col] - 1 + rows.rowJacFill[col]++;
      rowJacValues[pos] = value;
      rows.rowJacRow[pos] = row;
      rows.rowJacCol[pos] = col + 1;
    }
  }
  double largest = 0.0;
  for (int32_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(gradient[i]));
  *maxGradient = largest;
  zc->returnCode = 0;
  return 0;
}

/*
 * Evaluates first or second derivatives at the presolved iterate and reports entries that are
 * undefined. Each evaluation is a bracket: unscaleSolution moves the problem to application space,
 * the dispatcher runs on the arrays from getEvalArrays, and setupScaling moves it back. The
 * closing call also runs after a failed evaluation, so both outcomes leave through the same path.
 */
#include "activeset/presolved_evaluation.h"

#include <cstdint>

#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "output/message.h"
#include "presolve/presolve_data.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_eval.h"

namespace {

bool presolveRecordedOps(const ZV_context *zc) {
  const PresolveData *pd = zc->presolveData;
  return pd != nullptr && pd->opStack != nullptr && pd->opStack->top >= 0;
}

}  // namespace

int evaluateGradientsAtPresolvedPoint(ZV_context *zc) {
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet set = getEvalArrays(zc);
  if (presolveRecordedOps(zc)) {
    // solveState is borrowed for the value evaluation and put back before the gradient call, which
    // runs under the caller's state.
    const int32_t state = zc->solveState;
    zc->solveState = EVALFC;
    ZvEvaluateFC(zc, set, zc->runControl, 0, 1, 1);
    zc->solveState = state;
  }
  const int ok = evalCode(ZvEvaluateGA(zc, set, zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1));
  setupScaling(zc, set.alg);
  return ok;
}

int evaluateHessianAtPresolvedPoint(ZV_context *zc, int type) {
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet set = getEvalArrays(zc);
  const int ok = ZvEvaluateH(zc, type, set, 0);
  setupScaling(zc, set.alg);
  return ok;
}

void undefinedDerivative(ZV_context *zc, const char *format, long long index) {
  zc->returnCode = -502;
  zc->solveState = SOLVE_STATE_DONE;
  // Code and state are set above this test, so the solve ends even when output is off.
  if (zc->options.outlev <= 0) return;
  logMessage(zc, format, index);
  logMessage(zc, "       No further progress can be made.\n");
}

void logRowColumnLines(ZV_context *zc, char **rowNames, int32_t row, char **colNames, int32_t col) {
  if (rowNames != nullptr && rowNames[row] != nullptr) {
    logMessage(zc, "       Row Index    %15s,", rowNames[row]);
  } else {
    logMessage(zc, "       Row Index    %8d,", row);
  }
  if (colNames != nullptr && colNames[col] != nullptr) {
    logMessage(zc, " Column Index  %15s,\n", colNames[col]);
  } else {
    logMessage(zc, " Column Index  %8d,\n", col);
  }
}

/*
 * Runs one callback's function or residual routine once at a given point and turns the outcome
 * into a code plus solver state. callbackForFinDiffFC refuses a missing callback or routine,
 * clears the outputs, makes the call and counts it, then passes the code through checkMaxFevals,
 * checkFiniteFC and finish in that order. Status members that threads may write together go
 * through storeShared, and messages are logged in one named critical section.
 */
#include "eval/findiff_eval.h"

#include <algorithm>

#include "eval/eval_callback.h"
#include "eval/eval_protocol.h"
#include "eval/host_step.h"
#include "eval/invokers.h"
#include "eval/run_limits.h"
#include "linalg/timers.h"
#include "output/message.h"

namespace {

// Ends the solve with code.
void endSolve(ZV_context *zc, int32_t code) {
  storeShared(&zc->solveState, SOLVE_STATE_DONE);
  storeShared(&zc->returnCode, code);
}

int missing(ZV_context *zc, const char *message) {
#pragma omp critical(findiff_report)
  logMessage(zc, "%s", message);
  endSolve(zc, -500);
  return -500;
}

// Zero and positive codes count as success. A -502 only clears fcEvalOk, and -402 or -412 only set
// returnCode, so solveState is left to the caller; a code without a case of its own is logged and
// becomes -500.
int finish(ZV_context *zc, int code) {
  if (code >= 0) return 0;
  switch (code) {
    case -504: endSolve(zc, -504); break;
    case -402:
    case -412: storeShared(&zc->returnCode, code); break;
    case -502:
      if (zc->options.debug == ZV_DEBUG_PROBLEM) {
#pragma omp critical(findiff_report)
        logMessage(zc, "WARNING: Evaluation error occurred in user routine for funcCallback.\n");
      }
      storeShared(&zc->fcEvalOk, 0);
      break;
    default:
#pragma omp critical(findiff_report)
      {
        logMessage(zc, "ERROR: User routine for funcCallback returned %d.\n", code);
        logMessage(zc, "       Could not evaluate objective or constraints at the current point.\n");
      }
      endSolve(zc, -500);
      return -500;
  }
  return code;
}

}  // namespace

int32_t fdValueCount(const ZV_context *zc) { return evaluatesResiduals(zc) ? zc->rsd_n : zc->app_m; }

double callbackLagrangian(const EvalCallback *cb, double f, const double *values, const double *lambda) {
  double lag = cb->bEvalObj != 0 ? f : 0.0;
  // values is indexed by constraint, not by k: with f = 1 and one listed constraint of multiplier
  // 2 and value 3 the sum is 1 + 2 * 3 = 7.
  for (int32_t k = 0; k < cb->nC; ++k) {
    const int32_t j = cb->indexCons[k];
    lag += lambda[j] * values[j];
  }
  return lag;
}

int callbackForFinDiffFC(ZV_context *zc, EvalCallback *cb, const double *x, double *f, double *values) {
  const bool residuals = evaluatesResiduals(zc);
  if (cb == nullptr) return missing(zc, "ERROR: Callback structure undefined.\n");
  if (residuals && cb->rsdCallback == nullptr) return missing(zc, "ERROR: User routine for rsdCallback undefined.\n");
  if (!residuals && cb->funcCallback == nullptr) {
    return missing(zc, "ERROR: User routine for funcCallback undefined.\n");
  }
  *f = 0.0;
  std::fill(values, values + fdValueCount(zc), 0.0);
  storeShared(&zc->fcEvalOk, 1);
  const TimeValue start = wallClockNow();
  int code = runHostStep(serializeHostRoutines(zc), [&] {
    return residuals ? invokeRsdCallbackOne(zc, cb, x, values) : invokeFuncCallbackOne(zc, cb, x, f, values);
  });
  const TimeValue end = wallClockNow();
#pragma omp critical(counts_and_timer)
  {
    TimerBlock *tb = zc->timers;
    tb->wallTotal[TIMER_SLOT_FUNC_CALLBACKS] += elapsedBetween(start, end);
    updateCallbackTotal(tb);
    ++zc->nFCEvals;
    ++zc->runFCEvals;
    code = checkMaxFevals(zc, code);
  }
  code = checkFiniteFC(zc, f, values, code);
  return finish(zc, code);
}

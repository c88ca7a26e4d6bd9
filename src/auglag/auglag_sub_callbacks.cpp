// Callbacks of the subproblem clone: each evaluates the augmented Lagrangian
// on the parent context (which waits inside the clone's solve) and reports
// failure with the parent's evaluation code, or -502 when it has none.
#include <algorithm>
#include <vector>

#include "auglag/auglag_debug_files.h"
#include "auglag/auglag_function.h"
#include "auglag/auglag_subproblem.h"
#include "auglag/auglag_termination.h"
#include "output/iter_log.h"
#include "solve/feasibility.h"

namespace {

// Lets a clone minimise the parent's augmented Lagrangian. The context argument is ignored: each
// evaluation callback finds the parent through the user data, evaluates there and writes into the
// clone's result arrays. The derivative callbacks pass the penalty held in the parent's state at
// that moment, so a raise between two solves takes effect without rebuilding the clone. The
// new-point callback advances the parent's iteration count and can end the solve when the
// infeasibility keeps growing.
constexpr int kEvalFailed = -502;
constexpr int kStopSolve = -504;
constexpr double kRiseFloor = 1e-4;
constexpr double kRiseFactor = 100.0;
constexpr int kRiseCount = 5;
constexpr double kSigmaLimit = 1e16;
constexpr int kLogEvery = 10;

ZV_context *parentOf(void *userParams) { return static_cast<AugLagrCallbackData *>(userParams)->parent; }


// A code of -402 passes through, while 0 or a positive code becomes -502, so a failed evaluation
// cannot look like success to the clone.
int failureCode(int code) { return code < 0 ? code : kEvalFailed; }

}  // namespace

int augLagrSubPuts(const char *, void *) { return 0; }

int augLagrSubEvalFC(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  ZV_context *zc = parentOf(userParams);
  AugLagrSlotTiming timer(zc, TIMER_SLOT_AL_FC_CALLBACKS);
  int code = 0;
  if (augLagrEvalFC(zc, request->x, result->obj, result->c, &code) != 0) return failureCode(code);
  return 0;
}

int augLagrSubEvalGA(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  ZV_context *zc = parentOf(userParams);
  AugLagrSlotTiming timer(zc, TIMER_SLOT_AL_GA_CALLBACKS);
  AugLagrState *al = augLagrStateOf(zc);
  if (augLagrEvalGA(zc, request->x, result->objGrad, result->jac, al->mult, al->sigma) != 0) {
    return failureCode(zc->returnCode);
  }
  return 0;
}

int augLagrSubEvalH(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  ZV_context *zc = parentOf(userParams);
  AugLagrState *al = augLagrStateOf(zc);
  if (augLagrEvalH(zc, EVALH, request->x, request->lambda, result->hess, al->sigma) != 0) {
    return failureCode(zc->returnCode);
  }
  return 0;
}

int augLagrSubEvalHV(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  ZV_context *zc = parentOf(userParams);
  AugLagrState *al = augLagrStateOf(zc);
  if (augLagrEvalHV(zc, EVALHV, request->x, request->lambda, request->vec, result->hessVec, al->sigma) != 0) {
    return failureCode(zc->returnCode);
  }
  return 0;
}

int augLagrSubNewPoint(ZV_context_ptr, const double *x, const double *, void *userParams) {
  ZV_context *zc = parentOf(userParams);
  AugLagrState *al = augLagrStateOf(zc);
  ++zc->nIters;
  const double feas = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  const double *at = x != nullptr ? x : al->point;  // the clone's iterate
  const double opt = augLagrOptimalityError(zc, al, at);
  if (zc->pre_ncc > 0) zc->absOptError = opt;
  const int outlev = zc->options.outlev;
  if (outlev >= 3 || (outlev == 2 && zc->nIters % kLogEvery == 0)) {
    const IterLogCounters counters{static_cast<uint32_t>(zc->nIters), static_cast<uint32_t>(zc->nFCEvals)};
    printIterLogLine(zc, outlev, counters, 0, ITER_LOG_ACCEPTED, zc->pre_f, feas, opt, al->sigma);
  }
  // The count holds rises in a row: an infeasibility equal to or below the last one sets it back
  // to zero.
  if (feas > al->lastSubFeasErr) {
    ++al->feasRiseCount;
    // With prevFeasErr at 1e-7 the floor of 1e-4 decides; with 0.01 the threshold is 1.
    const bool farAbove = feas > std::max(kRiseFloor, kRiseFactor * al->prevFeasErr);
    // Stopping early needs five rises in a row and a penalty still below its limit, so that there
    // is room to raise it.
    if (farAbove && al->feasRiseCount >= kRiseCount &&
        al->sigma < std::min(zc->options.al_maxpenalty, kSigmaLimit)) {
      // Stored here as well, because this return skips the assignment at the end.
      al->lastSubFeasErr = feas;
      return kStopSolve;
    }
  } else {
    al->feasRiseCount = 0;
  }
  al->lastSubFeasErr = feas;
  return 0;
}

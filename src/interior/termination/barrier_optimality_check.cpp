// The optimality check of an iteration: measures the iterate in application
// space, keeps the best multiplier candidate, tests optimality (algDone set,
// lastRC 0) and keeps the reported solution sound: a worse iterate gives way
// to the saved one, and the best feasible (or least infeasible) iterate is
// recorded for the solve driver.
#include "interior/termination/barrier_optimality_check.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "eval/dispatchers.h"
#include "interior/barrier_init.h"
#include "interior/multipliers/barrier_multiplier_choice.h"
#include "interior/multipliers/barrier_multiplier_repair.h"
#include "interior/termination/barrier_progress_monitor.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "zorvan.h"

namespace {

using Vec = std::vector<double>;

// The two thresholds work together in optimalityTest: an iterate judged feasible may have a
// feasibility error up to the looser one and still count as nearly optimal.
constexpr double kNearlyOptimalErr = 0.001;
constexpr double kNearlyFeasibleErr = 1e-6;
constexpr double kSlackFloor = 5e-16;
constexpr double kSlackFloorLow = 1e-20;
constexpr double kSlackFloorMuLimit = 1e-8;
constexpr int32_t kNoObjective = -1;
constexpr int32_t kMultZero = 5;
constexpr int32_t kFeasibleInternal = 4;
constexpr int32_t kMaximise = 1;
constexpr int32_t kEvalFailed = -502;

bool maximising(const ZV_context *zc) { return zc->objGoal == kMaximise; }

// Step 1: the objective gradient the application measures use.
Vec measureGradient(ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  // At least one entry, so the vector has storage even when the presolved problem has no
  // variables.
  Vec w(static_cast<size_t>(std::max(zc->pre_n, 1)), 0.0);
  if (zc->pre_objGrad != nullptr) std::copy(zc->pre_objGrad, zc->pre_objGrad + zc->pre_n, w.begin());
  if (zc->pre_ncc > 0 && bs->compWork != nullptr) {
    for (int32_t j = 0; j < zc->pre_n; ++j) w[j] += bs->compWork[j];
  }
  return w;
}

// Steps 3 and 4.
void measureFeasibility(ZV_context *zc, BarrierState *bs) {
  BarrierTermState &t = bs->term;
  // With neither barrier rows nor presolved constraints there is nothing to violate, so the errors
  // are set to 0 without calling the measures.
  if (bs->numDual == 0 && zc->pre_m == 0) {
    bs->maxAbsConResid = 0.0;
    bs->feasErr = 0.0;
    t.feasErrPresolved = 0.0;
  } else {
    bs->maxAbsConResid = barrierConResidMax(zc);
    double con = 0.0, bnd = 0.0, comp = 0.0;
    bs->feasErr = feasError(zc, zc->app_x, zc->app_c, &con, &bnd, &comp);
    if (zc->app_ncc > 0) t.compViolation = comp;
    zc->boundConsViolation = std::max(con, bnd);
    t.feasErrPresolved = zc->presolveData != nullptr
                             ? feasErrorPresolved(zc, bs->x, zc->pre_c, nullptr, nullptr, nullptr)
                             : bs->feasErr;
  }
  // The smallest error seen so far is left alone after a switched-problem restart, so errors
  // measured then do not lower it.
  if (bs->restartKind != RESTART_SWITCHED_PROBLEM) t.minFeasErr = std::min(t.minFeasErr, bs->feasErr);
  t.maxAbsLambda = maxAbsMultiplier(zc, bs->lambda);
}

// Step 5: the kept candidate and its errors.
void chooseMultipliers(ZV_context *zc, BarrierState *bs, const Vec &w, Vec *preLagGrad) {
  const MultiplierChoice c = chooseBarrierMultipliers(zc, w.data(), zc->pre_l, preLagGrad->data());
  BarrierMeasures &m = bs->measures;
  bs->term.multEstimateKind = c.kind;
  bs->optErr = c.optErr;
  bs->term.appOptErr = c.appOptErr;
  m.statErr = c.statErr;
  m.compErr = c.compErr;
  m.statErrBarrier = c.statErrBarrier;
  bs->term.compErrBarrier = c.compErrBarrier;
  bs->kktErrBarrier = c.kktErrBarrier;
  // Outside switch mode the error is set to the largest double, so it cannot pass for a small one.
  bs->term.switchErr = bs->switchMode != 0 ? c.switchErr : DBL_MAX;
}

// Step 8.
void pushObjective(ZV_context *zc, BarrierState *bs, double objValue) {
  BarrierTermState &t = bs->term;
  // The maximum is taken before the new value enters, so it covers earlier objectives only. Until
  // enough iterations have passed, -DBL_MAX marks it as not available.
  if (zc->nIters > kObjHistoryLength) {
    double big = 0.0;
    for (double v : t.objHistory) big = std::max(big, std::fabs(v));
    t.objHistoryMaxAbs = big;
  } else {
    t.objHistoryMaxAbs = -DBL_MAX;
  }
  t.prevObjValue = t.objHistory[0];
  // Source and destination overlap, so the copy runs from the back. For a length of 3, {7, 5, 4}
  // with a new value 3 becomes {3, 7, 5}; the previous value has to be read before this shift.
  std::copy_backward(t.objHistory, t.objHistory + kObjHistoryLength - 1, t.objHistory + kObjHistoryLength);
  t.objHistory[0] = objValue;
}

// Steps 9 and 10.
void updateFeasibility(ZV_context *zc, BarrierState *bs, double feasTarget) {
  BarrierTermState &t = bs->term;
  // Taken before the next line overwrites isFeasible, so that a change of feasibility can be seen.
  t.wasFeasible = bs->isFeasible;
  bs->isFeasible = checkFeasibility(zc, zc->app_x, zc->app_c, bs->feasErr, feasTarget);
  if (bs->isFeasible != 0) {
    // Counts consecutive feasible iterates, since an infeasible one sets it back to 0;
    // everFeasible is not cleared here.
    ++t.feasibleIterCount;
    t.everFeasible = 1;
    if (zc->resolvedBarFeasible == kFeasibleInternal) bs->switchEnabled = 0;
  } else {
    t.feasibleIterCount = 0;
  }
  t.isFeasiblePresolved = zc->presolveData != nullptr
                              ? checkFeasibilityPresolved(zc, bs->x, zc->pre_c, t.feasErrPresolved, feasTarget)
                              : bs->isFeasible;
  zc->pointIsFeasible = bs->isFeasible;
}

// Step 11.
void updateSlackFloor(ZV_context *zc, BarrierState *bs, double yMax) {
  // The normal floor returns whenever muStep is at or above 1e-8, which also undoes an earlier
  // lowering.
  if (bs->muStep >= kSlackFloorMuLimit) {
    bs->slackFloor = kSlackFloor;
    return;
  }
  const double omega = subproblemOptScale(zc, yMax);
  // The floor drops to 1e-20 only when residual and KKT error are already small relative to
  // muStep, yet the iterate is infeasible and its smallest slack sits at the floor. The test on
  // slackFloor keeps this from repeating once lowered.
  if (barrierConResidMax(zc) <= bs->measures.feasScale * bs->muStep && bs->kktErrBarrier <= omega * bs->muStep &&
      bs->isFeasible == 0 && bs->slackFloor >= kSlackFloor && minSlack(zc, bs->x + bs->numVars) <= kSlackFloor) {
    bs->slackFloor = kSlackFloorLow;
  }
}

// Step 12: without an objective the first feasible iterate is optimal.
void feasibilityProblem(ZV_context *zc, BarrierState *bs, Vec *preLagGrad) {
  const bool noObjective = zc->objType == kNoObjective && zc->pre_objType == kNoObjective;
  if (!noObjective || bs->isFeasible == 0 || zc->isSqpQpSubproblem != 0 || zc->isNodeSubproblem != 0) return;
  // With no objective, zero multipliers satisfy stationarity and complementarity exactly, so the
  // errors can be 0 too. This has to run before kktError is formed and optimality is tested, as
  // both read these errors.
  std::fill(preLagGrad->begin(), preLagGrad->end(), 0.0);
  std::fill(zc->pre_l, zc->pre_l + zc->pre_m + zc->pre_n, 0.0);
  bs->optErr = bs->term.appOptErr = bs->measures.statErr = bs->measures.compErr = 0.0;
  bs->term.multEstimateKind = kMultZero;
}

// Step 14.
void optimalityTest(ZV_context *zc, BarrierState *bs, double optTarget) {
  const SolverOptions &o = zc->options;
  const bool feasible = bs->isFeasible != 0;
  // The flag is only raised here, not cleared. A feasibility error of 5e-4 qualifies only if the
  // iterate was judged feasible; below 1e-6 that judgement is not needed.
  if (bs->switchMode == 0 && bs->optErr < kNearlyOptimalErr &&
      (bs->feasErr < kNearlyFeasibleErr || (feasible && bs->feasErr < kNearlyOptimalErr))) {
    bs->nearlyOptimal = 1;
  }
  if (feasible && bs->term.isFeasiblePresolved != 0 && bs->term.appOptErr <= optTarget && bs->switchMode == 0) {
    // The objective stop applies only when fstopval lies strictly inside objrange. With fstopval
    // 10, an objective of 12 stops a maximisation but not a minimisation.
    zc->terminationFlag = 1;
  } else if (std::fabs(o.fstopval) < o.objrange && feasible) {
    const double fApp = barrierAppObjective(zc);
    if (maximising(zc) ? fApp >= o.fstopval : fApp <= o.fstopval) {
      zc->terminationFlag = 1;
      zc->fstopvalReached = 1;
    }
  }
  // Tests the flag rather than the branches above, so a termination flagged earlier in the check
  // gets the same treatment.
  if (zc->terminationFlag != 0) {
    zc->returnCode = 0;
    bs->subproblemSolved = bs->muUpdateAllowed = 1;
  }
}

// Refinement fallback: re-evaluates at the saved solution and copies it back
// into the barrier arrays. The evaluation's failure code stays in lastRC.
int32_t restoreForRefinement(ZV_context *zc, BarrierState *bs) {
  if (zc->options.debug == ZV_DEBUG_PROBLEM) logMessage(zc, "Restore Solution...\n");
  restoreIterate(zc, &bs->feasErr, &bs->term.appOptErr, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                 zc->app_objGrad, zc->app_jac);
  // The barrier's own optimality error is not among the values restoreIterate returns, so it comes
  // from the copy kept beside the saved iterate.
  bs->optErr = bs->term.savedOptErr;
  // Kept across the evaluation so that the solve state is the same afterwards, whether or not the
  // evaluation succeeds.
  const int32_t state = zc->solveState;
  const int32_t code = evalCode(evalFCGA(zc, getEvalArrays(zc), zc->runControl, 0, 1, 1, 1));
  zc->solveState = state;
  if (code != 0) {
    // A negative code already present is kept; otherwise -502 is set, so the caller receives a
    // nonzero code for every failure.
    if (zc->returnCode >= 0) zc->returnCode = kEvalFailed;
  } else {
    bs->objEvalValue = bs->measures.objValue = zc->pre_f;
    std::copy(zc->pre_x, zc->pre_x + zc->pre_n, bs->x);
    if (bs->conValues != nullptr && bs->conRow != nullptr) {
      for (int32_t i = 0; i < zc->pre_m; ++i) {
        // Presolved constraints with a negative conRow have no barrier row and are passed over.
        if (bs->conRow[i] >= 0) bs->conValues[bs->conRow[i]] = zc->pre_c[i];
      }
    }
  }
  bs->stepNorm = 0.0;
  return code != 0 ? zc->returnCode : 0;
}

// Step 15; true when the saved solution was brought back. *evalCodeOut is
// the failure code of an evaluation at the restored point, else 0.
bool restoreSolution(ZV_context *zc, BarrierState *bs, int32_t *evalCodeOut) {
  *evalCodeOut = 0;
  BarrierTermState &t = bs->term;
  // Before any refinement, the saved iterate returns only if the run has not terminated, the point
  // was restored or no step was counted after the start, and the optimality error grew.
  if (bs->refineCount < 1) {
    const bool compare = bs->pointRestored != 0 || (zc->nIters > 0 && bs->stepCount == 0);
    if (zc->terminationFlag != 0 || !compare || !(bs->optErr > t.prevOptErr)) return false;
    double obj = 0.0;
    restoreIterate(zc, &bs->feasErr, &t.appOptErr, &obj, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad,
                   zc->app_jac);
    bs->optErr = t.savedOptErr;
    zc->app_f = obj;
    return true;
  }
  // During refinement the new iterate stays only if it passed the optimality test with a KKT error
  // no larger than the previous one.
  const bool improved = zc->terminationFlag != 0 && t.kktError <= t.prevKktError;
  if (!improved && zc->isSqpQpSubproblem == 0) *evalCodeOut = restoreForRefinement(zc, bs);
  // Set in both cases: the run ends here whether the refined iterate is kept or the saved one is
  // preferred.
  zc->terminationFlag = 1;
  return !improved;
}

// Step 16: the best feasible iterate, or the least infeasible one while no
// feasible iterate is known.
void recordBest(ZV_context *zc, BarrierState *bs, double fApp) {
  BarrierTermState &t = bs->term;
  if (bs->isFeasible != 0) {
    const bool better = maximising(zc) ? fApp > zc->bestFeasObj : fApp < zc->bestFeasObj;
    // The first feasible iterate is recorded whatever its objective; later ones must be strictly
    // better, so a tie keeps the earlier one.
    if (zc->bestFeasFound == 0 || better) {
      recordBestIterate(zc, 1, zc->app_x, zc->app_l, zc->app_c, bs->feasErr, t.appOptErr, fApp);
      t.bestRecorded = 1;
    }
  } else if (zc->bestFeasFound == 0 && (t.bestRecorded == 0 || bs->feasErr < zc->bestFeasFeasError)) {
    recordBestIterate(zc, 0, zc->app_x, zc->app_l, zc->app_c, bs->feasErr, t.appOptErr, fApp);
    t.bestRecorded = 1;
  }
}

}  // namespace

double barrierAppObjective(ZV_context *zc) { return unscaleObjective(zc, zc->barrierState->objEvalValue); }

// Order matters: errors are measured first, the optimality test and a possible restore work on
// them, and only then is the iterate saved. Each later step reads fields that an earlier one
// wrote.
void barrierOptimalityCheck(ZV_context *zc, double feasTarget, double optTarget) {
  BarrierState *bs = zc->barrierState;
  BarrierTermState &t = bs->term;
  const Vec w = measureGradient(zc);
  Vec preLagGrad(w.size(), 0.0);
  t.multEstimateKind = MULT_KIND_ITERATION;
  t.switchErr = DBL_MAX;
  // The old errors are kept before the new measurements replace them; restoreSolution compares
  // against prevOptErr.
  t.prevFeasErr = bs->feasErr;
  t.prevOptErr = bs->optErr;
  bs->subproblemSolved = 0;
  measureFeasibility(zc, bs);
  chooseMultipliers(zc, bs, w, &preLagGrad);
  const double yMax = bs->numDual > 0 ? maxAbsMultiplier(zc, bs->lambdaKept) : 0.0;
  // The progress monitor is skipped at the start point, under the monotone rule, without slacks or
  // cones, and while the watchdog is active.
  if (zc->options.bar_globalize != ZV_BAR_GLOBALIZE_NONE && zc->nIters > 0 &&
      zc->resolvedBarMurule != ZV_BAR_MURULE_MONOTONE && barrierHasSlacksOrCones(zc) && bs->watchdogState == 0) {
    barrierProgressMonitor(zc);
  }
  decideSubproblemSolved(zc, yMax);
  bs->measures.objValue = bs->objEvalValue;
  pushObjective(zc, bs, bs->objEvalValue);
  updateFeasibility(zc, bs, feasTarget);
  updateSlackFloor(zc, bs, yMax);
  feasibilityProblem(zc, bs, &preLagGrad);
  // At iteration 0 there is no earlier iterate in this solve to compare with, so the previous
  // error is left as it is.
  if (zc->nIters > 0) t.prevKktError = t.kktError;
  t.kktError = std::max(bs->feasErr, bs->optErr);
  t.kktErrorBarrier = std::max(bs->maxAbsConResid, bs->kktErrBarrier);
  bs->fracToBoundary = fractionToBoundary(zc, bs->mu);
  optimalityTest(zc, bs, optTarget);
  int32_t failedEval = 0;
  const bool restored = restoreSolution(zc, bs, &failedEval);
  const double fApp = barrierAppObjective(zc);
  // An iterate whose values are undefined is neither saved nor recorded.
  if (!restored && appValuesDefined(zc)) {
    // The kept multipliers go with the saved iterate: barrierFinish hands them on.
    if (bs->preLambda != nullptr) std::copy(zc->pre_l, zc->pre_l + zc->pre_m + zc->pre_n, bs->preLambda);
    saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, bs->feasErr, t.appOptErr, fApp);
    // Has to be stored together with saveIterate, because a later restore reads both as one set.
    t.savedOptErr = bs->optErr;
    recordBest(zc, bs, fApp);
  }
  // Copied after a possible restore, so the reported errors belong to the point that is finally
  // kept.
  zc->absFeasError = bs->feasErr;
  zc->absOptError = t.appOptErr;
  if (zc->terminationFlag != 0) {
    // Repeated here because restoreSolution can set the termination flag after optimalityTest has
    // already run.
    bs->subproblemSolved = bs->muUpdateAllowed = 1;
    // An evaluation that failed at a restored point keeps its code.
    zc->returnCode = failedEval;
  } else {
    decideMuUpdateAllowed(zc);
  }
}

// The termination tests of a barrier iteration, in their fixed order:
// optimality (through the optimality check), finite-difference stop,
// infeasibility (-200, -202), unboundedness (-300: an objective beyond
// objrange, or diverging iterates), iteration and
// evaluation limits (-400/-410, -402/-412), small steps (a mu reset with
// stepResult 4, a restored direct step with 5, or -100, -101, -102, -201,
// -202), stagnation (-101, -201, -103, -102) and, last, time (-401/-411).
#include "interior/termination/barrier_termination.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "eval/findiff_noise.h"
#include "interior/multipliers/host_unit_errors.h"
#include "interior/termination/barrier_optimality_check.h"
#include "interior/termination/barrier_progress_monitor.h"
#include "interior/state/barrier_state.h"
#include "linalg/sparse_products.h"
#include "linalg/timers.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/divergence.h"
#include "solve/iterates.h"
#include "zorvan.h"

namespace {

constexpr double kPenaltyMuFactor = 1e10;
constexpr double kPenaltyTargetCap = 1e20;
constexpr double kTinyStep = 1e-15;
constexpr double kTinyObjChange = 1e-15;
constexpr double kStatScaleMultiplierCap = 1e6;
// A rejected trust-region step whose radius fell below this share of
// 1 + ||x|| ends the step as failed (the small-step end). A run's rejections
// normally end with a step too short to change x (an accepted no-op, near
// DBL_EPSILON relative); only a merit that cannot compare (undefined values)
// shrinks the radius this far.
constexpr double kTrustRadiusFloor = DBL_EPSILON * DBL_EPSILON;

// Scale of the barrier stationarity error: the optimality scale, the largest
// objective-gradient entry over the variables and, unless the rule is
// monotone, the largest multiplier up to 1e6.
double stationarityScale(const ZV_context *zc, const BarrierState *bs, double optScale) {
  double s = optScale;
  for (int32_t j = 0; j < bs->numVars; ++j) s = std::max(s, std::fabs(bs->objGrad[j]));
  if (zc->resolvedBarMurule != ZV_BAR_MURULE_MONOTONE) {
    s = std::max(s, std::min(bs->term.maxAbsLambda, kStatScaleMultiplierCap));
  }
  return s;
}
// Scale of the relative optimality tolerance: the largest initial gradient
// entry, or without multipliers the smaller of it and |f|; at least 1.
double optimalityScale(const BarrierState *bs, double objValue, double gradNorm0) {
  return bs->numDual == 0 ? std::max(1.0, std::min(std::fabs(objValue), gradNorm0)) : std::max(1.0, gradNorm0);
}
constexpr double kSwitchInfeasErr = 1e-4;
constexpr double kStationaryRatio = 1e-6;
constexpr double kStationaryResid = 1e-6;
constexpr double kStationaryStep = 1e-6;
constexpr int32_t kStationaryDetections = 2;
constexpr double kMuResetCap = 1e-8;
constexpr double kMuResetShare = 0.1;
constexpr double kMuResetFloor = 3e-16;
constexpr double kNearOptimalFactor = 100.0;
constexpr int32_t kBnbFeasibleIters = 100;
constexpr double kBnbObjProgress = 0.9999;
constexpr int32_t kMaximise = 1;

enum StepResultCode : int32_t { STEP_ACCEPTED = 1, STEP_REJECTED = 2, STEP_ERROR = 3, STEP_MU_RESET = 4, STEP_RESTORED = 5 };
constexpr int32_t kDirectStep = 2;

int pick(bool feasible, int feasibleCode, int infeasibleCode) { return feasible ? feasibleCode : infeasibleCode; }

// Step 10: |J^T c| and max (1 + |J_i|) |c_i|, and the infeasible-stall counter.
void infeasibilityMeasures(ZV_context *zc, BarrierState *bs) {
  BarrierTermState &t = bs->term;
  const int32_t m = bs->numDual;
  if (m > 0) {
    std::vector<double> w(static_cast<size_t>(bs->numPrimal), 0.0);
    cooMatTransVec(zc, 0, bs->numPrimal, m, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, bs->conResid,
                   w.data());
    double sq = 0.0;
    for (double v : w) sq += v * v;
    t.jtcNorm = std::sqrt(sq);
    double big = 0.0;
    for (int32_t i = 0; i < m; ++i) {
      const double rowNorm = bs->jacRowNorms != nullptr ? bs->jacRowNorms[i] : 0.0;
      big = std::max(big, (1.0 + rowNorm) * std::fabs(bs->conResid[i]));
    }
    t.weightedResidMax = big;
  } else {
    t.jtcNorm = t.weightedResidMax = 0.0;
  }
  const bool stall = std::fabs(bs->feasErr - t.prevFeasErr) <= zc->options.infeastol * bs->feasErr &&
                     bs->isFeasible == 0 && t.wasFeasible == 0;
  t.infeasStallCount = stall ? t.infeasStallCount + 1 : 0;
}

bool allStepsBelow(const ZV_context *zc, const BarrierState *bs, double tol) {
  const int32_t n = zc->pre_n;
  for (int32_t i = 0; i < n; ++i) {
    if (!(std::fabs(bs->stepDir[i]) < tol * (1.0 + std::fabs(bs->x[i])))) return false;
  }
  return true;
}

// Step 12: the step and objective counters after an accepted step.
void stagnationCounters(ZV_context *zc, BarrierState *bs, double fApp) {
  BarrierTermState &t = bs->term;
  const SolverOptions &o = zc->options;
  t.xtolCount = allStepsBelow(zc, bs, o.xtol) ? t.xtolCount + 1 : 0;
  const double fPrev = unscaleObjective(zc, t.prevObjValue);
  const double change = std::fabs(fApp - fPrev), s = std::fabs(fApp) + 1.0;
  const bool bothFeasible = bs->isFeasible != 0 && t.wasFeasible != 0;
  t.ftolCount = change < o.ftol * s && bothFeasible ? t.ftolCount + 1 : 0;
  const int32_t tiny = change < kTinyObjChange * s && bothFeasible ? bs->measures.tinyObjChangeCount + 1 : 0;
  bs->measures.tinyObjChangeCount = tiny;
  // The finite-difference stop's counters (the barrier's xtolCountFD and
  // ftolCountFD live in the context, where the stop test resets them).
  countFDStalls(zc, allStepsBelow(zc, bs, fdStallStepTol(zc)), change < fdStallObjTol(zc) * s && bothFeasible);
}

// Step 16; true when it decided the call.
bool infeasibilityTests(ZV_context *zc, BarrierState *bs) {
  BarrierTermState &t = bs->term;
  const double infeastol = zc->options.infeastol;
  if (bs->feasErr > kSwitchInfeasErr && bs->switchMode != 0 && infeastol > t.switchErr &&
      infeastol > bs->maxAbsConResid) {
    if (bs->proxActive != 0) {
      bs->proxActive = 0;
      bs->proxWeight = 0.0;
      bs->subproblemSolved = 1;
    } else {
      zc->returnCode = -200;
    }
    return true;
  }
  if (t.weightedResidMax * kStationaryRatio > t.jtcNorm && bs->conResidNorm > kStationaryResid &&
      bs->stepNorm < kStationaryStep * (1.0 + bs->xNorm)) {
    if (++t.infeasStationaryCount >= kStationaryDetections) zc->returnCode = -200;
    return true;
  }
  if (t.infeasStallCount >= zc->options.infeastol_iters) {
    zc->returnCode = -202;
    return true;
  }
  return false;
}

void restoreSaved(ZV_context *zc, BarrierState *bs) {
  double obj = 0.0;
  restoreIterate(zc, &bs->feasErr, &bs->term.appOptErr, &obj, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad,
                 zc->app_jac);
  bs->optErr = bs->term.savedOptErr;
  zc->app_f = obj;
  zc->absFeasError = bs->feasErr;
  zc->absOptError = bs->term.appOptErr;
}

// The iterates diverge: the objective still improves and a variable runs
// away (the objective's own test may be out of reach: the safeguarded steps
// of a direct iteration grow only linearly).
bool iteratesDiverge(ZV_context *zc, const BarrierState *bs, double fApp) {
  const double fPrev = unscaleObjective(zc, bs->term.prevObjValue);
  const bool improved = zc->objGoal == kMaximise ? fApp > fPrev : fApp < fPrev;
  return improved && iterateRunsAway(zc);
}

enum class Flow { TimeTest, Return };

// The steps of this run decided without being accepted.
int32_t rejectedSteps(const BarrierState *bs) { return bs->stepCount - bs->acceptedCount; }

bool trustRadiusSpent(const BarrierState *bs) {
  return bs->stepResult == STEP_REJECTED && !(bs->trustRadius >= kTrustRadiusFloor * (1.0 + bs->xNorm));
}

// Step 20: the run met a negligible step.
Flow smallStep(ZV_context *zc, BarrierState *bs, double penaltyTarget, double optTarget) {
  const bool feasible = bs->isFeasible != 0;
  if (bs->penaltyActive != 0 && feasible &&
      (bs->penaltyWeight < penaltyTarget || bs->penaltyScale > DBL_EPSILON) && bs->switchMode != 1) {
    bs->penaltyUpdateRequest = 1;
    return Flow::TimeTest;
  }
  if (barrierHasSlacksOrCones(zc) && bs->mu > bs->muMin) {
    ++bs->muResetCount;
    zc->resolvedBarMurule = ZV_BAR_MURULE_MONOTONE;
    bs->mu = std::max(std::min({bs->mu, kMuResetCap, kMuResetShare * bs->muPrev}), kMuResetFloor);
    bs->muPrev = bs->mu;
    if (bs->stepResult != STEP_ACCEPTED) {
      ++zc->nIters;
      zc->returnCode = zc->nIters >= zc->resolvedMaxit ? pick(feasible, -400, -410) : 0;
    } else {
      zc->returnCode = 0;
    }
    bs->stepResult = bs->prevStepResult = STEP_MU_RESET;
    bs->stepNorm = 0.0;
    bs->muUpdateAllowed = bs->subproblemSolved = 1;
    return Flow::TimeTest;
  }
  if (bs->lastStepType == kDirectStep) {
    bs->lastStepType = STEP_RESTORED;
    bs->stepResult = STEP_RESTORED;
    zc->returnCode = 0;
    bs->pointRestored = 1;
    restoreSaved(zc, bs);
    return zc->terminationFlag != 0 ? Flow::Return : Flow::TimeTest;
  }
  restoreSaved(zc, bs);
  const BarrierTermState &t = bs->term;
  const bool xtolMet = t.xtolCount >= zc->options.xtol_iters;
  if (bs->isFeasible != 0) {
    zc->returnCode = t.appOptErr <= kNearOptimalFactor * optTarget ? -100 : (xtolMet ? -101 : -102);
  } else {
    zc->returnCode = xtolMet ? -201 : -202;
  }
  return zc->terminationFlag != 0 ? Flow::Return : Flow::TimeTest;
}

// Steps 15 to 22; Return skips the time test.
Flow stoppingTests(ZV_context *zc, BarrierState *bs, double fApp, double penaltyTarget, double optTarget,
                   bool tinyStep) {
  const SolverOptions &o = zc->options;
  const BarrierTermState &t = bs->term;
  const bool feasible = bs->isFeasible != 0;
  if (!feasible && infeasibilityTests(zc, bs)) return Flow::TimeTest;
  const bool maximise = zc->objGoal == kMaximise;
  const bool beyondRange = maximise ? fApp > o.objrange : fApp < -o.objrange;
  if (bs->stepResult == STEP_ACCEPTED && feasible && (beyondRange || iteratesDiverge(zc, bs, fApp))) {
    zc->returnCode = -300;
    return Flow::TimeTest;
  }
  // Rejected steps count toward the iteration limit: a run that rejects
  // every trial still ends.
  if (zc->nIters + rejectedSteps(bs) >= zc->resolvedMaxit) {
    zc->returnCode = pick(feasible, -400, -410);
    return Flow::TimeTest;
  }
  if (o.maxfevals > 0 && zc->nFCEvals >= o.maxfevals) {
    zc->returnCode = pick(feasible, -402, -412);
    return Flow::TimeTest;
  }
  if (tinyStep || t.stepDirNorm < DBL_EPSILON) return smallStep(zc, bs, penaltyTarget, optTarget);
  if (zc->nIters > 0 && bs->stepResult == STEP_ACCEPTED) {
    if (t.xtolCount >= o.xtol_iters) {
      zc->returnCode = pick(feasible, -101, -201);
      return Flow::TimeTest;
    }
    if (t.ftolCount >= o.ftol_iters) {
      zc->returnCode = -103;
      return Flow::TimeTest;
    }
  }
  if (zc->isNodeSubproblem != 0 && t.feasibleIterCount >= kBnbFeasibleIters &&
      bs->objEvalValue > kBnbObjProgress * t.objHistoryMaxAbs) {
    zc->returnCode = -102;
  }
  return Flow::TimeTest;
}

void timeTest(ZV_context *zc, const BarrierState *bs) {
  if (zc->timers == nullptr) return;
  const double limit = std::min(zc->options.maxtime, zc->options.maxtime_real);
  if (timerElapsed(zc->timers, 0) >= limit) zc->returnCode = pick(bs->isFeasible != 0, -401, -411);
}

double stepDirNorm(const BarrierState *bs) {
  double sq = 0.0;
  for (int32_t k = 0; k < bs->numPrimal; ++k) sq += bs->stepDir[k] * bs->stepDir[k];
  return std::sqrt(sq);
}

}  // namespace

int barrierCheckTermination(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierTermState &t = bs->term;
  const SolverOptions &o = zc->options;
  // Targets.
  const bool bnb = zc->isNodeSubproblem != 0;
  const double penaltyTarget =
      bnb ? std::min(std::max(bs->penaltyTargetBnb, kPenaltyMuFactor * bs->mu), kPenaltyTargetCap) : bs->penaltyTarget;
  if (zc->feasScaleSet == 0) {
    zc->feasErrorScale = std::max(1.0, bs->feasErr0);
    zc->feasScaleSet = 1;
  }
  bs->measures.feasScale = zc->feasErrorScale;
  // The run measures the scaled problem; the stopping test and the reported
  // errors take the problem as posed (objective factor undone).
  const double optScale = optimalityScale(bs, bs->objEvalValue, bs->gradNorm0);
  const double unscale = std::fabs(unscaleObjective(zc, 1.0));
  const double hostGradNorm =
      zc->pre_objGrad != nullptr ? hostGradientNorm(zc, zc->pre_objGrad) : bs->gradNorm0 * unscale;
  const double appOptScale = optimalityScale(bs, bs->objEvalValue * unscale, hostGradNorm);
  bs->measures.optScale = optScale;
  zc->optErrorScale = appOptScale;
  bs->measures.statScaleBarrier = stationarityScale(zc, bs, optScale);
  const double feasTarget = std::min(zc->resolvedFeastol * bs->measures.feasScale, zc->resolvedFeastolAbs);
  const double optTarget = std::min(zc->resolvedOpttol * optScale, zc->resolvedOpttolAbs);
  const double appOptTarget = std::min(zc->resolvedOpttol * appOptScale, zc->resolvedOpttolAbs);
  t.feasTarget = zc->absFeasTol = feasTarget;

  // Optimality check.
  if (bs->runIterCount >= 1 && bs->stepResult == STEP_REJECTED && bs->pointRestored == 0) {
    bs->muUpdateAllowed = bs->subproblemSolved = 0;
  } else {
    barrierOptimalityCheck(zc, feasTarget, appOptTarget);
    bs->pointRestored = 0;
  }
  if (zc->terminationFlag != 0) return zc->returnCode;
  if (bs->stepResult == STEP_ERROR || bs->runIterCount <= 0) {
    timeTest(zc, bs);
    return zc->returnCode;
  }
  const double fApp = barrierAppObjective(zc);

  // Measures and counters.
  if (bs->stepResult == STEP_ACCEPTED || bs->runIterCount == 1) infeasibilityMeasures(zc, bs);
  const bool tinyStep = allStepsBelow(zc, bs, kTinyStep) || trustRadiusSpent(bs);
  t.stepDirNorm = stepDirNorm(bs);
  if (zc->nIters > 0 && bs->stepResult == STEP_ACCEPTED) stagnationCounters(zc, bs, fApp);
  if (bs->stepResult == STEP_REJECTED) {
    reestimateNoiseAfterRejection(zc);
    if (zc->terminationFlag != 0) return zc->returnCode;
  }

  // Finite-difference stop.
  if (o.findiff_terminate == ZV_FINDIFF_TERMINATE_ERREST && fdErrorEstimationActive(zc) && bs->switchMode == 0 &&
      bs->isFeasible != 0) {
    zc->fdErrTerminated = terminateOnFDError(zc, optTarget, bs->measures.compErr);
    if (zc->fdErrTerminated != 0) {
      zc->returnCode = 0;
      zc->terminationFlag = 1;
      return 0;
    }
    if (zc->terminationFlag != 0) return zc->returnCode;
  }

  if (stoppingTests(zc, bs, fApp, penaltyTarget, appOptTarget, tinyStep) == Flow::Return) return zc->returnCode;
  timeTest(zc, bs);
  return zc->returnCode;
}

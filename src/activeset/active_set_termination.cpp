// The termination test of the active-set method, after every iteration and
// once at the start point: feasibility and optimality errors (with the
// better of the row and LP-dual multiplier estimates), the small-change
// counters, infeasible stationary points and the limits. Codes: 0 optimal
// (or fstopval), -100..-103, -200..-202, -300, -400/-410, -401/-411,
// -402/-412, -501 (LP engine failure of a sub-problem), -502 (an
// infeasibility verdict after a last trial the host could not evaluate).
#include "activeset/active_set_termination.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "activeset/active_set_loop_helpers.h"
#include "activeset/active_set_state.h"
#include "activeset/lp/one_sided_rows.h"
#include "context/compcons_measures.h"
#include "eval/findiff_noise.h"
#include "linalg/timers.h"
#include "linalg/work_array.h"
#include "presolve/presolve_data.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/divergence.h"
#include "solve/feasibility.h"
#include "solve/optimality.h"
#include "zorvan.h"

namespace {

constexpr double kTinyStep = 2.220446049250313e-16;
constexpr double kNearOptimalFactor = 100.0;
constexpr double kLpInfeasShare = 1e-8;
constexpr double kLpReductionCap = 0.01;
constexpr double kSmallStep = 1e-10;
constexpr double kStationaryStepShare = 0.01;
constexpr double kStationaryFeasError = 1e-4;
constexpr double kLpUnboundedFeas = 1e-6;
constexpr int32_t kBnbFeasibleRun = 100;
constexpr double kBnbProgress = 0.9999;
constexpr int32_t kHistoryKept = 100;
constexpr int32_t kNoObjective = -1;
constexpr int32_t kMaximise = 1;
constexpr int32_t kInfeasibleFirst = -200, kInfeasibleLast = -202;
constexpr int32_t kUndefinedTrials = -502;

std::atomic<ActiveSetTerminationTest> installedTest{nullptr};

int pick(bool feasible, int feasibleCode, int infeasibleCode) { return feasible ? feasibleCode : infeasibleCode; }

// The Lagrangian-gradient error of lambda at the iterate; its two parts.
double optimalityError(ZV_context *zc, ActiveSetState &as, double *lambda, double *dual, double *compl_) {
  const int32_t n = zc->pre_n;
  const WorkArray<double> work(zc, std::max(n, 1));
  double stat = 0.0, comp = 0.0;
  double err = lagrangianGradient(zc, 0, n, zc->pre_m, zc->pre_nnzJ, lambda, zc->pre_jac, zc->pre_jacIndexVars,
                                  zc->pre_jacIndexCons, zc->pre_objGrad, zc->conType, zc->pre_cLoBnds,
                                  zc->pre_cUpBnds, zc->pre_xBoundKind, zc->pre_xLoBnds, zc->pre_xUpBnds, as.x,
                                  as.loop.cAccepted, work.data(), &stat, &comp);
  if (zc->pre_ncc > 0) {
    double norm = 0.0, multErr = 0.0;
    estimateCompConsMultipliers(zc, as.x, lambda, work.data(), &norm, &multErr);
    comp = std::max(comp, multErr);
    err = std::max(stat, comp);
  }
  *dual = stat;
  *compl_ = comp;
  return err;
}

// Step 3: the row and LP-dual estimates replace the multipliers when better.
void tryOtherEstimates(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  const int32_t len = zc->pre_m + zc->pre_n;
  const WorkArray<double> trial(zc, std::max(len, 1));
  const double *sources[2] = {L.rowEstimate, L.lpDualEstimate};
  const int32_t codes[2] = {3, 4};
  for (int k = 0; k < 2; ++k) {
    std::copy(sources[k], sources[k] + len, trial.data());
    double dual = 0.0, comp = 0.0;
    const double err = optimalityError(zc, as, trial.data(), &dual, &comp);
    if (err >= as.optError) continue;
    as.optError = err;
    L.optErrDual = dual;
    L.optErrCompl = comp;
    std::copy(trial.data(), trial.data() + len, zc->pre_l);
    L.multiplierSource = codes[k];
  }
}

void recordHistory(ActiveSetLoop &L, double f, int32_t iterations) {
  L.objHistMax = -DBL_MAX;
  if (iterations > kHistoryKept) {
    for (int32_t k = 0; k < kHistoryKept; ++k) L.objHistMax = std::max(L.objHistMax, std::fabs(L.objHistory[k]));
  }
  for (int32_t k = kHistoryKept; k > 0; --k) L.objHistory[k] = L.objHistory[k - 1];
  L.objHistory[0] = f;
}

// Step 8: the infeasible stationary point flag S (and the penalty raise).
bool infeasibleStationary(ZV_context *zc, ActiveSetState &as, bool feasible) {
  const double infeastol = zc->options.infeastol;
  bool s = false;
  if (!hasConstraintsOrBounds(zc) || feasible) return false;
  if (as.lpStepLinFeasible == 0 && as.infeasAtLp >= kLpInfeasShare * std::max(as.rows.nRows, 1)) {
    if (as.lpInfeasReduction < std::max(1.0, as.infeasAtLp) * infeastol * as.lpRadius &&
        as.lpInfeasReduction < kLpReductionCap) {
      s = as.lpStatus == 0;
    }
  }
  if (as.stepNorm < kSmallStep * (as.xNorm + 1.0) && as.skipLp == 0) {
    if (zc->penaltyParam < as.maxPenalty) {
      as.penaltyRaiseFlag = 1;
    } else if (as.lpStatus == 0 && as.stepNorm < kStationaryStepShare * infeastol * (as.xNorm + 1.0) &&
               as.feasError >= kStationaryFeasError) {
      s = true;
    }
  }
  return s || as.lpInfeasStationary != 0;
}

bool objectiveBeyondRange(const ZV_context *zc, double f) {
  const double range = zc->options.objrange;
  return zc->objGoal == kMaximise ? f > range : f < -range;
}

// The objective still improves on the previous accepted iterate and a
// variable runs away.
bool diverging(const ZV_context *zc, const ActiveSetLoop &L, double f) {
  const double fPrev = L.objHistory[1];
  const bool improved = zc->objGoal == kMaximise ? f > fPrev : f < fPrev;
  return improved && iterateRunsAway(zc);
}

// Step 12: the verdicts of an LP problem from the LP status.
int lpProblemCode(ZV_context *zc, const ActiveSetState &as, bool feasible, double f) {
  const int32_t status = as.lpStatus;
  if (mixedIntegerSubcontext(zc)) {
    if (status == 2) return pick(feasible, -400, -410);
    if (status == 3) return -501;
  }
  if ((feasible && objectiveBeyondRange(zc, f)) || status == 5) return -300;
  if (!feasible) return status == 1 || status == 4 ? -200 : -202;
  if ((status == 1 && as.feasError < kLpUnboundedFeas) || as.lp.unboundedFound != 0) return -300;
  return -102;
}

// Step 13: the general codes in their order.
int generalCode(ZV_context *zc, ActiveSetState &as, bool feasible, bool stationary, double f) {
  const SolverOptions &o = zc->options;
  const ActiveSetLoop &L = as.loop;
  const bool trials = L.trialCount > 0;
  const bool accepted = L.acceptedCount > 0 && as.stepAccepted != 0;
  if (trials && stationary) return -200;
  if (accepted && feasible && (objectiveBeyondRange(zc, f) || as.sqp.unboundedRay != 0 || diverging(zc, L, f))) {
    return -300;
  }
  const bool crossover = zc->crossoverMode != 0;
  if ((!crossover && as.iterationCount >= zc->resolvedMaxit) ||
      (crossover && as.crossoverIters >= o.bar_maxcrossit)) {
    return pick(feasible, -400, -410);
  }
  if (o.maxfevals > 0 && zc->nFCEvals >= o.maxfevals) return pick(feasible, -402, -412);
  if (trials && L.xtolRun >= o.xtol_iters && as.penaltyRaiseFlag == 0 && as.skipLp == 0) {
    return pick(feasible, -101, -201);
  }
  if (accepted && L.ftolRun >= o.ftol_iters) return -103;
  if (trials && (as.trustRadius < kTinyStep || as.stepNorm < kTinyStep) && as.penaltyRaiseFlag == 0) {
    return pick(feasible, -102, -202);
  }
  if (mixedIntegerSubcontext(zc) && L.feasibleRun >= kBnbFeasibleRun && f > kBnbProgress * L.objHistMax) {
    return -102;
  }
  if (zc->timers != nullptr && timerElapsed(zc->timers, 0) >= std::min(o.maxtime, o.maxtime_real)) {
    return pick(feasible, -401, -411);
  }
  return 0;
}

bool allSmall(const double *d, const double *x, int32_t n, double tol) {
  for (int32_t j = 0; j < n; ++j) {
    if (!(std::fabs(d[j]) < (std::fabs(x[j]) + 1.0) * tol)) return false;
  }
  return true;
}

// A rejected trial left its values in the model arrays: the iterate is
// evaluated again. False when the host cannot give its values this time;
// the run's end then puts back those saved with the iterate.
bool reevaluateIterate(ZV_context *zc, const ActiveSetState &as) {
  const WorkArray<double> rowValues(zc, std::max(as.rows.nRows, 1));
  double f = 0.0;
  return evalSplitRowsAtPoint(zc, as.rows, as.x, &f, rowValues.data()) == 0 && zc->fcEvalOk != 0;
}

}  // namespace

void activeSetCheckTermination(ZV_context *zc, int pass) {
  ActiveSetState &as = *zc->activeSetState;
  ActiveSetLoop &L = as.loop;
  const SolverOptions &o = zc->options;
  const int32_t n = zc->pre_n;
  as.penaltyRaiseFlag = 0;
  L.kktSatisfied = 0;
  const double f = unscaleObjective(zc, as.fCurrent);
  const bool trials = L.trialCount > 0;
  const bool accepted = as.stepAccepted != 0;
  const bool presolved = zc->presolveData != nullptr;
  // Step 2: the errors of the iterate.
  if (!hasConstraintsOrBounds(zc)) {
    L.optScale = std::max(1.0, std::min(std::fabs(as.fCurrent), L.gradNormStart));
    if (accepted) {
      as.feasError = L.feasErrorPresolved = 0.0;
      as.optError = L.optErrDual = as.gradNormInf;
      L.optErrCompl = 0.0;
    }
  } else {
    if (accepted) {
      L.optScale = std::max(1.0, as.gradNormInf);
      as.feasError = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
      L.feasErrorPresolved =
          presolved ? feasErrorPresolved(zc, as.x, L.cAccepted, nullptr, nullptr, nullptr) : as.feasError;
    }
    as.optError = optimalityError(zc, as, zc->pre_l, &L.optErrDual, &L.optErrCompl);
    L.multiplierSource = 0;
    if (trials && L.estimatesValid != 0) tryOtherEstimates(zc, as);
    std::copy(zc->pre_l, zc->pre_l + zc->pre_m + n, L.estimate);
  }
  // Step 4: history of the accepted objectives (the start point's first);
  // a repeated pass of the same iteration shifts nothing.
  if (accepted && pass == 1) recordHistory(L, f, as.iterationCount);
  // Step 5: feasibility.
  const double tol = std::min(zc->feasErrorScale * zc->resolvedFeastol, zc->resolvedFeastolAbs);
  L.prevFeasible = as.currentFeasible;
  if (accepted) as.currentFeasible = checkFeasibility(zc, zc->app_x, zc->app_c, as.feasError, tol);
  const bool feasible = as.currentFeasible != 0;
  L.feasibleRun = feasible ? L.feasibleRun + 1 : 0;
  if (accepted || L.acceptedCount == 0) {
    L.feasiblePresolved =
        presolved ? checkFeasibilityPresolved(zc, as.x, L.cAccepted, L.feasErrorPresolved, tol) : as.currentFeasible;
  }
  // Step 6: a feasibility problem has zero multipliers.
  if (zc->objType == kNoObjective && zc->pre_objType == kNoObjective && feasible && zc->isSqpQpSubproblem == 0 &&
      !mixedIntegerSubcontext(zc)) {
    std::fill(zc->pre_l, zc->pre_l + zc->pre_m + n, 0.0);
    as.optError = L.optErrDual = L.optErrCompl = 0.0;
    L.multiplierSource = 5;
  }
  const bool stationary = trials && infeasibleStationary(zc, as, feasible);
  // Step 9: the small-change counters.
  if (L.acceptedCount > 0 && accepted && pass == 1) {
    L.xtolRun = allSmall(as.step, as.x, n, o.xtol) ? L.xtolRun + 1 : 0;
    const double fPrev = L.objHistory[1];
    const bool flat = std::fabs(f - fPrev) < (std::fabs(f) + 1.0) * o.ftol;
    L.ftolRun = flat && feasible && L.prevFeasible != 0 ? L.ftolRun + 1 : 0;
    // Step 14: the finite-difference stop's counters (xtolRunFd and
    // ftolRunFd live in the context, where the stop test resets them).
    const bool fdFlat = std::fabs(f - fPrev) < (std::fabs(f) + 1.0) * fdStallObjTol(zc);
    countFDStalls(zc, allSmall(as.step, as.x, n, fdStallStepTol(zc)), fdFlat && feasible && L.prevFeasible != 0);
  } else if (!accepted && trials) {
    reestimateNoiseAfterRejection(zc);
  }
  // Steps 10 and 11: fstopval and optimality.
  const bool maximise = zc->objGoal == kMaximise;
  const bool fstop = feasible && std::fabs(o.fstopval) < o.objrange && (maximise ? f >= o.fstopval : f <= o.fstopval);
  const double tolOpt = std::min(L.optScale * zc->resolvedOpttol, zc->resolvedOpttolAbs);
  int code = 0;
  const bool lpSolved = zc->pre_isLinear != 0 && as.lp.solved != 0;
  if (L.feasiblePresolved != 0 && as.optError < tolOpt) {
    L.kktSatisfied = 1;
    if (!accepted && !lpSolved) L.valuesAtTrial = reevaluateIterate(zc, as) ? 0 : 1;
  } else if (fstop) {
    L.fstopReached = zc->fstopvalReached = 1;
    L.kktSatisfied = 1;
  } else if (lpSolved && trials) {
    code = lpProblemCode(zc, as, feasible, f);
  } else {
    code = generalCode(zc, as, feasible, stationary, f);
  }
  // Step 15: the finite-difference stop.
  if (L.kktSatisfied == 0 && o.findiff_terminate == ZV_FINDIFF_TERMINATE_ERREST && as.misqpMode == 0 && trials &&
      fdErrorEstimationActive(zc) && feasible) {
    zc->fdErrTerminated = terminateOnFDError(zc, tolOpt, L.optErrCompl);
    if (zc->fdErrTerminated != 0) {
      code = 0;
      L.kktSatisfied = 1;
    }
  }
  // Step 16: near-optimal results.
  if ((code == -101 || code == -102) && as.optError < kNearOptimalFactor * tolOpt) code = -100;
  // No progress because the host could not evaluate the trials is no
  // infeasibility verdict.
  if (code <= kInfeasibleFirst && code >= kInfeasibleLast && trials && L.evalOk == 0) code = kUndefinedTrials;
  if (as.misqpMode != 0) code = misqpTerminationCode(zc, as, code, f, feasible);
  zc->returnCode = code;
  zc->absFeasError = as.feasError;
  zc->absOptError = as.optError;
  zc->optErrorScale = L.optScale;
  if (L.kktSatisfied != 0 || code < 0) zc->solveState = SOLVE_STATE_DONE;
}

ActiveSetTerminationTest installActiveSetTermination(ActiveSetTerminationTest test) {
  return installedTest.exchange(test);
}

void runActiveSetTermination(ZV_context *zc, int pass) {
  if (ActiveSetTerminationTest test = installedTest.load()) {
    test(zc, pass);
  } else {
    activeSetCheckTermination(zc, pass);
  }
}

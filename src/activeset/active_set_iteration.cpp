// The first half of an active-set (SLQP) iteration: the LP step on the LP
// box and the working set it predicts, the normal step, least-squares
// multipliers, the Cauchy step, the EQP step and its line search, and the
// trial step with its predicted reduction. An LP problem takes the LP step
// itself (an engine failure ends the solve with -501). Outcome
// AS_STEP_READY, or AS_STEP_FATAL with the code and solveState 5 set.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_loop.h"
#include "activeset/active_set_loop_helpers.h"
#include "activeset/systems/active_set_systems.h"
#include "activeset/eqp/cauchy_step.h"
#include "activeset/eqp/eqp_step.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/lp/lp_step.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/penalty_merit.h"
#include "activeset/sqp/sqp_step.h"
#include "activeset/trial_step.h"
#include "activeset/lp/working_set.h"
#include "lp/lp_dynamic_penalty.h"
#include "linalg/blas.h"
#include "linalg/timers.h"
#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"
#include "output/active_set_debug_files.h"
#include "output/message.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

constexpr double kTiny = 1e-15;
constexpr double kTinyEqpStep = 1e-6;
constexpr int32_t kCgResume = 7;
constexpr int32_t kLpEngineFailure = -501;
constexpr int32_t kGenericFailure = -500;
constexpr int kSlotLsMult = 13;
constexpr int kSlotEqp = 21;

bool debugTimers(const ZV_context *zc) { return zc->options.debug == ZV_DEBUG_PROBLEM && zc->timers != nullptr; }

// A failing step stores its code; one that did not gets the generic -500.
int fatal(ZV_context *zc, int32_t code) {
  if (code != 0) zc->returnCode = code;
  if (zc->returnCode >= 0) zc->returnCode = kGenericFailure;
  zc->solveState = SOLVE_STATE_DONE;
  return AS_STEP_FATAL;
}

void clearLpSolution(ZV_context *zc, ActiveSetState &as) {
  std::fill(as.lpStep, as.lpStep + std::max(as.lpCols, zc->pre_n), 0.0);
  as.lpStepNorm = as.lpStepNormInf = 0.0;
}

void clearWorkingSet(ZV_context *zc, ActiveSetState &as) {
  std::fill(as.wsVar, as.wsVar + zc->pre_n, 0);
  std::fill(as.wsRow, as.wsRow + as.rows.nRows, 0);
  as.nActive = as.nActiveEq = as.nActiveIneq = as.nActiveBounds = 0;
  as.wsJacNnz = 0;
}

// The iteration's multiplier estimates from the row multipliers and the LP duals.
void storeEstimates(ZV_context *zc, ActiveSetState &as, bool lpOnly) {
  SplitMultiplierInput in;
  in.n = zc->pre_n;
  in.m = zc->pre_m;
  in.nu = zc->penaltyParam;
  in.conType = zc->conType;
  in.sign = lpOnly ? nullptr : as.rowViolationSign;
  in.wsVar = as.wsVar;
  in.y = as.rows.rowMultipliers;
  in.pi = as.lpRowWork;
  in.dj = as.lp.reducedCosts;
  in.x = as.x;
  in.xLo = zc->pre_xLoBnds;
  in.xUp = zc->pre_xUpBnds;
  in.xBndType = zc->pre_xBoundKind;
  ActiveSetLoop &L = as.loop;
  splitToConMultipliers(zc, as.rows, in, L.estimate, L.rowEstimate, L.lpDualEstimate);
  if (lpOnly) std::copy(L.lpDualEstimate, L.lpDualEstimate + in.m + in.n, L.estimate);
  L.estimatesValid = 1;
}

// Step 10 for an LP problem: the LP step is the step.
int takeLpStep(ZV_context *zc, ActiveSetState &as) {
  if (as.lpStatus == LP_STATUS_FAILED) {
    // The engine's zero solution is no point to move to.
    return fatal(zc, kLpEngineFailure);
  }
  const int32_t n = zc->pre_n;
  storeEstimates(zc, as, true);
  std::copy(as.lpStep, as.lpStep + n, as.step);
  as.loop.socPending = 0;
  as.stepKind = 2;
  as.loop.pred = 1.0;
  as.stepNorm = as.lpStepNorm;
  as.stepNormInf = as.lpStepNormInf;
  as.cauchyAlpha = 1.0;
  as.stepAlpha = 0.0;
  as.eqpStepNorm = 0.0;
  for (int32_t j = 0; j < n; ++j) as.xTrial[j] = as.x[j] + as.step[j];
  as.trialPending = 1;
  as.loop.lsTrials = 0;
  as.socNorm = 0.0;
  return AS_STEP_READY;
}

// Steps 9 and 10: the LP step and the working set. 1 when the LP step is
// the step (LP problems), 2 on failure, else 0.
int lpStepAndWorkingSet(ZV_context *zc, ActiveSetState &as, bool noCons) {
  if (noCons) {
    clearLpSolution(zc, as);
    clearWorkingSet(zc, as);
    return 0;
  }
  if (as.skipLp == 0) {
    if (computeLpStep(zc) != 0) return 2;
  } else {
    clearLpSolution(zc, as);
  }
  activeSetFromLpSolution(zc, as.lpRadius);
  if (zc->pre_isLinear != 0 && as.skipLp == 0) return 1;
  return 0;
}

// Steps 12 to 14: normal step, least-squares multipliers, the Hessian.
int normalStepAndMultipliers(ZV_context *zc, ActiveSetState &as, bool noCons, double *w) {
  const int32_t n = zc->pre_n;
  OneSidedRowForm &rows = as.rows;
  double normalNorm = 0.0;
  if (noCons) {
    std::fill(as.normalStep, as.normalStep + n, 0.0);
  } else if (as.sqpQpStep != 0) {
    std::copy(as.lpStep, as.lpStep + n, as.normalStep);
    normalNorm = blasDnrm2(zc, n, as.normalStep, 1);
  } else {
    normalNorm = computeNormalStep(zc);
  }
  as.loop.eqpRadius = as.loop.eqpRadius > 0.0 ? as.loop.eqpRadius : as.trustRadius;
  if (normalNorm <= as.trustRadius) {
    as.loop.eqpRadius = std::sqrt(as.trustRadius * as.trustRadius - normalNorm * normalNorm);
  } else if (zc->options.debug == ZV_DEBUG_PROBLEM) {
    logMessage(zc, "Error: normdN > Delta. normdN=%e, Delta=%e\n", normalNorm, as.trustRadius);
  }
  linearizedRowInfeasibility(zc, rows, as.rowValues, as.normalStep, as.rowValuesNormal);
  markViolatedRows(rows, as.wsRow, as.rowViolationSign, as.rowValuesNormal, as.activeTol);
  penaltyGradient(zc, rows, n, zc->penaltyParam, as.gradient, as.eqpGradient, as.rowViolationSign, w);
  const bool timed = debugTimers(zc);
  if (timed) timerStart(zc->timers, kSlotLsMult);
  computeLsMultipliers(zc, n, rows.nRows, rows.nEq, zc->resolvedOpttol, rows.nIneqRows, as.multiplierWork,
                       rows.rowMultipliers, as.eqpGradient, as.wsRow, as.wsVar, &as.maxMultiplier);
  if (timed) timerAccumulate(zc->timers, kSlotLsMult);
  storeEstimates(zc, as, false);
  if (evalActiveSetHessian(zc, as, 0, EVALH, as.x, rows.rowMultipliers) != 0) return 1;
  return 0;
}

// Step 19: the EQP step (in an SQP iteration only as the correction of a
// convexified QP step). 1 when the solve ends.
int solveIterationEqp(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  ActiveSetLoop &L = as.loop;
  const bool sqp = as.sqpQpStep != 0;
  L.eqpSolveCount += 1;
  as.illCondFlag = 0;
  if (sqp) as.sqp.skipEqp = as.degenerateCount > 0 ? 1 : 0;
  if (sqp && !sqpEqpWanted(as)) {
    as.eqpDirectFailed = 0;
    sqpDropEqpCorrection(zc, as);
    return 0;
  }
  as.eqpUsed = 1;
  const bool timed = debugTimers(zc);
  if (timed) timerStart(zc->timers, kSlotEqp);
  const int rc = solveEqpStep(zc, L.eqpRadius);
  if (timed) timerAccumulate(zc->timers, kSlotEqp);
  for (int32_t j = 0; j < n; ++j) {
    if (!std::isfinite(as.eqpStep[j])) as.eqpStep[j] = 0.0;
  }
  if (rc != 0) return 1;  // (solveEqpStep counts the solve in eqpSolveTotal)
  if (sqp) {
    if (as.eqpDirectFailed != 0 || as.eqpStepNorm < kTinyEqpStep) sqpDropEqpCorrection(zc, as);
    return 0;
  }
  as.illCondCount = as.illCondFlag != 0 ? as.illCondCount + 1 : 0;
  if (as.illCondFlag != 0 && zc->options.outlev > 0) {
    writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "*** Ill-conditioned: pivot = %e, regularize_aug = %d\n", as.asPivotTol,
                        as.illCondCount);
  }
  if (as.eqpStatus != kCgResume) {
    zc->nCGIters += as.eqpCgIters;
    L.cgItersThisIter += as.eqpCgIters;
    L.cgItersSinceAccept += as.eqpCgIters;
  }
  return 0;
}

// Steps 19 to 21: the EQP step and the combined direction.
int eqpStepAndDirection(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  if (solveIterationEqp(zc, as) != 0) return 1;
  const bool sqp = as.sqpQpStep != 0;
  if (as.skipLp != 0) {
    std::copy(as.normalStep, as.normalStep + n, as.cauchyStep);
    std::copy(as.eqpStep, as.eqpStep + n, as.eqpMinusCauchy);
  } else if (as.eqpUsed == 0) {
    std::fill(as.eqpMinusCauchy, as.eqpMinusCauchy + n, 0.0);
  } else if (sqp) {
    std::copy(as.eqpStep, as.eqpStep + n, as.eqpMinusCauchy);
  } else {
    for (int32_t j = 0; j < n; ++j) as.eqpMinusCauchy[j] = as.normalStep[j] - as.cauchyStep[j] + as.eqpStep[j];
  }
  as.tauEqp = eqpBoundFraction(zc, as.cauchyStep, as.eqpMinusCauchy, as.x, as.eqpUsed);
  if (sqp && as.tauEqp == 0.0) as.eqpUsed = 0;
  as.eqpRowViolationMax = 0.0;
  as.eqpRowStepFraction = 1.0;
  if (as.eqpUsed != 0 && as.rows.nRows > 0) {
    const WorkArray<double> sum(zc, n);
    for (int32_t j = 0; j < n; ++j) sum[j] = as.normalStep[j] + as.eqpStep[j];
    const int32_t violated = eqpRowViolations(zc, as.eqpMinusCauchy, sum.data(), as.rowValuesCauchy);
    if (sqp && violated > 0) sqpDropEqpCorrection(zc, as);
  }
  return 0;
}

// Steps 25 and 26: the trial step of length alpha.
void assembleTrialStep(ZV_context *zc, ActiveSetState &as, double alpha) {
  const int32_t n = zc->pre_n;
  combineTrialStep(zc, n, as.x, as.eqpStep, as.step, as.normalStep, alpha, as.cauchyStep, as.eqpMinusCauchy,
                   as.skipLp);
  const double *lo = zc->pre_xLoBnds, *up = zc->pre_xUpBnds;
  for (int32_t j = 0; j < n; ++j) {
    double &d = as.step[j];
    if (!std::isfinite(d)) d = 0.0;
    if (as.x[j] + d < lo[j]) d = lo[j] - as.x[j];
    if (as.x[j] + d > up[j]) d = up[j] - as.x[j];
  }
  measureStepNorms(zc, as);
  as.trialPending = 1;
  as.loop.lsTrials = 0;
  as.socNorm = 0.0;
  as.loop.socPending = as.rows.nRows > 0 && zc->pre_nNonlinEq + zc->pre_nNonlinIneq > 0 ? 1 : 0;
  if (std::fabs(alpha - 1.0) <= kTiny) {
    as.stepKind = 1;
  } else if (std::fabs(alpha) <= kTiny) {
    as.stepKind = 2;
  } else {
    as.stepKind = 4;
  }
  if (as.stepAccepted != 0) keepPreviousDerivatives(zc, as);
}

}  // namespace

int buildActiveSetStep(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  ActiveSetLoop &L = as.loop;
  as.penaltyAtStart = zc->penaltyParam;
  L.eqpSolveCount = 0;
  as.finalLpAllowed = 1;
  as.lp.iterSimplexIters = as.lp.iterLpSolves = as.lp.iterQpSolves = 0;
  const bool noCons = !hasConstraintsOrBounds(zc);
  decideSqpIteration(zc, as);
  if (!noCons && linearPenaltySwitchDue(zc) && stopPenalizingLinearCons(zc) != 0) {
    return fatal(zc, 0);
  }
  if (sqpSetUp(zc, as) != 0) return fatal(zc, 0);
  if (!noCons) setupLpSubproblem(zc, as.lpPenaltyMode);
  const WorkArray<double> w(zc, std::max(as.rows.nRows, 1));
  for (;;) {
    const int lp = lpStepAndWorkingSet(zc, as, noCons);
    if (lp == 2) return fatal(zc, 0);
    if (lp == 1) return takeLpStep(zc, as);
    buildAugSystem(zc, 0, n, as.nActive, as.wsJacNnz, as.wsJacValues, as.wsJacRow, as.wsJacCol);
    factorAugSystem(zc, 0);
    if (normalStepAndMultipliers(zc, as, noCons, w.data()) != 0) return fatal(zc, 0);
    if (multipleLpCauchyStep(zc) != 0) return fatal(zc, 0);
    if (as.parametricLp != 0 && as.lpSeriesCount == 1 && as.parametricContinue != 0) {
      updateLpTrustRadius(zc);
      if (as.parametricContinue != 0) continue;
      if (multipleLpCauchyStep(zc) != 0) return fatal(zc, 0);
    }
    break;
  }
  // Step 16: the rows at the Cauchy point.
  if (noCons) {
    std::copy(as.rowValues, as.rowValues + as.rows.nRows, as.rowValuesCauchy);
    as.signChanges = 0;
  } else {
    if (as.cauchyAlpha < 1.0) {
      linearizedRowInfeasibility(zc, as.rows, as.rowValues, as.cauchyStep, as.rowValuesCauchy);
    } else {
      std::copy(as.rowValuesLp, as.rowValuesLp + as.rows.nRows, as.rowValuesCauchy);
    }
    as.signChanges = countRowSignChanges(as.rows, as.wsRow, as.rowViolationSign, as.rowValuesCauchy, as.activeTol);
  }
  // Step 17: the gradient of the quadratic model at the normal step.
  {
    const WorkArray<double> g(zc, n);
    penaltyGradient(zc, as.rows, n, zc->penaltyParam, as.gradient, g.data(), as.rowViolationSign, w.data());
    if (quadModelGradient(zc, as, n, presolvedHessian(zc), as.normalStep, g.data(), as.eqpGradient) != 0) {
      return fatal(zc, 0);
    }
  }
  if (eqpStepAndDirection(zc, as) != 0) return fatal(zc, 0);
  as.alphaMax = as.tauEqp;
  if (as.skipLp != 0) {
    as.alphaMax = 1.0;
    blasDscal(zc, n, as.eqpStep, 1, as.tauEqp);
  }
  if (as.sqpQpStep != 0) {
    as.stepAlpha = as.alphaMax;
  } else {
    double model = 0.0;
    if (eqpLineSearch(zc, &as.stepAlpha, &model) != 0) return fatal(zc, 0);
    as.modelSearchModel = model;
  }
  assembleTrialStep(zc, as, as.stepAlpha);
  // Steps 27 and 28: the predicted reduction; a negative one abandons an SQP
  // step, and the iteration is built again as an SLQP one.
  if (predictTrialStep(zc, as) != 0) return fatal(zc, 0);
  if (sqpStepAbandoned(zc, as)) return buildActiveSetStep(zc, as);
  for (int32_t j = 0; j < n; ++j) as.xTrial[j] = as.x[j] + as.step[j];
  return AS_STEP_READY;
}

// States 12, 15 and 16 of the barrier iteration: the bookkeeping of the step
// just decided (counters, step kind, norms, the switch test), the rejected
// step (a rejected refinement step ends the run with success) and the
// accepted step (feasible mode, the trial point made current, multipliers,
// step statistics, derivatives at the new point).
#include <algorithm>
#include <cmath>

#include "interior/barrier_init.h"
#include "interior/multipliers/barrier_multiplier_repair.h"
#include "interior/derivatives/barrier_quasi_newton.h"
#include "interior/feasibility/feas_switch.h"
#include "interior/state/barrier_slacks.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "interior/barrier_subproblem.h"
#include "interior/cones/cone_kernels.h"
#include "interior/cg/trust_radius.h"
#include "output/barrier_debug_files.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "zorvan.h"

namespace {

constexpr int32_t kRejectsBeforePlainNormalStep = 2;
constexpr double kShortStep = 0.01;
constexpr int32_t kStepHistory = 10;
constexpr int32_t kSolveStateGradient = 2;

double maxAbsEntry(const double *v, int64_t n) {
  double m = 0.0;
  for (int64_t k = 0; v != nullptr && k < n; ++k) m = std::max(m, std::fabs(v[k]));
  return m;
}

void negate(double *v, int32_t n) {
  for (int32_t i = 0; i < n; ++i) v[i] = -v[i];
}

void countAcceptedIteration(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  ++zc->nIters;
  ++zc->itersSinceRestart;
  ++bs->acceptedCount;
  if (bs->globStall != 0) ++bs->globStallCount;
  if (bs->restartKind == RESTART_SWITCHED_PROBLEM) ++bs->itersKind3;
  if (bs->restartKind == RESTART_MAIN_PROBLEM) ++bs->itersKind2;
}

// Feasible mode starts at the first accepted point within bar_feasmodetol.
void startFeasibleModeAtTrial(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  if ((bs->feasModeAllowed == 0 && bs->conHonorBnds == 0) || bs->feasMode != 0 || bs->watchdogState == 1) return;
  const double tol = zc->options.bar_feasmodetol;
  checkStrictFeasibility(zc, bs->xTrial, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->pre_c, zc->pre_cLoBnds,
                         zc->pre_cUpBnds, bs->feasMode, &bs->feasReached, &bs->trialInterior, tol, tol);
  bool start = false;
  if (bs->feasModeAllowed != 0 && bs->feasReached != 0) {
    zc->resolvedHonorbnds = ZV_HONORBNDS_ALWAYS;
    std::fill(bs->varHonorBounds, bs->varHonorBounds + zc->pre_n, 1);
    start = true;
  } else if (bs->feasModeAllowed == 0 && bs->conHonorBnds != 0 && bs->honoredConsFeasible != 0) {
    start = true;
  }
  if (!start) return;
  bs->feasMode = 1;
  bs->altNormalStep = 0;
  if (zc->options.outlev > 1 && bs->feasModeAnnounced == 0) logMessage(zc, "Starting feasible mode...\n");
  bs->feasModeAnnounced = 1;
  resetSlacks(zc, bs->mu, bs->xTrial, &bs->fBarTrial, bs->conResidTrial, bs->slackResetVec, 0);
}

void takeTrialPoint(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  std::copy(bs->xTrial, bs->xTrial + bs->numPrimal, bs->x);
  std::copy(bs->x, bs->x + zc->pre_n, zc->pre_x);
  std::copy(bs->conResidTrial, bs->conResidTrial + bs->numDual, bs->conResid);
  bs->fBar = bs->fBarTrial;
  bs->fPenalized = bs->fPenalizedTrial;
  bs->measures.objValue = zc->pre_f;
}

void takeStepMultipliers(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  if (bs->directStepOk == 0 && bs->dualStepOk == 0) return;
  std::copy(bs->lambdaLS, bs->lambdaLS + bs->numDual, bs->lambda);
  if (bs->cones.numCones > 0) SOConeScalingPoint(zc);
  const bool huge = hugeMultiplierNorm(bs, norm2(zc, bs->numDual, bs->dualStep), true);
  if (bs->regDeltaEq <= 0.0 && bs->regularize_kkt < kForcedRegularisation && huge) {
    bs->regularize_kkt = kForcedRegularisation;
  }
  safeguardMultipliers(zc, bs->x, bs->lambda);
}

void stepStatistics(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  bs->muPrev = bs->mu;
  bs->xNorm = norm2(zc, bs->numVars, bs->x);
  bs->conResidNormPrev = bs->conResidNorm;
  bs->conResidNorm = norm2(zc, bs->numDual, bs->conResid);
  bs->l1Infeasibility = sumInfeasibilities(zc, zc->pre_m, zc->pre_n, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds,
                                           zc->pre_x, zc->pre_xLoBnds, zc->pre_xUpBnds, nullptr, nullptr);
  bs->loggedStepNorm = bs->stepNorm;
  bs->lastRejected = bs->rejectCount = 0;
  if (bs->directStepOk == 0) {
    bs->lastStepType = BAR_STEP_KIND_CG;
    ++bs->cgStepRun;
    ++bs->watchdogTrigger;
  } else {
    bs->lastStepType = BAR_STEP_KIND_DIRECT;
    bs->cgStepRun = 0;
    bs->watchdogTrigger = bs->lsCuts > 0 ? bs->watchdogTrigger + 1 : 0;
  }
  bs->shortStepRun = bs->stepFrac < kShortStep ? bs->shortStepRun + 1 : 0;
  // Newest first: the kept fractions move one place back, the oldest falls off.
  const int32_t moved = std::min(std::max(zc->nIters, 0), kStepHistory - 1);
  double *h = bs->stepFracHistory;
  std::copy_backward(h, h + moved, h + moved + 1);
  h[0] = bs->stepFrac;
  if (!directAlgorithm(zc)) {
    const bool plainNormal = (bs->feasReached != 0 || bs->feasModeAllowed == 0) &&
                             zc->resolvedHonorbnds != ZV_HONORBNDS_ALWAYS && bs->penaltyActive == 0 &&
                             zc->pre_ncc == 0;
    if (plainNormal) bs->altNormalStep = 1;
  }
  bs->watchdogState = bs->watchdogState == 1 ? 2 : 0;
}

}  // namespace

StateOutcome bookkeepingState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  // A point whose values are undefined never becomes the iterate.
  if (bs->stepResult == BAR_STEP_ACCEPTED && bs->evalDefined == 0) bs->stepResult = BAR_STEP_REJECTED;
  const int32_t R = bs->stepResult;
  bs->prevStepResult = R;
  int32_t ncg = 0;
  if (bs->directStepOk != 0) {
    bs->stepKind = BAR_STEP_KIND_DIRECT;
    bs->cgIterations = 0;
  } else {
    bs->stepKind = bs->altNormalStep != 0 ? BAR_STEP_KIND_CG_ALT_NORMAL : BAR_STEP_KIND_CG;
    ncg = bs->cgIterations;
  }
  bs->iterCgIters += ncg;
  zc->nCGIters += ncg;
  bs->lastCgCount = ncg;
  if (bs->watchdogRestored != 0 && bs->stepScale <= 0.0) {
    bs->stepScale = 1.0;
    negate(bs->stepDir, bs->numPrimal);
    negate(bs->dualStep, bs->numDual);
  }
  bs->stepDirNorm = norm2(zc, bs->numPrimal, bs->stepDir);
  bs->scaledStepDirNorm = bs->stepScale * bs->stepDirNorm;
  bs->stepNorm = bs->stepScale * norm2(zc, bs->numVars, bs->stepDir);
  if (bs->switchEnabled != 0 && bs->watchdogState == 0 && bs->watchdogRestored == 0 &&
      testSwitchToFeasProblem(zc)) {
    bs->newptDone = 1;
    switchToFeasProblem(zc);
    return STATE_FINISH;
  }
  if (R == BAR_STEP_ACCEPTED) countAcceptedIteration(run);
  bs->radiusUsed = bs->trustRadius;
  ++bs->runIterCount;
  ++bs->stepCount;
  bs->logLinePending = 1;
  bs->newptDone = 0;
  bs->directRetry = 0;
  bs->directRetryPrev = bs->directRetryRequest;
  bs->directRetryRequest = 0;
  // The restored watchdog point belongs to the search just decided.
  bs->watchdogRestored = 0;
  bs->stepState = R == BAR_STEP_ACCEPTED   ? BAR_STATE_ACCEPTED
                  : R == BAR_STEP_REJECTED ? BAR_STATE_REJECTED
                                           : BAR_STATE_TERMINATION;
  return STATE_CONTINUE;
}

StateOutcome rejectedState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  if (bs->refineCount > 0) {
    // The run ends on the iterate saved before the refinement: barrierFinish
    // puts back its application copy, the presolved x and multipliers come
    // from the copy kept with it.
    const int64_t n = zc->pre_n, nl = int64_t(zc->pre_m) + zc->pre_n;
    if (bs->refineStart != nullptr) {
      std::copy(bs->refineStart, bs->refineStart + n, bs->x);
      std::copy(bs->refineStart + n, bs->refineStart + n + nl, bs->preLambda);
    }
    zc->terminationFlag = 1;
    zc->returnCode = 0;
    return STATE_FINISH;
  }
  bs->lastRejected = 1;
  if (bs->directStepOk == 0 && ++bs->rejectCount > kRejectsBeforePlainNormalStep) bs->altNormalStep = 0;
  bs->directStepOk = 0;
  // A rejected trust-region step shrinks the radius it was computed with.
  updateTrustRadiusRejected(&bs->trustRadius, &bs->radiusFlag, bs->stepKind, bs->rejectCount, bs->radiusUsed,
                            bs->scaledStepDirNorm);
  bs->stepState = BAR_STATE_TERMINATION;
  return STATE_CONTINUE;
}

StateOutcome acceptedState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  startFeasibleModeAtTrial(run);
  if (bs->switchEnabled != 0 && bs->switchMode != 0) linearizedSwitchResid(zc, bs->stepDir);
  if (bs->quasiNewtonCopies != 0 && bs->qnStep != nullptr) {
    for (int32_t j = 0; j < bs->numVars; ++j) bs->qnStep[j] = bs->stepScale * bs->stepDir[j];
  }
  countBarrierPhaseStep(zc);
  takeTrialPoint(run);
  takeStepMultipliers(run);
  stepStatistics(run);
  if (!(bs->initialPointPhase != 0 && zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX)) {
    bs->penaltyFloor = bs->meritPenalty;
    // The radius of the next trust-region step grows with the reduction ratio.
    updateTrustRadiusAccepted(bs->measures.redRatio, &bs->trustRadius, &bs->radiusFlag, bs->directStepOk,
                              bs->scaledStepDirNorm);
  }
  zc->solveState = kSolveStateGradient;
  bs->augFactored = bs->precondFactored = 0;
  if (bs->directStepOk == 0 && bs->augAnalysisDue != 0 && zc->pre_isUnconstrained == 0) {
    ++bs->regularize_aug;
    writeBarrierSummaryDebug(zc, "*** Ill-conditioned: pivot = %e, regularize_aug = %d\n", bs->regDeltaAug,
                             bs->regularize_aug);
  }
  bs->stepState = bs->directStepOk == 0 && bs->dualStepOk == 0 ? BAR_STATE_FACTOR_AUG : BAR_STATE_TERMINATION;
  if (run.routines.evalDerivs(zc, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms) != 0) {
    return STATE_FINISH;
  }
  const bool lpOrQp = zc->pre_isLinear != 0 || zc->pre_isQuadratic != 0;
  if (directAlgorithm(zc) && !lpOrQp && bs->cones.numCones == 0) {
    correctBoundMultipliers(zc, bs->lambda, bs->stepWork[0]);
  }
  if (zc->options.debug == ZV_DEBUG_PROBLEM && zc->nIters > 0) {
    bs->maxAbsJac = maxAbsEntry(zc->pre_jac, zc->pre_nnzJ);
    bs->maxAbsHess = maxAbsEntry(zc->pre_hess, zc->pre_nnzH);
  }
  return STATE_CONTINUE;
}

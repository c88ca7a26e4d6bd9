// Scalars of a barrier run: the per-run reset of the barrier block (trust
// radius, merit penalty, flags and counters), the barrier parameter of the
// start, the switch rule, the penalty parameters and the end of a restart.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "interior/barrier_init.h"
#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"
#include "zorvan.h"

namespace {

constexpr double kLpTrustRadius = 1e10;
constexpr double kHessShiftMax = 1e20;
constexpr double kFracToBoundary = 0.995;
constexpr double kMuFloor = 3e-16;
constexpr double kSlackFloor = 5e-16;
constexpr double kQrRankTol = 1e-14;
constexpr double kCompProductCap = 1e300;
constexpr double kCompProductFloor = 1e-7;
constexpr double kRelaxBoundCap = 1e-10;
constexpr double kRelaxBoundFactor = 0.01;
constexpr double kFlexLowFactor = 1e-6;
constexpr double kMuPowExponent = 0.4;
constexpr int32_t kPenaltyRuleFlex = 2;
constexpr int32_t kFeasibleInternal = 4;

bool direct(const ZV_context *zc) { return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT; }

void resetRunCounters(BarrierState *bs) {
  for (int32_t *f : {&bs->stepCount, &bs->acceptedCount, &bs->globStall, &bs->globStallCount, &bs->filterSize,
                     &bs->filterRejectCount, &bs->cgStepRun, &bs->shortStepRun, &bs->muResetCount, &bs->lastRejected,
                     &bs->normalStepSkipped, &bs->rejectCount, &bs->radiusFlag, &bs->cgStatus, &bs->flexStallCount,
                     &bs->feasMode, &bs->directStepOk, &bs->dualStepOk, &bs->cgSingleStep,
                     &bs->directRetry, &bs->directRetryRequest, &bs->directRetryPrev, &bs->pcActive,
                     &bs->precondFactored, &bs->regularize_aug, &bs->regularize_kkt, &bs->augSingular,
                     &bs->kktSingular, &bs->kktTinyPivots, &bs->convexInertiaWrong, &bs->lastInertiaOk,
                     &bs->cgProjectionTrouble, &bs->switchBackRequest, &bs->feasPhaseIters, &bs->lsCuts,
                     &bs->socTried, &bs->socWanted, &bs->pointRestored, &bs->lpEstimateRequest,
                     &bs->stagnationCount, &bs->watchdogTrigger, &bs->watchdogState, &bs->watchdogRestored}) {
    *f = 0;
  }
  bs->hessShift = bs->hessShiftLast = 0.0;
  bs->regDeltaAug = bs->regDeltaEq = 0.0;
  bs->kktErrBarrier = 0.0;
  bs->measures.flexInfGrowth = 0.0;
}

void resetLinsysFlags(ZV_context *zc) {
  for (int id = LINSYS_AUG; id <= LINSYS_KKT; ++id) {
    LinsysData &sys = zc->linsysData[id];
    sys.formSwitchRequest = 0;
    sys.pardisoInitialised = 0;
    sys.hslFactorsHeld = sys.hslFactorsReleased = 0;
  }
}

double relaxBound(const ZV_context *zc) {
  const double tol = std::min(zc->resolvedFeastol, zc->resolvedFeastolAbs);
  return std::max(DBL_EPSILON, std::min(kRelaxBoundCap, kRelaxBoundFactor * tol));
}

void resetTrustRadius(ZV_context *zc, BarrierState *bs, bool firstRun) {
  const int32_t kind = bs->restartKind;
  if (firstRun) {
    bs->trustRadius = zc->pre_isLinear != 0 ? kLpTrustRadius : std::sqrt(double(zc->pre_n)) * zc->options.delta;
    bs->radiusUsed = bs->trustRadius;
    bs->hessShiftMax = kHessShiftMax;
  } else if (kind == RESTART_INTO_FEAS_PROBLEM && zc->pre_n > 0) {
    bs->trustRadius *= std::sqrt(double(bs->numVars)) / std::sqrt(double(zc->pre_n));
  }
}

// Merit penalty of the run: fresh on a first run and into the feasibility
// problem, the switch's values on the way back, kept otherwise.
void resetMeritPenalty(ZV_context *zc, BarrierState *bs, bool firstRun) {
  const int32_t kind = bs->restartKind;
  if (firstRun || kind == RESTART_INTO_FEAS_PROBLEM) {
    const bool intoFeas = !firstRun;
    const double P = intoFeas ? std::max(1.0, bs->penaltyFloor) : zc->options.initpenalty;
    bs->penaltyFloor = bs->penaltyFloorAlt = P;
    bs->flexPenaltyPrev = -1.0;
    if (zc->resolvedBarPenaltyrule == kPenaltyRuleFlex) {
      bs->flexPenaltyLow = intoFeas ? std::max(kFlexLowFactor, bs->flexPenaltyLow) : kFlexLowFactor * P;
      bs->flexPenaltyHigh = 1.0;
    } else {
      bs->flexPenaltyLow = bs->flexPenaltyHigh = P;
    }
  } else if (kind == RESTART_FROM_FEAS_PROBLEM) {
    bs->penaltyFloor = bs->switchPenaltyFloor;
    bs->flexPenaltyLow = bs->switchFlexPenaltyLow;
  }
  bs->savedPenaltyFloor = bs->penaltyFloor;
}

}  // namespace

void resetBarrierState(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const SolverOptions &o = zc->options;
  const int32_t kind = bs->restartKind;
  const bool firstRun = bs->restartPending == 0;
  resetTrustRadius(zc, bs, firstRun);
  resetMeritPenalty(zc, bs, firstRun);
  resetRunCounters(bs);
  // A run starts at its iteration 0; a restart goes on counting.
  if (firstRun) bs->runIterCount = 0;
  resetBarrierTermState(&bs->term, firstRun);
  resetLinsysFlags(zc);
  bs->fracToBoundary = kFracToBoundary;
  bs->muMin = kMuFloor;
  bs->slackFloor = kSlackFloor;
  bs->qrRankTol = kQrRankTol;
  bs->compProductCap = kCompProductCap;
  bs->compProductFloor = kCompProductFloor;
  bs->stepScale = 1.0;
  bs->stepResult = bs->prevStepResult = 1;
  bs->stepKind = direct(zc) ? 2 : 1;
  bs->lastStepType = 1;
  bs->altNormalStep = direct(zc) ? 0 : 1;
  bs->mpcFlag = zc->resolvedBarMurule == ZV_BAR_MURULE_QUALITYFC ? 3 : 1;
  const int32_t f = zc->resolvedBarFeasible;
  bs->feasModeAllowed = f == ZV_BAR_FEASIBLE_STAY || f == ZV_BAR_FEASIBLE_GET_STAY || f == kFeasibleInternal;
  bs->getFeasible = f == ZV_BAR_FEASIBLE_GET || f == ZV_BAR_FEASIBLE_GET_STAY;
  bs->penaltyUpdateRequest = kind == RESTART_INTO_FEAS_PROBLEM && !firstRun ? 1 : 0;
  if (firstRun) {
    bs->switchMode = 0;
    bs->refineCount = bs->restartCount = bs->feasModeAnnounced = bs->watchdogCount = 0;
  }
  const bool qr = zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR;
  bs->augAnalysisDue = qr || bs->linsysShared != 0 ? 0 : 1;
  bs->kktNeedAnalysis = 1;
  const int32_t r = o.bar_relaxcons;
  const double bound = relaxBound(zc);
  bs->eqRelaxBound = r == ZV_BAR_RELAXCONS_EQS || r == ZV_BAR_RELAXCONS_ALL ? bound : 0.0;
  bs->ineqRelaxBound =
      (r == ZV_BAR_RELAXCONS_INEQS || r == ZV_BAR_RELAXCONS_ALL) && bs->feasModeAllowed == 0 ? bound : 0.0;
  bs->maxAbsHess = bs->maxAbsJac = 0.0;
  if (bs->restartCode == 0 && kind != RESTART_INTO_FEAS_PROBLEM && kind != RESTART_FROM_FEAS_PROBLEM) {
    bs->newptDone = bs->nearlyOptimal = 0;
  }
  bs->pardisoInexact = o.linsolver_inexact == ZV_LINSOLVER_INEXACT_YES ? 1 : 0;
  bs->logLinePending = bs->descentOk = 1;
  bs->conHonorBnds = 0;
  for (int32_t i = 0; zc->pre_cHonorBnds != nullptr && i < zc->pre_m; ++i) {
    if (zc->pre_cHonorBnds[i] == 1) bs->conHonorBnds = 1;
  }
}

void initialMu(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->numSlacks + bs->cones.numCones > 0) {
    double mu = zc->resolvedBarInitmu;
    if (bs->restartPending != 0 && bs->restartKind == RESTART_FROM_FEAS_PROBLEM) mu = bs->returnMu;
    if (bs->restartPending != 0 && bs->restartKind == RESTART_INTO_FEAS_PROBLEM && bs->switchCount > 0) {
      mu = bs->switchMu;
    }
    bs->mu = bs->muStep = mu;
  } else {
    bs->mu = 0.0;
    bs->muStep = std::min(zc->resolvedOpttol, zc->resolvedFeastol);
  }
  bs->muPrev = bs->mu;
  bs->muPow = std::pow(bs->mu, kMuPowExponent);
  zc->barrierMuPow = bs->muPow;
}

void clearRestartRequest(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->restartPending = 0;
  bs->switchBackRequest = 0;
  if (bs->restartKind == RESTART_INTO_FEAS_PROBLEM) {
    bs->restartKind = RESTART_SWITCHED_PROBLEM;
    ++bs->switchCount;
  } else if (bs->restartKind == RESTART_FIRST_RUN || bs->restartKind == RESTART_FROM_FEAS_PROBLEM) {
    bs->restartKind = RESTART_MAIN_PROBLEM;
    bs->switchTestCount = 0;
  }
  bs->itersKind2 = bs->itersKind3 = 0;
  bs->switchStallCount = 0;
  // The driver and the switched objective read the kind of the run.
  zc->restartKind = bs->restartKind;
}

void resetBarrierForSolve(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs == nullptr) return;
  bs->restartPending = 0;
  bs->restartKind = RESTART_FIRST_RUN;
  bs->restartCode = 0;
  bs->restartCount = 0;
  bs->switchCount = 0;
  bs->refineCount = 0;
  bs->stepState = 0;
}

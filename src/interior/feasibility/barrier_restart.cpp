// Restart decision at the end of a barrier iteration: returns 1 and leaves a
// pending restart (kind 1 after the complementarity heuristic, 8 for the
// first restart with cones, 7 for a later one outside feasible mode, else the
// current kind) when the run ended infeasible, the switched problem stalls,
// the iterates stagnate away from a solution or the budget is used up.
#include "interior/feasibility/barrier_restart.h"

#include <algorithm>

#include "interior/barrier_init.h"
#include "interior/state/barrier_state.h"
#include "interior/barrier_parameter/mu_rules.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

namespace {

constexpr double kRestartFeasTol = 1e-4;
constexpr int32_t kSwitchedItersBeforeRestart = 100;
constexpr int32_t kSwitchedStallsBeforeRestart = 5;
constexpr int32_t kHeuristicMinIters = 10;
constexpr double kStagnationRatio = 1e-4;
constexpr double kStagnationError = 1e-4;
constexpr int32_t kStagnationSteps = 5;
constexpr int32_t kRestartPerturbed = 7;

bool infeasibleCode(int rc) { return rc == -200 || rc == -201 || rc == -202; }

bool nonlinearConstraints(const ZV_context *zc) {
  // Complementarity pairs count as nonlinear even when all constraint rows are linear.
  return (zc->pre_m > 0 && zc->pre_isLinearlyConstrained == 0) || zc->pre_ncc > 0;
}

// Fixes the smaller partner of every complementarity pair at zero.
void fixComplementarityPartners(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  for (int32_t k = 0; k < zc->pre_ncc; ++k) {
    const int32_t a = zc->pre_ccIndexList1[k], b = zc->pre_ccIndexList2[k];
    // With x[a] = 0.2 and x[b] = 3, a is fixed; a tie fixes b. Pairs are taken in order, so a
    // variable zeroed by an earlier pair enters a later one with value 0.
    const int32_t j = zc->pre_x[b] > zc->pre_x[a] ? a : b;
    zc->pre_xLoBnds[j] = zc->pre_xUpBnds[j] = 0.0;
    zc->pre_x[j] = 0.0;
    bs->x[j] = 0.0;
    bs->varHonorBounds[j] = 1;
  }
  // The next run is to start from the point just prepared rather than from a fresh one.
  zc->options.strat_warm_start = ZV_STRAT_WARM_START_YES;
  // The bounds changed above, so the bound kinds derived from them have to be renewed.
  classifyVarBounds(zc);
}

// Badly centred products or a tiny complementarity share away from a solution.
bool stagnated(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const double resid = std::max(bs->maxAbsConResid, bs->measures.statErrBarrier);
  // The value 1 means no sign of stagnation. Without slacks and cones both stay 1 and the test
  // below fails.
  double a = 1.0, b = 1.0;
  if (bs->numSlacks + bs->cones.numCones > 0) {
    const double d = bs->term.compErrBarrier > 0.0 ? bs->term.compErrBarrier : bs->mu;
    const double q = d != 0.0 ? resid / d : 0.0;
    if (q > 0.0) b = 1.0 / q;
    double minProduct = 0.0, maxProduct = 0.0, avg = 0.0;
    complementarityStats(zc, bs->x, bs->lambda, 1, &minProduct, &maxProduct, &avg);
    if (avg > 0.0) a = minProduct / avg;
  }
  // The maximum demands that both ratios are tiny. A smallest product of 1e-9 against an average
  // of 1e-3 gives a = 1e-6; a complementarity error of 1e-8 against a residual of 1e-2 gives b =
  // 1e-6. The last two conditions rule out points that are already close to a solution.
  return std::max(a, b) < kStagnationRatio && resid > kStagnationError &&
         std::max(bs->feasErr, bs->optErr) > kStagnationError;
}

int restartNow(ZV_context *zc, bool heuristic) {
  BarrierState *bs = zc->barrierState;
  // The kind is settled before restartCount is raised, because the cone rebuild applies to the
  // first restart only. If no case matches, the current kind is kept.
  int32_t kind = bs->restartKind;
  if (heuristic) {
    kind = RESTART_FIRST_RUN;
  } else if (bs->cones.numCones > 0 && bs->restartCount == 0) {
    kind = RESTART_CONE_REBUILD;
  } else if (bs->restartCount > 0 && bs->feasMode == 0) {
    kind = kRestartPerturbed;
  }
  // Clears the infeasible code that may have led here, so that it does not stand as the result of
  // the run.
  zc->returnCode = 0;
  requestBarrierRestart(zc, kind);
  ++bs->restartCount;
  bs->restartCode = 1;
  zc->itersSinceRestart = 0;
  if (zc->options.outlev > 1 && zc->options.debug == 1 && !heuristic) {
    logMessage(zc, "Performing restart %d of %d...\n", bs->restartCount, zc->resolvedRestarts);
  }
  return 1;
}

}  // namespace

// The request is written to the barrier state and to the context alike; the two copies must stay
// equal.
void requestBarrierRestart(ZV_context *zc, int32_t kind) {
  BarrierState *bs = zc->barrierState;
  bs->restartPending = 1;
  bs->restartKind = kind;
  zc->restartRequested = 1;
  zc->restartKind = kind;
}

int barrierRestart(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->restartCount >= zc->resolvedRestarts) return 0;
  const bool nonlinear = nonlinearConstraints(zc);
  // On a convex model a point of local infeasibility proves the model infeasible, so another start
  // would gain nothing.
  bool wanted = infeasibleCode(zc->returnCode) && bs->feasErr > kRestartFeasTol && nonlinear && zc->convexFlag != 1;
  if (bs->switchMode != 0 && bs->itersKind3 >= kSwitchedItersBeforeRestart &&
      bs->switchStallCount >= kSwitchedStallsBeforeRestart && bs->feasErr > kRestartFeasTol) {
    wanted = wanted || nonlinear;
  }
  // Tried only before the first restart and near a feasible point. restartNow raises restartCount,
  // which keeps the heuristic from running twice.
  if (zc->options.bar_mpec_heuristic == ZV_BAR_MPEC_HEURISTIC_YES && zc->nIters > kHeuristicMinIters &&
      bs->restartCount == 0 && bs->feasErr < kRestartFeasTol && zc->pre_ncc > 0) {
    fixComplementarityPartners(zc);
    return restartNow(zc, true);
  }
  // Stagnation is looked at only when no restart is pending or wanted. A wanted restart takes the
  // other branch even if one is pending or the restarts option is 0.
  if (bs->restartPending == 0 && zc->options.restarts > 0 && !wanted) {
    if (bs->stepResult == 1 && zc->nIters > 0) {
      if (stagnated(zc)) {
        // Counts stagnated accepted steps in a row: one good step clears the count, while
        // iterations with another stepResult leave it unchanged.
        if (++bs->stagnationCount >= kStagnationSteps) return restartNow(zc, false);
      } else {
        bs->stagnationCount = 0;
      }
    }
  } else if (wanted) {
    return restartNow(zc, false);
  }
  // The iteration budget holds independently of the tests above; a restarts_maxit of 0 turns it
  // off.
  if (zc->options.restarts_maxit > 0 && zc->itersSinceRestart >= zc->options.restarts_maxit) {
    return restartNow(zc, false);
  }
  return 0;
}

// The moves into and out of the feasibility problem: save the iterate, the
// options and the values the other side needs, change the options of the
// switched problem (or put back those of the main problem) and request the
// restart of kind 4 or 5 that ends the run.
#include <algorithm>
#include <cmath>

#include "context/alloc.h"
#include "interior/barrier_init.h"
#include "interior/feasibility/barrier_restart.h"
#include "interior/state/barrier_state.h"
#include "interior/feasibility/feas_switch.h"
#include "linsys/linsys_data.h"
#include "zorvan.h"

namespace {

constexpr double kProxWeightCap = 0.01;
constexpr int32_t kPenaltyconsAll = 2;
constexpr int32_t kMpcCorrectors = 3;
constexpr int32_t kSolveStateDone = 5;
constexpr int32_t kStepRejected = 2;

// Copies the numPrimal entries of x into *point, grown to at least len.
void savePoint(ZV_context *zc, double **point, int64_t *capacity, int64_t len) {
  // Saved length may exceed numPrimal because the caller passes a minimum that carries over
  // between switches. Only the first numPrimal entries are written, so the layout saved beside the
  // point tells readers how far it is valid.
  const BarrierState *bs = zc->barrierState;
  len = std::max<int64_t>(len, bs->numPrimal);
  // Capacity only grows here, so repeated switches reuse the array as long as the iterate still
  // fits.
  if (*capacity < len) {
    allocDoubles(zc, point, static_cast<uint64_t>(len));
    *capacity = len;
  }
  std::copy(bs->x, bs->x + bs->numPrimal, *point);
}

// Sets up the proximal objective around the current x, which becomes its centre. It has to run
// while bs->x and bs->mu still hold the values of the switch.
void proximalTerm(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  const int32_t obj = zc->options.bar_switchobj;
  // The weight shrinks with the square root of mu, is capped, and is then spread over the n
  // variables. With mu = 1e-6 and n = 100 it is 1e-3 / 100 = 1e-5; with mu = 0.1 the cap applies
  // and gives 0.01 / 100 = 1e-4.
  bs->proxWeight = obj != ZV_BAR_SWITCHOBJ_NONE && bs->proxActive != 0 && n > 0
                       ? std::min(std::sqrt(bs->mu), kProxWeightCap) / n
                       : 0.0;
  // Without a switch objective the weight is already 0 and no array is needed.
  if (obj == ZV_BAR_SWITCHOBJ_NONE) return;
  allocDoubles(zc, &bs->proxDiff, static_cast<uint64_t>(n));
  std::fill(bs->proxDiff, bs->proxDiff + n, 0.0);
  allocDoubles(zc, &bs->proxCenter, static_cast<uint64_t>(n));
  std::copy(bs->x, bs->x + n, bs->proxCenter);
  if (obj == ZV_BAR_SWITCHOBJ_DIAGPROX) {
    allocDoubles(zc, &bs->proxDiag, static_cast<uint64_t>(n));
    // Large variables get small weights so that their distance counts relative to their size: x =
    // 10 gives 0.01, while every |x| <= 1 gives 1. The floor of 1 also avoids a division by zero.
    for (int32_t j = 0; j < n; ++j) bs->proxDiag[j] = 1.0 / std::max(1.0, bs->x[j] * bs->x[j]);
  } else if (obj == ZV_BAR_SWITCHOBJ_SCALARPROX) {
    double largest = 0.0;
    for (int32_t j = 0; j < n; ++j) largest = std::max(largest, std::fabs(bs->x[j]));
    // A single factor for all variables, set by the largest |x|; a largest entry of 20 gives 0.05.
    bs->proxScalar = 1.0 / std::max(1.0, largest);
  }
}

void restoreMainOptions(ZV_context *zc) {
  const BarrierRestartState &rs = zc->barrierState->restart;
  zc->resolvedBarPenaltycons = rs.savedPenaltycons;
  zc->resolvedBarFeasible = rs.savedFeasible;
  zc->resolvedBarMurule = rs.savedMurule;
  zc->options.bar_relaxcons = rs.savedRelaxcons;
}

}  // namespace

// The restore code finds each block of a saved point by these counts, so the snapshot must be
// taken while bs still describes the layout in which that point was written.
BarrierLayoutSnapshot barrierLayoutOf(const BarrierState *bs) {
  return {bs->numVars,        bs->numIneqRows,  bs->cones.coneDim,       bs->numBoundRows, bs->penaltyVarsEnd,
          bs->numRelaxedEq, bs->cones.reformRows, bs->cones.numReformulated, bs->numPrimal};
}

// Works in two halves: first everything the return needs is stored, then the options are
// overwritten for the switched run. Moving an option change above its save would make
// restoreMainOptions put back the switched value.
void switchToFeasProblem(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierRestartState &rs = bs->restart;
  // This length never shrinks, and switchBackFromFeasProblem uses it as the minimum size of its
  // own saved point.
  bs->switchSaveLen = std::max<int64_t>(bs->switchSaveLen, bs->numPrimal);
  savePoint(zc, &rs.switchPoint, &rs.switchPointLen, bs->switchSaveLen);
  rs.mainLayout = barrierLayoutOf(bs);
  bs->switchPenaltyFloor = bs->penaltyFloor;
  bs->switchFlexPenaltyLow = bs->flexPenaltyLow;
  // Later read as the barrier parameter for the starting relaxation variables, and as a lower
  // limit when muFromInfeasibility chooses mu.
  bs->switchMu = bs->mu;
  if (zc->linsysData != nullptr) {
    bs->savedAugForm = zc->linsysData[LINSYS_AUG].form;
    bs->savedKktForm = zc->linsysData[LINSYS_KKT].form;
  }
  rs.savedFeasible = zc->resolvedBarFeasible;
  rs.savedPenaltycons = zc->resolvedBarPenaltycons;
  rs.savedHonorbnds = zc->resolvedHonorbnds;
  rs.savedMurule = zc->resolvedBarMurule;
  rs.savedRelaxcons = zc->options.bar_relaxcons;
  // Reference value for testSwitchBack, which asks for a tenfold reduction from here as one of its
  // ways to return.
  rs.feasErrAtSwitch = bs->feasErr;

  requestBarrierRestart(zc, RESTART_INTO_FEAS_PROBLEM);
  bs->switchStallCount = 0;
  const int32_t rule = zc->resolvedBarMurule;
  if ((rule == ZV_BAR_MURULE_QUALITY || rule == ZV_BAR_MURULE_QUALITYFC) && bs->mpcFlag == kMpcCorrectors) {
    zc->resolvedBarMurule = ZV_BAR_MURULE_DAMPMPC;
  }
  const int32_t f = zc->resolvedBarFeasible;
  // Both STAY variants become GET_STAY, so the wish to remain feasible survives the switch; any
  // other setting becomes plain GET.
  zc->resolvedBarFeasible =
      f == ZV_BAR_FEASIBLE_STAY || f == ZV_BAR_FEASIBLE_GET_STAY ? ZV_BAR_FEASIBLE_GET_STAY : ZV_BAR_FEASIBLE_GET;
  zc->options.bar_relaxcons = ZV_BAR_RELAXCONS_NONE;
  zc->resolvedBarPenaltycons = kPenaltyconsAll;
  bs->switchMode = 1;
  bs->penaltyUpdateRequest = 1;
  bs->stepResult = kStepRejected;
  zc->solveState = kSolveStateDone;
  proximalTerm(zc);
}

// Mirror of switchToFeasProblem: the switched point and its layout are stored before the main
// options come back. The point may also be used to resume a later switched run, if no step was
// accepted in between.
void switchBackFromFeasProblem(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierRestartState &rs = bs->restart;
  savePoint(zc, &rs.restartPoint, &rs.restartPointLen, bs->switchSaveLen);
  rs.restartPointKeep = 0;
  rs.switchedLayout = barrierLayoutOf(bs);
  bs->returnMu = bs->mu;
  bs->savedRelaxedEq = bs->numRelaxedEq;
  requestBarrierRestart(zc, RESTART_FROM_FEAS_PROBLEM);
  restoreMainOptions(zc);
  // The weight and scale reached in the switched run do not carry over; the main problem starts
  // again from 1.
  bs->penaltyScale = bs->penaltyWeight = 1.0;
  bs->switchMode = 0;
  bs->switchTestCount = 0;
}

void releaseFeasSwitchWork(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs == nullptr) return;
  BarrierRestartState &rs = bs->restart;
  // A solve that ended in the switched problem leaves the host's option as it was.
  if (bs->switchMode != 0 && rs.switchPointLen > 0) zc->options.bar_relaxcons = rs.savedRelaxcons;
  freeDoubles(&rs.switchPoint);
  freeDoubles(&rs.restartPoint);
  freeDoubles(&bs->proxDiff);
  freeDoubles(&bs->proxDiag);
  // Zero lengths make the next savePoint allocate again. A length left standing would let it copy
  // into an array that has been freed.
  rs.switchPointLen = rs.restartPointLen = 0;
  rs.restartPointKeep = 0;
}

// Initial points of the runs around the feasibility problem: the switched
// run starts from the switch point (or resumes the last switched point),
// the run after the return from the return point; both map the slacks from
// the layout the point was saved in. Also the switched run's barrier parameter.
#include <algorithm>
#include <cmath>

#include "interior/barrier_init.h"
#include "interior/state/barrier_state.h"
#include "interior/feasibility/constraint_penalty.h"
#include "interior/feasibility/feas_switch.h"
#include "zorvan.h"

namespace {

constexpr double kMuFloor = 3e-16;
constexpr double kMuCeiling = 1e16;
constexpr double kMuPowExponent = 0.4;
constexpr double kRefinedShare = 1e-10;
constexpr double kSmallMuCap = 1e-8;
constexpr double kLargeError = 0.01;
constexpr double kErrorShare = 1e-6;
constexpr double kScaledShare = 0.01;
constexpr int32_t kTinyObjChanges = 2;

int32_t firstBoundSlack(const BarrierLayoutSnapshot &l) { return l.numVars + l.numIneqRows + l.coneDim; }

// The inequality slacks, the slacks of the presolved variables' bounds and
// the reformulation part (auxiliary variables and their bound slacks) of a
// point saved in layout `from`, where the row structure agrees.
void copySharedParts(ZV_context *zc, const double *point, const BarrierLayoutSnapshot &from) {
  BarrierState *bs = zc->barrierState;
  const BarrierLayoutSnapshot to = barrierLayoutOf(bs);
  double *x = bs->x;
  if (from.numIneqRows == to.numIneqRows && from.coneDim == 0 && to.coneDim == 0) {
    std::copy(point + from.numVars, point + from.numVars + to.numIneqRows, x + to.numVars);
  }
  const int32_t bounds = std::min(zc->pre_nFiniteBnds, std::min(from.numBoundRows, to.numBoundRows));
  std::copy(point + firstBoundSlack(from), point + firstBoundSlack(from) + bounds, x + firstBoundSlack(to));
  if (from.numReformulated != to.numReformulated || from.reformRows != to.reformRows) return;
  std::copy(point + from.numVars - from.reformRows, point + from.numVars, x + to.numVars - to.reformRows);
  const int32_t r = to.numReformulated;
  const double *fromTail = point + firstBoundSlack(from) + from.numBoundRows - r;
  std::copy(fromTail, fromTail + r, x + firstBoundSlack(to) + to.numBoundRows - r);
}

// Bound slacks of the relaxation variables (their values) and of the
// relaxed equalities (the relaxation bound).
void extraBoundSlacks(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  double *s = bs->x + firstBoundSlack(barrierLayoutOf(bs));
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    const int32_t v = bs->boundVar[k];
    if (v >= zc->pre_n && v < bs->penaltyVarsEnd) s[k] = bs->x[v];
    if (v >= bs->penaltyVarsEnd && v < bs->penaltyVarsEnd + bs->numRelaxedEq) s[k] = bs->eqRelaxBound;
  }
}

}  // namespace

void restorePointForFeasProblem(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const BarrierRestartState &rs = bs->restart;
  if (bs->itersKind2 == 0 && bs->switchCount > 0 && rs.restartPoint != nullptr &&
      rs.switchedLayout.numPrimal == bs->numPrimal) {
    // No accepted step since the return: resume the last switched point.
    std::copy(rs.restartPoint, rs.restartPoint + bs->numPrimal, bs->x);
    return;
  }
  if (rs.switchPoint == nullptr) return;
  copySharedParts(zc, rs.switchPoint, rs.mainLayout);
  initPenaltyVarsFromCons(zc, 0, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds, bs->x, bs->switchMu);
  std::fill(bs->x + bs->penaltyVarsEnd, bs->x + bs->penaltyVarsEnd + bs->numRelaxedEq, 0.0);
  extraBoundSlacks(zc);
}

void restorePointAfterFeasProblem(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const BarrierRestartState &rs = bs->restart;
  std::fill(bs->x + bs->penaltyVarsEnd, bs->x + bs->penaltyVarsEnd + bs->numRelaxedEq, 0.0);
  if (rs.restartPoint == nullptr) return;
  copySharedParts(zc, rs.restartPoint, rs.switchedLayout);
  extraBoundSlacks(zc);
}

void muFromInfeasibility(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  double largest = 0.0;
  for (int32_t i = 0; i < bs->numDual; ++i) largest = std::max(largest, std::fabs(bs->conResid[i]));
  const double b = std::max(largest, bs->switchMu);
  const int32_t h = zc->resolvedHessopt;
  const bool quasiNewtonPairs =
      zc->pre_ncc > 0 && (h == ZV_HESSOPT_BFGS || h == ZV_HESSOPT_SR1 || h == ZV_HESSOPT_LBFGS);
  double mu = 0.0;
  if (zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE || (bs->globStall != 0 && bs->switchMode == 0) ||
      bs->muResetCount > 1 || quasiNewtonPairs) {
    mu = std::max(b, kMuFloor);
  } else {
    const BarrierMeasures &m = bs->measures;
    const double s = m.statErrBarrier, r = bs->maxAbsConResid, M = std::max(s, r);
    double cap = 0.0;
    if (bs->refineCount > 0 || (bs->nearlyOptimal != 0 && m.tinyObjChangeCount > kTinyObjChanges)) {
      cap = std::min(kSmallMuCap, kRefinedShare * M);
    } else {
      cap = M > kLargeError || kErrorShare * M > kSmallMuCap ? kSmallMuCap : kErrorShare * M;
    }
    const double ss = m.statScaleBarrier > 0.0 ? s / m.statScaleBarrier : s;
    const double rr = m.feasScale > 0.0 ? r / m.feasScale : r;
    const double f = std::max(kMuFloor, std::min(cap, kScaledShare * std::max(ss, rr)));
    mu = std::max(b, f);
  }
  mu = std::min(mu, zc->options.bar_maxmu);
  mu = std::min(std::max(mu, kMuFloor), kMuCeiling);
  bs->mu = bs->muStep = bs->muPrev = mu;
  bs->muPow = std::pow(mu, kMuPowExponent);
}

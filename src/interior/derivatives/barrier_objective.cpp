// Barrier objective: penalised (or proximal) objective, penalty variables
// and complementarity term, minus mu ln s over the slacks; its gradient has
// -mu in every slack entry (slack columns are scaled by the slacks).
// Non-positive slacks are left out of fBar (reported with debug problem).
#include "interior/derivatives/barrier_objective.h"

#include <algorithm>
#include <cmath>

#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "interior/cones/cone_steplength.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

namespace {

constexpr int32_t kSwitchedRun = 3;
constexpr int32_t kConeReformulated = 6;
constexpr int32_t kConeKind = 5;

// Both conditions are needed: a switched-off objective outside a run of this restart kind gets no
// proximal term and counts as 0.
bool switchedProximal(const ZV_context *zc) {
  return zc->barrierState->switchMode != 0 && zc->restartKind == kSwitchedRun;
}

// Half the weighted squared distance from proxCenter over the presolved variables. The differences
// stay behind in proxDiff as a side effect.
double proximalObjective(ZV_context *zc, const double *x) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  double sum = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    bs->proxDiff[j] = x[j] - bs->proxCenter[j];
    const double w = zc->options.bar_switchobj == ZV_BAR_SWITCHOBJ_DIAGPROX ? bs->proxDiag[j] : 1.0;
    sum += w * bs->proxDiff[j] * bs->proxDiff[j];
  }
  // The scalar enters squared: weight 2, scalar 3 and one difference of 0.5 give 0.5 * 2 * 9 *
  // 0.25 = 2.25, whose derivative in penalizedGradient is 2 * 9 * 0.5 = 9.
  if (zc->options.bar_switchobj == ZV_BAR_SWITCHOBJ_SCALARPROX)
    return 0.5 * bs->proxWeight * bs->proxScalar * bs->proxScalar * sum;
  return 0.5 * bs->proxWeight * sum;
}

}  // namespace

// The scale touches f alone, before the other terms are added. With f = 10, scale 0.1, weight 1,
// one penalty variable at 0.5 and a pair (2, 3) under compPenalty 10, the result is 1 + 0.5 + 60 =
// 61.5.
double penalizedObjective(ZV_context *zc, double f, const double *x) {
  BarrierState *bs = zc->barrierState;
  double fB = f;
  if (bs->penaltyActive != 0) {
    if (bs->switchMode == 0) {
      fB *= bs->penaltyScale;
    } else if (switchedProximal(zc) && zc->options.bar_switchobj != ZV_BAR_SWITCHOBJ_NONE) {
      fB = proximalObjective(zc, x);
    } else {
      fB = 0.0;
    }
  }
  for (int32_t j = 0; j < bs->numPenaltyVars; ++j) fB += bs->penaltyWeight * x[zc->pre_n + j];
  if (bs->hasComplementarity != 0) {
    double product = 0.0;
    for (int32_t k = 0; k < zc->pre_ncc; ++k) product += x[zc->pre_ccIndexList1[k]] * x[zc->pre_ccIndexList2[k]];
    bs->compProduct = product;
    bs->compTerm = bs->switchMode != 0 ? product : product * bs->compPenalty;
    fB += bs->compTerm;
  }
  return fB;
}

// Its branches must mirror penalizedObjective, otherwise value and gradient describe different
// functions.
void penalizedGradient(ZV_context *zc, const double *x, double *g, bool record) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  if (bs->penaltyActive != 0) {
    if (bs->switchMode == 0) {
      for (int32_t j = 0; j < n; ++j) g[j] *= bs->penaltyScale;
    } else if (switchedProximal(zc) && zc->options.bar_switchobj != ZV_BAR_SWITCHOBJ_NONE) {
      const bool diag = zc->options.bar_switchobj == ZV_BAR_SWITCHOBJ_DIAGPROX;
      const double scalar = bs->proxWeight * bs->proxScalar * bs->proxScalar;
      for (int32_t j = 0; j < n; ++j) {
        const double d = x[j] - bs->proxCenter[j];
        g[j] = diag ? bs->proxWeight * bs->proxDiag[j] * d : scalar * d;
      }
    } else {
      std::fill(g, g + n, 0.0);
    }
  }
  if (bs->hasComplementarity == 0) return;
  // Same weight as in compTerm: 1 while the objective is switched off, compPenalty otherwise.
  const double w = bs->switchMode != 0 ? 1.0 : bs->compPenalty;
  // Cleared first because the loop below writes only variables that belong to a pair.
  if (record && bs->switchEnabled != 0 && bs->compSwitchWork != nullptr) {
    std::fill(bs->compSwitchWork, bs->compSwitchWork + n, 0.0);
  }
  for (int32_t k = 0; k < zc->pre_ncc; ++k) {
    const int32_t i = zc->pre_ccIndexList1[k], j = zc->pre_ccIndexList2[k];
    // Product rule, so each partner receives the other's value: x[i] = 2, x[j] = 3 and w = 10 add
    // 20 to g[j] and 30 to g[i].
    g[j] += w * x[i];
    g[i] += w * x[j];
    if (!record) continue;
    if (bs->compWork != nullptr) {
      bs->compWork[j] = w * x[i];
      bs->compWork[i] = w * x[j];
    }
    if (bs->quasiNewtonCopies != 0 && bs->compWorkSaved != nullptr) {
      bs->compWorkSaved[j] = w * x[i];
      bs->compWorkSaved[i] = w * x[j];
    }
    // Stored without the weight w, unlike the two arrays above.
    if (bs->switchEnabled != 0 && bs->compSwitchWork != nullptr) {
      bs->compSwitchWork[j] = x[i];
      bs->compSwitchWork[i] = x[j];
    }
  }
}

void updatefg(ZV_context *zc, double f, double mu, const double *x) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  double fB = penalizedObjective(zc, f, x);
  // Stored before the logarithms are subtracted, so fPenalized does not contain the slack barrier
  // terms.
  bs->fPenalized = fB;
  // Works on a copy, which leaves pre_objGrad unscaled for later calls.
  std::copy(zc->pre_objGrad, zc->pre_objGrad + n, bs->objGrad);
  penalizedGradient(zc, x, bs->objGrad, true);
  // Penalty variables enter the objective linearly, hence the constant weight; the variables after
  // them have no cost.
  for (int32_t j = n; j < bs->numVars; ++j) bs->objGrad[j] = j < bs->penaltyVarsEnd ? bs->penaltyWeight : 0.0;
  const bool debug = zc->options.debug == ZV_DEBUG_PROBLEM;
  for (int32_t k = bs->numVars; k < bs->numPrimal; ++k) {
    const bool cone = k >= coneBlockBegin(bs) && k < boundSlackBegin(bs);
    // Cone slacks are left to coneBarrierGradient and coneLogBarrier below, since their barrier is
    // not a sum of separate logarithms.
    if (cone) continue;
    // The logarithm needs a positive slack. For s = 0.5 and mu = 0.1, fBar rises by about 0.069,
    // and the derivative -0.2 times s gives the entry -0.1.
    if (x[k] > 0.0) {
      fB -= mu * std::log(x[k]);
    } else if (debug) {
      logMessage(zc, "ERROR: non-positive slack: %d, %g <updatefg>\n", k, x[k]);
    }
    bs->objGrad[k] = -mu;
  }
  coneBarrierGradient(zc, x, mu, bs->objGrad);
  fB -= coneLogBarrier(zc, x, mu);
  bs->fBar = fB;
}

// x is both input and output: its variables are read and only the slack blocks behind them are
// overwritten.
void slacksFromIterate(ZV_context *zc, const double *c, const double *cl, const double *cu, const int32_t *conType,
                       const int32_t *boundVar, double floor, const int32_t *boundSide, const double *boundValue,
                       double *x) {
  BarrierState *bs = zc->barrierState;
  const double range = zc->options.bndrange;
  int32_t p = ineqSlackBegin(bs);
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    const int32_t kind = conType[i];
    // Skipped rows do not advance p, so the slacks stay packed: an inequality, an equality and an
    // inequality fill p and p + 1.
    if (kind == BOUND_EQUAL || kind == kConeKind) continue;
    double s = floor;
    if (kind == kConeReformulated) {
      s = std::max(floor, -reformulatedNormValue(zc, bs->cones.conReform[i], x));
    } else if (cl[i] > -range) {
      // The lower bound is tested first, and cu counts only without one. With cl = 1 and floor
      // 0.01, c = 3 gives 2 and c = 0.5 gives 0.01; a row with neither bound keeps the floor.
      s = std::max(floor, c[i] - cl[i]);
    } else if (cu[i] < range) {
      s = std::max(floor, cu[i] - c[i]);
    }
    x[p++] = s;
  }
  if (coneBlocksPresent(bs->cones)) {
    double *cone = x + coneBlockBegin(bs);
    coneAffineValue(zc, x, cone);
    // The margin is at least the floor and grows with the current mu.
    SOConeShiftByMargin(zc, cone, std::max(bs->mu, floor));
  }
  const int32_t b0 = boundSlackBegin(bs);
  for (int32_t r = 0; r < bs->numBoundRows; ++r) {
    const double xv = x[boundVar[r]];
    // Side 1 measures the distance above a lower bound, any other side the distance below an upper
    // one: x = 2 under a bound of 5 gives 3.
    const double s = boundSide[r] == 1 ? xv - boundValue[r] : boundValue[r] - xv;
    x[b0 + r] = std::max(floor, s);
  }
}

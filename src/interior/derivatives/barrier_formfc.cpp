// Barrier residual (constraint value minus slack) and barrier objective at
// a point, with the per-row slack targets in slackResetVec. formfc returns
// 0 when the point is usable (undefined values and evaluation limits
// included) and 1 on any other evaluation failure.
#include <algorithm>
#include <cmath>

#include "eval/dispatchers.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan.h"

namespace {

constexpr double kHonorMargin = 1e-4;
constexpr int kUndefined = -502;
constexpr int kLimitFC = -402;
constexpr int kLimitTime = -412;

void barrierTerm(ZV_context *zc, double mu, int32_t pos, double s, double *fBar) {
  if (s > 0.0) {
    *fBar -= mu * std::log(s);
  } else if (zc->options.debug == ZV_DEBUG_PROBLEM && zc->pre_isQcqp == 0) {
    logMessage(zc, "ERROR: non-positive slack: %d, %g <formfc>\n", pos, s);
  }
}

// After an undefined value: variables well inside both bounds must honour them.
void honourInteriorBounds(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (zc->pre_nFiniteBnds <= 0) return;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    if (zc->pre_xBoundKind[j] == BOUND_EQUAL) continue;
    const double x = zc->pre_x[j];
    if (x - bs->xLoBarrier[j] > kHonorMargin && bs->xUpBarrier[j] - x > kHonorMargin) bs->varHonorBounds[j] = 1;
  }
  zc->resolvedHonorbnds = ZV_HONORBNDS_ALWAYS;
}

}  // namespace

int formfc(ZV_context *zc, const double *point, double *fBarOut, double *residOut) {
  BarrierState *bs = zc->barrierState;
  std::copy(point, point + zc->pre_n, zc->pre_x);
  unscaleSolution(zc, zc->presolveData);
  bs->evalDefined = 1;
  zc->solveState = EVALFC;
  const int code = evalCode(ZvEvaluateFC(zc, getEvalArrays(zc), zc->runControl, 0, 1, 1));
  if (code != 0 && code != kUndefined && code != kLimitFC && code != kLimitTime) return 1;
  if (code == kUndefined) {
    bs->evalDefined = 0;
    honourInteriorBounds(zc);
  }
  if (bs->feasModeAllowed != 0 || bs->conHonorBnds != 0) {
    const double consMargin = bs->feasMode != 0 ? 0.0 : zc->options.bar_feasmodetol;
    checkStrictFeasibility(zc, point, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds,
                           bs->feasMode, &bs->feasReached, &bs->trialInterior, 0.0, consMargin);
  }
  bs->objEvalValue = zc->pre_f;
  formfcFromValues(zc, bs->mu, zc->pre_f, zc->pre_c, point, fBarOut, residOut);
  return 0;
}

// The relaxation variables enter the constraint values of their rows: +v
// on lower and ranged rows, -v on upper and reformulated rows, -v_a + v_b
// on equalities.
static void addPenaltyRelaxation(const ZV_context *zc, const double *point, double *r) {
  const BarrierState *bs = zc->barrierState;
  const double *v = point + zc->pre_n;
  for (int32_t k = 0; k < bs->numPenaltyCons; ++k) {
    const int32_t con = bs->penaltyCons[k], row = bs->conRow[con], kind = zc->conType[con];
    if (kind == BOUND_EQUAL) {
      r[row] += v[1] - v[0];
      v += 2;
      continue;
    }
    r[row] += kind == BOUND_LOWER || kind == BOUND_RANGE ? *v : -*v;
    ++v;
  }
}

void formfcFromValues(ZV_context *zc, double mu, double f, const double *c, const double *point, double *fBarOut,
                      double *residOut) {
  BarrierState *bs = zc->barrierState;
  double *q = bs->slackResetVec;
  double *r = residOut;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    if (bs->conRow[i] >= 0) r[bs->conRow[i]] = c[i];
  }
  // The norm value of a reformulated row replaces its constraint value
  // before the row's relaxation enters.
  reformulationResiduals(zc, point, q, r);
  addPenaltyRelaxation(zc, point, r);
  double fBar = penalizedObjective(zc, f, point);
  bs->fPenalizedTrial = fBar;
  if (bs->relaxEqActive != 0) {
    for (int32_t i = 0; i < bs->numRelaxedEq; ++i) r[i] -= point[bs->penaltyVarsEnd + i];
  }
  for (int32_t i = 0; i < bs->numEqRows; ++i) r[i] -= bs->cLoBarrier[i];
  const double range = zc->options.bndrange;
  for (int32_t i = 0; i < bs->numIneqRows; ++i) {
    const int32_t row = bs->numEqRows + i, pos = ineqSlackBegin(bs) + i;
    const double s = point[pos];
    if (bs->cLoBarrier[row] > -range) {
      q[row] = r[row] - bs->cLoBarrier[row];
      r[row] = q[row] - s;
    } else if (bs->cUpBarrier[row] < range) {
      q[row] = r[row] - bs->cUpBarrier[row];
      r[row] = -q[row] - s;
    }
    barrierTerm(zc, mu, pos, s, &fBar);
  }
  coneRowResiduals(zc, point, q, r);
  fBar -= coneLogBarrier(zc, point, mu);
  for (int32_t j = 0; j < bs->numFixed; ++j) r[bs->numConRows + j] = point[bs->fixedVar[j]] - bs->fixedValue[j];
  const int32_t rows = boundRowBegin(bs), slacks = boundSlackBegin(bs);
  for (int32_t j = 0; j < bs->numBoundRows; ++j) {
    const double s = point[slacks + j];
    q[rows + j] = point[bs->boundVar[j]] - bs->boundValue[j];
    r[rows + j] = (bs->boundSide[j] == 1 ? q[rows + j] : -q[rows + j]) - s;
    barrierTerm(zc, mu, slacks + j, s, &fBar);
  }
  *fBarOut = fBar;
}

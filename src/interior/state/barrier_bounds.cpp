// Bounds of the barrier variables and constraint rows, the barrier row of
// each presolved constraint, and the fixed-variable and bound rows: fixed
// variables first, then every finite bound in variable order (lower before
// upper), then the bounds of the penalty and equality-relaxation variables
// and of the t variables of reformulated norm constraints.
#include "interior/state/barrier_bounds.h"

#include <algorithm>
#include <cfloat>

#include "interior/state/barrier_state.h"
#include "presolve/problem/classify.h"

namespace {

constexpr int32_t kLowerSide = 1;
constexpr int32_t kUpperSide = 0;

struct BoundRows {
  BarrierState *bs;
  int32_t next = 0;
  void add(int32_t var, int32_t side, double value) {
    if (next >= bs->numBoundRows) return;
    bs->boundVar[next] = var;
    bs->boundSide[next] = side;
    bs->boundValue[next] = value;
    ++next;
  }
};

void setVariableBounds(const ZV_context *zc, BarrierState *bs) {
  const int32_t n = zc->pre_n;
  std::copy(zc->pre_xLoBnds, zc->pre_xLoBnds + n, bs->xLoBarrier);
  std::copy(zc->pre_xUpBnds, zc->pre_xUpBnds + n, bs->xUpBarrier);
  for (int32_t j = n; j < bs->penaltyVarsEnd; ++j) {
    bs->xLoBarrier[j] = 0.0;
    bs->xUpBarrier[j] = DBL_MAX;
  }
  const int32_t relaxEnd = bs->penaltyVarsEnd + bs->numRelaxedEq;
  for (int32_t j = bs->penaltyVarsEnd; j < relaxEnd; ++j) {
    bs->xLoBarrier[j] = -bs->eqRelaxBound;
    bs->xUpBarrier[j] = bs->eqRelaxBound;
  }
  for (int32_t j = relaxEnd; j < bs->numVars; ++j) {
    bs->xLoBarrier[j] = -DBL_MAX;
    bs->xUpBarrier[j] = DBL_MAX;
  }
}

// The cone rows hold their map constants; so do the reformulation rows.
void setConeRows(BarrierState *bs) {
  const ConeData &cd = bs->cones;
  const int32_t coneRowsBegin = bs->numEqRows + bs->numIneqRows;
  for (int32_t k = 0; k < cd.coneDim + cd.reformRows; ++k) {
    const int32_t row = coneRowsBegin + k;
    const double value = k < cd.coneDim ? cd.rowConst[k] : cd.reformConst[k - cd.coneDim];
    bs->cLoBarrier[row] = bs->cUpBarrier[row] = value;
    bs->rowUpperSide[row] = 0;
  }
}

// Equality rows first, then the other general rows (a reformulated norm
// constraint among them, sum of its squared rows minus its squared t <= 0),
// then the cone and reformulation rows. A cone constraint has no row of its own.
void setConstraintRows(const ZV_context *zc, BarrierState *bs) {
  int32_t eq = 0, ineq = bs->numEqRows;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    const int32_t kind = zc->conType[i];
    if (kind == kConTypeConeToQuad) {
      const int32_t row = ineq++;
      bs->conRow[i] = row;
      bs->cLoBarrier[row] = -DBL_MAX;
      bs->cUpBarrier[row] = 0.0;
      bs->rowUpperSide[row] = 1;
      continue;
    }
    if (kind > BOUND_EQUAL) {
      bs->conRow[i] = -1;
      continue;
    }
    const int32_t row = kind == BOUND_EQUAL ? eq++ : ineq++;
    bs->conRow[i] = row;
    const bool lower = kind == BOUND_LOWER || kind == BOUND_RANGE || kind == BOUND_EQUAL;
    const bool upper = kind == BOUND_UPPER || kind == BOUND_RANGE || kind == BOUND_EQUAL;
    bs->cLoBarrier[row] = lower ? zc->pre_cLoBnds[i] : -DBL_MAX;
    bs->cUpBarrier[row] = upper ? zc->pre_cUpBnds[i] : DBL_MAX;
    bs->rowUpperSide[row] = kind == BOUND_UPPER ? 1 : 0;
  }
  setConeRows(bs);
}

void setFixedAndBoundRows(const ZV_context *zc, BarrierState *bs) {
  int32_t fixed = 0;
  BoundRows rows{bs};
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    const int32_t kind = zc->pre_xBoundKind[j];
    if (kind == BOUND_EQUAL) {
      if (fixed >= bs->numFixed) continue;
      bs->fixedVar[fixed] = j;
      bs->fixedValue[fixed] = zc->pre_xUpBnds[j];
      ++fixed;
      continue;
    }
    if (kind == BOUND_LOWER || kind == BOUND_RANGE) rows.add(j, kLowerSide, zc->pre_xLoBnds[j]);
    if (kind == BOUND_UPPER || kind == BOUND_RANGE) rows.add(j, kUpperSide, zc->pre_xUpBnds[j]);
  }
  for (int32_t j = zc->pre_n; j < bs->penaltyVarsEnd; ++j) rows.add(j, kLowerSide, 0.0);
  for (int32_t r = 0; r < bs->numRelaxedEq; ++r) {
    rows.add(bs->penaltyVarsEnd + r, kLowerSide, -bs->eqRelaxBound);
    rows.add(bs->penaltyVarsEnd + r, kUpperSide, bs->eqRelaxBound);
  }
  // The t variable of each reformulated norm constraint stays at or above 0.
  const ConeData &cd = bs->cones;
  const int32_t auxBegin = bs->numVars - cd.reformRows;
  for (int32_t j = 0; j < cd.numReformulated; ++j) rows.add(auxBegin + cd.reformStart[j], kLowerSide, 0.0);
  const int32_t boundRowsBegin = bs->numConRows + bs->numFixed;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    bs->rowUpperSide[boundRowsBegin + k] = k < rows.next && bs->boundSide[k] == kUpperSide ? 1 : 0;
  }
  for (int32_t k = bs->numConRows; k < boundRowsBegin; ++k) bs->rowUpperSide[k] = 0;
}

}  // namespace

void setupBarrierBounds(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  setVariableBounds(zc, bs);
  setConstraintRows(zc, bs);
  setFixedAndBoundRows(zc, bs);
}

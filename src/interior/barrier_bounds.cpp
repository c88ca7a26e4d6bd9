// Bounds of the barrier variables and constraint rows, the barrier row of
// each presolved constraint, and the fixed-variable and bound rows: fixed
// variables first, then every finite bound in variable order (lower before
// upper), then the bounds of the penalty and equality-relaxation variables.
#include "interior/barrier_bounds.h"

#include <algorithm>
#include <cfloat>

#include "interior/barrier_state.h"
#include "presolve/classify.h"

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

// Equality rows first, then the other general rows; cone rows are placed by the cone code.
void setConstraintRows(const ZV_context *zc, BarrierState *bs) {
  int32_t eq = 0, ineq = bs->numEqRows;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    const int32_t kind = zc->conType[i];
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
  // The lower rows of the reformulated norm constraints are placed by the cone code.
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

// Coordinates of the barrier Jacobian, in this order of entries: presolved
// entries of equality rows, then of the other general rows; the cone map,
// the auxiliary variables of each reformulated norm constraint and the
// reformulation map; one per penalty relaxation variable; one entry per relaxed equality; one per reformulation
// row in its auxiliary variable; the fixed rows; the bound rows; the slack of every
// inequality and cone row; the slack of every bound row. Values are filled
// by the derivative assembly.
#include "interior/derivatives/barrier_jacobian.h"

#include "interior/state/barrier_state.h"
#include "presolve/problem/classify.h"

namespace {

struct JacobianWriter {
  BarrierState *bs;
  int64_t next = 0;
  void add(int32_t row, int32_t col) {
    bs->jacRow[next] = row;
    bs->jacCol[next] = col;
    ++next;
  }
};

void addPresolvedEntries(const ZV_context *zc, JacobianWriter *w, bool equalities) {
  const BarrierState *bs = w->bs;
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
    const int32_t con = zc->pre_jacIndexCons[k];
    const int32_t kind = zc->conType[con];
    if (kind > BOUND_EQUAL || (kind == BOUND_EQUAL) != equalities) continue;
    w->add(bs->conRow[con], zc->pre_jacIndexVars[k]);
  }
}

// The cone map in the cone rows; each reformulated norm constraint in its
// auxiliary variables; the reformulation map in the reformulation rows.
void addConeEntries(const BarrierState *bs, JacobianWriter *w) {
  const ConeData &cd = bs->cones;
  const int32_t coneRowsBegin = bs->numEqRows + bs->numIneqRows;
  for (int64_t e = 0; e < cd.coneNnz; ++e) w->add(coneRowsBegin + cd.mapRow[e], cd.mapVar[e]);
  const int32_t auxBegin = bs->numVars - cd.reformRows;
  for (int32_t j = 0; j < cd.numReformulated; ++j) {
    const int32_t row = bs->conRow[cd.reformCon[j]];
    for (int32_t r = cd.reformStart[j]; r < cd.reformStart[j + 1]; ++r) w->add(row, auxBegin + r);
  }
  const int32_t reformRowsBegin = coneRowsBegin + cd.coneDim;
  for (int64_t e = 0; e < cd.reformNnz; ++e) w->add(reformRowsBegin + cd.reformRow[e], cd.reformVar[e]);
}

void countColumns(BarrierState *bs) {
  for (int32_t j = 0; j < bs->numPrimal; ++j) bs->jacColCount[j] = 0;
  for (int64_t k = 0; k < bs->jacNnz; ++k) ++bs->jacColCount[bs->jacCol[k]];
  bs->jacColStart[0] = 0;
  for (int32_t j = 0; j < bs->numPrimal; ++j) bs->jacColStart[j + 1] = bs->jacColStart[j] + bs->jacColCount[j];
}

}  // namespace

void buildBarrierJacobian(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  JacobianWriter w{bs};
  addPresolvedEntries(zc, &w, true);
  addPresolvedEntries(zc, &w, false);
  addConeEntries(bs, &w);
  // One entry per penalty relaxation variable in the row of its constraint
  // (two consecutive variables for an equality).
  int32_t relaxVar = zc->pre_n;
  for (int32_t k = 0; k < bs->numPenaltyCons; ++k) {
    const int32_t con = bs->penaltyCons[k];
    w.add(bs->conRow[con], relaxVar++);
    if (zc->conType[con] == BOUND_EQUAL) w.add(bs->conRow[con], relaxVar++);
  }
  for (int32_t j = 0; j < bs->numRelaxedEq; ++j) w.add(j, bs->penaltyVarsEnd + j);
  const ConeData &cd = bs->cones;
  const int32_t reformRowsBegin = bs->numEqRows + bs->numIneqRows + cd.coneDim;
  const int32_t auxBegin = bs->numVars - cd.reformRows;
  for (int32_t r = 0; r < cd.reformRows; ++r) w.add(reformRowsBegin + r, auxBegin + r);
  for (int32_t j = 0; j < bs->numFixed; ++j) w.add(bs->numConRows + j, bs->fixedVar[j]);
  const int32_t boundRowsBegin = bs->numConRows + bs->numFixed;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) w.add(boundRowsBegin + k, bs->boundVar[k]);
  const int32_t slackRows = bs->numIneqRows + bs->cones.coneDim;
  for (int32_t r = bs->numEqRows; r < bs->numEqRows + slackRows; ++r) w.add(r, bs->numVars + r - bs->numEqRows);
  const int32_t boundSlacksBegin = bs->numVars + slackRows;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) w.add(boundRowsBegin + k, boundSlacksBegin + k);
  countColumns(bs);
}

// Dimensions of the barrier problem: slacks for inequality rows and finite
// bounds, rows for fixed variables, the entry count of the barrier Jacobian
// (slack columns included) and the lengths of the saved vectors.
#include "interior/state/barrier_dimensions.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/compcons_measures.h"
#include "eval/eval_protocol.h"
#include "interior/state/barrier_state.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

namespace {

// Caps the filter so that a huge iteration limit does not size its arrays; filterCapacityFor
// applies it after adding the margin.
constexpr int32_t kFilterCapacityMax = 100000;
constexpr int32_t kFilterCapacityMargin = 10;

bool missingDiagonalsCounted(int hessopt) {
  return hessopt == ZV_HESSOPT_EXACT || hessopt == ZV_HESSOPT_LBFGS || hessopt == HESSOPT_GAUSS_NEWTON;
}

bool pairsMapped(int hessopt) {
  return hessopt == ZV_HESSOPT_EXACT || hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1 ||
         hessopt == ZV_HESSOPT_LBFGS || hessopt == HESSOPT_GAUSS_NEWTON;
}

// Relies on the order of the kind codes: those below BOUND_EQUAL are inequality rows. Kinds above
// it are counted in neither total, since cone entries enter jacNnz through coneNnz and reformNnz.
void countJacobianByRowKind(const ZV_context *zc, BarrierState *bs) {
  bs->jacNnzEq = bs->jacNnzIneq = 0;
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
    const int32_t kind = zc->conType[zc->pre_jacIndexCons[k]];
    if (kind == BOUND_EQUAL) {
      ++bs->jacNnzEq;
    } else if (kind < BOUND_EQUAL) {  // free rows keep their entries as inequality rows
      ++bs->jacNnzIneq;
    }
  }
}

}  // namespace

// The penalty, relaxation and cone counts must be set before this call. The order inside matters
// too, as later sums read fields assigned above them.
void setBarrierDimensions(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const BarrierConeCounts &cc = bs->cones;
  const int32_t n = zc->pre_n;
  const int32_t bounds = zc->pre_nFiniteBnds;
  bs->numEqRows = zc->pre_nEq;
  bs->numFixed = zc->pre_nFixedVars;
  bs->numIneqRows = zc->pre_nIneq - cc.numCones;
  // Must equal the number of rows setFixedAndBoundRows adds: one per penalty variable and
  // reformulated norm, two per relaxed equality. With 5 finite bounds, 2 penalty variables, 1
  // reformulated norm and 3 relaxed equalities this gives 5 + 2 + 1 + 6 = 14.
  bs->numBoundRows = bounds + bs->numPenaltyVars + cc.numReformulated + 2 * bs->numRelaxedEq;
  bs->numSlacks = bs->numIneqRows + bs->numBoundRows;
  bs->numVars = n + bs->numPenaltyVars + bs->numRelaxedEq + cc.reformRows;
  bs->numPrimal = cc.coneDim + bs->numVars + bs->numSlacks;
  bs->numConRows = bs->numEqRows + bs->numIneqRows + cc.coneDim + cc.reformRows;
  bs->numDual = bs->numBoundRows + bs->numFixed + bs->numConRows;
  bs->penaltyVarsEnd = n + bs->numPenaltyVars;
  bs->numSwitchResid = bounds + bs->numFixed + bs->numEqRows + cc.coneDim + zc->pre_nIneq;
  if (cc.numReformulated > 0) bs->numSwitchResid += cc.reformRows + cc.numReformulated;
  bs->numElimRows = 0;
  bs->elimJacNnz = 0;
  bs->ataNnz = bs->ataDiagCount = 0;
  bs->switchSaveLen = 7 * int64_t{bs->numEqRows} + bounds + n + cc.numReformulated + cc.reformRows +
                      3 * (int64_t{zc->pre_nIneq} + zc->pre_nRanged);
  countJacobianByRowKind(zc, bs);
  // A bound row brings two entries, its variable (numBoundRows) and its slack (within numSlacks).
  // Cone rows are not in numSlacks, so coneDim is added for them separately.
  bs->jacNnz = bs->jacNnzEq + bs->jacNnzIneq + bs->numFixed + bs->numBoundRows + bs->numSlacks + bs->numPenaltyIneq +
               2 * int64_t{bs->numPenaltyEq} + bs->numRelaxedEq + cc.coneDim + cc.coneNnz + cc.reformNnz +
               2 * int64_t{cc.reformRows};
}

void countBarrierHessian(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int hessopt = zc->resolvedHessopt;
  bs->hessMissingDiagCount = 0;
  if (zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT && missingDiagonalsCounted(hessopt)) {
    allocInts(zc, &bs->hessMissingDiag, static_cast<uint64_t>(bs->numVars));
    // Every variable starts as missing its diagonal and is cleared when one is found, so numVars
    // must already be set.
    std::fill(bs->hessMissingDiag, bs->hessMissingDiag + bs->numVars, 1);
    bs->hessMissingDiagCount = bs->numVars;
    for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
      const int32_t j = zc->pre_hessIndexVars1[k];
      // The second test makes a repeated diagonal count once: with 4 variables and diagonals at 0,
      // 2 and 2, the count ends at 2.
      if (j != zc->pre_hessIndexVars2[k] || bs->hessMissingDiag[j] == 0) continue;
      bs->hessMissingDiag[j] = 0;
      --bs->hessMissingDiagCount;
    }
  }
  zc->ccExtraCount = 0;
  if (zc->pre_ncc > 0 && pairsMapped(hessopt)) mapCompConsHessian(zc);
}

int32_t filterCapacityFor(const ZV_context *zc) {
  if (zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE) return 1;
  // The sum is formed in 64 bits, so an iteration limit near the 32-bit maximum cannot overflow
  // before the cap. A limit of 500 gives 510.
  return static_cast<int32_t>(
      std::min<int64_t>(int64_t{zc->resolvedMaxit} + kFilterCapacityMargin, kFilterCapacityMax));
}

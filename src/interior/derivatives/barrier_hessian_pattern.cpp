// Pattern of the barrier Hessian counted by columns; an entry (r, c) counts
// in column min(r, c).
#include "interior/derivatives/barrier_hessian_pattern.h"

#include <algorithm>

#include "interior/state/barrier_state.h"
#include "zorvan.h"

namespace {

// Sizes the columns of the barrier Hessian: counts are zeroed, gathered from the variable block,
// the missing diagonals and the complementarity pairs, and then summed into column starts. Each
// contribution must be counted before that sum, and hessColStart needs numPrimal + 1 entries.
bool denseQuasiNewton(int hessopt) { return hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1; }

void countPairsOutsidePattern(const ZV_context *zc, BarrierState *bs) {
  const int hessopt = zc->resolvedHessopt;
  if (zc->pre_ncc <= 0 || zc->ccHessPos == nullptr || denseQuasiNewton(hessopt)) return;
  for (int32_t i = 0; i < zc->pre_ncc; ++i) {
    // A position below pre_nnzH means the pair already has an entry that was counted with the
    // pattern. Under L-BFGS the pair is counted regardless of its position.
    if (hessopt != ZV_HESSOPT_LBFGS && zc->ccHessPos[i] < zc->pre_nnzH) continue;
    ++bs->hessColCount[std::min(zc->pre_ccIndexList1[i], zc->pre_ccIndexList2[i])];
  }
}

}  // namespace

void buildBarrierHessianPattern(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  std::fill(bs->hessColCount, bs->hessColCount + bs->numPrimal, 0);
  if (denseQuasiNewton(zc->resolvedHessopt)) {
    // Column j pairs with the indices j to n - 1, so n = 4 gives 4, 3, 2, 1.
    for (int32_t j = 0; j < n; ++j) bs->hessColCount[j] = n - j;
  } else {
    for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
      ++bs->hessColCount[std::min(zc->pre_hessIndexVars1[k], zc->pre_hessIndexVars2[k])];
    }
  }
  if (bs->hessMissingDiag != nullptr && bs->hessMissingDiagCount > 0) {
    for (int32_t j = 0; j < bs->numVars; ++j) bs->hessColCount[j] += bs->hessMissingDiag[j];
  }
  countPairsOutsidePattern(zc, bs);
  for (int32_t j = bs->numVars; j < bs->numPrimal; ++j) bs->hessColCount[j] = 1;
  bs->hessColStart[0] = 0;
  for (int32_t j = 0; j < bs->numPrimal; ++j) bs->hessColStart[j + 1] = bs->hessColStart[j] + bs->hessColCount[j];
}

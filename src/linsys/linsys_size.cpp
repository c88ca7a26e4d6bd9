// Sizes of the barrier systems. Slacks never appear in a system: form 1
// keeps the variables and every row, form 2 drops the bound rows, form 3
// the eliminated rows (whose Jacobian enters as A_E^T A_E in the variable
// block).
#include "linsys/linsys_size.h"

#include <algorithm>

#include "eval/eval_protocol.h"
#include "interior/state/barrier_state.h"
#include "linalg/work_array.h"
#include "zorvan.h"

namespace {

constexpr int64_t kMinFactorStorage = 100000;
constexpr int64_t kMa57KeepExtra = 42;

bool denseQuasiNewton(int hessopt) { return hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1; }

// L-BFGS contributes no Hessian entries. BFGS and SR1 keep a full upper triangle, so n = 4 gives 4
// * 5 / 2 = 10; otherwise the count of the given pattern is used.
int64_t hessianEntries(const ZV_context *zc) {
  const int hessopt = zc->resolvedHessopt;
  if (hessopt == ZV_HESSOPT_LBFGS) return 0;
  const int64_t n = zc->pre_n;
  return denseQuasiNewton(hessopt) ? n * (n + 1) / 2 : zc->pre_nnzH;
}

// Every variable needs a stored diagonal. L-BFGS has no Hessian pattern that could supply any, so
// all of them are missing.
int64_t missingDiagonals(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  return zc->resolvedHessopt == ZV_HESSOPT_LBFGS ? bs->numVars : bs->hessMissingDiagCount;
}

// Couplings of complementarity pairs outside the Hessian pattern.
int64_t couplingEntries(const ZV_context *zc) {
  const int hessopt = zc->resolvedHessopt;
  const bool coupled = hessopt == ZV_HESSOPT_EXACT || hessopt == ZV_HESSOPT_LBFGS || hessopt == HESSOPT_GAUSS_NEWTON;
  return zc->pre_ncc > 0 && coupled ? zc->ccExtraCount : 0;
}

// The smaller index goes into the upper 32 bits, so (5, 2) and (2, 5) give the same key and merge
// as one entry of the upper triangle.
uint64_t entryKey(int64_t r, int64_t c) {
  const uint64_t lo = static_cast<uint64_t>(std::min(r, c)), hi = static_cast<uint64_t>(std::max(r, c));
  return lo << 32 | hi;
}

// Entries of the union of the Hessian pattern and the upper triangle of
// A_E^T A_E, and how many of them are diagonal.
void unionWithAtA(ZV_context *zc, int64_t *entries, int64_t *diagonals) {
  const BarrierState *bs = zc->barrierState;
  const int64_t n = zc->pre_n;
  const int64_t hess = hessianEntries(zc);
  // Sized for the case without any overlap; duplicates are dropped only after all keys are in.
  WorkArray<int64_t> keys(zc, hess + bs->ataNnz);
  int64_t count = 0;
  if (denseQuasiNewton(zc->resolvedHessopt)) {
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t j = i; j < n; ++j) keys[count++] = static_cast<int64_t>(entryKey(i, j));
    }
  } else {
    for (int64_t k = 0; k < hess; ++k) {
      keys[count++] = static_cast<int64_t>(entryKey(zc->pre_hessIndexVars1[k], zc->pre_hessIndexVars2[k]));
    }
  }
  for (int64_t k = 0; k < bs->ataNnz; ++k)
    keys[count++] = static_cast<int64_t>(entryKey(bs->ataRows[k], bs->ataCols[k]));
  // std::unique removes only neighbouring duplicates, so the keys must be sorted first.
  std::sort(keys.data(), keys.data() + count);
  const int64_t unique = std::unique(keys.data(), keys.data() + count) - keys.data();
  *entries = unique;
  *diagonals = 0;
  for (int64_t k = 0; k < unique; ++k) {
    const uint64_t key = static_cast<uint64_t>(keys[k]);
    // Equal halves mean row and column agree.
    if ((key >> 32) == (key & 0xffffffffu)) ++*diagonals;
  }
}

int32_t expandedConeRows(const BarrierState *bs) { return bs->cones.expandedBlocks != 0 ? 2 * bs->cones.numCones : 0; }

}  // namespace

// With n = 50000 and e = 200000, h is 400000 + 150000 + 1 = 550001. The factor integers get half
// as much again, 825001, and the factor reals 550001; MA57 keeps 300000 + 400000 + 42 = 700042
// integers. Small systems are raised to the minimum of 100000 for both factor arrays. All of it is
// 64-bit arithmetic.
MaStorageLengths maStorageLengths(int32_t backEnd, int64_t n, int64_t e) {
  const bool ma57 = backEnd == ZV_LINSOLVER_MA57;
  const int64_t h = 2 * e + 3 * n + 1;
  return MaStorageLengths{ma57 ? 6 * n + 2 * e + kMa57KeepExtra : 3 * n, ma57 ? 5 * n : 2 * n,
                          std::max(h + h / 2, kMinFactorStorage), std::max(h, kMinFactorStorage)};
}

void linsysSize(ZV_context *zc, LinsysId id, int32_t form, int32_t *dim, int64_t *nnz) {
  const BarrierState *bs = zc->barrierState;
  const int64_t keptDiagonals = int64_t{bs->numEqRows} + bs->numFixed;
  // Each eliminated row takes away its Jacobian entries and one further entry counted for the row.
  const int64_t eliminated = int64_t{bs->numElimRows} + bs->elimJacNnz;
  const bool kkt = id == LINSYS_KKT;
  const int32_t coneRows = kkt ? expandedConeRows(bs) : 0;
  // coneRows plays no part here, since form 3 is chosen only without cones.
  if (form == 3) {
    *dim = bs->numVars + bs->numDual - bs->numElimRows;
    // Adding numVars and subtracting the diagonals already in the block counts each variable's
    // diagonal once: 7 block entries with 2 diagonals and 3 variables give 7 + 3 - 2 = 8.
    int64_t block = bs->ataNnz, blockDiagonals = bs->ataDiagCount;
    // The KKT block also holds the Hessian, whose pattern may overlap A_E^T A_E, so the counts
    // must come from the union and not from a sum.
    if (kkt) unionWithAtA(zc, &block, &blockDiagonals);
    *nnz = block + bs->numVars + bs->jacNnz - blockDiagonals - eliminated + keptDiagonals;
    return;
  }
  int64_t entries = bs->jacNnz + keptDiagonals;
  if (kkt) {
    entries +=
        hessianEntries(zc) + missingDiagonals(zc) + bs->cones.coneKktNnz - bs->cones.coneDim + couplingEntries(zc);
  } else {
    // The AUG system has just a diagonal where the KKT system has the Hessian.
    entries += bs->numVars;
  }
  // Every bound row left out takes two counted entries with it, so 3 bound rows lower the count by
  // 6.
  if (form == 2) {
    *dim = bs->numVars + bs->numConRows + bs->numFixed + coneRows;
    *nnz = entries - 2 * int64_t{bs->numBoundRows};
  } else {
    *dim = bs->numVars + bs->numDual + coneRows;
    *nnz = entries;
  }
}

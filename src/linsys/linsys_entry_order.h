// The order in which the entries of a barrier system are placed, shared by
// the pattern of the set-up and the value assembly: each row receives its
// entries in exactly this order.
//
// Variable rows: the variable block (AUG: the identity, in form 3 followed
// by the off-diagonal entries of A_E^T A_E; KKT: the Hessian entries, each
// in row min(r, c), then the missing diagonals (lbfgs: one diagonal per
// variable), then the complementarity pairs outside the Hessian pattern),
// then the Jacobian entries of their column. Constraint rows: the
// inequality and cone rows through their slack entries, form 1 the bound
// rows through the bound slacks, then the equality and fixed-variable rows.
// In the KKT variable-block form the cone rows carry their cone blocks
// instead: dense upper triangles, or in expanded form a diagonal and one or
// two entries in the cone's two auxiliary rows, which close the system.
// Eliminated rows (form 2: bound rows; form 3: the marked rows) have no
// entry of their own; their terms go to variable rows.
#pragma once

#include <algorithm>
#include <cstdint>

#include "interior/state/barrier_state.h"
#include "zorvan.h"

enum class EntrySource : int32_t {
  kHessian,      // index: presolved Hessian entry (packed position for bfgs and sr1)
  kMissingDiag,  // index: variable
  kCoupling,     // index: complementarity pair outside the Hessian pattern
  kUnitDiag,     // index: variable (AUG identity, lbfgs diagonal)
  kProduct,      // index: off-diagonal entry of A_E^T A_E (form 3)
  kJacobian,     // index: barrier Jacobian entry
  kSlackRow,     // index: slack (inequality and cone slacks)
  kConeBlock,    // index: cone (KKT cone rows and their auxiliary rows)
  kBoundRow,     // index: bound row (form 1)
  kEqualityRow,  // index: row
  kFixedRow,     // index: fixed row
};

// Complementarity pairs outside the Hessian pattern get KKT entries of their own.
inline bool couplingOutsidePattern(const ZV_context *zc) {
  const int h = zc->resolvedHessopt;
  const bool coupled = h == ZV_HESSOPT_EXACT || h == ZV_HESSOPT_LBFGS || h == 7;  // 7: Gauss-Newton
  return zc->pre_ncc > 0 && zc->ccHessPos != nullptr && coupled;
}

// Row of constraint row c in the given form.
inline int32_t systemRowOf(const BarrierState *bs, int32_t form, int32_t c) {
  return bs->numVars + c - (form == 3 ? bs->rowShift[c] : 0);
}

inline bool rowKept(const BarrierState *bs, int32_t form, int32_t c) { return form != 3 || bs->rowEliminated[c] == 0; }

// First of the two auxiliary rows of expanded cone blocks (the last rows of forms 1 and 2).
inline int32_t coneAuxRowsBegin(const BarrierState *bs, int32_t form) {
  return bs->numVars + (form == 2 ? bs->numConRows + bs->numFixed : bs->numDual);
}

// The cone blocks of the KKT system, cone by cone, then (expanded) the
// diagonals of the auxiliary rows.
template <typename Put>
void forEachConeBlockEntry(const BarrierState *bs, int32_t form, Put &put) {
  const ConeData &cd = bs->cones;
  const int32_t first = bs->numVars + bs->numEqRows + bs->numIneqRows;
  const int32_t aux = coneAuxRowsBegin(bs, form);
  for (int32_t k = 0; k < cd.numCones; ++k) {
    const int32_t begin = first + cd.coneStart[k], end = first + cd.coneStart[k + 1];
    for (int32_t a = begin; a < end; ++a) {
      if (cd.expandedBlocks == 0) {
        for (int32_t b = a; b < end; ++b) put(a, b, EntrySource::kConeBlock, k);
        continue;
      }
      put(a, a, EntrySource::kConeBlock, k);
      put(a, aux + 2 * k, EntrySource::kConeBlock, k);
      if (a == begin) put(a, aux + 2 * k + 1, EntrySource::kConeBlock, k);
    }
  }
  if (cd.expandedBlocks == 0) return;
  for (int32_t r = aux; r < aux + 2 * cd.numCones; ++r) put(r, r, EntrySource::kConeBlock, (r - aux) / 2);
}

// put(row, col, source, index) for every entry, 0-based rows and columns.
// hessianBlock: the variable block of the KKT system (also for AUG content
// in the KKT storage; in form 3 left to the form-3 code); otherwise the
// identity of the AUG system.
template <typename Put>
void forEachSystemEntry(const ZV_context *zc, int32_t form, bool hessianBlock, Put put) {
  const BarrierState *bs = zc->barrierState;
  const int32_t nv = bs->numVars;
  if (hessianBlock && form == 3) {
    // H + A_E^T D A_E: placed by the form-3 code.
  } else if (!hessianBlock || zc->resolvedHessopt == ZV_HESSOPT_LBFGS) {
    for (int32_t j = 0; j < nv; ++j) put(j, j, EntrySource::kUnitDiag, j);
  } else if (zc->resolvedHessopt == ZV_HESSOPT_BFGS || zc->resolvedHessopt == ZV_HESSOPT_SR1) {
    // The dense quasi-Newton matrix: its upper triangle row by row, packed.
    const int32_t n = zc->pre_n;
    int64_t packed = 0;
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = i; j < n; ++j) put(i, j, EntrySource::kHessian, packed++);
    }
  } else {
    for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
      const int32_t r = zc->pre_hessIndexVars1[k], c = zc->pre_hessIndexVars2[k];
      put(std::min(r, c), std::max(r, c), EntrySource::kHessian, k);
    }
    if (bs->hessMissingDiag != nullptr && bs->hessMissingDiagCount > 0) {
      for (int32_t j = 0; j < nv; ++j) {
        if (bs->hessMissingDiag[j] != 0) put(j, j, EntrySource::kMissingDiag, j);
      }
    }
  }
  if (hessianBlock && form != 3 && couplingOutsidePattern(zc)) {
    for (int32_t i = 0; i < zc->pre_ncc; ++i) {
      if (zc->ccHessPos[i] < zc->pre_nnzH) continue;
      const int32_t a = zc->pre_ccIndexList1[i], b = zc->pre_ccIndexList2[i];
      put(std::min(a, b), std::max(a, b), EntrySource::kCoupling, i);
    }
  }
  if (form == 3 && !hessianBlock) {
    for (int64_t k = 0; k < bs->ataNnz; ++k) {
      if (bs->ataRows[k] != bs->ataCols[k]) put(bs->ataRows[k], bs->ataCols[k], EntrySource::kProduct, k);
    }
  }
  const int32_t slackRows = bs->numIneqRows + bs->cones.coneDim;
  const int64_t slackBegin = bs->jacNnz - bs->numSlacks - bs->cones.coneDim;
  const int64_t jacEntries = slackBegin - (form == 2 ? bs->numBoundRows : 0);
  for (int64_t k = 0; k < jacEntries; ++k) {
    const int32_t c = bs->jacRow[k];
    if (rowKept(bs, form, c)) put(bs->jacCol[k], systemRowOf(bs, form, c), EntrySource::kJacobian, k);
  }
  const bool coneBlocks = hessianBlock && bs->cones.numCones > 0 && form != 3;
  for (int32_t e = 0; e < slackRows; ++e) {
    if (coneBlocks && e >= bs->numIneqRows) break;
    const int32_t c = bs->jacRow[slackBegin + e];
    if (!rowKept(bs, form, c)) continue;
    const int32_t row = systemRowOf(bs, form, c);
    put(row, row, EntrySource::kSlackRow, e);
  }
  if (coneBlocks) forEachConeBlockEntry(bs, form, put);
  if (form == 1) {
    for (int32_t k = 0; k < bs->numBoundRows; ++k) {
      const int32_t row = nv + bs->jacRow[slackBegin + slackRows + k];
      put(row, row, EntrySource::kBoundRow, k);
    }
  }
  for (int32_t c = 0; c < bs->numEqRows; ++c) put(nv + c, nv + c, EntrySource::kEqualityRow, c);
  for (int32_t f = 0; f < bs->numFixed; ++f) {
    const int32_t row = systemRowOf(bs, form, bs->numConRows + f);
    put(row, row, EntrySource::kFixedRow, f);
  }
}

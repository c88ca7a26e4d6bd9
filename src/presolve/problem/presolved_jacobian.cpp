// The presolved Jacobian and the presolved linear terms built from the
// presolve data: rows in the group layout of the set-up (kept rows, then the
// twin rows of split constraints), entries by variable inside a row.
#include <algorithm>

#include "context/alloc.h"
#include "context/scratch_array.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_data.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "presolve/problem/presolved_arrays.h"
#include "presolve/problem/presolved_setup.h"

namespace {

bool liveRow(const ZV_context *zc, int32_t i) { return zc->app_cPresolveRemoved[i] == 0; }
bool liveVar(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] == 0; }

// visit(i, p, twin) for every kept entry (slot p of row i of m) in the
// presolved order; twin is true for the repeated entries of a split row.
template <typename Visit>
void forEachPresolvedEntry(const ZV_context *zc, const CompressedMatrix *m, Visit visit) {
  // Walks one group's rows, either all live rows or, for the twins, only the split ones. Entries
  // of removed variables are skipped in both walks.
  auto rows = [&](ConstraintGroup g, bool twins) {
    for (int32_t i = g.first; i < g.end; ++i) {
      if (!liveRow(zc, i) || (twins && zc->app_cSplit[i] != 1)) continue;
      for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) {
        if (liveVar(zc, m->minor[p])) visit(i, p, twins);
      }
    }
  };
  forEachConstraintGroup(zc, [&](ConstraintGroup g) {
    // The plain rows come before the twins. A group with rows 0, 1 and 2 where only row 1 is split
    // is visited as 0, 1, 2, twin of 1. buildPresolvedJacobian depends on this: a twin looks up
    // the position its plain entry was given earlier.
    rows(g, false);
    rows(g, true);
  });
}

int64_t countPresolvedEntries(const ZV_context *zc, const CompressedMatrix *m) {
  int64_t n = 0;
  forEachPresolvedEntry(zc, m, [&](int32_t, int64_t, bool) { ++n; });
  return n;
}

void sizeJacobian(ZV_context *zc, int64_t nnz) {
  // The blocks are reused when the size is unchanged, so pre_nnzJ must still hold the old count
  // here; it is updated only after the fill.
  if (nnz != zc->pre_nnzJ) {
    presolved::fresh(zc, &zc->pre_jacIndexVars, nnz);
    presolved::fresh(zc, &zc->pre_jacIndexCons, nnz);
    presolved::fresh(zc, &zc->pre_jac, nnz);
  }
  // The position maps are rebuilt even at equal size, because -1 has to mean that no partner has
  // been found yet.
  presolved::fresh(zc, &zc->pre_jacAppPos, nnz, int64_t{-1});
  if (zc->nRangedCons > 0) {
    presolved::fresh(zc, &zc->pre_jacTwinPos, nnz, int64_t{-1});
  } else {
    freeArray(&zc->pre_jacTwinPos);
  }
}

// The presolved positions of the non-constant application entries.
void mapApplicationEntries(ZV_context *zc, const CompressedMatrix *m, const int32_t *origin, const int64_t *slotPos) {
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (!liveRow(zc, i)) continue;
    // A merge walk: q only moves forward through the row, so both the matrix row and the
    // application row must be ordered by variable. If the row holds variables 1, 4, 6 and the
    // application entries are 4 and 6, q stops at the second and then at the third slot.
    int64_t q = m->lines[i].start;
    for (int64_t k = zc->app_jacRowStarts[i]; k < zc->app_jacRowStarts[i + 1]; ++k) {
      const int32_t j = zc->app_jacIndexVars[k];
      while (q < m->lines[i].end && m->minor[q] < j) ++q;
      // Entries skipped here keep -1 in app_jacMap, which makes mapGAToPresolved pass over them.
      if (q >= m->lines[i].end || m->minor[q] != j || !liveVar(zc, j) || origin[q] < 1) continue;
      const int64_t p = slotPos[q];
      zc->app_jacMap[k] = p;
      zc->pre_jacAppPos[p] = k;
      // A twin entry refers to the same application entry as its plain one.
      if (zc->pre_jacTwinPos != nullptr && zc->pre_jacTwinPos[p] >= 0) zc->pre_jacAppPos[zc->pre_jacTwinPos[p]] = k;
    }
  }
}

}  // namespace

// Reads the index maps and the companion rows, so these must describe the current reductions
// before the call.
void buildPresolvedJacobian(ZV_context *zc) {
  const PresolveData *pd = zc->presolveData;
  const bool withPattern = pd->nlRowPattern != nullptr && pd->nlRowPattern->nnz > 0;
  int32_t *origin = nullptr;
  CompressedMatrix *merged =
      withPattern ? addCompressedMatrices(zc, pd->rowMatrix, pd->nlRowPattern, &origin, 0, 1.0) : nullptr;
  // Without a nonlinear pattern the presolve data's own row matrix is used directly; only the
  // merged matrix belongs to this function, and merged stays null otherwise.
  const CompressedMatrix *m = withPattern ? merged : pd->rowMatrix;
  std::fill(zc->app_jacMap, zc->app_jacMap + zc->app_nnzJ, int64_t{-1});
  const int64_t nnz = countPresolvedEntries(zc, m);
  sizeJacobian(zc, nnz);
  // Indexed by matrix slot, not by presolved entry, hence sized by the matrix capacity.
  Scratch<int64_t> slotPos(zc, m->capacity);
  int64_t next = 0, base = 0;
  forEachPresolvedEntry(zc, m, [&](int32_t i, int64_t p, bool twin) {
    const int32_t row = zc->app_cPresolveIndex[i];
    zc->pre_jacIndexVars[next] = zc->app_xPresolveMap[m->minor[p]];
    zc->pre_jacIndexCons[next] = twin ? zc->pre_cCompanionRow[row] : row;
    zc->pre_jac[next] = m->values[p];
    if (twin) {
      zc->pre_jacTwinPos[slotPos[p]] = next;
    } else {
      slotPos[p] = next;
      ++base;
    }
    ++next;
  });
  // Counts the plain entries alone; the difference from pre_nnzJ is the number of twin entries.
  zc->pre_nnzJBase = base;
  zc->pre_nnzJ = nnz;
  // Without a pattern app_jacMap stays -1 throughout, so the evaluated Jacobian contributes
  // nothing to the presolved one.
  if (withPattern) mapApplicationEntries(zc, m, origin, slotPos.get());
  freeCompressedMatrix(merged);
  freeInts(&origin);
}

// Matches the terms against pre_jacIndexCons and pre_jacIndexVars, so it has to run after
// buildPresolvedJacobian has set the pattern.
void fillPresolveLinearTerms(ZV_context *zc) {
  const PresolveData *pd = zc->presolveData;
  PresolveLinearTerms *terms =
      zc->presolveLinearTerms != nullptr ? zc->presolveLinearTerms : newPresolveLinearTerms(zc);
  LinearTermList &list = terms->terms;
  // An existing object is reused, so its old term arrays are released before the list is sized
  // again.
  freeLinearTerms(&list);
  const CompressedMatrix *m = pd->rowMatrix;
  resizeLinearTerms(zc, &list, countPresolvedEntries(zc, m));
  int64_t t = 0, q = 0;
  forEachPresolvedEntry(zc, m, [&](int32_t i, int64_t p, bool twin) {
    const int32_t row = zc->app_cPresolveIndex[i];
    const int32_t r = twin ? zc->pre_cCompanionRow[row] : row, k = zc->app_xPresolveMap[m->minor[p]];
    list.values[t] = m->values[p];
    list.varIndex[t] = k;
    list.conIndex[t] = r;
    // Terms and Jacobian entries are both ordered by row, then by variable.
    auto before = [&](int64_t e) {
      return zc->pre_jacIndexCons[e] < r || (zc->pre_jacIndexCons[e] == r && zc->pre_jacIndexVars[e] < k);
    };
    while (q < zc->pre_nnzJ && before(q)) ++q;
    // q is not advanced on a match; the next term, being later in the order, moves it on. A term
    // without a Jacobian entry gets position -1.
    const bool found = q < zc->pre_nnzJ && zc->pre_jacIndexCons[q] == r && zc->pre_jacIndexVars[q] == k;
    list.position[t] = found ? q : -1;
    ++t;
  });
  // At least one element is allocated, so the array exists even when no variable is kept.
  allocDoubles(zc, &list.dense, static_cast<uint64_t>(std::max(zc->pre_n, 1)));
  std::fill(list.dense, list.dense + zc->pre_n, 0.0);
  forEachKeptVar(zc, [&](int32_t j, int32_t k) { list.dense[k] = pd->objCoefs[j]; });
  terms->objConstant = pd->objConstant;
}

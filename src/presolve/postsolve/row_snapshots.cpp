/*
 * Appends rows and columns of the presolved problem to a log of two parallel arrays and decodes
 * them again. A writer pushes one or more records and then closes the entry, so everything pushed
 * since the previous close belongs to it. Readers start at an entry's offset and move a cursor
 * past each record, which means records must be read back in the order they were saved. Linear
 * coefficients are stored by value, nonlinear entries only by their Jacobian position.
 */
#include "presolve/postsolve/row_snapshots.h"

#include <cstring>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "presolve/presolve_data.h"
#include "solve/var_predicates.h"

namespace {

constexpr int32_t kConLinear = 1;

// Pushing to both arrays together keeps them equally long, so one position addresses both halves
// of a pair.
void push(ZV_context *zc, RowSnapshotStore *s, int32_t i, int64_t w) {
  intArrayPush(zc, s->ints, i);
  int64ArrayPush(zc, s->words, w);
}

// The application Jacobian position of (row i, variable j), -1 when j is
// not in the row.
int64_t jacobianPosition(const ZV_context *zc, int32_t i, int32_t j) {
  if (zc->app_jacRowStarts == nullptr || i < 0 || i >= zc->app_m) return -1;
  for (int64_t p = zc->app_jacRowStarts[i]; p < zc->app_jacRowStarts[i + 1]; ++p) {
    if (zc->app_jacIndexVars[p] == j) return p;
  }
  return -1;
}

bool objectiveNonlinearIn(const ZV_context *zc, int32_t j) {
  const ModelInstance *m = zc->model;
  return m != nullptr && m->naObjTypes != nullptr && m->naObjTypes[j] > TERM_LINEAR;
}

// The Jacobian position of a nonlinear entry (i, j), -1 for a linear one.
int64_t nonlinearPosition(ZV_context *zc, bool varLinear, int32_t i, int32_t j) {
  // A linear variable or a constraint of linear type has no nonlinear entries, so the row search
  // is skipped.
  if (varLinear || zc->app_cType[i] == kConLinear) return -1;
  const int64_t p = jacobianPosition(zc, i, j);
  // A nonlinear row can still hold linear terms, which the source marks tell apart; without marks,
  // an entry that is found counts as nonlinear.
  if (p < 0 || (zc->app_jacSources != nullptr && zc->app_jacSources[p] == TERM_LINEAR)) return -1;
  return p;
}

// A missing matrix or a column past its last line visits nothing. The counting and the writing of
// a column record both use this walk, so the counts agree with the pairs that follow.
template <typename Visit>
void forEachLiveEntry(const ZV_context *zc, const CompressedMatrix *m, int32_t j, int32_t excludedRow, Visit visit) {
  if (m == nullptr || j >= m->nMajor) return;
  for (int64_t p = m->lines[j].start; p < m->lines[j].end; ++p) {
    const int32_t i = m->minor[p];
    if (i == excludedRow || zc->app_cPresolveRemoved[i] != 0) continue;
    visit(i, m->values[p]);
  }
}

}  // namespace

// Copies the bits instead of converting the number, so wordDouble gives back exactly the same
// double; a conversion would turn 0.5 into 0.
int64_t doubleWord(double v) {
  int64_t w = 0;
  std::memcpy(&w, &v, sizeof w);
  return w;
}

double wordDouble(int64_t w) {
  double v = 0.0;
  std::memcpy(&v, &w, sizeof v);
  return v;
}

double SavedRow::coef(int32_t k) const { return wordDouble(coefWords[k]); }

RowSnapshotStore *newRowSnapshotStore(ZV_context *zc) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(RowSnapshotStore));
  auto *s = static_cast<RowSnapshotStore *>(block);
  try {
    s->ints = intArrayNew(zc, 0, 0);
    s->words = int64ArrayNew(zc, 0, 0);
    // One offset exists from the start, as the beginning of entry 0; closing an entry adds its
    // end.
    s->offsets = intArrayNew(zc, 1, 0);
  } catch (...) {
    freeRowSnapshotStore(s);  // zero-filled: the parts not made yet are NULL
    throw;
  }
  return s;
}

RowSnapshotStore *copyRowSnapshotStore(ZV_context *zc, const RowSnapshotStore *store) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(RowSnapshotStore));
  auto *s = static_cast<RowSnapshotStore *>(block);
  try {
    s->ints = intArrayCopy(zc, store->ints);
    s->words = int64ArrayCopy(zc, store->words);
    s->offsets = intArrayCopy(zc, store->offsets);
  } catch (...) {
    freeRowSnapshotStore(s);  // zero-filled: the parts not copied yet are NULL
    throw;
  }
  return s;
}

void freeRowSnapshotStore(RowSnapshotStore *store) {
  if (store == nullptr) return;
  intArrayFree(store->ints);
  int64ArrayFree(store->words);
  intArrayFree(store->offsets);
  void *block = store;
  freeBytes(&block);
}

// The current length is both the end of this entry and the start of the next. With offsets {0} and
// 4 pairs pushed, the offsets become {0, 4} and the index returned is 2 - 2 = 0.
int32_t closeSnapshotEntry(ZV_context *zc, RowSnapshotStore *store) {
  intArrayPush(zc, store->offsets, static_cast<int32_t>(store->ints->length));
  return static_cast<int32_t>(store->offsets->length - 2);
}

void saveRowRecord(ZV_context *zc, PresolveData *pd, int32_t i) {
  const CompressedMatrix *m = pd->rowMatrix;
  const int32_t *removed = zc->app_xPresolveRemoved;
  // Repeated terms may sum to an explicit 0, which the row does not keep:
  // the readers pair each kept entry with a record of its variable.
  auto kept = [&](int64_t p) { return removed[m->minor[p]] == 0 && m->values[p] != 0.0; };
  // The count precedes the entries in the log, so it takes a pass of its own; both passes apply
  // the same filter.
  int64_t c = 0;
  for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) c += kept(p) ? 1 : 0;
  push(zc, pd->snapshots, i, c);
  for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) {
    if (kept(p)) push(zc, pd->snapshots, m->minor[p], doubleWord(m->values[p]));
  }
}

SavedRow readRowRecord(const RowSnapshotStore *store, int64_t *pos) {
  const int64_t p = *pos;
  // The row points into the store's arrays instead of copying them, so use it before pushing
  // anything more: growth may move the arrays. A count of 3 at position 10 puts the pairs at 11 to
  // 13 and moves the cursor to 14.
  SavedRow row{static_cast<int32_t>(store->words->int64s[p]), store->ints->ints + p + 1, store->words->int64s + p + 1};
  *pos = p + row.count + 1;
  return row;
}

void saveColumnRecord(ZV_context *zc, PresolveData *pd, int32_t j, int32_t excludedRow) {
  RowSnapshotStore *s = pd->snapshots;
  const bool linear = isLinearVar(zc, j) != 0;
  // What presolve has added to the model's own coefficient: 5 now against 3 in the model is a
  // shift of 2. A nonlinear objective part needs it on top of the gradient, while a linear one
  // stores the whole 5.
  const double shift = pd->modelObjCoefs != nullptr ? pd->objCoefs[j] - pd->modelObjCoefs[j] : 0.0;
  if (linear || !objectiveNonlinearIn(zc, j)) {
    push(zc, s, kObjCoefSaved, doubleWord(pd->objCoefs[j]));
  } else if (shift != 0.0) {
    push(zc, s, kObjGradientShifted, doubleWord(shift));
  } else {
    push(zc, s, kObjGradientAtUse, j);
  }
  // Linear entries from the column matrix, nonlinear ones from the pattern.
  int32_t nLin = 0;
  int64_t nNonlin = 0;
  forEachLiveEntry(zc, pd->colMatrix, j, excludedRow,
                   [&](int32_t i, double) { nLin += nonlinearPosition(zc, linear, i, j) < 0 ? 1 : 0; });
  if (!linear) {
    forEachLiveEntry(zc, pd->nlColPattern, j, excludedRow,
                     [&](int32_t i, double) { nNonlin += nonlinearPosition(zc, linear, i, j) >= 0 ? 1 : 0; });
  }
  // The linear count goes into the ints and the nonlinear count into the words of the same pair.
  push(zc, s, nLin, nNonlin);
  forEachLiveEntry(zc, pd->colMatrix, j, excludedRow, [&](int32_t i, double v) {
    // A matrix entry at a nonlinear position is left out here, so its value is not mistaken for a
    // constant coefficient.
    if (nonlinearPosition(zc, linear, i, j) < 0) push(zc, s, i, doubleWord(v));
  });
  // The nonlinear count written for a linear variable is 0, so its record is complete here.
  if (linear) return;
  forEachLiveEntry(zc, pd->nlColPattern, j, excludedRow, [&](int32_t i, double) {
    const int64_t p = nonlinearPosition(zc, linear, i, j);
    if (p >= 0) push(zc, s, i, p);
  });
}

// Returns neither the objective marker nor the nonlinear pairs, but the cursor still has to pass
// them. With 2 linear and 3 nonlinear entries at p, the linear ones are at p + 2 and p + 3 and the
// next record starts at p + 7.
SparseRow readColumnRecord(ZV_context *zc, const RowSnapshotStore *store, int64_t *pos) {
  const int64_t p = *pos;
  const int32_t nLin = store->ints->ints[p + 1];
  const int64_t nNonlin = store->words->int64s[p + 1];
  SparseRow row = newSparseRow(zc, nLin);
  for (int32_t k = 0; k < nLin; ++k) {
    row.indices[k] = store->ints->ints[p + 2 + k];
    row.values[k] = wordDouble(store->words->int64s[p + 2 + k]);
  }
  *pos = p + 2 + nLin + nNonlin;
  return row;
}

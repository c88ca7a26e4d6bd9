/*
 * Manages the life of the model record attached to a context: creation, release, and the reopening
 * and resizing of its coordinate lists. Creation relies on zero-filled records, so a model that
 * was only partly built can still be released field by field. Reopening rebuilds a finalised list
 * in a fixed order: the stores' prefix is already in place and is tagged again, then the
 * callbacks' entries are appended from the application pattern, found through the positions each
 * callback holds. The list state guards this, since a second rebuild would start from changed
 * data.
 */
#include "context/model_instance.h"

#include <cstdio>
#include <cstdlib>

#include "context/alloc.h"
#include "context/l2norm_structure.h"
#include "context/linear_store.h"
#include "context/quadratic_store.h"
#include "eval/eval_callback.h"
#include "io/exp_cone_data.h"
#include "testing/alloc_failure.h"

// The zero fill is part of the contract: pointers start NULL, counts start at 0 and list states
// start as LIST_OPEN. The failure hook is asked first, so a simulated shortage takes the same path
// as a real one.
void *allocModelRecord(size_t bytes) {
  return allocationShouldFail() ? nullptr : std::calloc(1, bytes);
}

namespace {

// Returns a typed NULL so that a caller can report and leave in one statement.
ModelInstance *modelOutOfMemory(ZvPutsRoutine puts, void *userParams) {
  if (puts != nullptr) {
    puts("ERROR: Out of memory -- cannot create Zorvan model instance.\n", userParams);
  } else {
    std::fputs("ERROR: Out of memory -- cannot create Zorvan model instance.\n", stdout);
  }
  return nullptr;
}

// Resizes one list array to n elements when its allocated length differs.
template <typename T, typename Alloc>
void resizeTo(ZV_context *zc, T **p, int64_t *length, int64_t n, Alloc alloc) {
  // The pointer test matters when the lengths agree but no array exists, as with n = 0 on a new
  // model. The length is recorded only after alloc returns, so an allocation that throws leaves
  // the old length on record.
  if (*length == n && *p != nullptr) return;
  alloc(zc, p, static_cast<uint64_t>(n));
  *length = n;
}

// Every array of the open list holds at least count entries.
bool hasJacobianRoom(const ModelInstance *m, int64_t count) {
  // Rows and columns share one recorded length. Larger lengths pass too, which is how room made in
  // advance spares the reopening an allocation.
  return m->naCJacTypes != nullptr && m->naCJacRows != nullptr && m->naCJacCols != nullptr &&
         m->daCJacVals != nullptr && m->nJacTypes >= count && m->nJacRowCols >= count && m->nJacVals >= count;
}

bool hasHessianRoom(const ModelInstance *m, int64_t count) {
  return m->naHessTypes != nullptr && m->naHessRows != nullptr && m->naHessCols != nullptr &&
         m->naHessObjConIndex != nullptr && m->daHessVals != nullptr && m->nHessTypes >= count &&
         m->nHessRowCols >= count && m->nHessVals >= count;
}

}  // namespace

ModelInstance *newModelInstance(ZV_context *zc, ZvPutsRoutine puts, void *userParams) {
  auto *model = static_cast<ModelInstance *>(allocModelRecord(sizeof(ModelInstance)));
  // Stored before the later allocations, so after a failure further down zc->model still points to
  // the partly built record although NULL is returned.
  zc->model = model;
  if (model == nullptr) return modelOutOfMemory(puts, userParams);
  model->context = zc;
  if (newLinearStore(zc, model) == nullptr || newQuadraticStore(zc, model) == nullptr) {
    return modelOutOfMemory(puts, userParams);
  }
  model->cste = static_cast<double *>(allocModelRecord(sizeof(double)));
  model->csteToAdd = static_cast<double *>(allocModelRecord(sizeof(double)));
  model->csteToClear = static_cast<int32_t *>(allocModelRecord(sizeof(int32_t)));
  if (model->cste == nullptr || model->csteToAdd == nullptr || model->csteToClear == nullptr) {
    return modelOutOfMemory(puts, userParams);
  }
  model->jacState = LIST_OPEN;
  model->hessState = LIST_OPEN;
  return model;
}

// Does not reset the context's model pointer; a caller that keeps the context must do that itself.
void freeModelInstance(ModelInstance *model) {
  if (model == nullptr) return;
  freeLinearStore(model->linear);
  freeQuadraticStore(model->quadratic);
  freeExpConeRecord(model->cbfExpCones);
  // The structures go before the pointer array that leads to them.
  for (int32_t i = 0; i < model->nL2Norms; ++i) freeL2NormStructure(model->l2Norms[i]);
  std::free(model->l2Norms);
  freeEvalCallbacks(model);
  std::free(model->cste);
  std::free(model->csteToAdd);
  std::free(model->csteToClear);
  freeDoubles(&model->daConConstantsAdd);
  freeInts(&model->baConConstantsDel);
  freeChars(&model->naObjTypes);
  freeInts(&model->naCJacRows);
  freeInts(&model->naCJacCols);
  freeDoubles(&model->daCJacVals);
  freeInt64s(&model->naCJacIndex);
  freeInts(&model->naCJacTypes);
  freeInts(&model->naRJacRows);
  freeInts(&model->naRJacCols);
  freeDoubles(&model->daRJacVals);
  freeInt64s(&model->naRJacIndex);
  freeInts(&model->naRJacTypes);
  freeInts(&model->naHessRows);
  freeInts(&model->naHessCols);
  freeDoubles(&model->daHessVals);
  freeInt64s(&model->naHessIndex);
  freeChars(&model->naHessTypes);
  freeInts(&model->naHessObjConIndex);
  std::free(model);
}

// Counts each row one place to the right, then sums. Rows {0, 2, 2} with nRows = 3 give {0, 1, 0,
// 2}, then {0, 1, 1, 3}: row 1 is the empty range 1..1 and row 2 is 1..3. Row values must lie in 0
// .. nRows - 1, or the count is written outside the array.
void buildRowStarts(ZV_context *zc, int64_t **starts, int32_t nRows, int64_t count, const int32_t *rows) {
  allocInt64s(zc, starts, static_cast<uint64_t>(nRows) + 1);
  int64_t *s = *starts;
  for (int32_t i = 0; i <= nRows; ++i) s[i] = 0;
  for (int64_t k = 0; k < count; ++k) ++s[rows[k] + 1];
  for (int32_t i = 0; i < nRows; ++i) s[i + 1] += s[i];
}

// The source entry stays as it was and the target is overwritten, so a caller that moves several
// entries must not overwrite one it has yet to read.
void moveJacobianEntry(ModelInstance *m, int64_t from, int64_t to) {
  m->naCJacRows[to] = m->naCJacRows[from];
  m->naCJacCols[to] = m->naCJacCols[from];
  m->daCJacVals[to] = m->daCJacVals[from];
  m->naCJacTypes[to] = m->naCJacTypes[from];
}

void moveHessianEntry(ModelInstance *m, int64_t from, int64_t to) {
  m->naHessRows[to] = m->naHessRows[from];
  m->naHessCols[to] = m->naHessCols[from];
  m->daHessVals[to] = m->daHessVals[from];
  m->naHessObjConIndex[to] = m->naHessObjConIndex[from];
  m->naHessTypes[to] = m->naHessTypes[from];
}

void growJacobianList(ZV_context *zc, ModelInstance *m, int64_t count) {
  resizeTo(zc, &m->naCJacTypes, &m->nJacTypes, count, allocInts);
  // Rows and columns are resized together because nJacRowCols speaks for both; it changes only
  // once both calls have returned.
  if (m->nJacRowCols != count || m->naCJacRows == nullptr) {
    allocInts(zc, &m->naCJacRows, static_cast<uint64_t>(count));
    allocInts(zc, &m->naCJacCols, static_cast<uint64_t>(count));
    m->nJacRowCols = count;
  }
  resizeTo(zc, &m->daCJacVals, &m->nJacVals, count, allocDoubles);
}

void growHessianList(ZV_context *zc, ModelInstance *m, int64_t count) {
  resizeTo(zc, &m->naHessTypes, &m->nHessTypes, count, allocChars);
  if (m->nHessRowCols != count || m->naHessRows == nullptr) {
    allocInts(zc, &m->naHessRows, static_cast<uint64_t>(count));
    allocInts(zc, &m->naHessCols, static_cast<uint64_t>(count));
    allocInts(zc, &m->naHessObjConIndex, static_cast<uint64_t>(count));
    m->nHessRowCols = count;
  }
  resizeTo(zc, &m->daHessVals, &m->nHessVals, count, allocDoubles);
}

// No lengths are recorded for this list, so each call goes to the allocators, even for an
// unchanged count.
void growResidualList(ZV_context *zc, ModelInstance *m, int64_t count) {
  const auto n = static_cast<uint64_t>(count);
  allocInts(zc, &m->naRJacRows, n);
  allocInts(zc, &m->naRJacCols, n);
  allocDoubles(zc, &m->daRJacVals, n);
  allocInts(zc, &m->naRJacTypes, n);
}

void reopenJacobianPattern(ZV_context *zc, ModelInstance *m) {
  if (m->jacState != LIST_FINALIZED) return;
  freeInt64s(&m->naCJacIndex);
  m->nJacIndex = 0;
  if (!hasJacobianRoom(m, m->nCJacNnz)) growJacobianList(zc, m, m->nCJacNnz);
  // The finalised prefix: the linear terms, then the quadratic-gradient entries.
  const int64_t nLinear = m->linear->nConTerms;
  // With 5 linear terms and 3 quadratic-gradient entries, places 0-4 are linear, 5-7 quadratic,
  // and callback entries start at 8. Linear values are kept; the quadratic ones restart at zero.
  const int64_t nPrefix = nLinear + m->quadratic->nJacEntries;
  for (int64_t k = 0; k < nPrefix; ++k) {
    m->naCJacTypes[k] = k < nLinear ? TERM_LINEAR : TERM_QUADRATIC;
    if (k >= nLinear) m->daCJacVals[k] = 0.0;
  }
  int64_t next = nPrefix;
  for (int32_t i = 0; i < m->nCallbacksInLists; ++i) {
    EvalCallback *cb = m->callbacks[i];
    for (int64_t e = 0; e < cb->nCJacNnz; ++e) {
      // A position in the application pattern, not in this list, so app_jacIndexCons and
      // app_jacIndexVars must still hold the pattern those positions were made for.
      const int64_t pos = cb->naCJacIndex[e];
      m->naCJacRows[next] = zc->app_jacIndexCons[pos];
      m->naCJacCols[next] = zc->app_jacIndexVars[pos];
      m->daCJacVals[next] = 0.0;
      m->naCJacTypes[next] = TERM_CALLBACK;
      // The list place goes into a separate array, so naCJacIndex keeps its application positions.
      cb->naCJacIndexMod[e] = next++;
    }
  }
  m->jacState = LIST_REOPENED;
}

void reopenHessianPattern(ZV_context *zc, ModelInstance *m) {
  // This test also protects the callbacks' positions, which the loop below overwrites.
  if (m->hessState != LIST_FINALIZED) return;
  freeInt64s(&m->naHessIndex);
  m->nHessIndex = 0;
  if (!hasHessianRoom(m, m->nHessNnz)) growHessianList(zc, m, m->nHessNnz);
  const int64_t nTerms = m->quadratic->nTerms;
  for (int64_t k = 0; k < nTerms; ++k) m->naHessTypes[k] = TERM_QUADRATIC;
  int64_t next = nTerms;
  for (int32_t i = 0; i < m->nCallbacksInLists; ++i) {
    EvalCallback *cb = m->callbacks[i];
    for (int64_t e = 0; e < cb->nHessNnz; ++e) {
      const int64_t pos = cb->naHessIndex[e];
      m->naHessRows[next] = zc->app_hessIndexVars1[pos];
      m->naHessCols[next] = zc->app_hessIndexVars2[pos];
      // One past the last constraint index, so it cannot be mistaken for a constraint or for the
      // objective's -1.
      m->naHessObjConIndex[next] = zc->app_m;
      m->daHessVals[next] = 0.0;
      m->naHessTypes[next] = TERM_CALLBACK;
      // Unlike the Jacobian, the application position is replaced by the list place in the same
      // array, so it must be read into pos first.
      cb->naHessIndex[e] = next++;
    }
  }
  m->hessState = LIST_REOPENED;
}

/*
 * Turns the merged term lists into sorted patterns with one position per distinct index pair, then
 * reduces them to what the stores need. assembleModelPatterns applies pending constants, decides
 * which lists to redo, and handles the Hessian before the Jacobian because quadratic terms also
 * produce Jacobian entries. Each list is sorted, given positions, used to translate the callbacks'
 * entry places into positions, then regrouped by owner and shrunk. The stores' views are set last,
 * since resizing can move the arrays. commitModelStore closes the round by recording the baseline
 * counts.
 */
#include "context/model_finalize.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "context/alloc.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "context/scratch_array.h"
#include "eval/eval_callback.h"

namespace {

// out := the entries of `in` (the identity when NULL) stably ordered by
// key[entry], each key in [0, nKeys).
template <typename Key>
void stableOrderByKey(ZV_context *zc, int64_t n, const Key *key, int64_t nKeys, int64_t keyShift,
                      const int64_t *in, int64_t *out) {
  // A counting sort that relies on the counters starting at zero; key plus keyShift must lie in
  // [0, nKeys). For keys 2, 0, 2, 1 and nKeys 3 the counters become 0, 1, 1, 2, and after summing
  // 0, 1, 2, 4: the first place of each key. The entries then come out as 1, 3, 0, 2.
  Scratch<int64_t> start(zc, nKeys + 1);
  for (int64_t k = 0; k < n; ++k) ++start[key[in ? in[k] : k] + keyShift + 1];
  for (int64_t b = 0; b < nKeys; ++b) start[b + 1] += start[b];
  for (int64_t k = 0; k < n; ++k) {
    const int64_t entry = in ? in[k] : k;
    out[start[key[entry] + keyShift]++] = entry;
  }
}

// perm[k]: the entry that comes k-th in (row, col) order; equal pairs keep
// their list order.
void sortByRowCol(ZV_context *zc, int64_t n, const int32_t *rows, int32_t nRows,
                  const int32_t *cols, int32_t nCols, int64_t *perm) {
  // The less significant key is sorted first: the second pass is stable, so entries of one row
  // keep their column order. For the pairs (1,0), (0,1), (0,0) the first pass gives 0, 2, 1 and
  // the second 2, 1, 0.
  Scratch<int64_t> byCol(zc, n);
  stableOrderByKey(zc, n, cols, nCols, 0, nullptr, byCol.get());
  stableOrderByKey(zc, n, rows, nRows, 0, byCol.get(), perm);
}

// a[k] := a[perm[k]] for k < n, for each array given.
template <typename... T>
void permute(ZV_context *zc, const int64_t *perm, int64_t n, T *...arrays) {
  auto one = [&](auto *a) {
    using Element = std::remove_pointer_t<decltype(a)>;
    // The reordering reads from a copy, because writing in place would overwrite elements that
    // later places still need.
    Scratch<Element> copy(zc, n);
    std::copy(a, a + n, copy.get());
    for (int64_t k = 0; k < n; ++k) a[k] = copy[perm[k]];
  };
  (one(arrays), ...);
}

// Positions of entries sorted by (rows, cols): neighbours naming the same pair
// share one. Returns the number of distinct pairs.
int64_t assignPositions(int64_t n, const int32_t *rows, const int32_t *cols, int64_t *pos) {
  // Comparing only with the neighbour is enough because the input is sorted. The pairs (0,1),
  // (0,1), (0,3) get positions 0, 0, 1, and the result is 2.
  int64_t distinct = 0;
  for (int64_t k = 0; k < n; ++k) {
    const bool same = k > 0 && rows[k] == rows[k - 1] && cols[k] == cols[k - 1];
    pos[k] = same ? pos[k - 1] : distinct++;
  }
  return distinct;
}

// Orders a list by (rows, cols) and gives its entries their positions in
// `pos` (equal pairs share one); perm[k] is the entry now at place k and
// placeOf its inverse. rows, cols and the other arrays move along.
template <typename... T>
int64_t sortAndPosition(ZV_context *zc, int64_t n, int32_t *rows, int32_t nRows, int32_t *cols,
                        int32_t nCols, int64_t *perm, int64_t *placeOf, int64_t *pos, T *...others) {
  // The order is found before anything moves, since rows and cols are themselves the keys. With
  // perm 2, 0, 1 the inverse placeOf is 1, 2, 0, which lets a caller holding an old list place
  // find where that entry went.
  sortByRowCol(zc, n, rows, nRows, cols, nCols, perm);
  for (int64_t k = 0; k < n; ++k) placeOf[perm[k]] = k;
  permute(zc, perm, n, rows, cols, others...);
  return assignPositions(n, rows, cols, pos);
}

// True only when none of the four special run kinds is set. assembleModelPatterns uses it to
// decide whether a finalised Hessian is redone and whether known callbacks are mapped again.
bool isOrdinaryContext(const ZV_context *zc) {
  return zc->isNodeSubproblem == 0 && zc->isIntvarReformulation == 0 && zc->isMultistartRun == 0 &&
         zc->isTunerRun == 0;
}

template <typename T>
int64_t countTag(const T *tags, int64_t n, int32_t tag) {
  // The cast matches the tag to the list's element type, as Hessian tags are stored as characters
  // and the Jacobian and residual ones as integers.
  return std::count(tags, tags + n, static_cast<T>(tag));
}

void applyConstantChanges(ZV_context *zc) {
  ModelInstance *m = zc->model;
  // Clearing comes before adding, so a constant that was deleted and then given anew ends at the
  // new amount: 5 with a clear and an addition of 2 becomes 2, without the clear 7. The same order
  // holds for the constraint constants below.
  if (*m->csteToClear != 0) *m->cste = 0.0;
  if (m->baConConstantsDel != nullptr) {
    for (int32_t i = 0; i < zc->app_m; ++i) {
      if (m->baConConstantsDel[i] != 0) zc->app_cConstants[i] = 0.0;
    }
  }
  *m->cste += *m->csteToAdd;
  if (m->daConConstantsAdd != nullptr) {
    for (int32_t i = 0; i < zc->app_m; ++i) zc->app_cConstants[i] += m->daConConstantsAdd[i];
  }
}

void finalizeHessianList(ZV_context *zc) {
  ModelInstance *m = zc->model;
  QuadraticStore *q = m->quadratic;
  const int32_t nCons = zc->app_m;
  reopenHessianPattern(zc, m);
  applyQuadraticDeletions(zc);
  m->hessState = LIST_FINALIZING;
  const int64_t n = m->nHessNnz;
  for (int64_t k = 0; k < n; ++k) {
    // Callback entries belong to no single constraint. The index just past the last one makes them
    // sort behind the quadratic terms when the list is regrouped.
    if (m->naHessTypes[k] == TERM_CALLBACK) m->naHessObjConIndex[k] = nCons;
  }

  // Sort by variable pair and give every pair one position.
  Scratch<int64_t> perm(zc, n);
  Scratch<int64_t> placeOf(zc, n);
  allocInt64s(zc, &m->naHessIndex, static_cast<uint64_t>(n) + 1);
  const int64_t nnz = sortAndPosition(zc, n, m->naHessRows, zc->app_n, m->naHessCols, zc->app_n, perm.get(),
                                      placeOf.get(), m->naHessIndex, m->daHessVals, m->naHessTypes,
                                      m->naHessObjConIndex);
  zc->app_nnzH = nnz;
  allocInts(zc, &zc->app_hessIndexVars1, static_cast<uint64_t>(nnz) + 1);
  allocInts(zc, &zc->app_hessIndexVars2, static_cast<uint64_t>(nnz) + 1);
  // Entries that share a position write the same pair, so the order of these writes does not
  // matter.
  for (int64_t k = 0; k < n; ++k) {
    zc->app_hessIndexVars1[m->naHessIndex[k]] = m->naHessRows[k];
    zc->app_hessIndexVars2[m->naHessIndex[k]] = m->naHessCols[k];
  }
  // On entry naHessIndex holds list places, on exit positions in app_hess. This must happen before
  // the regrouping below, which moves the positions away from the places placeOf refers to.
  for (int32_t i = 0; i < m->nCallbacks; ++i) {
    EvalCallback *cb = m->callbacks[i];
    for (int64_t e = 0; e < cb->nHessNnz; ++e) {
      cb->naHessIndex[e] = m->naHessIndex[placeOf[cb->naHessIndex[e]]];
    }
  }
  // Counted now because the tags are freed next; the count later marks where the quadratic terms
  // end.
  const int64_t nCallbackEntries = countTag(m->naHessTypes, n, TERM_CALLBACK);
  freeChars(&m->naHessTypes);
  m->nHessTypes = 0;

  // Regroup the quadratic terms: objective, then constraint by constraint
  // (callback entries, index m, last), and add up terms naming the same
  // (objective or constraint, pair).
  stableOrderByKey(zc, n, m->naHessObjConIndex, nCons + 2, 1, nullptr, perm.get());
  permute(zc, perm.get(), n, m->naHessRows, m->naHessCols, m->daHessVals, m->naHessIndex, m->naHessObjConIndex);
  allocInt64s(zc, &q->conStarts, static_cast<uint64_t>(nCons) + 1);
  std::fill(q->conStarts, q->conStarts + nCons + 1, 0);
  int64_t nTerms = 0;
  int64_t nObj = 0;
  // Compacts in place: nTerms never exceeds k, so no unread entry is overwritten. Objective terms
  // 2 and 3 on the same pair followed by a term 4 of constraint 1 leave the values 5 and 4, with
  // nTerms 2 and nObj 1. Stopping before the callback entries also keeps con + 1 within conStarts.
  for (int64_t k = 0; k < n - nCallbackEntries; ++k) {
    const int32_t con = m->naHessObjConIndex[k];
    if (nTerms > 0 && m->naHessObjConIndex[nTerms - 1] == con &&
        m->naHessRows[nTerms - 1] == m->naHessRows[k] && m->naHessCols[nTerms - 1] == m->naHessCols[k]) {
      m->daHessVals[nTerms - 1] += m->daHessVals[k];
      continue;
    }
    m->naHessRows[nTerms] = m->naHessRows[k];
    m->naHessCols[nTerms] = m->naHessCols[k];
    m->daHessVals[nTerms] = m->daHessVals[k];
    m->naHessIndex[nTerms] = m->naHessIndex[k];
    m->naHessObjConIndex[nTerms] = con;
    ++nTerms;
    if (con < 0) {
      ++nObj;
    } else {
      ++q->conStarts[con + 1];
    }
  }
  // The counts are summed into starts and then moved past the objective's terms, which lead the
  // list. In the example above, with two constraints, the starts become 1, 1, 2: constraint 0 is
  // empty and constraint 1 owns place 1.
  for (int32_t i = 0; i < nCons; ++i) q->conStarts[i + 1] += q->conStarts[i];
  for (int32_t i = 0; i <= nCons; ++i) q->conStarts[i] += nObj;

  // The terms to keep are now the leading ones, so the arrays can be cut behind them; one place
  // remains even with no terms.
  const int64_t keep = std::max<int64_t>(nTerms, 1);
  allocInts(zc, &m->naHessRows, static_cast<uint64_t>(keep));
  allocInts(zc, &m->naHessCols, static_cast<uint64_t>(keep));
  allocInts(zc, &m->naHessObjConIndex, static_cast<uint64_t>(keep));
  allocDoubles(zc, &m->daHessVals, static_cast<uint64_t>(keep));
  allocInt64s(zc, &m->naHessIndex, static_cast<uint64_t>(keep));
  m->nHessRowCols = m->nHessVals = m->nHessIndex = keep;
  // The total still includes callback entries that are no longer in the arrays, but counts
  // repeated terms once.
  m->nHessNnz = nTerms + nCallbackEntries;
  q->nTerms = nTerms;
  q->nObjTerms = nObj;
  q->nConTerms = nTerms - nObj;
  q->objRange[0] = 0;
  q->objRange[1] = nObj;
  // The resizing above may have moved the arrays, so the store's views are renewed.
  q->coefs = m->daHessVals;
  q->cons = m->naHessObjConIndex;
  q->vars1 = m->naHessRows;
  q->vars2 = m->naHessCols;
  q->positions = m->naHessIndex;
  allocDoubles(zc, &zc->app_hess, static_cast<uint64_t>(nnz) + 1);
  m->nCallbacksInLists = m->nCallbacks;
  m->hessState = LIST_FINALIZED;
}

void finalizeJacobianList(ZV_context *zc, bool rebuildQuadraticGradient, bool mapCallbacks) {
  ModelInstance *m = zc->model;
  LinearStore *lin = m->linear;
  QuadraticStore *q = m->quadratic;
  const int32_t nCons = zc->app_m;
  reopenJacobianPattern(zc, m);
  finalizeLinearStore(lin);
  // Derives Jacobian entries from the quadratic terms, which therefore have to be in their final
  // order already. It must come before n is read, as it can change the number of entries.
  if (rebuildQuadraticGradient) addQuadraticJacobianPattern(q);
  m->jacState = LIST_FINALIZING;
  const int64_t n = m->nCJacNnz;

  // Sort by (constraint, variable) and give every pair one position.
  Scratch<int64_t> perm(zc, n);
  Scratch<int64_t> placeOf(zc, n);
  allocInt64s(zc, &m->naCJacIndex, static_cast<uint64_t>(n) + 1);
  const int64_t nnz = sortAndPosition(zc, n, m->naCJacRows, nCons, m->naCJacCols, zc->app_n, perm.get(),
                                      placeOf.get(), m->naCJacIndex, m->daCJacVals, m->naCJacTypes);
  zc->app_nnzJ = nnz;

  allocInts(zc, &zc->app_jacIndexCons, static_cast<uint64_t>(nnz) + 1);
  allocInts(zc, &zc->app_jacIndexVars, static_cast<uint64_t>(nnz) + 1);
  allocChars(zc, &zc->app_jacSources, static_cast<uint64_t>(nnz) + 1);
  allocInts(zc, &zc->app_jacRowCounts, static_cast<uint64_t>(nCons) + 1);
  allocInt64s(zc, &zc->app_jacRowStarts, static_cast<uint64_t>(nCons) + 1);
  // Sources start at 0 so that the maximum taken below leaves the highest tag among the entries
  // sharing a position.
  std::fill(zc->app_jacSources, zc->app_jacSources + nnz, 0);
  std::fill(zc->app_jacRowCounts, zc->app_jacRowCounts + nCons, 0);
  for (int64_t k = 0; k < n; ++k) {
    const int64_t p = m->naCJacIndex[k];
    zc->app_jacIndexCons[p] = m->naCJacRows[k];
    zc->app_jacIndexVars[p] = m->naCJacCols[k];
    zc->app_jacSources[p] = std::max<char>(zc->app_jacSources[p], static_cast<char>(m->naCJacTypes[k]));
  }
  // Rows are counted by distinct position, not by entry, so repeated terms count once. As
  // positions ascend by constraint, the counts add up to row starts: 2, 0, 1 gives 0, 2, 2, 3.
  for (int64_t p = 0; p < nnz; ++p) ++zc->app_jacRowCounts[zc->app_jacIndexCons[p]];
  zc->app_jacRowStarts[0] = 0;
  for (int32_t i = 0; i < nCons; ++i) {
    zc->app_jacRowStarts[i + 1] = zc->app_jacRowStarts[i] + zc->app_jacRowCounts[i];
  }
  for (int32_t i = 0; i < m->nCallbacks; ++i) {
    EvalCallback *cb = m->callbacks[i];
    // Without remapping, callbacks that already have positions keep them; one that has none is
    // still mapped, since it could not be evaluated into app_jac otherwise.
    if (!mapCallbacks && cb->naCJacIndex != nullptr) continue;
    if (cb->naCJacIndex == nullptr) allocInt64s(zc, &cb->naCJacIndex, static_cast<uint64_t>(cb->nCJacNnz) + 1);
    for (int64_t e = 0; e < cb->nCJacNnz; ++e) {
      // naCJacIndexMod keeps the place in the sorted list and naCJacIndex receives the position in
      // app_jac. Both are set here, while placeOf and the list still agree.
      const int64_t place = placeOf[cb->naCJacIndexMod[e]];
      cb->naCJacIndexMod[e] = place;
      cb->naCJacIndex[e] = m->naCJacIndex[place];
    }
  }

  // Store-owned entries first: linear, then quadratic-gradient; the callback
  // entries are dropped (each callback holds its positions).
  stableOrderByKey(zc, n, m->naCJacTypes, 4, 0, nullptr, perm.get());
  // The tags are not moved along: from here they are only counted, and a count does not depend on
  // their order.
  permute(zc, perm.get(), n, m->naCJacRows, m->naCJacCols, m->daCJacVals, m->naCJacIndex);
  const int64_t nLinear = countTag(m->naCJacTypes, n, TERM_LINEAR);
  const int64_t nPrefix = nLinear + countTag(m->naCJacTypes, n, TERM_QUADRATIC);
  freeInts(&m->naCJacTypes);
  m->nJacTypes = 0;
  // Only linear terms have fixed values, so the value array is shorter than the index array. With
  // 5 linear and 3 quadratic-gradient entries it keeps 5 places and the positions 9.
  allocDoubles(zc, &m->daCJacVals, static_cast<uint64_t>(std::max<int64_t>(nLinear, 1)));
  m->nJacVals = std::max<int64_t>(nLinear, 1);
  allocInt64s(zc, &m->naCJacIndex, static_cast<uint64_t>(nPrefix) + 1);
  m->nJacIndex = nPrefix + 1;
  // With presolve on, rows and columns keep their full length, including the callback entries
  // behind the prefix, and nJacRowCols stays as it was.
  if (zc->options.presolve == 0) {
    allocInts(zc, &m->naCJacRows, static_cast<uint64_t>(nPrefix) + 1);
    allocInts(zc, &m->naCJacCols, static_cast<uint64_t>(nPrefix) + 1);
    m->nJacRowCols = nPrefix + 1;
  }
  lin->nConTerms = nLinear;
  lin->conRows = m->naCJacRows;
  lin->conCols = m->naCJacCols;
  lin->conCoefs = m->daCJacVals;
  lin->conPositions = m->naCJacIndex;
  q->nJacEntries = nPrefix - nLinear;
  q->jacRows = m->naCJacRows + nLinear;
  q->jacCols = m->naCJacCols + nLinear;
  q->jacPositions = m->naCJacIndex + nLinear;
  // Both row-start tables are built from the views just set, so they come after them.
  buildLinearRowStarts(zc, lin);
  buildQuadraticJacobianRowStarts(zc, q);
  allocDoubles(zc, &zc->app_jac, static_cast<uint64_t>(nnz) + 1);
  m->nCallbacksInLists = m->nCallbacks;
  m->jacState = LIST_FINALIZED;
}

void finalizeResidualList(ZV_context *zc) {
  ModelInstance *m = zc->model;
  LinearStore *lin = m->linear;
  const int64_t n = m->nRJacNnz;
  Scratch<int64_t> perm(zc, n);
  Scratch<int64_t> placeOf(zc, n);
  allocInt64s(zc, &m->naRJacIndex, static_cast<uint64_t>(n) + 1);
  const int64_t nnz = sortAndPosition(zc, n, m->naRJacRows, zc->rsd_n, m->naRJacCols, zc->app_n, perm.get(),
                                      placeOf.get(), m->naRJacIndex, m->daRJacVals, m->naRJacTypes);
  zc->rsd_nnzJ = nnz;
  allocInt64s(zc, &zc->rsd_jacIndexRsds, static_cast<uint64_t>(nnz) + 1);
  allocInt64s(zc, &zc->rsd_jacIndexVars, static_cast<uint64_t>(nnz) + 1);
  for (int64_t k = 0; k < n; ++k) {
    zc->rsd_jacIndexRsds[m->naRJacIndex[k]] = m->naRJacRows[k];
    zc->rsd_jacIndexVars[m->naRJacIndex[k]] = m->naRJacCols[k];
  }
  // The places in naRJacIndex are overwritten by positions, so this translation works only once
  // per list; assembleModelPatterns skips a residual list that is already finalised.
  for (int32_t i = 0; i < m->nCallbacks; ++i) {
    EvalCallback *cb = m->callbacks[i];
    for (int64_t e = 0; e < cb->nRJacNnz; ++e) {
      cb->naRJacIndex[e] = m->naRJacIndex[placeOf[cb->naRJacIndex[e]]];
    }
  }
  stableOrderByKey(zc, n, m->naRJacTypes, 4, 0, nullptr, perm.get());
  permute(zc, perm.get(), n, m->naRJacRows, m->naRJacCols, m->daRJacVals, m->naRJacIndex);
  // Repeated linear terms are not merged here: they stay separate entries that share a position in
  // rsd_jac.
  const int64_t nLinear = countTag(m->naRJacTypes, n, TERM_LINEAR);
  freeInts(&m->naRJacTypes);
  const auto keep = static_cast<uint64_t>(std::max<int64_t>(nLinear, 1));
  allocInts(zc, &m->naRJacRows, keep);
  allocInts(zc, &m->naRJacCols, keep);
  allocDoubles(zc, &m->daRJacVals, keep);
  allocInt64s(zc, &m->naRJacIndex, keep);
  lin->nRsdTerms = nLinear;
  lin->rsdRows = m->naRJacRows;
  lin->rsdCols = m->naRJacCols;
  lin->rsdCoefs = m->daRJacVals;
  lin->rsdPositions = m->naRJacIndex;
  allocDoubles(zc, &zc->rsd_jac, static_cast<uint64_t>(nnz) + 1);
  std::fill(zc->rsd_jac, zc->rsd_jac + nnz, 1.0);
  m->rsdState = LIST_FINALIZED;
}

void buildObjectiveGradientPattern(ZV_context *zc) {
  ModelInstance *m = zc->model;
  LinearStore *lin = m->linear;
  const QuadraticStore *q = m->quadratic;
  const int32_t n = zc->app_n;
  // Sized and cleared anew on each call, because variables may have been added and marks from the
  // last round must not remain.
  allocChars(zc, &m->naObjTypes, static_cast<uint64_t>(n) + 1);
  allocDoubles(zc, &zc->app_objGrad, static_cast<uint64_t>(n) + 1);
  std::fill(m->naObjTypes, m->naObjTypes + n, 0);
  std::fill(zc->app_objGrad, zc->app_objGrad + n, 0.0);
  // Pending deletions go first, so that removed terms neither mark a variable nor add to its
  // gradient.
  applyLinearObjDeletes(lin);
  // Keeps the highest tag when several kinds of term use one variable.
  auto mark = [&](int32_t j, char source) { m->naObjTypes[j] = std::max(m->naObjTypes[j], source); };
  for (int64_t k = 0; k < lin->nObjTerms; ++k) {
    mark(lin->objVars[k], TERM_LINEAR);
    zc->app_objGrad[lin->objVars[k]] += lin->objCoefs[k];
  }
  // Without a Hessian list there are no views to read. Both variables of a pair are marked, since
  // the derivative by one involves the other.
  if (q->vars1 != nullptr) {
    for (int64_t k = q->objRange[0]; k < q->objRange[1]; ++k) {
      mark(q->vars1[k], TERM_QUADRATIC);
      mark(q->vars2[k], TERM_QUADRATIC);
    }
  }
  for (int32_t i = 0; i < m->nCallbacks; ++i) {
    const EvalCallback *cb = m->callbacks[i];
    for (int64_t e = 0; e < cb->nnzObj; ++e) mark(cb->objIndexVars[e], TERM_CALLBACK);
  }
  // Counts the variables that received a mark, which is the number of structural nonzeros of the
  // gradient.
  m->objGradNnz = n - std::count(m->naObjTypes, m->naObjTypes + n, 0);
  if (zc->objType == 1 && lin->nObjTerms == 0 && zc->isSqpQpSubproblem == 0) zc->objType = -1;
}

}  // namespace

namespace {

// The list finalisations sort and shrink the merged lists in place: memory
// running out half-way leaves lists that no later call can read, so the
// context takes the sticky error and refuses every call but its release.
template <typename Finalise>
void finaliseOrRefuseLater(ZV_context *zc, Finalise finalise) {
  try {
    finalise();
  } catch (...) {
    zc->stickyError = 1;
    // Rethrown so that the caller still sees the original failure.
    throw;
  }
}

}  // namespace

void assembleModelPatterns(ZV_context *zc) {
  ModelInstance *m = zc->model;
  const int32_t level = zc->modelChangeLevel;
  if (level != 0) applyConstantChanges(zc);
  const bool structureChanged = level == 0 || level == 2 || level == 3;
  // A clone keeps the finalised Hessian it was copied with unless its own
  // quadratic terms were added or deleted; a list that was reopened is always
  // finalised again, so the store never views stale arrays.
  const QuadraticStore *q = m->quadratic;
  const bool quadraticChanged = q->nDeletes > 0 || q->deleteAllObj != 0 || q->nTerms != q->nTermsAtSolve;
  bool hessianFinalised = false;
  // An unfinalised Hessian is processed whatever the level. A finalised one is redone only if the
  // structure changed and the context is ordinary or has quadratic changes of its own; level 1
  // thus keeps it, level 2 in an ordinary context does not.
  if (m->hessState != LIST_FINALIZED || (structureChanged && (isOrdinaryContext(zc) || quadraticChanged))) {
    if (m->nHessNnz > 0) {
      finaliseOrRefuseLater(zc, [&] { finalizeHessianList(zc); });
      hessianFinalised = true;
    } else {
      zc->app_nnzH = 0;
    }
  }
  if (zc->app_m > 0) {
    // The Jacobian is redone on each call with constraints. A Hessian finalised just now forces
    // the quadratic gradient to be rebuilt even if the level reports no structural change, because
    // its terms were reordered.
    finaliseOrRefuseLater(zc, [&] {
      finalizeJacobianList(zc, structureChanged || hessianFinalised, isOrdinaryContext(zc) && level != -1);
    });
  } else {
    zc->app_nnzJ = 0;
  }
  if (zc->rsd_n > 0) {
    // Residual structure cannot change after a solve: finalised once.
    if (m->rsdState != LIST_FINALIZED) finaliseOrRefuseLater(zc, [&] { finalizeResidualList(zc); });
  } else {
    zc->rsd_nnzJ = 0;
    // Rebuilt on every finalisation, also for variables added since the last one.
    buildObjectiveGradientPattern(zc);
  }
}

void finalizeModelStore(ZV_context *zc) {
  // If this throws, the commit below is not reached and the previous baseline stays in force.
  assembleModelPatterns(zc);
  commitModelStore(zc);
}

void commitModelStore(ZV_context *zc) {
  ModelInstance *m = zc->model;
  // Later rounds measure additions against these counts, so they are taken only when the lists are
  // complete.
  m->nCJacNnzPrev = m->nCJacNnz;
  m->nHessNnzPrev = m->nHessNnz;
  m->nRJacNnzPrev = m->nRJacNnz;
  m->nCallbacksAtSolve = m->nCallbacks;
  commitLinearStore(m->linear);
  commitQuadraticStore(m->quadratic);
  *m->csteToAdd = 0.0;
  *m->csteToClear = 0;
  freeDoubles(&m->daConConstantsAdd);
  freeInts(&m->baConConstantsDel);
}

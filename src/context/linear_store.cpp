/*
 * Keeps the linear terms of objective, constraints and residuals, applies deletions to them and
 * adds their values and derivatives into the caller's arrays. Objective terms sit in the store's
 * own arrays, while constraint and residual terms are appended to lists of the model that also
 * carry other kinds of terms. Each append makes room, commits it, writes the entries and raises
 * the counts last. Deletions are only recorded at first; finalizeLinearStore and
 * applyLinearObjDeletes carry them out, and commitLinearStore then sets the baseline that
 * separates solved terms from newer ones.
 */
#include "context/linear_store.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "context/alloc.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"

LinearStore *newLinearStore(ZV_context *zc, ModelInstance *model) {
  auto *store = static_cast<LinearStore *>(allocModelRecord(sizeof(LinearStore)));
  if (store == nullptr) return nullptr;
  store->objHasLinear = static_cast<int32_t *>(allocModelRecord(sizeof(int32_t)));
  if (store->objHasLinear == nullptr) {
    std::free(store);
    return nullptr;
  }
  store->context = zc;
  store->model = model;
  // The model is linked only after both allocations succeed, so a failure leaves model->linear as
  // it was.
  model->linear = store;
  return store;
}

// The con and rsd views are not freed, because those arrays belong to the model's lists. The
// exception is conRowStarts, which the store builds for itself.
void freeLinearStore(LinearStore *store) {
  if (store == nullptr) return;
  freeDoubles(&store->objCoefs);
  freeInts(&store->objVars);
  std::free(store->objHasLinear);
  freeInts(&store->objDeleteVars);
  freeInt64s(&store->conRowStarts);
  freeInts(&store->conHasLinear);
  freeInts(&store->conDeleteCons);
  freeInts(&store->conDeleteVars);
  std::free(store);
}

void growLinearConstraintFlags(ModelGrowth &g, LinearStore *store, int32_t k) {
  // This relies on app_m still being the old count: with app_m = 4 and k = 2, flags 4 and 5 are
  // set to 0.
  const int64_t m = store->context->app_m;
  g.extend(&store->conHasLinear, m, m + k, 0);
}

void appendLinearObjTerms(LinearStore *store, int64_t count, const int32_t *vars,
                          const double *coefs) {
  ZV_context *zc = store->context;
  const int64_t n = store->nObjTerms;
  ModelGrowth g(zc);
  g.grow(&store->objVars, n, n + count);
  g.grow(&store->objCoefs, n, n + count);
  g.commit();
  for (int64_t k = 0; k < count; ++k) {
    store->objVars[n + k] = vars[k];
    store->objCoefs[n + k] = coefs[k];
  }
  store->nObjTerms = n + count;
  store->model->objLinearAdded = 1;
  // Type -1 means no type yet; a type that is already set is not lowered to linear.
  if (zc->objType == -1) zc->objType = 1;
}

void appendLinearConTerms(LinearStore *store, int64_t count, const int32_t *cons,
                          const int32_t *vars, const double *coefs) {
  ZV_context *zc = store->context;
  ModelInstance *m = store->model;
  // New entries go after everything in the shared list, so the offset is nCJacNnz and not
  // nConTerms, which counts the linear entries alone.
  const int64_t n = m->nCJacNnz;
  ModelGrowth g(zc);
  growJacobianRoom(g, m, n + count);
  g.commit();
  reopenJacobianPattern(zc, m);  // in the room made: allocates nothing
  for (int64_t k = 0; k < count; ++k) {
    m->naCJacRows[n + k] = cons[k];
    m->naCJacCols[n + k] = vars[k];
    m->daCJacVals[n + k] = coefs[k];
    m->naCJacTypes[n + k] = TERM_LINEAR;
    store->conHasLinear[cons[k]] = 1;
    if (zc->app_cType[cons[k]] == -1) zc->app_cType[cons[k]] = 1;
  }
  m->nCJacNnz = n + count;
  store->nConTerms += count;
  m->conLinearAdded = 1;
}

void appendLinearRsdTerms(LinearStore *store, int64_t count, const int32_t *rsds,
                          const int32_t *vars, const double *coefs) {
  ZV_context *zc = store->context;
  ModelInstance *m = store->model;
  const int64_t n = m->nRJacNnz;
  ModelGrowth g(zc);
  growResidualRoom(g, m, n + count);
  g.commit();
  for (int64_t k = 0; k < count; ++k) {
    m->naRJacRows[n + k] = rsds[k];
    m->naRJacCols[n + k] = vars[k];
    m->daRJacVals[n + k] = coefs[k];
    m->naRJacTypes[n + k] = TERM_LINEAR;
    // The residual types may not exist, hence the NULL test before the lookup.
    if (zc->rsd_type != nullptr && zc->rsd_type[rsds[k]] == -1) zc->rsd_type[rsds[k]] = 1;
  }
  m->nRJacNnz = n + count;
  store->nRsdTerms += count;
}

// The terms stay in place and still count in evaluations until applyLinearObjDeletes runs. Naming
// a variable twice does no harm, since it is merely marked twice there.
void recordLinearObjDeletes(LinearStore *store, int64_t count, const int32_t *vars) {
  const int64_t n = store->nObjDeletes;
  ModelGrowth g(store->context);
  g.grow(&store->objDeleteVars, n, n + count);
  g.commit();
  std::copy(vars, vars + count, store->objDeleteVars + n);
  store->nObjDeletes = n + count;
}

void recordLinearConDeletes(LinearStore *store, int64_t count, const int32_t *cons,
                            const int32_t *vars) {
  const int64_t n = store->nConDeletes;
  ModelGrowth g(store->context);
  g.grow(&store->conDeleteCons, n, n + count);
  g.grow(&store->conDeleteVars, n, n + count);
  g.commit();
  std::copy(cons, cons + count, store->conDeleteCons + n);
  std::copy(vars, vars + count, store->conDeleteVars + n);
  store->nConDeletes = n + count;
}

void finalizeLinearStore(LinearStore *store) {
  ZV_context *zc = store->context;
  ModelInstance *m = store->model;
  store->conCols = m->naCJacCols;
  store->conRows = m->naCJacRows;
  store->conCoefs = m->daCJacVals;
  // Without deletions the views are all that is needed, and the conHasLinear flags kept by the
  // appends still hold.
  if (store->nConDeletes == 0) return;

  // Deletion pairs in (constraint, variable) order, walked together with the
  // linear terms of the last solve, which are in the same order.
  const int64_t nDel = store->nConDeletes;
  std::pair<int32_t, int32_t> *pairs = nullptr;
  {
    void *raw = nullptr;
    allocBytes(zc, &raw, sizeof(*pairs) * static_cast<uint64_t>(nDel));
    pairs = static_cast<std::pair<int32_t, int32_t> *>(raw);
  }
  for (int64_t d = 0; d < nDel; ++d) pairs[d] = {store->conDeleteCons[d], store->conDeleteVars[d]};
  std::sort(pairs, pairs + nDel);

  // The flags are rebuilt from the surviving entries, since a constraint may lose one linear term
  // and keep another.
  for (int32_t i = 0; i < zc->app_m; ++i) store->conHasLinear[i] = 0;
  int64_t removed = 0;
  int64_t d = 0;
  const int64_t nAtSolve = store->nConTermsAtSolve;
  for (int64_t k = 0; k < m->nCJacNnz; ++k) {
    const std::pair<int32_t, int32_t> entry{m->naCJacRows[k], m->naCJacCols[k]};
    // Only terms from the last solve can be deleted, so a pair deleted and then added again keeps
    // its new entry. Because d stays put on a match, repeated entries of one pair all go, and
    // repeated deletion pairs are passed over by the loop.
    if (k < nAtSolve) {
      while (d < nDel && pairs[d] < entry) ++d;
      if (d < nDel && pairs[d] == entry) {
        ++removed;
        continue;
      }
    }
    // Survivors close the gaps in order. With entries (0,1), (0,3), (2,0) and a deletion of (0,3),
    // the first stays at 0, the second is dropped and the third moves from 2 to 1.
    moveJacobianEntry(m, k, k - removed);
    if (m->naCJacTypes[k - removed] == TERM_LINEAR) store->conHasLinear[entry.first] = 1;
  }
  std::free(pairs);
  if (removed > 0) shiftCallbackJacPositions(m, removed);
  store->nConTerms -= removed;
  m->nCJacNnz -= removed;
  growJacobianList(zc, m, m->nCJacNnz);
  // The views are taken again because they would dangle if growJacobianList moved the arrays.
  store->conCols = m->naCJacCols;
  store->conRows = m->naCJacRows;
  store->conCoefs = m->daCJacVals;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    // Undoes the step from -1 to 1 made by appendLinearConTerms once a constraint has no linear
    // term left; other types are kept.
    if (zc->app_cType[i] == 1 && store->conHasLinear[i] == 0) zc->app_cType[i] = -1;
  }
  freeInts(&store->conDeleteCons);
  freeInts(&store->conDeleteVars);
  store->nConDeletes = 0;
}

void applyLinearObjDeletes(LinearStore *store) {
  ZV_context *zc = store->context;
  if (store->nObjDeletes > 0) {
    int32_t *marked = nullptr;
    allocInts(zc, &marked, static_cast<uint64_t>(zc->app_n));
    // One mark per variable makes each lookup direct, whatever the order of the deletions. Nothing
    // clears the marks here, so allocInts has to deliver zeros.
    for (int64_t d = 0; d < store->nObjDeletes; ++d) marked[store->objDeleteVars[d]] = 1;
    int64_t kept = 0;
    for (int64_t k = 0; k < store->nObjTerms; ++k) {
      // Terms added since the solve escape the marks. With solved variables 4, 7, 9, a deletion of
      // 7 and a later new term on 7, the list becomes 4, 9, 7.
      if (k < store->nObjTermsAtSolve && marked[store->objVars[k]] != 0) continue;
      store->objVars[kept] = store->objVars[k];
      store->objCoefs[kept] = store->objCoefs[k];
      ++kept;
    }
    freeInts(&marked);
    store->nObjTerms = kept;
    freeInts(&store->objDeleteVars);
    store->nObjDeletes = 0;
  }
  *store->objHasLinear = store->nObjTerms > 0 ? 1 : 0;
}

void buildLinearRowStarts(ZV_context *zc, LinearStore *store) {
  // Needs the conRows view and the nConTerms left by finalizeLinearStore, so it has to run after
  // it.
  buildRowStarts(zc, &store->conRowStarts, zc->app_m, store->nConTerms, store->conRows);
}

// Must follow the two steps that apply deletions, because whatever is still pending here is
// discarded unapplied.
void commitLinearStore(LinearStore *store) {
  store->nObjTermsAtSolve = store->nObjTerms;
  store->nConTermsAtSolve = store->nConTerms;
  freeInts(&store->objDeleteVars);
  store->nObjDeletes = 0;
  freeInts(&store->conDeleteCons);
  freeInts(&store->conDeleteVars);
  store->nConDeletes = 0;
}

void evalLinearFC(const LinearStore *store, const double *x, double *f, double *c) {
  for (int64_t k = 0; k < store->nObjTerms; ++k) *f += store->objCoefs[k] * x[store->objVars[k]];
  // Reads the first nConTerms entries of the shared list, so the linear terms have to stand ahead
  // of the other kinds there.
  for (int64_t k = 0; k < store->nConTerms; ++k) {
    c[store->conRows[k]] += store->conCoefs[k] * x[store->conCols[k]];
  }
}

void evalLinearGA(const LinearStore *store, double *objGrad, double *jac) {
  for (int64_t k = 0; k < store->nObjTerms; ++k) objGrad[store->objVars[k]] += store->objCoefs[k];
  // conPositions gives each term its slot in jac. Terms that share a slot add up, and the caller
  // clears the array beforehand if it wants the linear part alone.
  for (int64_t k = 0; k < store->nConTerms; ++k) jac[store->conPositions[k]] += store->conCoefs[k];
}

void evalLinearRsd(const LinearStore *store, const double *x, double *r) {
  // The rsd views are not set by the functions here and must be in place before either residual
  // evaluation when nRsdTerms is above 0.
  for (int64_t k = 0; k < store->nRsdTerms; ++k) {
    r[store->rsdRows[k]] += store->rsdCoefs[k] * x[store->rsdCols[k]];
  }
}

void evalLinearRsdJac(const LinearStore *store, double *rsdJac) {
  for (int64_t k = 0; k < store->nRsdTerms; ++k) rsdJac[store->rsdPositions[k]] += store->rsdCoefs[k];
}

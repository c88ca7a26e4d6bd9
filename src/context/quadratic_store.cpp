/*
 * Keeps the quadratic terms of a model inside its shared Hessian and Jacobian lists and evaluates
 * them. Terms are appended at once, while deletions are only recorded and take effect when the
 * Hessian list is next finalised. The gradient pattern is then rebuilt from the per-constraint
 * term ranges, its row starts are built, and the commit sets the baseline that later deletions
 * refer to. The evaluations read the finished lists through the store's views and add to the
 * caller's arrays, so they must run after that sequence.
 */
#include "context/quadratic_store.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <tuple>

#include "context/alloc.h"
#include "context/linear_store.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "context/scratch_array.h"
#include "eval/eval_callback.h"

namespace {

// t[i] += h * v[j] and, off the diagonal, t[j] += h * v[i] over terms [begin, end).
void symProductAdd(const QuadraticStore *s, int64_t begin, int64_t end, const double *v, double *t) {
  // Each term stands for two symmetric entries of H, or one on the diagonal. For 3 * x0 * x1 and v
  // = (1, 2), t[0] gains 3 * 2 = 6 and t[1] gains 3 * 1 = 3. Without the i != j test a diagonal
  // term would count twice.
  for (int64_t k = begin; k < end; ++k) {
    const int32_t i = s->vars1[k];
    const int32_t j = s->vars2[k];
    t[i] += s->coefs[k] * v[j];
    if (i != j) t[j] += s->coefs[k] * v[i];
  }
}

// A zero-filled work vector of the context's variable count.
double *workVector(const QuadraticStore *s) {
  // The extra element keeps the request above zero bytes when there are no variables. The caller
  // releases the vector with freeDoubles.
  double *t = nullptr;
  allocDoubles(s->context, &t, static_cast<uint64_t>(s->context->app_n) + 1);
  return t;
}

// For each constraint with terms: t := H_i * v restricted to the constraint's
// quadratic-gradient variables, then visit(e, t) for each of its entries e.
template <typename Visit>
void forEachConstraintProduct(const QuadraticStore *s, const double *v, double *t, Visit visit) {
  // One work vector serves all constraints. Just the entries that constraint i uses are reset, so
  // the cost follows its number of terms and not the variable count. This relies on the Jacobian
  // pattern listing each variable of the constraint's terms; a missing one would keep a stale
  // value in t and lose its gradient.
  const int32_t m = s->context->app_m;
  for (int32_t i = 0; i < m; ++i) {
    const int64_t begin = s->conStarts[i];
    const int64_t end = s->conStarts[i + 1];
    if (begin == end) continue;
    // Clears what the objective or an earlier constraint left in these positions.
    for (int64_t e = s->jacRowStarts[i]; e < s->jacRowStarts[i + 1]; ++e) t[s->jacCols[e]] = 0.0;
    symProductAdd(s, begin, end, v, t);
    for (int64_t e = s->jacRowStarts[i]; e < s->jacRowStarts[i + 1]; ++e) visit(i, e, t);
  }
}

}  // namespace

// The store is linked into the model as the last step, so a failed allocation leaves
// model->quadratic as it was. conStarts begins with one entry, the length m + 1 for no
// constraints.
QuadraticStore *newQuadraticStore(ZV_context *zc, ModelInstance *model) {
  auto *store = static_cast<QuadraticStore *>(allocModelRecord(sizeof(QuadraticStore)));
  if (store == nullptr) return nullptr;
  store->objRange = static_cast<int64_t *>(allocModelRecord(2 * sizeof(int64_t)));
  store->conStarts = static_cast<int64_t *>(allocModelRecord(sizeof(int64_t)));
  if (store->objRange == nullptr || store->conStarts == nullptr) {
    // Either allocation may have failed; freeing NULL does nothing, so one path covers both cases.
    std::free(store->objRange);
    std::free(store->conStarts);
    std::free(store);
    return nullptr;
  }
  store->context = zc;
  store->model = model;
  model->quadratic = store;
  return store;
}

// Frees the arrays the store owns. coefs, vars1, jacCols and the other views belong to the model's
// lists and must not be freed here.
void freeQuadraticStore(QuadraticStore *store) {
  if (store == nullptr) return;
  std::free(store->objRange);
  std::free(store->conStarts);
  freeInt64s(&store->jacRowStarts);
  freeInts(&store->deleteVars1);
  freeInts(&store->deleteVars2);
  freeInts(&store->deleteCons);
  std::free(store);
}

// The new entries take the last start, which makes the ranges of the new constraints empty. With
// starts {0, 2, 5} and k = 2 the result is {0, 2, 5, 5, 5}.
void growQuadraticConstraintRanges(ModelGrowth &g, QuadraticStore *store, int32_t k) {
  const int64_t m = store->context->app_m;
  g.extend(&store->conStarts, m + 1, m + k + 1, store->conStarts[m]);
}

// Adds the terms at the end of the Hessian list. Room for them is made before the first write, so
// running out of memory there leaves terms, counts and types unchanged. Equal terms aren't merged
// here; each becomes an entry of its own.
void appendQuadraticTerms(QuadraticStore *store, int64_t count, const int32_t *cons,
                          const int32_t *vars1, const int32_t *vars2, const double *coefs) {
  ZV_context *zc = store->context;
  ModelInstance *m = store->model;
  const int64_t n = m->nHessNnz;
  ModelGrowth g(zc);
  growHessianRoom(g, m, n + count);
  g.commit();
  reopenHessianPattern(zc, m);  // in the room made: allocates nothing
  for (int64_t k = 0; k < count; ++k) {
    // Ordering the pair makes x3 * x1 and x1 * x3 the same entry, which the exact comparison with
    // deletion triples depends on.
    const int32_t i = std::min(vars1[k], vars2[k]);
    const int32_t j = std::max(vars1[k], vars2[k]);
    m->naHessRows[n + k] = i;
    m->naHessCols[n + k] = j;
    // H is the matrix of second derivatives: 4 * x0 * x0 is stored as 8, while 4 * x0 * x1 stays
    // 4.
    m->daHessVals[n + k] = i == j ? 2.0 * coefs[k] : coefs[k];
    const int32_t con = cons != nullptr ? cons[k] : -1;
    m->naHessObjConIndex[n + k] = con;
    m->naHessTypes[n + k] = TERM_QUADRATIC;
    if (con < 0) {
      ++store->nObjTerms;
      m->objQuadraticAdded = 1;
      // Raises the type from -1 or 1 to 2 and leaves other types alone. The constraint branch does
      // the same.
      if (zc->objType == -1 || zc->objType == 1) zc->objType = 2;
    } else {
      ++store->nConTerms;
      m->conQuadraticAdded = 1;
      int32_t &type = zc->app_cType[con];
      if (type == -1 || type == 1) type = 2;
    }
  }
  m->nHessNnz = n + count;
  store->nTerms += count;
}

// Removes nothing yet. The triples are stored in the same normal form as the terms, -1 for the
// objective, and pile up over several calls until applyQuadraticDeletions or commitQuadraticStore
// drops them.
void recordQuadraticDeletes(QuadraticStore *store, int64_t count, const int32_t *cons,
                            const int32_t *vars1, const int32_t *vars2) {
  const int64_t n = store->nDeletes;
  ModelGrowth g(store->context);
  g.grow(&store->deleteCons, n, n + count);
  g.grow(&store->deleteVars1, n, n + count);
  g.grow(&store->deleteVars2, n, n + count);
  g.commit();
  for (int64_t k = 0; k < count; ++k) {
    store->deleteCons[n + k] = cons != nullptr ? cons[k] : -1;
    store->deleteVars1[n + k] = std::min(vars1[k], vars2[k]);
    store->deleteVars2[n + k] = std::max(vars1[k], vars2[k]);
  }
  store->nDeletes = n + count;
}

// Merges the sorted deletions with the sorted terms in one pass and closes the gaps in place. A
// triple that matches no term is passed over without a message. One triple removes all equal
// terms, since d doesn't advance on a match.
void applyQuadraticDeletions(ZV_context *zc) {
  ModelInstance *m = zc->model;
  QuadraticStore *s = m->quadratic;
  if (s->nDeletes == 0 && s->deleteAllObj == 0) return;

  // Deletion triples in (objective or constraint, first, second variable)
  // order, walked together with the terms of the last solve (same order).
  using Triple = std::tuple<int32_t, int32_t, int32_t>;
  Triple *triples = nullptr;
  {
    void *raw = nullptr;
    // One element more than needed, as nDeletes is 0 when just deleteAllObj is set.
    allocBytes(zc, &raw, sizeof(Triple) * (static_cast<uint64_t>(s->nDeletes) + 1));
    triples = static_cast<Triple *>(raw);
  }
  for (int64_t d = 0; d < s->nDeletes; ++d) {
    triples[d] = Triple{s->deleteCons[d], s->deleteVars1[d], s->deleteVars2[d]};
  }
  std::sort(triples, triples + s->nDeletes);

  int64_t removedObj = 0;
  int64_t removedCon = 0;
  int64_t d = 0;
  for (int64_t k = 0; k < m->nHessNnz; ++k) {
    const int32_t con = m->naHessObjConIndex[k];
    // Terms added after the last solve are exempt: deleting a term and then adding it again keeps
    // the new one. They also needn't be in sorted order for this reason.
    if (k < s->nTermsAtSolve) {
      const Triple entry{con, m->naHessRows[k], m->naHessCols[k]};
      while (d < s->nDeletes && triples[d] < entry) ++d;
      const bool listed = d < s->nDeletes && triples[d] == entry;
      if (listed || (con < 0 && s->deleteAllObj != 0)) {
        ++(con < 0 ? removedObj : removedCon);
        continue;
      }
    }
    // Entries move down by the number removed so far: with two removed, entry 5 goes to 3. The
    // target is never above k, so no unread entry is overwritten.
    moveHessianEntry(m, k, k - removedObj - removedCon);
  }
  std::free(triples);
  const int64_t removed = removedObj + removedCon;
  if (removed > 0) shiftCallbackHessPositions(m, removed);
  s->nTerms -= removed;
  s->nObjTerms -= removedObj;
  s->nConTerms -= removedCon;
  m->nHessNnz -= removed;
  growHessianList(zc, m, m->nHessNnz);
  freeInts(&s->deleteCons);
  freeInts(&s->deleteVars1);
  freeInts(&s->deleteVars2);
  s->nDeletes = 0;
  s->deleteAllObj = 0;
  // With no quadratic term left, an objective of type 2 falls back to 1 if it has linear terms and
  // to -1 if not.
  if (s->nObjTerms == 0) {
    m->objQuadraticAdded = 0;
    if (zc->objType == 2) zc->objType = m->linear->nObjTerms > 0 ? 1 : -1;
  }
}

// Needs conStarts and the views of the finalised Hessian list, since the pattern is derived from
// the terms. Old entries are dropped before the test for constraint terms, so deleting the last
// such term also clears its pattern.
void addQuadraticJacobianPattern(QuadraticStore *s) {
  ZV_context *zc = s->context;
  ModelInstance *m = s->model;
  // Drop the entries of an earlier build; the rest keeps its order.
  int64_t removed = 0;
  for (int64_t k = 0; k < m->nCJacNnz; ++k) {
    if (m->naCJacTypes[k] == TERM_QUADRATIC) {
      ++removed;
      continue;
    }
    moveJacobianEntry(m, k, k - removed);
  }
  if (removed > 0) {
    shiftCallbackJacPositions(m, removed);
    m->nCJacNnz -= removed;
    growJacobianList(zc, m, m->nCJacNnz);
  }
  s->nJacEntries = 0;
  if (s->nConTerms == 0) return;

  // visit(i, v) for each distinct variable v of constraint i's terms, in
  // term order (first, then second variable of each term).
  // Scoped: the growth below may run out of memory.
  const Scratch<int32_t> marked(zc, zc->app_n);
  // Marks the variables of a constraint, then visits and unmarks each at its first occurrence.
  // Terms x0 * x1 and x1 * x2 give 0, 1, 2. All marks are zero again before the next constraint,
  // so the array needs no reset.
  auto forEachVariable = [&](auto visit) {
    for (int32_t i = 0; i < zc->app_m; ++i) {
      for (int64_t k = s->conStarts[i]; k < s->conStarts[i + 1]; ++k) marked[s->vars1[k]] = marked[s->vars2[k]] = 1;
      for (int64_t k = s->conStarts[i]; k < s->conStarts[i + 1]; ++k) {
        for (int32_t v : {s->vars1[k], s->vars2[k]}) {
          if (marked[v] == 0) continue;
          marked[v] = 0;
          visit(i, v);
        }
      }
    }
  };
  // The same walk runs twice, first to count and then to fill, so the list grows once to its exact
  // size.
  int64_t total = 0;
  forEachVariable([&](int32_t, int32_t) { ++total; });
  int64_t next = m->nCJacNnz;
  growJacobianList(zc, m, next + total);
  forEachVariable([&](int32_t i, int32_t v) {
    m->naCJacRows[next] = i;
    m->naCJacCols[next] = v;
    // A placeholder: evalQuadraticGA computes the values at each point and adds them to the
    // caller's array.
    m->daCJacVals[next] = 0.0;
    m->naCJacTypes[next] = TERM_QUADRATIC;
    ++next;
  });
  s->nJacEntries = total;
  m->nCJacNnz = next;
}

// Uses nJacEntries and the jacRows view, so the pattern must have been rebuilt first.
void buildQuadraticJacobianRowStarts(ZV_context *zc, QuadraticStore *s) {
  buildRowStarts(zc, &s->jacRowStarts, zc->app_m, s->nJacEntries, s->jacRows);
}

// From here on the present terms count as those of the last solve, which makes them subject to
// later deletions.
void commitQuadraticStore(QuadraticStore *s) {
  s->nTermsAtSolve = s->nTerms;
  s->nJacEntriesAtSolve = s->nJacEntries;
  freeInts(&s->deleteCons);
  freeInts(&s->deleteVars1);
  freeInts(&s->deleteVars2);
  s->nDeletes = 0;
  s->deleteAllObj = 0;
}

void evalQuadraticFC(const QuadraticStore *s, const double *x, double *f, double *c) {
  if (s->nTerms == 0) return;
  auto product = [&](int64_t k) {
    const int32_t i = s->vars1[k];
    const int32_t j = s->vars2[k];
    // Halves the doubled diagonal again: 4 * x0 * x0 is stored as 8, so at x0 = 3 it gives 0.5 * 8
    // * 9 = 36.
    const double w = i == j ? 0.5 * s->coefs[k] : s->coefs[k];
    return w * x[i] * x[j];
  };
  for (int64_t k = s->objRange[0]; k < s->objRange[1]; ++k) *f += product(k);
  for (int32_t i = 0; i < s->context->app_m; ++i) {
    for (int64_t k = s->conStarts[i]; k < s->conStarts[i + 1]; ++k) c[i] += product(k);
  }
}

// The gradient of 0.5 x'Hx is Hx, so the stored values are used without the factor 0.5. The
// objective's product may stay in t, because each constraint clears its own entries first.
void evalQuadraticGA(const QuadraticStore *s, const double *x, double *objGrad, double *jac) {
  if (s->nTerms == 0) return;
  double *t = workVector(s);
  symProductAdd(s, s->objRange[0], s->objRange[1], x, t);
  for (int32_t j = 0; j < s->context->app_n; ++j) objGrad[j] += t[j];
  forEachConstraintProduct(s, x, t, [&](int32_t, int64_t e, const double *tv) {
    jac[s->jacPositions[e]] += tv[s->jacCols[e]];
  });
  freeDoubles(&t);
}

// Adds the Hessian itself or its product with v. The objective enters with weight 1 and constraint
// i with lambda[i]; the two NO_F types leave the objective out. Other types add nothing.
void evalQuadraticH(const QuadraticStore *s, int32_t type, const double *lambda, const double *v,
                    double *hess, double *hv) {
  if (s->nTerms == 0) return;
  const bool withObjective = type == EVALH || type == EVALHV;
  if (type == EVALH || type == EVALH_NO_F) {
    if (withObjective) {
      for (int64_t k = s->objRange[0]; k < s->objRange[1]; ++k) hess[s->positions[k]] += s->coefs[k];
    }
    for (int32_t i = 0; i < s->context->app_m; ++i) {
      for (int64_t k = s->conStarts[i]; k < s->conStarts[i + 1]; ++k) {
        hess[s->positions[k]] += lambda[i] * s->coefs[k];
      }
    }
    return;
  }
  if (type != EVALHV && type != EVALHV_NO_F) return;
  double *t = workVector(s);
  if (withObjective) {
    symProductAdd(s, s->objRange[0], s->objRange[1], v, t);
    for (int32_t j = 0; j < s->context->app_n; ++j) hv[j] += t[j];
  }
  forEachConstraintProduct(s, v, t, [&](int32_t i, int64_t e, const double *tv) {
    hv[s->jacCols[e]] += lambda[i] * tv[s->jacCols[e]];
  });
  freeDoubles(&t);
}

/*
 * Stores linear terms as parallel arrays, one entry per term, and adds their contribution to
 * function values and derivatives that the caller has already set. A list is sized first, then
 * filled by its user, then read by the two evaluation routines, which change nothing in it. The
 * context's record wraps one such list with an objective constant, and cloning gives each context
 * a record of its own. The optional dense array is separate from the term count: resizing leaves
 * it alone, while freeing releases it.
 */
#include "presolve/problem/presolve_linear_terms.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/array_copy.h"

namespace {

// An empty list still asks for one entry per array.
uint64_t entries(int64_t n) { return static_cast<uint64_t>(std::max<int64_t>(n, 1)); }

}  // namespace

void initLinearTerms(ZV_context * /*zc*/, LinearTermList *list) { *list = LinearTermList{}; }

void resizeLinearTerms(ZV_context *zc, LinearTermList *list, int64_t n) {
  list->count = n;
  allocDoubles(zc, &list->values, entries(n));
  allocInts(zc, &list->varIndex, entries(n));
  allocInts(zc, &list->conIndex, entries(n));
  allocInt64s(zc, &list->position, entries(n));
}

// Goes through the same allocation calls on the existing pointers, so it relies on them keeping
// the earlier entries. A count of 5 with k = 3 becomes 8.
void growLinearTerms(ZV_context *zc, LinearTermList *list, int64_t k) {
  if (k > 0) resizeLinearTerms(zc, list, list->count + k);
}

void freeLinearTerms(LinearTermList *list) {
  if (list == nullptr) return;
  freeDoubles(&list->values);
  freeInts(&list->varIndex);
  freeInts(&list->conIndex);
  freeInt64s(&list->position);
  freeDoubles(&list->dense);
  list->count = 0;
}

// Overwrites the context's pointer without freeing an earlier record, so a caller replacing one
// must free it first.
PresolveLinearTerms *newPresolveLinearTerms(ZV_context *zc) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(PresolveLinearTerms));
  zc->presolveLinearTerms = static_cast<PresolveLinearTerms *>(block);
  return zc->presolveLinearTerms;
}

void freePresolveLinearTerms(PresolveLinearTerms **terms) {
  if (*terms == nullptr) return;
  // The arrays are reachable only through the record, so they go before it.
  freeLinearTerms(&(*terms)->terms);
  void *block = *terms;
  freeBytes(&block);
  *terms = nullptr;
}

void copyPresolveLinearTerms(ZV_context *source, ZV_context *clone) {
  const PresolveLinearTerms *from = source->presolveLinearTerms;
  if (from == nullptr) return;
  // The clone's pointer must be null or its own by now; if it were still shared with the source,
  // this would free the record being copied.
  freePresolveLinearTerms(&clone->presolveLinearTerms);
  PresolveLinearTerms *to = newPresolveLinearTerms(clone);
  to->objConstant = from->objConstant;
  const LinearTermList &a = from->terms;
  LinearTermList &b = to->terms;
  b.count = a.count;
  copyArray(clone, &b.values, a.values, a.count);
  copyArray(clone, &b.varIndex, a.varIndex, a.count);
  copyArray(clone, &b.conIndex, a.conIndex, a.count);
  copyArray(clone, &b.position, a.position, a.count);
  // Indexed by variable, hence pre_n entries instead of count.
  copyArray(clone, &b.dense, a.dense, source->pre_n);
}

int evalLinearTerms(ZV_context * /*zc*/, const LinearTermList *list, int32_t n, const double *x, double *obj,
                    double *c) {
  if (list->dense != nullptr) {
    for (int32_t j = 0; j < n; ++j) *obj += list->dense[j] * x[j];
  }
  // Terms that share a constraint add up; objConstant is not part of this sum.
  for (int64_t k = 0; k < list->count; ++k) c[list->conIndex[k]] += list->values[k] * x[list->varIndex[k]];
  return 0;
}

int addLinearTermsGradient(ZV_context * /*zc*/, const LinearTermList *list, int32_t n, const double * /*x*/,
                           double *grad, double *jac) {
  if (list->dense != nullptr) {
    for (int32_t j = 0; j < n; ++j) grad[j] += list->dense[j];
  }
  for (int64_t k = 0; k < list->count; ++k) {
    // A negative position marks a term without a Jacobian slot: it is skipped here but still
    // counts in evalLinearTerms.
    if (list->position[k] >= 0) jac[list->position[k]] += list->values[k];
  }
  return 0;
}

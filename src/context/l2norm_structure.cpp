/*
 * Stores Euclidean norms of affine expressions and adds their values to constraints. A structure
 * starts empty with con at -1, is filled in by its user, and takes part in evalL2NormFC once con
 * names a constraint. One scratch vector, sized for the largest dim, serves all terms of an
 * evaluation.
 */
#include "context/l2norm_structure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "linalg/blas.h"

L2NormStructure *newL2NormStructure(ZV_context *zc, ModelInstance *model, int32_t dim, int64_t nnz) {
  auto *term = static_cast<L2NormStructure *>(allocModelRecord(sizeof(L2NormStructure)));
  if (term == nullptr) return nullptr;
  term->context = zc;
  term->model = model;
  // The zero of a cleared record would name constraint 0, so the incomplete mark is set
  // explicitly.
  term->con = -1;
  // At least one element is requested, so that an empty term cannot get a NULL that reads as a
  // failed allocation.
  const auto n = static_cast<size_t>(std::max<int64_t>(nnz, 1));
  term->rowIndex = static_cast<int32_t *>(allocModelRecord(sizeof(int32_t) * n));
  term->varIndex = static_cast<int32_t *>(allocModelRecord(sizeof(int32_t) * n));
  term->coefs = static_cast<double *>(allocModelRecord(sizeof(double) * n));
  term->constants = static_cast<double *>(allocModelRecord(sizeof(double) * static_cast<size_t>(std::max(dim, 1))));
  if (term->rowIndex == nullptr || term->varIndex == nullptr || term->coefs == nullptr || term->constants == nullptr) {
    freeL2NormStructure(term);
    return nullptr;
  }
  return term;
}

void freeL2NormStructure(L2NormStructure *term) {
  if (term == nullptr) return;
  freeInts(&term->rowIndex);
  freeInts(&term->varIndex);
  freeDoubles(&term->coefs);
  freeDoubles(&term->constants);
  std::free(term);
}

void evalL2NormFC(ZV_context *zc, int32_t count, L2NormStructure *const *terms, const double *x, double *c) {
  if (count <= 0) return;
  int32_t maxDim = 1;
  for (int32_t i = 0; i < count; ++i) maxDim = std::max(maxDim, terms[i]->dim);
  double *t = nullptr;
  allocDoubles(zc, &t, static_cast<uint64_t>(maxDim));
  for (int32_t i = 0; i < count; ++i) {
    const L2NormStructure *term = terms[i];
    if (term->con < 0) continue;  // left incomplete by a failed call
    std::copy(term->constants, term->constants + term->dim, t);
    for (int64_t k = 0; k < term->nnz; ++k) t[term->rowIndex[k]] += term->coefs[k] * x[term->varIndex[k]];
    // With b = (3, 0) and A x = (0, 4), t is (3, 4) and 5 is added to the constraint.
    c[term->con] += std::sqrt(blasDdot(zc, term->dim, t, 1, t, 1));
  }
  freeDoubles(&t);
}

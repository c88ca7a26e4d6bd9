// Lists of linear terms added to function values and derivatives apart from
// the evaluations: the linear terms of the presolved problem (positions in
// pre_jac, objective coefficients per presolved variable) and the constant
// coefficients found in callback derivatives (application indices).
#pragma once

#include <cstdint>

#include "context/context.h"

struct LinearTermList {
  int64_t count;
  double *values;
  int32_t *varIndex;
  int32_t *conIndex;
  int64_t *position;  // place of the term in the Jacobian values it is added to
  double *dense;      // linear objective coefficient per variable, or NULL
};

struct PresolveLinearTerms {
  double objConstant;
  LinearTermList terms;
};

// All fields zero or NULL.
void initLinearTerms(ZV_context *zc, LinearTermList *list);
// count := n with the four term arrays sized for n entries.
void resizeLinearTerms(ZV_context *zc, LinearTermList *list, int64_t n);
// k more entries at the end (nothing for k <= 0).
void growLinearTerms(ZV_context *zc, LinearTermList *list, int64_t k);
// Frees the term arrays and dense; count 0. NULL does nothing.
void freeLinearTerms(LinearTermList *list);

// A new empty record, also stored as the context's presolveLinearTerms.
PresolveLinearTerms *newPresolveLinearTerms(ZV_context *zc);
// Frees the record and its arrays and sets *terms to NULL; NULL does nothing.
void freePresolveLinearTerms(PresolveLinearTerms **terms);
// The clone gets its own copy of the source's record (nothing without one):
// dense with the source's pre_n entries, the term arrays with count entries.
void copyPresolveLinearTerms(ZV_context *source, ZV_context *clone);

// obj += dense . x over n variables (when dense exists), then
// c[conIndex[k]] += values[k] x[varIndex[k]]; returns 0.
int evalLinearTerms(ZV_context *zc, const LinearTermList *list, int32_t n, const double *x, double *obj,
                    double *c);
// grad[j] += dense[j] for j < n (when dense exists), then
// jac[position[k]] += values[k]; returns 0.
int addLinearTermsGradient(ZV_context *zc, const LinearTermList *list, int32_t n, const double *x, double *grad,
                           double *jac);

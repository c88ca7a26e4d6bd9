// Linear terms of the objective, the constraints and the residuals.
//
// Objective terms live in the store's own arrays; constraint and residual
// terms live in the model's Jacobian and residual lists, which the store
// views (con*, rsd*) while the lists are finalised. Deletions made after a
// solve are recorded and applied by the next finalisation.
#pragma once

#include <cstdint>

#include "context/context.h"

struct ModelInstance;
class ModelGrowth;

struct LinearStore {
  ZV_context *context;
  ModelInstance *model;
  int64_t nObjTerms;
  double *objCoefs;
  int32_t *objVars;
  int32_t *objHasLinear;
  int64_t nObjDeletes;
  int64_t nObjTermsAtSolve;
  int32_t *objDeleteVars;
  int64_t nConTerms;
  int64_t nConTermsAtSolve;
  double *conCoefs;         // view
  int32_t *conRows;         // view
  int64_t *conRowStarts;    // m + 1, built at each finalisation
  int32_t *conCols;         // view
  int64_t *conPositions;    // view
  int32_t *conHasLinear;
  int64_t nConDeletes;
  int32_t *conDeleteCons;
  int32_t *conDeleteVars;
  int64_t nRsdTerms;
  double *rsdCoefs;         // views of the residual list
  int32_t *rsdRows;
  int32_t *rsdCols;
  int64_t *rsdPositions;
};

// Creates an empty store in model->linear; NULL when memory is short.
LinearStore *newLinearStore(ZV_context *zc, ModelInstance *model);
void freeLinearStore(LinearStore *store);

// Make room for k constraints about to be appended (before app_m grows).
void growLinearConstraintFlags(ModelGrowth &g, LinearStore *store, int32_t k);

// Storage of terms; the callers have checked indices and values.
void appendLinearObjTerms(LinearStore *store, int64_t count, const int32_t *vars,
                          const double *coefs);
void appendLinearConTerms(LinearStore *store, int64_t count, const int32_t *cons,
                          const int32_t *vars, const double *coefs);
void appendLinearRsdTerms(LinearStore *store, int64_t count, const int32_t *rsds,
                          const int32_t *vars, const double *coefs);
// Deletions after a solve, applied by the next finalisation.
void recordLinearObjDeletes(LinearStore *store, int64_t count, const int32_t *vars);
void recordLinearConDeletes(LinearStore *store, int64_t count, const int32_t *cons,
                            const int32_t *vars);

// Applies the pending constraint-term deletions to the reopened Jacobian list.
void finalizeLinearStore(LinearStore *store);
// Applies the pending objective deletions among the terms present at the last solve.
void applyLinearObjDeletes(LinearStore *store);
void buildLinearRowStarts(ZV_context *zc, LinearStore *store);
// Baseline for the next solve: counts at solve, pending deletions dropped.
void commitLinearStore(LinearStore *store);

// Evaluations add the linear parts into the caller's arrays.
void evalLinearFC(const LinearStore *store, const double *x, double *f, double *c);
void evalLinearGA(const LinearStore *store, double *objGrad, double *jac);
void evalLinearRsd(const LinearStore *store, const double *x, double *r);
void evalLinearRsdJac(const LinearStore *store, double *rsdJac);

// Quadratic terms c * x_i * x_j of the objective and the constraints.
//
// A term is one entry of the model's Hessian list: first variable min(i, j),
// second max(i, j), value c off the diagonal and 2c on it, so the stored
// values are the upper triangle of H with f = 0.5 x'Hx. For the gradients of
// quadratic constraints the Jacobian list holds one tag-2 entry per
// constraint and variable of its terms. The store views both lists while
// they are finalised.
#pragma once

#include <cstdint>

#include "context/context.h"

struct ModelInstance;
class ModelGrowth;

struct QuadraticStore {
  ZV_context *context;
  ModelInstance *model;
  int64_t nTerms;
  int64_t nObjTerms;
  int64_t nConTerms;
  int64_t nTermsAtSolve;
  double *coefs;       // views of the Hessian list
  int32_t *cons;
  int32_t *vars1;
  int32_t *vars2;
  int64_t *positions;
  int64_t *objRange;   // [2]
  int64_t *conStarts;  // m + 1
  int64_t nJacEntries;
  int64_t nJacEntriesAtSolve;
  int64_t *jacRowStarts;  // m + 1
  int32_t *jacRows;       // views of the Jacobian list
  int32_t *jacCols;
  int64_t *jacPositions;
  int64_t nDeletes;
  int32_t *deleteVars1;
  int32_t *deleteVars2;
  int32_t *deleteCons;
  int32_t deleteAllObj;
};

// Creates an empty store in model->quadratic; NULL when memory is short.
QuadraticStore *newQuadraticStore(ZV_context *zc, ModelInstance *model);
void freeQuadraticStore(QuadraticStore *store);

// Make room for k constraints about to be appended (before app_m grows).
void growQuadraticConstraintRanges(ModelGrowth &g, QuadraticStore *store, int32_t k);

// Stores terms coef * x_i * x_j in normal form; con -1 (or cons NULL for
// all) is the objective. The callers have checked indices and values.
void appendQuadraticTerms(QuadraticStore *store, int64_t count, const int32_t *cons,
                          const int32_t *vars1, const int32_t *vars2, const double *coefs);
// Deletions after a solve, applied by the next finalisation; cons as above.
void recordQuadraticDeletes(QuadraticStore *store, int64_t count, const int32_t *cons,
                            const int32_t *vars1, const int32_t *vars2);

// Applies the pending deletions to the reopened Hessian list.
void applyQuadraticDeletions(ZV_context *zc);
// (Re)builds the quadratic-gradient entries of the Jacobian list.
void addQuadraticJacobianPattern(QuadraticStore *store);
void buildQuadraticJacobianRowStarts(ZV_context *zc, QuadraticStore *store);
// Baseline for the next solve.
void commitQuadraticStore(QuadraticStore *store);

// Evaluations add the quadratic parts into the caller's arrays.
void evalQuadraticFC(const QuadraticStore *store, const double *x, double *f, double *c);
void evalQuadraticGA(const QuadraticStore *store, const double *x, double *objGrad, double *jac);
// type: EVALH, EVALH_NO_F (into hess) or EVALHV, EVALHV_NO_F (v into hv).
void evalQuadraticH(const QuadraticStore *store, int32_t type, const double *lambda,
                    const double *v, double *hess, double *hv);

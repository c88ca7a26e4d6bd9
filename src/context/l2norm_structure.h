// One L2-norm term ||A x + b||_2 of a constraint, kept in the model instance.
#pragma once

#include <cstdint>

#include "context/context.h"

struct ModelInstance;

struct L2NormStructure {
  ZV_context *context;
  ModelInstance *model;
  int32_t dim;         // rows of A, length of b
  int64_t nnz;         // nonzeros of A
  int32_t con;         // constraint of the term; -1 until the term is complete
  int32_t *rowIndex;
  int32_t *varIndex;
  double *coefs;
  double *constants;
};

// An empty structure (con -1, dim and nnz 0) with room for nnz nonzeros and
// dim constants, all zero; NULL when memory is short.
L2NormStructure *newL2NormStructure(ZV_context *zc, ModelInstance *model, int32_t dim, int64_t nnz);
// Frees the arrays, then the structure; NULL does nothing.
void freeL2NormStructure(L2NormStructure *term);

// c[con] += ||A x + b||_2 for each of the `count` complete structures.
void evalL2NormFC(ZV_context *zc, int32_t count, L2NormStructure *const *terms, const double *x, double *c);

// The linear program a primal-dual LP run works on, the record the run keeps
// across its restart periods, and the layout of the primal vector: the n
// variables, then one slack per one-sided row (row order), then one per
// ranged row (row order); positions of free rows stay 0.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/problem/compressed_matrix.h"

// The LP: rows l <= a x <= u of kind conType (0 free, 1 lower only, 2 upper
// only, 3 ranged, 4 equality), variable bounds, objective gradient. rows is A
// by rows (m lines over n columns), cols its transpose (n lines over m rows).
struct PdlpLp {
  int32_t n;
  int32_t m;
  const CompressedMatrix *rows;
  const CompressedMatrix *cols;
  const double *xLower;
  const double *xUpper;
  const double *cLower;
  const double *cUpper;
  const int32_t *conType;
  const double *objGrad;
};

struct PdlpState {
  int32_t n;
  int32_t m;
  int32_t pointLen;  // n + rows that are not equalities
  int32_t multLen;   // m + n: row multipliers, then bound multipliers
  int32_t nSlack;    // slack entries in use: one-sided and ranged rows
  int32_t *slackRow;     // nSlack: the row of slack entry n + k
  double *slackSign;     // nSlack: +1 for an upper-only row, -1 otherwise
  double *rowScale;      // m
  double *colScale;      // n
  double *rowScaleInv;   // m
  double *colScaleInv;   // n
  double *slackRowScale;     // nSlack: rowScale of the slack's row
  double *slackRowScaleInv;  // nSlack
  double *rhs;           // m: right-hand side of the row's equation
  double *primalGrad;    // pointLen: primal gradient at the current point
  double *dualResid;     // m: dual residual of the last accepted trial
  double *axCache;       // m: A x at the current point
  int32_t scalingKind;
  int32_t stepRule;
  int32_t primalWeightUpdate;
  int32_t numMv;  // passes over the matrix
  int32_t isAvrg;
  double optGap;
  double nu;
  double pweight;
};

// The matrices of the LP from nnz triplets (any order, repeats summed).
void pdlpBuildMatrices(ZV_context *zc, int32_t m, int32_t n, int64_t nnz, const double *values,
                       const int32_t *rowIndex, const int32_t *colIndex, CompressedMatrix **rows,
                       CompressedMatrix **cols);
void pdlpFreeMatrices(CompressedMatrix **rows, CompressedMatrix **cols);

// n + the rows that are not equalities.
int32_t pdlpPointLength(const PdlpLp &lp);

// Allocates the vectors of the record for the LP (scale factors 1, others
// zero) and lays out the slack entries.
void pdlpAllocState(ZV_context *zc, PdlpState *st, const PdlpLp &lp);
void pdlpFreeState(PdlpState *st);

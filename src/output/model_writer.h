// A model as LP-like text through the context's message function: the
// objective, "Subject To" with one line per row, "Bounds" with one line per
// variable, and "End". Variables print as x<j> and rows as c<i>, except in
// printConstraintRow, which uses the names the host set. A bound counts as
// finite inside (-bndrange, bndrange).
#pragma once

#include <cstdint>

#include "context/context.h"

// "free", "lower", "upper", "range", "equality", "socone", "conetoquad",
// else "unknown".
const char *boundTypeName(int kind);

void printApplicationModel(ZV_context *zc);
void printPresolvedModel(ZV_context *zc);

// The LP an engine holds, in column order.
struct LpColumnView {
  int32_t nCols;
  int32_t nRows;
  const int64_t *colStarts;
  const int32_t *colLengths;
  const int32_t *rowIndex;
  const double *elements;
  const double *colLower;
  const double *colUpper;
  const double *rowLower;
  const double *rowUpper;
  const double *objective;
  double direction;  // negative: maximise
};
void printLpSubproblem(ZV_context *zc, const LpColumnView &lp);

// One row of presolve's row-wise matrix: its entries, the current bounds of
// the constraint and the marks of the variables presolve removed (NULL: none).
struct ConstraintRowView {
  int64_t count;
  const int32_t *vars;
  const double *coefs;
  double lo;
  double up;
  const int32_t *removedVars;
};
// Writes application constraint i from presolve's view of it.
void printConstraintRow(ZV_context *zc, int32_t i, const ConstraintRowView &row);

// One line of "Subject To": row `rowNumber` of constraint type `type` with the
// entries first .. end - 1 of vars and coefs, bounds reduced by `constant`;
// a quadratic row takes its quadratic and linear-store part from application
// row `quadRow`, multiplied by *scale when given.
void printModelRow(ZV_context *zc, int32_t quadRow, int32_t rowNumber, int32_t type, int64_t first, int64_t end,
                   double lo, double up, double constant, const int32_t *vars, const double *coefs,
                   const double *scale);

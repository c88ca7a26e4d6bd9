// Steps shared by the simple and the general substitution: eligibility of
// a row's variables, the start-point test of a row, the marks and queue
// entries of the rows an elimination changes, the objective update, and
// the bound steps that make more rows eligible or keep an implied-free
// variable's bounds implied.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_data.h"

// Linear, outside complementarity pairs and second-order cones.
bool substitutableVar(ZV_context *zc, int32_t j, const int32_t *coneVarMarks);
// The live entries of row i with a nonzero coefficient, in line order.
SparseRow liveRowEntries(ZV_context *zc, const PresolveData *pd, int32_t i);
// Linear activity at the start point of the row's live variables other
// than skip (-1 none), measured like the working sides (constant removed).
double liveStartActivity(const ZV_context *zc, const PresolveData *pd, int32_t row, int32_t skip);
// With a host start point, presolve_initpt 0 and start values given for
// the row's variables (all of them, or with any at least one of them): the
// row must hold at the start point within its tolerance.
bool startPointAllows(ZV_context *zc, const PresolveData *pd, int32_t i, const SparseRow &entries, bool any);
// Row r changed its coefficients: queued, activities stale, marked.
void touchSubstitutedRow(ZV_context *zc, PresolveData *pd, int32_t r);
// Marks every live row of column j as changed by a substitution.
void markColumnRows(ZV_context *zc, PresolveData *pd, int32_t j);
// The objective coefficient of j becomes value (logged when it changes).
void setObjectiveCoef(ZV_context *zc, PresolveData *pd, int32_t j, double value);

// Inequality rows of implied-free singleton columns fixed at the side the
// objective drives them to.
void fixSingletonVarInequalities(ZV_context *zc, PresolveData *pd);
// The presolve bounds of the row's other variables that entered the
// activity behind t's implied bound (side -1 upper side, 1 lower side)
// raised (lowered) to their tight values.
void imposeRowDeducedBounds(ZV_context *zc, PresolveData *pd, int32_t t, int32_t row, int32_t side);

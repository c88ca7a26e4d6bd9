// Shared steps of the eliminations: a sparse copy of a matrix line without
// removed entries, the activity of a row without one variable, and the
// postsolve step that gives a row the multiplier that makes a removed
// variable stationary.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_data.h"

// The entries of the line whose minor index is a live variable other than
// key, in line order.
SparseRow copyRowExcept(ZV_context *zc, const CompressedMatrix *matrix, int32_t line, int32_t key);
// app_cConstants[row] + sum a_rj app_x[j] over the live variables j != key
// of the row in the linear row copy.
double rowActivityExcept(ZV_context *zc, const PresolveData *pd, int32_t row, int32_t key);
// Multiplier of row for the removed variable var: t = (-objCoef - sum
// column values[k] multipliers[indices[k]]) / coef, the bound multiplier of
// var moved into its residual, and the residuals of the row's variables
// kept consistent with the change of the row multiplier.
void assignRowMultiplier(ZV_context *zc, double *residual, double *multipliers, int32_t row, int32_t var,
                         const SparseRow *column, double objCoef, double coef);

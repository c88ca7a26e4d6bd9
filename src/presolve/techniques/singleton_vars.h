// Singleton variables: a linear variable in no live row is fixed at the
// bound its objective prefers (or proves the problem unbounded); a linear
// continuous variable in one live row loses the bounds the row implies and,
// when it is then free and the objective drives the row onto a side, is
// substituted out through that row (operation 5).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/postsolve/singleton_var_records.h"

// Per variable: the number of live rows holding it, the single such row
// (-1 when none or several), its coefficient there and its presolved
// objective coefficient (both 0 when several rows hold it).
struct ColumnData {
  int32_t *count;
  int32_t *row;
  double *coef;
  double *obj;
};

// Fills the column data from the linear row copy and the non-constant
// pattern over the live rows and variables.
void scanLiveColumns(ZV_context *zc, const PresolveData *pd, const ColumnData &cols);

// The bounds one linear row implies for variable var with coefficient coef
// (*out untouched for coef 0; +-bndrange when no bound follows). marker
// receives per row entry which bound of it entered: 1 lower, 2 upper, 0 none.
void impliedLowerBound(ZV_context *zc, const PresolveData *pd, int32_t var, int32_t row, int32_t *marker,
                       double *out, double coef);
void impliedUpperBound(ZV_context *zc, const PresolveData *pd, int32_t var, int32_t row, int32_t *marker,
                       double *out, double coef);

// The row of an operation 5 gets the multiplier -c/a; the variable's bound
// multiplier moves into its residual.
void postsolveSingletonVar(ZV_context *zc, PresolveData *pd, const SingletonVarRecord &rec, double *residual,
                           double *multipliers);

// Singleton constraints: a linear row with one live variable becomes bounds
// of that variable and leaves the presolved problem (operation 2); the
// postsolve hands the bound multiplier back to the row when the row's bound
// is the active one.
#pragma once

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/postsolve/presolve_records.h"

// Removes row con, applies the implied bounds of coef x_var, records the
// operation when a bound moved and removes the variable once fixed.
int addSingletonConRecord(ZV_context *zc, PresolveData *pd, int32_t con, int32_t var, double coef,
                          double impliedLo, double impliedUp);
void postsolveSingletonCon(ZV_context *zc, const SingletonConRecord &rec, double *multipliers);

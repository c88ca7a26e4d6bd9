// Forcing and implied-free constraints (operation 3): a linear row whose
// activity range just reaches a side forces every variable of the row to
// the bound that attains it; a row whose sides cannot bind is dropped. The
// postsolve gives the forcing row a multiplier and its variables the bound
// multipliers that close their Lagrangian gradients.
#pragma once

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/postsolve/presolve_records.h"

// Records row rec.cIndex of kind rec.bndType and removes it; for a forcing
// row its variables are fixed at their forced bounds (the last presolved
// variable only in its bounds). 0 or a negative code.
int addForcingRecord(ZV_context *zc, PresolveData *pd, ForcingRecord rec);
void postsolveForcingCon(ZV_context *zc, PresolveData *pd, const ForcingRecord &rec, double *residual,
                         double *multipliers);
// The number of entries of point changed: removed variables of a forcing
// row take their fixed values.
int expandForcingCon(ZV_context *zc, PresolveData *pd, const ForcingRecord &rec, double *point);

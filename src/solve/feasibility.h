// Feasibility measures of the application problem. Bounds count only when
// finite in the sense of bndrange; multipliers are m constraint values then
// n bound values, an active lower bound's multiplier <= 0 when minimising.
#pragma once

#include "context/context.h"

// The largest violation of constraints (conErr), variable bounds (bndErr)
// and complementarity pairs, min(x_a, x_b) (compErr); each output may be NULL.
double feasError(ZV_context *zc, const double *x, const double *c, double *conErr, double *bndErr,
                 double *compErr);
// 1 when feasible: e <= t, or, with per-item tolerances set, every item
// within its own tolerance (t where an entry is missing or <= 0).
int checkFeasibility(ZV_context *zc, const double *x, const double *c, double e, double t);
// An item's own tolerance, else min(feasErrorScale feastol, feastol_abs).
double conFeasTol(ZV_context *zc, int32_t i);
double varFeasTol(ZV_context *zc, int32_t j);
// Multipliers of app_l with the wrong sign by more than feastol (the sign
// reversed when maximising) at bounds of kinds 1, 2 and 3.
int countDualSignErrors(ZV_context *zc);

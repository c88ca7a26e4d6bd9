// Feasibility measures of the application problem and, in the *Presolved
// forms, of the presolved one (pre_* arrays). Bounds count only when
// finite in the sense of bndrange; a value that is not finite violates its
// item by DBL_MAX whatever its bounds. Multipliers are m constraint values
// then n bound values, an active lower bound's multiplier <= 0 when
// minimising.
#pragma once

#include "context/context.h"

// The largest violation of constraints (conErr), variable bounds (bndErr)
// and complementarity pairs, min(x_a, x_b) (compErr); each output may be NULL.
double feasError(ZV_context *zc, const double *x, const double *c, double *conErr, double *bndErr,
                 double *compErr);
double feasErrorPresolved(ZV_context *zc, const double *x, const double *c, double *conErr, double *bndErr,
                          double *compErr);
// 1 when feasible: e <= t, or, with per-item tolerances set, every item
// within its own tolerance (t where an entry is missing or <= 0).
int checkFeasibility(ZV_context *zc, const double *x, const double *c, double e, double t);
int checkFeasibilityPresolved(ZV_context *zc, const double *x, const double *c, double e, double t);
// min(feasErrorScale feastol, feastol_abs) of the solve.
double solveFeasTol(const ZV_context *zc);
// An item's own tolerance, else min(feasErrorScale feastol, feastol_abs).
double conFeasTol(ZV_context *zc, int32_t i);
double varFeasTol(ZV_context *zc, int32_t j);
// Sums of the violations of m constraint values c and n variable values x
// against their bounds (conSum, bndSum, each may be NULL); returns both together.
double sumInfeasibilities(ZV_context *zc, int32_t m, int32_t n, const double *c, const double *cLo,
                          const double *cUp, const double *x, const double *lo, const double *up, double *conSum,
                          double *bndSum);
// Multipliers of app_l with the wrong sign by more than feastol (the sign
// reversed when maximising) at bounds of kinds 1, 2 and 3.
int countDualSignErrors(ZV_context *zc);

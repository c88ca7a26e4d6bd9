// Line search along d = z - x inside the box: safeguarded cubic and
// quadratic interpolation for sufficient decrease and curvature, one trial
// point per reverse-communication call.
#pragma once

#include "auglag/lbfgsb_types.h"
#include "context/context.h"

// Starts a new search unless *task is FG_LNSRCH (then f and g are those at
// the trial point in x). On return *task is FG_LNSRCH (evaluate at x),
// NEW_X (accepted), or unchanged with st->info = -4 when d is not a descent
// direction. Reads and updates the search fields of st (f_old, gd, gd_old,
// alpha, norm of d, d'd, step bound, trials, backtracks, line-search
// values); r and t receive g and x at the start.
void lbfgsbLineSearch(ZV_context *zc, int n, const double *l, const double *u, const int *kinds,
                      double *x, double f, const double *g, const double *d, double *r,
                      double *t, const double *z, LbfgsbTask *task, LbfgsbTask *lsState,
                      LbfgsbState *st);

// One step of the interpolation search at (alpha, f, g = f'(alpha)) with
// the step limits [stpmin, stpmax]; alpha receives the next trial.
void lbfgsbSearchStep(double f, double g, double *alpha, double stpmin, double stpmax,
                      LbfgsbTask *lsState, LbfgsbLineSearchState *ls);

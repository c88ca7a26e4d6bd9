// One reverse-communication step of the bound-constrained limited-memory
// quasi-Newton method: minimises f(x) subject to l <= x <= u.
#pragma once

#include "auglag/lbfgsb_types.h"
#include "context/context.h"

// Runs until f and g are wanted at x (FG_START, FG_LNSRCH: evaluate and call
// again with the task unchanged), an iterate was accepted (NEW_X: call again
// with NEW_X), or the run ended (CONV_PGTOL, CONV_REL_REDUCTION,
// ABNORMAL_LNSRCH, ERROR). The caller owns every array and the state; the
// call allocates nothing, prints nothing and reads no clock. kinds: 0 no
// bound, 1 lower only, 2 both, 3 upper only.
void lbfgsbIterate(ZV_context *zc, int n, int m, double *x, const double *l, const double *u,
                   const int *kinds, double *f, double *g, double factr, double pgtol,
                   const LbfgsbWork &w, const LbfgsbIndexWork &iw, LbfgsbTask *task,
                   LbfgsbTask *lsState, LbfgsbState *st);

// Infinity norm of the projected gradient at x.
double lbfgsbProjectedGradientNorm(int n, const double *x, const double *l, const double *u,
                                   const int *kinds, const double *g);

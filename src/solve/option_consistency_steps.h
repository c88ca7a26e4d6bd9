// Steps of the option consistency set-up that act on the model's arrays:
// the honour-bounds values, the quasi-Newton memory and the start point
// moved into (or strictly inside) the bounds.
#pragma once

#include "context/context.h"

// Resolves the honour-bounds choice of the solve and the per-variable
// values of both spaces (and the per-constraint ones the host set).
void resolveHonourBounds(ZV_context *zc);

// Sizes the quasi-Newton memory for the resolved hessopt (bfgs, sr1 or
// lbfgs) and sets the L-BFGS dimensions; kept as they are in subproblemMode 2.
void setUpQuasiNewtonMemory(ZV_context *zc);
void freeQuasiNewtonMemory(ZV_context *zc);

// Clamps the start point into the bounds for the active-set algorithms (and
// the augmented Lagrangian method with bc_lbfgsb), or shifts it strictly
// inside them for the interior-point ones, keeping a shift only when it does
// not make the point less feasible.
void moveStartPointIntoBounds(ZV_context *zc);

// With presolve on: the variables removed as fixed or forced take their
// working lower bound (their fixed value) in app_x, with one line telling
// how many there are.
void fixEliminatedStartValues(ZV_context *zc);

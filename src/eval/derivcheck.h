// The derivative checker: the host's first derivatives, Hessian or
// Hessian-vector products against finite differences of its own values and
// gradients, with every element whose difference exceeds the tolerances
// reported. All evaluations are in application space.
#pragma once

#include "context/context.h"

// Difference schemes of the checker.
enum DerivCheckScheme : int { DERIVCHECK_FORWARD = 1, DERIVCHECK_CENTRAL = 2 };

// The solve's check (option derivcheck) at x0, or at a seeded random point
// inside the bounds when x0 is NULL, with the multipliers lambda (random ones
// when no initial multipliers were given). 0 passed or nothing to check;
// 1 first-derivative discrepancy, 2 Hessian discrepancy, 3 both (returnCode
// -523); a negative code when an evaluation failed. The absolute tolerance
// is not applied by this check.
int derivativeCheck(ZV_context *zc, const double *x0, const double *lambda, int scheme, const void *runControl,
                    double absTol, double relTol);

// The two checks below work in the arrays that makeDerivCheckArrays makes.
//
// First derivatives at x (perturbed and restored): 1 when some element was
// reported, 0 when none, a negative code when an evaluation failed. The
// largest relative differences of the objective gradient and the Jacobian
// are raised into *maxObj and *maxJac.
int checkFirstDerivatives(ZV_context *zc, double *x, int scheme, int applyAbs, double *maxObj, double *maxJac,
                          const void *runControl, double absTol, double relTol);

// The Hessian (resolved hessopt exact) or a Hessian-vector product with a
// seeded random vector (hessopt product) at (x, lambda) against differences
// of the Lagrangian gradient: 1, 0 or a negative code as above.
int checkSecondDerivatives(ZV_context *zc, double *x, const double *lambda, int scheme, double *maxH,
                           const void *runControl, double relTol);

// Allocation and release of the check's reference arrays in zc->derivCheck.
void makeDerivCheckArrays(ZV_context *zc);
void releaseDerivCheckArrays(ZV_context *zc);

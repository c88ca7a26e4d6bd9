// Hessian of the barrier Lagrangian: the presolved Hessian and the slack
// diagonal, and its products with vectors.
#pragma once

#include <cstdint>

#include "context/context.h"

// Evaluates (or rebuilds, for a QP) the presolved Hessian at x with the
// barrier multipliers lambda, sets hessMu and forms slackDiag (lambda s,
// floored at DBL_EPSILON) and slackDiagInv (s / lambda, s 2^52 for lambda
// <= 0). type EVALH or EVALH_NO_F. 0 done, 1 stop (failed evaluation, or a
// quasi-Newton mode this build lacks: -600).
int barrierEvalHessian(ZV_context *zc, int type, const double *x, const double *lambda, double *slackDiag);

// Hv (numPrimal) := Hessian of the barrier Lagrangian at (x, lambda) times v
// by the resolved hessopt, with Sigma v on the slacks. 1 when the product is
// not complete (failed evaluation, undefined value: returnCode -502), else 0.
int barrierHessVecProduct(ZV_context *zc, const double *x, const double *lambda, const double *v, double *Hv);

// Hv += Hessian of the proximal term of the switched objective times v.
void proxHessProduct(ZV_context *zc, const double *v, double *Hv);
// y := alpha (a o x) + beta y over n entries.
void vecScaledProduct(ZV_context *zc, int32_t n, const double *a, const double *x, double *y, double alpha,
                      double beta);

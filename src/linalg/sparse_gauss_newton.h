// The Gauss-Newton structure of a least-squares model: a compressed-row copy
// of the residual Jacobian J (rsd_n rows, app_n columns) and the pattern of
// the Hessian J^T J in the application Hessian (upper triangle).
#pragma once

#include <cstdint>

#include "context/context.h"

// Rebuilds the structure for the Gauss-Newton Hessian (resolvedHessopt 7).
// With the conjugate-gradient or active-set algorithm J^T J is only applied as
// J^T (J v): *gnByProducts = 1 and nothing is built. Otherwise fills
// app_nnzH, app_hessIndexVars1 and app_hessIndexVars2. Returns 0 or the
// failing result of sparseAtAPattern / sparseAtA (the structure is then
// released).
int setupGaussNewtonStructure(ZV_context *zc, int32_t *gnByProducts);

// Releases the compressed-row copy of the residual Jacobian.
void freeGaussNewtonStructure(ZV_context *zc);

// Everything a least-squares context holds for its J^T J work: the structure
// and, with gnByProducts set, the library handles of the residual-Jacobian
// products. Called when the context is released.
void releaseLeastSquaresWork(ZV_context *zc);

// g (app_n entries) = J^T r, skipping entries whose residual index lies
// outside [0, rsd_n).
void lsqGradient(ZV_context *zc, double *g);

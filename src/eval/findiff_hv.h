// Hessian-vector products by differences of Lagrangian gradients:
// H v ~ (g(x + eps v) - g(x)) / eps with g = objective gradient plus the
// multiplier-weighted constraint gradients.
#pragma once

#include <cstdint>

#include "context/context.h"

// xOut = x + eps v with eps = (1 + ||x||_2) 1e-7, returned through *eps.
void finDiffHvPoint(ZV_context *zc, int32_t n, const double *x, const double *v, double *xOut, double *eps);

// First derivatives at the two points of a product: the objective gradient
// (n) and the Jacobian values (nnz entries, entry k in row rows[k] and
// column cols[k]).
struct FdHvGradients {
  int32_t n;
  int64_t nnz;
  const int32_t *rows;
  const int32_t *cols;
  const double *lambda;  // the row multipliers
  const double *objGrad;
  const double *jac;
  const double *objGradPerturbed;
  const double *jacPerturbed;
};

// out = the difference quotient of the Lagrangian gradients. An entry at the
// perturbed point that is not finite is reported ("ERROR: ... undefined at
// perturbed point.") and ends the solve with -502, which is returned; 0 on
// success.
int finDiffHvQuotient(ZV_context *zc, const FdHvGradients &g, double eps, double *out);

// The product of the application problem at (x, lambda) with v, the first
// derivatives at x given (objGrad, jac: app_jac order): the first
// derivatives are evaluated at the perturbed point (host routines, then the
// finite differences of the callbacks that use them) and differenced. For a
// least-squares model objGrad is J^T r at x (jac, the residual Jacobian, is
// not read); the residuals and the residual Jacobian are evaluated at the
// perturbed point, so the product is that of the Hessian of 0.5 ||r||^2.
// 1 on success, 0 on failure (returnCode and solveState set).
int finDiffHessVecProduct(ZV_context *zc, const double *x, const double *lambda, const double *v,
                          const double *objGrad, const double *jac, double *out);

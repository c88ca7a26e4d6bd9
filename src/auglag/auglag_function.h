// The augmented Lagrangian of an outer iteration at a point of the method's
// layout (variables, then slacks): value, gradient and, for the elastic mode,
// the Hessian and its products; the bound multipliers read from a gradient.
// Results 0 on success, 1 on failure (the dispatcher's code stays in the context).
#pragma once

#include "auglag/auglag_state.h"

// The residual of constraint i at constraint value c with its slack s
// (modes 1, 2 and 5): one-sided rows and ranged rows against the bound their
// slack measures from, equalities against the lower bound; free rows give 0.
double augLagrResidual(const ZV_context *zc, int32_t i, double c, double s);

// Value of the augmented Lagrangian; in the elastic mode also c + s.
// *code gets the dispatcher's code when code is not NULL.
int augLagrEvalFC(ZV_context *zc, const double *point, double *phi, double *cOut, int *code = nullptr);
int augLagrEvalGA(ZV_context *zc, const double *point, double *grad, double *jacOut, const double *lambda,
                  double sigma);
int augLagrEvalH(ZV_context *zc, int kind, const double *point, const double *subLambda, double *hessOut, double sigma);
int augLagrEvalHV(ZV_context *zc, int kind, const double *point, const double *subLambda, const double *vec,
                  double *out, double sigma);

// Rewrites the bound part of lambda from the gradient at x: -g at an active
// lower bound when that is <= 0, at an active upper bound when >= 0, else 0.
void boundMultiplierEstimate(ZV_context *zc, double *lambda, const double *grad, const double *x);
// The bound part of mult from the variable duals of a solved subproblem context.
void augLagrReadBoundDuals(ZV_context *zc, ZV_context *sub);

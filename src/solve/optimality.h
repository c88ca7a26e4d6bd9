// Optimality measures shared by the algorithms: complementarity of the
// multipliers, their sign projection, the gradient of the Lagrangian
// grad f + J^T lambda_c + lambda_x (multipliers: m constraint values, then n
// bound values) and the cubic step of a line search.
#pragma once

#include <cstdint>

#include "context/context.h"

// Largest min(|lambda| d, d, |lambda|) over the constraints (kinds other
// than 4 and 5) and variables (kinds other than 4), d the distance of the
// value to the finite bound of its multiplier: with two finite bounds the
// one sigma lambda points to (< 0 lower, > 0 upper; sigma 1 for minimising
// signs, -1 for maximising ones), else the finite one; 0 when there is none.
double complementarityErrorOf(const ZV_context *zc, int32_t m, const int32_t *conKinds, const double *cLo,
                              const double *cUp, const double *c, int32_t n, const int32_t *varKinds,
                              const double *lo, const double *up, const double *x, const double *lambda,
                              double sigma);
// The same on the application problem (app_l, app_c, app_x and their kinds).
double complementarityError(ZV_context *zc);

// Sets each multiplier to the sign its bound kind allows: kind 0 to 0,
// kind 1 to <= 0, kind 2 to >= 0, kind 3 by the nearer bound (the lower one
// on a tie); kind 4 and others unchanged. lambda holds m + n values.
void projectMultiplierSigns(ZV_context *zc, int32_t m, const int32_t *conKinds, const double *cLo, const double *cUp,
                            const double *c, int32_t n, const int32_t *varKinds, const double *lo,
                            const double *up, const double *x, double *lambda);

// out := grad f + J^T lambda_c + lambda_x; returns max_j |out_j| (0 for n < 1).
double lagrangianGradientNorm(int32_t n, int32_t m, int64_t nnzJ, const int32_t *jacCons, const int32_t *jacVars,
                              const double *jac, const double *grad, const double *lambda, double *out);

// The interior-point form: cone rows (conType 5 and 6) are left out of
// J^T lambda, the bound multipliers of variables at one bound are corrected
// towards -g (written back to lambda), out holds the corrected gradient.
// *norm is its largest entry, *compErr the complementarity error with the
// corrected multipliers; returns the larger of the two.
double lagrangianGradient(ZV_context *zc, int maximise, int32_t n, int32_t m, int64_t nnzJ, double *lambda,
                          const double *jac, const int32_t *jacVars, const int32_t *jacCons, const double *grad,
                          const int32_t *conType, const double *cLo, const double *cUp, const int32_t *varKinds,
                          const double *lo, const double *up, const double *x, const double *c, double *out,
                          double *norm, double *compErr);

// Minimiser of the cubic through phi(0) = f0, phi'(0) = g0, phi(a1) = f1 and
// phi(a2) = f2, kept in [0.01 a1, 0.9 a1]; 0.5 a1 otherwise.
double cubicInterpolationStep(double g0, double f0, double f1, double a1, double f2, double a2);

// The equality-constrained QP (EQP) step of an active-set iteration on the
// working set (one-sided rows and bounds held as equalities), the fraction
// of its direction the bounds allow, the line search between the Cauchy and
// EQP points and the least-norm normal step onto the linearised working set.
#pragma once

#include <cstdint>

#include "activeset/active_set_state.h"
#include "context/context.h"

// Minimises the quadratic model (gradient in eqpGradient) on the working set
// stored with buildAugSystem, within eqpRadius: by the projected CG, or in an
// SQP iteration with its QP step (sqpQpStep) directly on the KKT system with
// the inertia-controlled regularisation. Writes eqpStep, eqpStepNorm,
// eqpWsMultipliers and eqpMultipliers. Returns 0 (also when the direct solve
// failed: eqpDirectFailed), or 1 when the CG run failed (returnCode -401 or
// -411 on its time limit).
int solveEqpStep(ZV_context *zc, double eqpRadius);

// The largest tau in [0, 1] with lo <= c + b + tau d <= up for the variables
// outside the working set; eqpBoundHit marks bounds reached at once (-1
// lower, 1 upper). With enable 0, tau is 1 and nothing else is done.
double eqpBoundFraction(ZV_context *zc, const double *b, const double *d, const double *c, int enable);

// Step length along eqpMinusCauchy from cauchyStep: the projected search
// when tauEqp < 1, else the model backtracking from alphaMax. model gets the
// model value there. Returns 0, or 1 when a Hessian-vector product failed.
int eqpLineSearch(ZV_context *zc, double *alpha, double *model);

// normalStep := the least-norm d with A_W d = -r_W (rows from rowValues,
// bounds from x), cut to lpRadiusFactor * trustRadius and, with skipLp, to
// the bounds. Returns its 2-norm.
double computeNormalStep(ZV_context *zc);

// out[0 .. nActive): -rows[r] for each working row by its position, then
// lo - x (at lower) or x - up (at upper) for each bound in variable order.
void fillWorkingSetResiduals(const ZV_context *zc, const ActiveSetState &as, const double *rows, const double *x,
                             double *out);

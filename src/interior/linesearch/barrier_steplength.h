// Fraction to the boundary and the primal and dual step lengths that keep
// slacks, inequality multipliers and cone points strictly interior, with the
// further cut that keeps variables which must honour their bounds inside them.
#pragma once

#include <cstdint>

#include "context/context.h"

// Primal position of slack i in the barrier iterate and the index of its
// multiplier among the rows.
int32_t slackPosition(const ZV_context *zc, int32_t i);
int32_t slackMultiplierIndex(const ZV_context *zc, int32_t i);

// Zeroes the step of fixed variables that must honour their bounds.
void zeroFixedHonoured(ZV_context *zc, double *d);

// tau = max(0.995, min(1 - mu, 1 - kktError)), kktError = max(feasErr, optErr).
double fractionToBoundary(const ZV_context *zc, double mu);

// alphaP, alphaD: largest steps (at most 1) keeping every slack and
// inequality multiplier at least 1 - tau of its value (slack steps are
// relative) and the cone points interior; alpha = min of the two, then alpha
// and alphaP are cut so that honoured bounds hold. perSlackP and perSlackD
// (numSlacks each) may be null.
void barrierStepLength(ZV_context *zc, double tau, const double *x, const double *dx, const double *lambda,
                       const double *dlambda, double *alpha, double *alphaP, double *alphaD, double *perSlackP,
                       double *perSlackD);

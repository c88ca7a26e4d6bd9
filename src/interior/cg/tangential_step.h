// The tangential step of a CG barrier step: the projected CG on the model
// g.u + u.W u / 2 over the null space of A within the radius left by the
// normal step, or, in the hybrid mode of the direct algorithm's fallback,
// one CG iterate combined with a direct KKT solve; then the slack and
// multiplier safeguards. Result 0 done, 1 the solve stops (evaluation
// failure, a failed factorisation of the shared storage with returnCode
// -522, or the time limit with returnCode -401 or -411 set).
#pragma once

#include <cstdint>

#include "context/context.h"

// g: the model gradient (numPrimal); v: the normal step; vComp: the normal
// step of the complementarity-row form (null without it). Writes
// tangentStep, the first iterate, cgStatus, cgIterations and, in the hybrid
// and initial-point modes, dualStep.
int barrierTangentialStep(ZV_context *zc, const double *g, const double *v, const double *vComp);

// Slack safeguard of the composite step v + u (every slack component at -tau
// or above): u cut, or replaced by the cut first iterate x1 or a point of the
// segment from x1 to u when the model says so. hybrid: the hybrid mode's
// rules. 0 done, 1 a Hessian-vector product failed.
int cutTangentialStep(ZV_context *zc, const double *g, const double *v, double *u, double *x1, bool hybrid);

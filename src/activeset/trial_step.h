// The trial step of an active-set iteration: its assembly from a base step
// and a direction, and the second-order correction of a rejected trial point.
#pragma once

#include <cstdint>

#include "context/context.h"

// scaledSum set: out := alpha (p + q). Otherwise out_i := b_i + alpha d_i,
// the direction's share clipped so that x + out keeps the variable bounds.
void combineTrialStep(const ZV_context *zc, int32_t n, const double *x, const double *p, double *out,
                      const double *q, double alpha, const double *b, const double *d, int scaledSum);

// socStep := the least-norm correction that pulls the working set back onto
// its linearisation at xTrial (the KKT-based one in an SQP iteration with an
// EQP step), shortened to keep the bounds. Returns 0, or 1 when the
// Hessian-vector product failed.
namespace activeset {
int secondOrderCorrection(ZV_context *zc);
}  // namespace activeset

// Trust radius of the CG steps after the merit test of a step, and the probe
// of the KKT matrix's inertia with the exact Hessian.
#pragma once

#include <cstdint>

#include "context/context.h"

// Accepted step of scaled norm sNorm and reduction ratio rho: an accepted
// direct step sets 2 sNorm; a CG step raises the radius to 7 sNorm (rho >=
// 0.9) or 2 sNorm (rho >= 0.3) when that is larger (radiusFlag 0, else 1);
// a lower ratio keeps it.
void updateTrustRadiusAccepted(double rho, double *radius, int32_t *radiusFlag, int32_t directStepOk, double sNorm);
// Rejected step: a trust-region step (kinds 1 and 3) halves min(radiusUsed,
// sNorm) up to the sixth rejection in a row and halves it once more for each
// further one; a direct step keeps the radius. radiusFlag 0 in every case.
void updateTrustRadiusRejected(double *radius, int32_t *radiusFlag, int32_t stepKind, int32_t rejectCount,
                               double radiusUsed, double sNorm);

// Factors the KKT matrix with the exact Hessian (shift 1e-5): 1 when it has
// more negative eigenvalues than expected, 0 when not, -1 when the Hessian
// evaluation failed.
int probeHessianInertia(ZV_context *zc);

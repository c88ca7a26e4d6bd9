// Dense-QR path of the direct step: the reduced Hessian Z^T H Z over the
// null space of the barrier Jacobian, its diagonal shift and its Cholesky
// factor, and the attempt of the inertia loop built on them.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/direct/barrier_inertia.h"

// Order k of the reduced Hessian: numPrimal minus the rank of the Jacobian
// (numPrimal without constraint rows).
int32_t reducedHessOrder(const ZV_context *zc);
// Grows reducedHessCap to min(numPrimal, k + k/4) when k exceeds it, and
// both buffers to the capacity squared.
void ensureReducedHessCapacity(ZV_context *zc, int32_t k);
// M (k x k, column-major) := Z^T H Z with H the primal block of the barrier
// KKT matrix: the Hessian (theta I under lbfgs) on the variables, slackDiag
// on the slacks (1 with AUG content), the unit on the cone entries. Z is
// numPrimal x k; without constraint rows it is the identity and may be null.
void buildReducedHessian(ZV_context *zc, const double *Z, double *M);
// Adds delta to the k diagonal entries of the column-major k x k matrix M.
void shiftDenseDiagonal(ZV_context *zc, int32_t k, double *M, double delta);
// Cholesky factor U^T U = M in place in the upper triangle (the form the
// null-space solve reads); returns the LAPACK info (0: positive definite).
int denseCholeskyFactor(ZV_context *zc, int32_t k, double *M);

// Attempt `attempt` of the inertia loop: attempt 0 builds the held reduced
// Hessian, later ones add their hessShift to it (so the shifts add up); the
// held matrix is copied to the factor buffer and factored. Usable and of the
// right inertia exactly when the Cholesky factorisation succeeds.
InertiaAttempt reducedHessInertiaAttempt(ZV_context *zc, int32_t attempt);

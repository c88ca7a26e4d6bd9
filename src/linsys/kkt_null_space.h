// The KKT system solved by the null-space method on the dense QR factors of
// the transposed barrier Jacobian (J^T P = Q R, rank r, Y = Q(:, 0..r),
// Z = Q(:, r..n)) and the Cholesky factor U of the reduced matrix
// Z^T K_H Z (with m = 0 the factor of K_H).
#pragma once

#include <cstdint>

#include "context/context.h"

// y := K_H x: the barrier Hessian on the variables (theta I under L-BFGS),
// the slack terms (1 with AUG content) on the slack entries, the unit on
// the cone entries.
void barrierPrimalBlockProduct(ZV_context *zc, const double *x, double *y);

// Solves K_H dx + J^T y = rhsPrimal, J dx = rhsCons: dx in primalOut, -y in
// dualOut. The pivot maps are those of the barrier state (qrInts[1]: 0-based
// pivoted position of each constraint; qrInts[0]: 1-based constraint of each
// position). R has leading dimension n, U leading dimension n - r (n when
// m = 0). Constraint components beyond the rank get multiplier 0.
void barrierKKTnullSpace(ZV_context *zc, int32_t n, int32_t m, int32_t r, double *work1, double *work2,
                         const double *Y, const double *Z, const double *R, const double *U, const double *rhsPrimal,
                         const double *rhsCons, double *primalOut, double *dualOut);

// Iterative refinement with the MA57 factors, its backward-error and
// condition estimates, and the reverse-communication 1-norm estimator.
#pragma once

#include <cstdint>

#include "context/context.h"

// Lengths of the work arrays of ma57RefineSolve.
inline int64_t ma57RefineWorkLength(int64_t n) { return 5 * n; }
inline int64_t ma57RefineIntWorkLength(int64_t n) { return 2 * n; }

// Solves A X = RHS with the factors of MA57BD and refines X against the NE
// entries (A(k), IRN(k), JCN(k)) of the symmetric matrix (one triangle, an
// entry given twice is summed, indices out of range ignored). JOB:
//   0  X = A^-1 RHS, then up to ICNTL(9) refinement steps;
//   1  X = A^-1 RHS, then one correction (ICNTL(9) must be 1);
//   2  X given on entry, then up to ICNTL(9) refinement steps;
//   3  X and RESID = RHS - A X given on entry, one correction (ICNTL(9) = 1);
//   4  X given on entry, one correction (ICNTL(9) = 1).
// The refining jobs stop when 1 + omega1 + omega2 rounds to 1 or when the sum
// falls by less than the factor CNTL(3) (an iterate that made it grow is
// undone); INFO(1) = -8 when ICNTL(9) steps are not enough. On return RESID
// = RHS - A X; INFO(30) = steps made; RINFO(6), RINFO(7) = omega1, omega2;
// RINFO(8) = ||A||_inf, RINFO(9) = ||X||_inf, RINFO(10) = ||RESID||_inf and,
// with ICNTL(10) > 0, RINFO(11), RINFO(12) = the condition numbers of the two
// equation classes and RINFO(13) = the estimated relative error of X in the
// infinity norm. WORK and IWORK have the lengths above. Errors in INFO(1):
// -1 (N < 1), -2 (NE < 0), -12 (bad JOB), -13 (ICNTL(9) < 1), -14 (the norm
// estimate takes more than 40 rounds). Returns 0.
int ma57RefineSolve(const int64_t *JOB, const int64_t *N, const int64_t *NE, const double *A,
                    const int32_t *IRN, const int32_t *JCN, const double *FACT,
                    const int64_t *LFACT, const int64_t *IFACT, const int64_t *LIFACT,
                    const double *RHS, double *X, double *RESID, double *WORK, int64_t *IWORK,
                    const int64_t *ICNTL, const double *CNTL, int64_t *INFO, double *RINFO,
                    ZV_context *context);

// Estimates ||B||_1 of an N x N matrix B seen only through products, by
// reverse communication: call with KASE = 0 first; while KASE returns 1 (or
// 2) overwrite X with B X (or B^T X) and call again with everything else
// unchanged. KASE = 0 on return: EST holds the estimate (a lower bound) and
// V the image B x whose 1-norm it is. ISGN has N entries, STATE 4 (the
// estimator's own state between calls). N < 1 returns KASE = -1. Returns 0.
int ma57EstimateNorm1(const int64_t *N, int64_t *KASE, double *X, double *EST, double *V,
                      int64_t *ISGN, int64_t *STATE, ZV_context *context);

// Cholesky factorisation and triangular solves (LAPACK-style interface, see
// dense_qr.h for the conventions). uplo 1: A = U^T*U in the upper triangle;
// 2: A = L*L^T in the lower triangle; the other triangle is not touched.
#pragma once

#include "context/context.h"
#include "linalg/blas.h"

// Blocked (block 64) above order 64. info = j > 0: the pivot of order j is
// not positive or not finite; a(j,j) holds it. Timed while debug is 1.
void lapackDpotrf(ZV_context *zc, BlasSelector uplo, const int *n, double *a, const int *lda,
                  int *info);
// Unblocked Cholesky; the Upper and Lower forms do not read uplo.
void lapackDpotf2(ZV_context *zc, BlasSelector uplo, const int *n, double *a, const int *lda,
                  int *info);
void lapackDpotf2Upper(ZV_context *zc, BlasSelector uplo, const int *n, double *a,
                       const int *lda, int *info);
void lapackDpotf2Lower(ZV_context *zc, BlasSelector uplo, const int *n, double *a,
                       const int *lda, int *info);
// Solves A*X = B with the factor of lapackDpotrf.
void lapackDpotrs(ZV_context *zc, BlasSelector uplo, const int *n, const int *nrhs,
                  const double *a, const int *lda, double *b, const int *ldb, int *info);
// Solves op(A)*X = B, A triangular; info = i > 0 for a zero a(i,i) of a
// non-unit diagonal (nothing solved).
void lapackDtrtrs(ZV_context *zc, BlasSelector uplo, BlasSelector trans, BlasSelector diag,
                  const int *n, const int *nrhs, const double *a, const int *lda, double *b,
                  const int *ldb, int *info);

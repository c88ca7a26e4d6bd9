// Householder QR with column pivoting and the routines that apply and form
// its orthogonal factor (LAPACK-style interface).
//
// Matrices are column-major; integers and reals are passed by address,
// selectors (BlasSelector: side 1 left / 2 right, trans 1 no / 2 transpose)
// by value. Errors come back in info as -i for the i-th argument (the
// context not counted); nothing is printed. A workspace size of -1 is a
// query that stores the optimal size in work[0]. Block size 32, crossover
// 128. Reflectors have a non-negative beta, so R has a non-negative diagonal.
// All arithmetic goes through the BLAS layer.
#pragma once

#include "context/context.h"
#include "linalg/blas.h"

// A*P = Q*R. jpvt[j] != 0 on entry fixes column j at the front; on exit
// jpvt[j] (1-based) is the original index of column j of A*P. Minimum
// workspace 3n+1, optimal 34n+32 (both 1 when min(m, n) = 0).
void lapackDgeqp3(ZV_context *zc, const int *m, const int *n, double *a, const int *lda, int *jpvt,
                  double *tau, double *work, const int *lwork, int *info);
// One block step of the pivoted QR on columns offset+1.. of rows offset+1..;
// factors up to nb columns and reports the count done in kb.
void lapackDlaqps(ZV_context *zc, const int *m, const int *n, const int *offset, const int *nb,
                  int *kb, double *a, const int *lda, int *jpvt, double *tau, double *vn1,
                  double *vn2, double *auxv, double *f, const int *ldf);
// Unblocked pivoted QR of the trailing columns.
void lapackDlaqp2(ZV_context *zc, const int *m, const int *n, const int *offset, double *a,
                  const int *lda, int *jpvt, double *tau, double *vn1, double *vn2, double *work);
// A = Q*R without pivoting. Optimal workspace 32n, minimum max(1, n).
void lapackDgeqrf(ZV_context *zc, const int *m, const int *n, double *a, const int *lda,
                  double *tau, double *work, const int *lwork, int *info);
// Reflector H = I - tau*v*v^T, v = (1, x), with H*(alpha, x) = (beta, 0) and
// beta >= 0; alpha receives beta, x receives v(2:n).
void lapackDlarfgp(ZV_context *zc, const int *n, double *alpha, double *x, const int *incx,
                   double *tau);
// C := H*C for H = I - tau*v*v^T (always from the left; side is not read).
void lapackDlarf(ZV_context *zc, BlasSelector side, const int *m, const int *n, const double *v,
                 const int *incv, const double *tau, double *c, const int *ldc, double *work);
// Triangular factor T of the block reflector H(1)...H(k) (forward,
// columnwise; direct and storev are not read).
void lapackDlarft(ZV_context *zc, int direct, int storev, const int *n, const int *k, double *v,
                  const int *ldv, const double *tau, double *t, const int *ldt);
// C := op(H)*C or C*op(H) for the block reflector H = I - V*T*V^T (forward,
// columnwise; direct and storev are not read).
void lapackDlarfb(ZV_context *zc, BlasSelector side, BlasSelector trans, int direct, int storev,
                  const int *m, const int *n, const int *k, const double *v, const int *ldv,
                  const double *t, const int *ldt, double *c, const int *ldc, double *work,
                  const int *ldwork);
// Last non-zero row / column of A (1-based; 0 when there is none).
int lapackIladlr(const int *m, const int *n, const double *a, const int *lda);
int lapackIladlc(const int *m, const int *n, const double *a, const int *lda);
// C := op(Q)*C or C*op(Q), Q from k reflectors of lapackDgeqrf/lapackDgeqp3,
// one reflector at a time. Workspace: n (left) or m (right).
void lapackDorm2r(ZV_context *zc, BlasSelector side, BlasSelector trans, const int *m,
                  const int *n, const int *k, double *a, const int *lda, const double *tau,
                  double *c, const int *ldc, double *work, int *info);
// As lapackDorm2r, blocked when k > 32 and lwork >= 32*nw. Optimal
// workspace 32*max(1, nw), nw = n (left) or m (right).
void lapackDormqr(ZV_context *zc, BlasSelector side, BlasSelector trans, const int *m,
                  const int *n, const int *k, double *a, const int *lda, const double *tau,
                  double *c, const int *ldc, double *work, const int *lwork, int *info);
// C := Q^T*C; side and trans are neither read nor checked.
void lapackDormqrLeftTrans(ZV_context *zc, BlasSelector side, BlasSelector trans, const int *m,
                           const int *n, const int *k, double *a, const int *lda,
                           const double *tau, double *c, const int *ldc, double *work,
                           const int *lwork, int *info);
// The first n columns of Q (m x m) from k reflectors, unblocked.
void lapackDorg2r(ZV_context *zc, const int *m, const int *n, const int *k, double *a,
                  const int *lda, const double *tau, double *work, int *info);
// As lapackDorg2r, blocked. Optimal workspace 32*max(1, n).
void lapackDorgqr(ZV_context *zc, const int *m, const int *n, const int *k, double *a,
                  const int *lda, const double *tau, double *work, const int *lwork, int *info);

// LINPACK-style dense routines: the context, then the matrix, its leading
// dimension and order by value; pivots are 1-based. linpackDgefa,
// linpackDgesl and linpackDpofa hold the matrix by rows (element (i, j),
// 0-based, at i*lda + j); linpackDtrsl holds it column-major. All are timed
// into wall slot 9 while debug is 1.
#pragma once

#include "context/context.h"

// A = R^T*R in the upper triangle; info = j > 0: the leading minor of order
// j is not positive definite.
void linpackDpofa(ZV_context *zc, double *a, int lda, int n, int *info);
// Solves T*x = b or T^T*x = b in place: job ones digit non-zero for upper
// T, tens digit non-zero for the transpose. info = i > 0 for the first zero
// t(i,i), b unchanged.
void linpackDtrsl(ZV_context *zc, const double *t, int ldt, int n, double *b, int job, int *info);
// LU with partial pivoting; info = k > 0 for the last zero pivot u(k,k).
void linpackDgefa(ZV_context *zc, double *a, int lda, int n, int *ipvt, int *info);
// Solves A*x = b (job 0) or A^T*x = b with the factors of linpackDgefa.
void linpackDgesl(ZV_context *zc, const double *a, int lda, int n, const int *ipvt, double *b,
                  int job);

// The BLAS layer: every dense vector and matrix kernel of the library.
//
// Each function takes the context first and picks its back end at every call
// from zc->blasSelection and zc->blasSetUp: the platform CBLAS (selections 1
// and 4), the run-time library of zc->blasTable (selection 2, routine by
// routine), or the built-in code (0, any other value, and always before the
// layer is set up). A null context runs the built-in code untimed.
//
// Level-1 functions take counts, increments and scalars by value. Level-2/3
// functions take selectors by value and every other integer and scalar by
// address, in the order of the published BLAS. Matrices are column-major
// (blasDgemvByValue alone is row-major). Vectors with a negative increment
// start at the far end, index (1 - len) * inc.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/blas_table.h"

// Integer selectors in place of the published character arguments.
using BlasSelector = int;
constexpr BlasSelector BLAS_LEFT = 1;
constexpr BlasSelector BLAS_RIGHT = 2;
constexpr BlasSelector BLAS_UPPER = 1;
constexpr BlasSelector BLAS_LOWER = 2;
constexpr BlasSelector BLAS_NO_TRANS = 1;
constexpr BlasSelector BLAS_TRANS = 2;
constexpr BlasSelector BLAS_CONJ_TRANS = 3;
constexpr BlasSelector BLAS_UNIT = 1;
constexpr BlasSelector BLAS_NON_UNIT = 2;

// ---- Level 1 ----
double blasDasum(ZV_context *zc, int n, const double *x, int incx);
void blasDaxpy(ZV_context *zc, int n, const double *x, int incx, double *y, int incy,
               double alpha);
void blasDcopy(ZV_context *zc, int n, const double *x, int incx, double *y, int incy);
double blasDdot(ZV_context *zc, int n, const double *x, int incx, const double *y, int incy);
// Built-in: 1e100 when the scaled sum of squares is not finite (a NaN, or
// two infinities); |x_0| for n = 1.
double blasDnrm2(ZV_context *zc, int n, const double *x, int incx);
void blasDscal(ZV_context *zc, int n, double *x, int incx, double alpha);
void blasDscal_64(ZV_context *zc, int64_t n, double *x, int incx, double alpha);
void blasDswap(ZV_context *zc, int n, double *x, int incx, double *y, int incy);
// 0-based index of the first element of largest magnitude; always built-in.
int blasIdamax(ZV_context *zc, int n, const double *x, int incx);

// ---- Level 2 ----
// y := alpha*op(A)*x + beta*y.
void blasDgemv(ZV_context *zc, BlasSelector trans, const int *m, const int *n,
               const double *alpha, const double *a, const int *lda, const double *x,
               const int *incx, const double *beta, double *y, const int *incy);
// As blasDgemv on a row-major A: element (i, j) at i*ldr + j. lda is checked
// (>= max(1, m)) and not otherwise used.
void blasDgemvByValue(ZV_context *zc, BlasSelector trans, int m, int n, const double *a,
                      int lda, double alpha, double beta, int ldr, const double *x, int incx,
                      double *y, int incy);
// Solves op(A)*x = b in place, A triangular in packed storage.
void blasDtpsv(ZV_context *zc, BlasSelector uplo, BlasSelector trans, BlasSelector diag,
               const int *n, const double *ap, double *x, const int *incx);
// x := op(A)*x, A triangular.
void blasDtrmv(ZV_context *zc, BlasSelector uplo, BlasSelector trans, BlasSelector diag,
               const int *n, const double *a, const int *lda, double *x, const int *incx);
// A := alpha*x*y^T + A.
void blasDger(ZV_context *zc, const int *m, const int *n, const double *alpha, const double *x,
              const int *incx, const double *y, const int *incy, double *a, const int *lda);
// y := alpha*A*x + beta*y, A symmetric in packed storage.
void blasDspmv(ZV_context *zc, BlasSelector uplo, const int *n, const double *alpha,
               const double *ap, const double *x, const int *incx, const double *beta,
               double *y, const int *incy);
// y := alpha*A*x + beta*y, A symmetric band with k off-diagonals.
void blasDsbmv(ZV_context *zc, BlasSelector uplo, const int *n, const int *k,
               const double *alpha, const double *a, const int *lda, const double *x,
               const int *incx, const double *beta, double *y, const int *incy);

// ---- Level 3 ----
// C := alpha*op(A)*op(B) + beta*C.
void blasDgemm(ZV_context *zc, BlasSelector transa, BlasSelector transb, const int *m,
               const int *n, const int *k, const double *alpha, const double *a,
               const int *lda, const double *b, const int *ldb, const double *beta, double *c,
               const int *ldc);
// B := alpha*op(A)*B or alpha*B*op(A), A triangular.
void blasDtrmm(ZV_context *zc, BlasSelector side, BlasSelector uplo, BlasSelector transa,
               BlasSelector diag, const int *m, const int *n, const double *alpha,
               const double *a, const int *lda, double *b, const int *ldb);
// Solves op(A)*X = alpha*B or X*op(A) = alpha*B; X overwrites B.
void blasDtrsm(ZV_context *zc, BlasSelector side, BlasSelector uplo, BlasSelector transa,
               BlasSelector diag, const int *m, const int *n, const double *alpha,
               const double *a, const int *lda, double *b, const int *ldb);
// C := alpha*A*A^T + beta*C or alpha*A^T*A + beta*C on the triangle uplo.
void blasDsyrk(ZV_context *zc, BlasSelector uplo, BlasSelector trans, const int *n,
               const int *k, const double *alpha, const double *a, const int *lda,
               const double *beta, double *c, const int *ldc);

// ---- Set-up and release of the back end ----
// Sets the layer up once per context (no-op while *blasSetUp is 1): reads
// the option blasoption (AUTO as 1) into *blasSelection and, for selection 2,
// opens libName and fills *blasTable. Failures print their warnings and fall
// back to the built-in code.
void openBlasLibrary(ZV_context *zc, int32_t *blasSelection, const char *libName,
                     int32_t *blasSetUp, BlasFunctionTable **blasTable);
// Looks the ZV_* routines up in the library of table entry 0; 1 when every
// required routine was found, else 0.
int loadBlasFunctions(ZV_context *zc, int selection, const char *libName,
                      BlasFunctionTable *table);
// Closes the library held in the table and frees the table.
void closeBlasLibrary(BlasFunctionTable **blasTable);

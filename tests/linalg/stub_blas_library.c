/* A run-time BLAS library for the BLAS layer tests: the ZV_* routines over
 * the system CBLAS, each counting its calls. Built in variants that leave
 * out ZV_dgemm (STUB_NO_DGEMM) or ZV_idamax (STUB_NO_IDAMAX). */
#include <cblas.h>

/* Keeps the symbols visible in the shared library even when it is built with hidden visibility, so
   a lookup by name at run time can find them. */
#define EXPORT __attribute__((visibility("default")))

/* One counter for all routines, raised before each forward and never reset here, so a caller
   measures the change in it. The increment is not atomic: counts are exact only when calls do not
   overlap. */
EXPORT int zv_stub_calls = 0;

EXPORT double ZV_dasum(int n, const double *x, int incx) {
  ++zv_stub_calls;
  return cblas_dasum(n, x, incx);
}
EXPORT void ZV_daxpy(int n, double alpha, const double *x, int incx, double *y, int incy) {
  ++zv_stub_calls;
  cblas_daxpy(n, alpha, x, incx, y, incy);
}
EXPORT void ZV_dcopy(int n, const double *x, int incx, double *y, int incy) {
  ++zv_stub_calls;
  cblas_dcopy(n, x, incx, y, incy);
}
EXPORT double ZV_ddot(int n, const double *x, int incx, const double *y, int incy) {
  ++zv_stub_calls;
  return cblas_ddot(n, x, incx, y, incy);
}
EXPORT double ZV_dnrm2(int n, const double *x, int incx) {
  ++zv_stub_calls;
  return cblas_dnrm2(n, x, incx);
}
EXPORT void ZV_dscal(int n, double alpha, double *x, int incx) {
  ++zv_stub_calls;
  cblas_dscal(n, alpha, x, incx);
}
EXPORT void ZV_dswap(int n, double *x, int incx, double *y, int incy) {
  ++zv_stub_calls;
  cblas_dswap(n, x, incx, y, incy);
}
#ifndef STUB_NO_IDAMAX
/* CBLAS gives the index from 0, so for {1, -5, 2} the result is 1. In the variant without this
   symbol, a lookup of the name fails while the others succeed. */
EXPORT size_t ZV_idamax(int n, const double *x, int incx) {
  ++zv_stub_calls;
  return cblas_idamax(n, x, incx);
}
#endif
/* The option arguments are plain int and convert implicitly to the CBLAS enums, which C allows and
   C++ does not; their values must already be the CBLAS ones. */
EXPORT void ZV_dgemv(int layout, int trans, int m, int n, double alpha, const double *a, int lda,
                     const double *x, int incx, double beta, double *y, int incy) {
  ++zv_stub_calls;
  cblas_dgemv(layout, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
/* ap is a packed triangle of n * (n + 1) / 2 values, so there is no leading dimension; x enters as
   the right-hand side and leaves as the solution. */
EXPORT void ZV_dtpsv(int layout, int uplo, int trans, int diag, int n, const double *ap, double *x,
                     int incx) {
  ++zv_stub_calls;
  cblas_dtpsv(layout, uplo, trans, diag, n, ap, x, incx);
}
EXPORT void ZV_dtrmv(int layout, int uplo, int trans, int diag, int n, const double *a, int lda,
                     double *x, int incx) {
  ++zv_stub_calls;
  cblas_dtrmv(layout, uplo, trans, diag, n, a, lda, x, incx);
}
EXPORT void ZV_dger(int layout, int m, int n, double alpha, const double *x, int incx,
                    const double *y, int incy, double *a, int lda) {
  ++zv_stub_calls;
  cblas_dger(layout, m, n, alpha, x, incx, y, incy, a, lda);
}
EXPORT void ZV_dspmv(int layout, int uplo, int n, double alpha, const double *ap, const double *x,
                     int incx, double beta, double *y, int incy) {
  ++zv_stub_calls;
  cblas_dspmv(layout, uplo, n, alpha, ap, x, incx, beta, y, incy);
}
/* Band storage with k diagonals beside the main one, so lda must be at least k + 1. */
EXPORT void ZV_dsbmv(int layout, int uplo, int n, int k, double alpha, const double *a, int lda,
                     const double *x, int incx, double beta, double *y, int incy) {
  ++zv_stub_calls;
  cblas_dsbmv(layout, uplo, n, k, alpha, a, lda, x, incx, beta, y, incy);
}
#ifndef STUB_NO_DGEMM
EXPORT void ZV_dgemm(int layout, int transa, int transb, int m, int n, int k, double alpha,
                     const double *a, int lda, const double *b, int ldb, double beta, double *c,
                     int ldc) {
  ++zv_stub_calls;
  cblas_dgemm(layout, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
#endif
EXPORT void ZV_dtrmm(int layout, int side, int uplo, int transa, int diag, int m, int n,
                     double alpha, const double *a, int lda, double *b, int ldb) {
  ++zv_stub_calls;
  cblas_dtrmm(layout, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
/* b holds the right-hand sides on entry and the solutions on return; side picks whether a stands
   left or right of the unknown. */
EXPORT void ZV_dtrsm(int layout, int side, int uplo, int transa, int diag, int m, int n,
                     double alpha, const double *a, int lda, double *b, int ldb) {
  ++zv_stub_calls;
  cblas_dtrsm(layout, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
/* Updates just the triangle of c named by uplo, so the other half keeps its old contents. */
EXPORT void ZV_dsyrk(int layout, int uplo, int trans, int n, int k, double alpha, const double *a,
                     int lda, double beta, double *c, int ldc) {
  ++zv_stub_calls;
  cblas_dsyrk(layout, uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

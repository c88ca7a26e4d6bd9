// The routines taken from a BLAS library opened at run time.
//
// Entry 0 holds the loader's handle; entries 1..18 hold the addresses of the
// library's routines (exported as ZV_<name> with the CBLAS argument lists and
// 32-bit integers). A null entry makes the layer use its built-in code.
#pragma once

#include <cstddef>

enum BlasTableEntry : int {
  BLAS_ENTRY_HANDLE = 0,
  BLAS_ENTRY_DASUM = 1,
  BLAS_ENTRY_DAXPY,
  BLAS_ENTRY_DCOPY,
  BLAS_ENTRY_DDOT,
  BLAS_ENTRY_DNRM2,
  BLAS_ENTRY_DSCAL,
  BLAS_ENTRY_DSWAP,
  BLAS_ENTRY_IDAMAX,
  BLAS_ENTRY_DGEMV,
  BLAS_ENTRY_DTPSV,
  BLAS_ENTRY_DTRMV,
  BLAS_ENTRY_DGER,
  BLAS_ENTRY_DSPMV,
  BLAS_ENTRY_DSBMV,
  BLAS_ENTRY_DGEMM,
  BLAS_ENTRY_DTRMM,
  BLAS_ENTRY_DTRSM,
  BLAS_ENTRY_DSYRK,
  BLAS_TABLE_SIZE
};

struct BlasFunctionTable {
  void *entries[BLAS_TABLE_SIZE];
};

// Signatures of the run-time library's routines. Layout and selector
// arguments carry the CBLAS codes (101/102, 111/112/113, 121/122, 131/132,
// 141/142) as ints.
extern "C" {
typedef double (*ZvLibDasum)(int n, const double *x, int incx);
typedef void (*ZvLibDaxpy)(int n, double alpha, const double *x, int incx, double *y, int incy);
typedef void (*ZvLibDcopy)(int n, const double *x, int incx, double *y, int incy);
typedef double (*ZvLibDdot)(int n, const double *x, int incx, const double *y, int incy);
typedef double (*ZvLibDnrm2)(int n, const double *x, int incx);
typedef void (*ZvLibDscal)(int n, double alpha, double *x, int incx);
typedef void (*ZvLibDswap)(int n, double *x, int incx, double *y, int incy);
typedef size_t (*ZvLibIdamax)(int n, const double *x, int incx);
typedef void (*ZvLibDgemv)(int layout, int trans, int m, int n, double alpha, const double *a,
                           int lda, const double *x, int incx, double beta, double *y, int incy);
typedef void (*ZvLibDtpsv)(int layout, int uplo, int trans, int diag, int n, const double *ap,
                           double *x, int incx);
typedef void (*ZvLibDtrmv)(int layout, int uplo, int trans, int diag, int n, const double *a,
                           int lda, double *x, int incx);
typedef void (*ZvLibDger)(int layout, int m, int n, double alpha, const double *x, int incx,
                          const double *y, int incy, double *a, int lda);
typedef void (*ZvLibDspmv)(int layout, int uplo, int n, double alpha, const double *ap,
                           const double *x, int incx, double beta, double *y, int incy);
typedef void (*ZvLibDsbmv)(int layout, int uplo, int n, int k, double alpha, const double *a,
                           int lda, const double *x, int incx, double beta, double *y, int incy);
typedef void (*ZvLibDgemm)(int layout, int transa, int transb, int m, int n, int k, double alpha,
                           const double *a, int lda, const double *b, int ldb, double beta,
                           double *c, int ldc);
typedef void (*ZvLibDtrmm)(int layout, int side, int uplo, int transa, int diag, int m, int n,
                           double alpha, const double *a, int lda, double *b, int ldb);
typedef void (*ZvLibDtrsm)(int layout, int side, int uplo, int transa, int diag, int m, int n,
                           double alpha, const double *a, int lda, double *b, int ldb);
typedef void (*ZvLibDsyrk)(int layout, int uplo, int trans, int n, int k, double alpha,
                           const double *a, int lda, double beta, double *c, int ldc);
}

// Platform CBLAS with 64-bit integers (MKL's ILP64 interface).
//
// The routines take MKL_INT counts, increments and leading dimensions and the
// CBLAS enumeration codes. The Debian build forwards them to the system's
// 32-bit CBLAS: level-1 work whose counts or strides do not fit 32 bits is
// split into pieces that do; a level-2/3 call whose integers do not fit is
// refused without touching its outputs and counted (mklRefusedCalls).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mkl {

using MKL_INT = int64_t;

// v fits the 32-bit integers of the system libraries.
inline bool fitsInt(MKL_INT v) { return v >= INT32_MIN && v <= INT32_MAX; }

enum CBLAS_LAYOUT { CblasRowMajor = 101, CblasColMajor = 102 };
enum CBLAS_TRANSPOSE { CblasNoTrans = 111, CblasTrans = 112, CblasConjTrans = 113 };
enum CBLAS_UPLO { CblasUpper = 121, CblasLower = 122 };
enum CBLAS_DIAG { CblasNonUnit = 131, CblasUnit = 132 };
enum CBLAS_SIDE { CblasLeft = 141, CblasRight = 142 };

double cblas_dasum(MKL_INT n, const double *x, MKL_INT incx);
void cblas_daxpy(MKL_INT n, double alpha, const double *x, MKL_INT incx, double *y, MKL_INT incy);
void cblas_dcopy(MKL_INT n, const double *x, MKL_INT incx, double *y, MKL_INT incy);
double cblas_ddot(MKL_INT n, const double *x, MKL_INT incx, const double *y, MKL_INT incy);
double cblas_dnrm2(MKL_INT n, const double *x, MKL_INT incx);
void cblas_dscal(MKL_INT n, double alpha, double *x, MKL_INT incx);
void cblas_dswap(MKL_INT n, double *x, MKL_INT incx, double *y, MKL_INT incy);

void cblas_dgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans, MKL_INT m, MKL_INT n, double alpha,
                 const double *a, MKL_INT lda, const double *x, MKL_INT incx, double beta,
                 double *y, MKL_INT incy);
void cblas_dtpsv(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag,
                 MKL_INT n, const double *ap, double *x, MKL_INT incx);
void cblas_dtrmv(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag,
                 MKL_INT n, const double *a, MKL_INT lda, double *x, MKL_INT incx);
void cblas_dger(CBLAS_LAYOUT layout, MKL_INT m, MKL_INT n, double alpha, const double *x,
                MKL_INT incx, const double *y, MKL_INT incy, double *a, MKL_INT lda);
void cblas_dspmv(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, MKL_INT n, double alpha, const double *ap,
                 const double *x, MKL_INT incx, double beta, double *y, MKL_INT incy);
void cblas_dsbmv(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, MKL_INT n, MKL_INT k, double alpha,
                 const double *a, MKL_INT lda, const double *x, MKL_INT incx, double beta,
                 double *y, MKL_INT incy);
void cblas_dgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE transa, CBLAS_TRANSPOSE transb, MKL_INT m,
                 MKL_INT n, MKL_INT k, double alpha, const double *a, MKL_INT lda,
                 const double *b, MKL_INT ldb, double beta, double *c, MKL_INT ldc);
void cblas_dtrmm(CBLAS_LAYOUT layout, CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_TRANSPOSE transa,
                 CBLAS_DIAG diag, MKL_INT m, MKL_INT n, double alpha, const double *a,
                 MKL_INT lda, double *b, MKL_INT ldb);
void cblas_dtrsm(CBLAS_LAYOUT layout, CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_TRANSPOSE transa,
                 CBLAS_DIAG diag, MKL_INT m, MKL_INT n, double alpha, const double *a,
                 MKL_INT lda, double *b, MKL_INT ldb);
void cblas_dsyrk(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, MKL_INT n,
                 MKL_INT k, double alpha, const double *a, MKL_INT lda, double beta, double *c,
                 MKL_INT ldc);

// Level-2/3 calls refused because an integer did not fit the forwarding
// interface (process-wide count).
int64_t mklRefusedCalls();

}  // namespace mkl

/*
 * Narrows 64-bit BLAS calls to the system's 32-bit CBLAS in two ways. Vector routines go through
 * forPieces, which cuts the vectors into runs and hands each run's offsets to a lambda calling the
 * system routine; reductions combine partial results in a captured local. Matrix routines are not
 * split: allFit checks their integers before the casts, and a refusal shows only in refusedCalls,
 * since these functions return nothing. The enumeration helpers cast by value, so both sides must
 * use the same numbers.
 */
#include "platform/mkl/mkl_cblas.h"

#include <cblas.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace mkl {
namespace {

std::atomic<int64_t> refusedCalls{0};

// Walks a level-1 operation over pieces small enough for 32-bit counts and
// offsets: piece(len, offsetX, offsetY, incx, incy), each piece a sub-vector
// with the original increments and its own BLAS start.
template <typename Piece>
void forPieces(MKL_INT n, MKL_INT incx, MKL_INT incy, Piece piece) {
  // An increment beyond 32 bits cannot be passed on, so the walk then goes one element at a time
  // and the 64-bit offsets do the striding.
  const bool incFits = fitsInt(incx) && fitsInt(incy);
  // The 1 keeps the division below valid when both increments are 0.
  const MKL_INT widest = std::max<MKL_INT>({1, std::llabs(incx), std::llabs(incy)});
  // Keeps length times stride within INT_MAX: with increments 1000 and 1 a piece has at most
  // 2147483647 / 1000 = 2147483 elements.
  const MKL_INT maxLen = incFits ? std::max<MKL_INT>(1, INT_MAX / widest) : 1;
  // BLAS walks a negative increment from the far end, so the first logical elements lie at the
  // highest addresses, while the pointer passed is the lowest. With n = 5, inc = -2, s = 0 and len
  // = 3 the base is (5 - 0 - 3) * 2 = 4 and the piece covers offsets 8, 6, 4; the next, s = 3 and
  // len = 2, has base 0 and covers 2, 0.
  auto base = [n](MKL_INT s, MKL_INT len, MKL_INT inc) {
    return inc >= 0 ? s * inc : (n - s - len) * -inc;
  };
  // An n of zero or less runs no piece, so the routines without a guard of their own do nothing or
  // return 0.
  for (MKL_INT s = 0; s < n;) {
    const MKL_INT len = std::min(maxLen, n - s);
    // A one-element piece reads one element whatever its increment.
    const int ix = incFits ? static_cast<int>(incx) : 1;
    const int iy = incFits ? static_cast<int>(incy) : 1;
    piece(static_cast<int>(len), base(s, len, incx), base(s, len, incy), ix, iy);
    s += len;
  }
}

template <typename... T>
bool allFit(T... v) {
  // The test comes before the count, so a refused call counts once however many of its arguments
  // are too wide.
  if ((fitsInt(v) && ...)) return true;
  refusedCalls.fetch_add(1, std::memory_order_relaxed);
  return false;
}

::CBLAS_ORDER order(CBLAS_LAYOUT v) { return static_cast<::CBLAS_ORDER>(v); }
::CBLAS_TRANSPOSE trans(CBLAS_TRANSPOSE v) { return static_cast<::CBLAS_TRANSPOSE>(v); }
::CBLAS_UPLO uplo(CBLAS_UPLO v) { return static_cast<::CBLAS_UPLO>(v); }
::CBLAS_DIAG diag(CBLAS_DIAG v) { return static_cast<::CBLAS_DIAG>(v); }
::CBLAS_SIDE side(CBLAS_SIDE v) { return static_cast<::CBLAS_SIDE>(v); }

}  // namespace

int64_t mklRefusedCalls() { return refusedCalls.load(std::memory_order_relaxed); }

double cblas_dasum(MKL_INT n, const double *x, MKL_INT incx) {
  // Needed before the split: a negative incx below the 32-bit range would reach the system routine
  // as 1 and be summed.
  if (n <= 0 || incx <= 0) return 0.0;
  double sum = 0.0;
  forPieces(n, incx, 0, [&](int len, MKL_INT ox, MKL_INT, int ix, int) {
    // The leading :: selects the system routine; without it the name would resolve to this
    // function and recurse.
    sum += ::cblas_dasum(len, x + ox, ix);
  });
  return sum;
}

void cblas_daxpy(MKL_INT n, double alpha, const double *x, MKL_INT incx, double *y,
                 MKL_INT incy) {
  forPieces(n, incx, incy, [&](int len, MKL_INT ox, MKL_INT oy, int ix, int iy) {
    ::cblas_daxpy(len, alpha, x + ox, ix, y + oy, iy);
  });
}

void cblas_dcopy(MKL_INT n, const double *x, MKL_INT incx, double *y, MKL_INT incy) {
  forPieces(n, incx, incy, [&](int len, MKL_INT ox, MKL_INT oy, int ix, int iy) {
    ::cblas_dcopy(len, x + ox, ix, y + oy, iy);
  });
}

double cblas_ddot(MKL_INT n, const double *x, MKL_INT incx, const double *y, MKL_INT incy) {
  double sum = 0.0;
  forPieces(n, incx, incy, [&](int len, MKL_INT ox, MKL_INT oy, int ix, int iy) {
    sum += ::cblas_ddot(len, x + ox, ix, y + oy, iy);
  });
  return sum;
}

double cblas_dnrm2(MKL_INT n, const double *x, MKL_INT incx) {
  if (n <= 0 || incx <= 0) return 0.0;
  double norm = 0.0;
  forPieces(n, incx, 0, [&](int len, MKL_INT ox, MKL_INT, int ix, int) {
    // Norms combine as the root of the sum of squares, not by adding: pieces of norm 3 and 4 give
    // 5. hypot avoids overflow in the intermediate squares.
    norm = std::hypot(norm, ::cblas_dnrm2(len, x + ox, ix));
  });
  return norm;
}

void cblas_dscal(MKL_INT n, double alpha, double *x, MKL_INT incx) {
  if (n <= 0 || incx <= 0) return;
  forPieces(n, incx, 0, [&](int len, MKL_INT ox, MKL_INT, int ix, int) {
    ::cblas_dscal(len, alpha, x + ox, ix);
  });
}

void cblas_dswap(MKL_INT n, double *x, MKL_INT incx, double *y, MKL_INT incy) {
  forPieces(n, incx, incy, [&](int len, MKL_INT ox, MKL_INT oy, int ix, int iy) {
    ::cblas_dswap(len, x + ox, ix, y + oy, iy);
  });
}

void cblas_dgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE t, MKL_INT m, MKL_INT n, double alpha,
                 const double *a, MKL_INT lda, const double *x, MKL_INT incx, double beta,
                 double *y, MKL_INT incy) {
  // A refusal also skips the scaling by beta, so y keeps its old values.
  if (!allFit(m, n, lda, incx, incy)) return;
  ::cblas_dgemv(order(layout), trans(t), int(m), int(n), alpha, a, int(lda), x, int(incx), beta,
                y, int(incy));
}

void cblas_dtpsv(CBLAS_LAYOUT layout, CBLAS_UPLO u, CBLAS_TRANSPOSE t, CBLAS_DIAG d, MKL_INT n,
                 const double *ap, double *x, MKL_INT incx) {
  // Packed storage has no leading dimension, so n and the increment are the only integers to
  // check.
  if (!allFit(n, incx)) return;
  ::cblas_dtpsv(order(layout), uplo(u), trans(t), diag(d), int(n), ap, x, int(incx));
}

void cblas_dtrmv(CBLAS_LAYOUT layout, CBLAS_UPLO u, CBLAS_TRANSPOSE t, CBLAS_DIAG d, MKL_INT n,
                 const double *a, MKL_INT lda, double *x, MKL_INT incx) {
  if (!allFit(n, lda, incx)) return;
  ::cblas_dtrmv(order(layout), uplo(u), trans(t), diag(d), int(n), a, int(lda), x, int(incx));
}

void cblas_dger(CBLAS_LAYOUT layout, MKL_INT m, MKL_INT n, double alpha, const double *x,
                MKL_INT incx, const double *y, MKL_INT incy, double *a, MKL_INT lda) {
  if (!allFit(m, n, incx, incy, lda)) return;
  ::cblas_dger(order(layout), int(m), int(n), alpha, x, int(incx), y, int(incy), a, int(lda));
}

void cblas_dspmv(CBLAS_LAYOUT layout, CBLAS_UPLO u, MKL_INT n, double alpha, const double *ap,
                 const double *x, MKL_INT incx, double beta, double *y, MKL_INT incy) {
  if (!allFit(n, incx, incy)) return;
  ::cblas_dspmv(order(layout), uplo(u), int(n), alpha, ap, x, int(incx), beta, y, int(incy));
}

void cblas_dsbmv(CBLAS_LAYOUT layout, CBLAS_UPLO u, MKL_INT n, MKL_INT k, double alpha,
                 const double *a, MKL_INT lda, const double *x, MKL_INT incx, double beta,
                 double *y, MKL_INT incy) {
  if (!allFit(n, k, lda, incx, incy)) return;
  ::cblas_dsbmv(order(layout), uplo(u), int(n), int(k), alpha, a, int(lda), x, int(incx), beta,
                y, int(incy));
}

void cblas_dgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, MKL_INT m,
                 MKL_INT n, MKL_INT k, double alpha, const double *a, MKL_INT lda,
                 const double *b, MKL_INT ldb, double beta, double *c, MKL_INT ldc) {
  if (!allFit(m, n, k, lda, ldb, ldc)) return;
  ::cblas_dgemm(order(layout), trans(ta), trans(tb), int(m), int(n), int(k), alpha, a, int(lda),
                b, int(ldb), beta, c, int(ldc));
}

void cblas_dtrmm(CBLAS_LAYOUT layout, CBLAS_SIDE s, CBLAS_UPLO u, CBLAS_TRANSPOSE t,
                 CBLAS_DIAG d, MKL_INT m, MKL_INT n, double alpha, const double *a, MKL_INT lda,
                 double *b, MKL_INT ldb) {
  if (!allFit(m, n, lda, ldb)) return;
  ::cblas_dtrmm(order(layout), side(s), uplo(u), trans(t), diag(d), int(m), int(n), alpha, a,
                int(lda), b, int(ldb));
}

void cblas_dtrsm(CBLAS_LAYOUT layout, CBLAS_SIDE s, CBLAS_UPLO u, CBLAS_TRANSPOSE t,
                 CBLAS_DIAG d, MKL_INT m, MKL_INT n, double alpha, const double *a, MKL_INT lda,
                 double *b, MKL_INT ldb) {
  // After a refusal b still holds the right-hand sides, not the solution; a rise in
  // mklRefusedCalls is the sign of it.
  if (!allFit(m, n, lda, ldb)) return;
  ::cblas_dtrsm(order(layout), side(s), uplo(u), trans(t), diag(d), int(m), int(n), alpha, a,
                int(lda), b, int(ldb));
}

void cblas_dsyrk(CBLAS_LAYOUT layout, CBLAS_UPLO u, CBLAS_TRANSPOSE t, MKL_INT n, MKL_INT k,
                 double alpha, const double *a, MKL_INT lda, double beta, double *c,
                 MKL_INT ldc) {
  if (!allFit(n, k, lda, ldc)) return;
  ::cblas_dsyrk(order(layout), uplo(u), trans(t), int(n), int(k), alpha, a, int(lda), beta, c,
                int(ldc));
}

}  // namespace mkl

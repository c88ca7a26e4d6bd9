// Level-1 functions of the BLAS layer and their built-in loops.
#include <cmath>
#include <climits>

#include "linalg/blas_dispatch.h"
#include "linalg/kernel_timing.h"
#include "output/message.h"

namespace {

// Takes n > 0 and incx > 0, which blasDasum has checked. The stride-one path adds six magnitudes
// together before adding them to sum, so its rounding can differ from the strided path's on the
// same values.
double builtinDasum(int n, const double *x, int incx) {
  double sum = 0.0;
  if (incx != 1) {
    // The bound is formed in 64 bits because n * incx may exceed an int. With n = 3 and incx = 2,
    // end is 6 and elements 0, 2 and 4 are read.
    const int64_t end = int64_t(n) * incx;
    for (int64_t i = 0; i < end; i += incx) sum += std::fabs(x[i]);
    return sum;
  }
  // The remainder goes first so that the unrolled loop has a multiple of six left. For n = 14,
  // elements 0 and 1 are added singly, then blocks start at 2 and 8.
  const int m = n % 6;
  for (int i = 0; i < m; ++i) sum += std::fabs(x[i]);
  if (n < 6) return sum;
  for (int i = m; i < n; i += 6) {
    sum += std::fabs(x[i]) + std::fabs(x[i + 1]) + std::fabs(x[i + 2]) + std::fabs(x[i + 3]) +
           std::fabs(x[i + 4]) + std::fabs(x[i + 5]);
  }
  return sum;
}

// The unrolled path needs both increments to be 1; any other pair takes the general loop, which
// also covers negative and zero increments. An increment of 0 stays on element 0 for the whole
// loop.
void builtinDaxpy(int n, const double *x, int incx, double *y, int incy, double alpha) {
  if (incx != 1 || incy != 1) {
    // A negative increment starts at the far end and walks back to element 0: n = 4 with incx = -2
    // visits 6, 4, 2, 0.
    int64_t ix = blasStart(n, incx), iy = blasStart(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] += alpha * x[ix];
    return;
  }
  const int m = n % 4;
  for (int i = 0; i < m; ++i) y[i] += alpha * x[i];
  if (n < 4) return;
  for (int i = m; i < n; i += 4) {
    y[i] += alpha * x[i];
    y[i + 1] += alpha * x[i + 1];
    y[i + 2] += alpha * x[i + 2];
    y[i + 3] += alpha * x[i + 3];
  }
}

void builtinDcopy(int n, const double *x, int incx, double *y, int incy) {
  if (incx != 1 || incy != 1) {
    int64_t ix = blasStart(n, incx), iy = blasStart(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] = x[ix];
    return;
  }
  // As in the other unrolled loops, m elements are copied singly so that the blocks of seven end
  // exactly at n.
  const int m = n % 7;
  for (int i = 0; i < m; ++i) y[i] = x[i];
  if (n < 7) return;
  for (int i = m; i < n; i += 7) {
    y[i] = x[i];
    y[i + 1] = x[i + 1];
    y[i + 2] = x[i + 2];
    y[i + 3] = x[i + 3];
    y[i + 4] = x[i + 4];
    y[i + 5] = x[i + 5];
    y[i + 6] = x[i + 6];
  }
}

double builtinDdot(int n, const double *x, int incx, const double *y, int incy) {
  double sum = 0.0;
  if (incx != 1 || incy != 1) {
    int64_t ix = blasStart(n, incx), iy = blasStart(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) sum += x[ix] * y[iy];
    return sum;
  }
  // The first n % 5 products are added one by one; each later block is summed before it joins sum,
  // which fixes the rounding order of this path.
  const int m = n % 5;
  for (int i = 0; i < m; ++i) sum += x[i] * y[i];
  if (n < 5) return sum;
  for (int i = m; i < n; i += 5) {
    sum += x[i] * y[i] + x[i + 1] * y[i + 1] + x[i + 2] * y[i + 2] + x[i + 3] * y[i + 3] +
           x[i + 4] * y[i + 4];
  }
  return sum;
}

// Keeps scale as the largest magnitude so far and scale^2 * ssq as the sum of squares, so only
// ratios up to 1 are squared and large elements do not overflow. For (3, 4): scale = 3, ssq = 1,
// then r = 0.75, ssq = 1.5625, scale = 4, and the result is 4 * 1.25 = 5.
double builtinDnrm2(int n, const double *x, int incx) {
  if (n == 1) return std::fabs(x[0]);
  double scale = 0.0, ssq = 1.0;
  const int64_t end = int64_t(n) * incx;
  for (int64_t i = 0; i < end; i += incx) {
    // Zeros must be skipped: with scale still 0, a leading zero would reach the else branch and
    // divide 0 by 0.
    if (x[i] == 0.0) continue;
    const double a = std::fabs(x[i]);
    // A NaN fails this comparison, so it goes to the else branch and turns ssq into a NaN, which
    // the final test catches.
    if (scale < a) {
      const double r = scale / a;
      ssq = 1.0 + ssq * r * r;
      scale = a;
    } else {
      const double r = a / scale;
      ssq += r * r;
    }
  }
  // One infinity among finite elements keeps ssq finite, because each ratio against it is 0, and
  // the result is then infinity rather than 1e100.
  return std::isfinite(ssq) ? scale * std::sqrt(ssq) : 1e100;
}

// Count is int for ordinary vectors and int64_t beyond INT_MAX. Because the remainder is taken
// first, i lands exactly on n and cannot overflow even when n is INT_MAX. An alpha of 0 still
// multiplies, so a NaN in x stays a NaN.
template <typename Count>
void builtinDscal(Count n, double *x, int incx, double alpha) {
  if (incx != 1) {
    const int64_t end = int64_t(n) * incx;
    for (int64_t i = 0; i < end; i += incx) x[i] *= alpha;
    return;
  }
  const Count m = n % 5;
  for (Count i = 0; i < m; ++i) x[i] *= alpha;
  if (n < 5) return;
  for (Count i = m; i < n; i += 5) {
    x[i] *= alpha;
    x[i + 1] *= alpha;
    x[i + 2] *= alpha;
    x[i + 3] *= alpha;
    x[i + 4] *= alpha;
  }
}

// Exchanges element by element through a temporary, with the same split into general and unrolled
// paths as builtinDcopy.
void builtinDswap(int n, double *x, int incx, double *y, int incy) {
  if (incx != 1 || incy != 1) {
    int64_t ix = blasStart(n, incx), iy = blasStart(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) {
      const double t = x[ix];
      x[ix] = y[iy];
      y[iy] = t;
    }
    return;
  }
  const int m = n % 3;
  for (int i = 0; i < m; ++i) {
    const double t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
  if (n < 3) return;
  for (int i = m; i < n; i += 3) {
    for (int d = 0; d < 3; ++d) {
      const double t = x[i + d];
      x[i + d] = y[i + d];
      y[i + d] = t;
    }
  }
}

}  // namespace

// The early return comes before the timing object, so an empty call or a non-positive increment
// gives 0 without reaching timing or a back end.
double blasDasum(ZV_context *zc, int n, const double *x, int incx) {
  if (n <= 0 || incx <= 0) return 0.0;
  BlasTiming timing(zc);
  // The platform and library cases return from inside the switch; only BuiltIn breaks out to the
  // loop below. blasBackend also answers BuiltIn when the library table has no routine for this
  // entry.
  switch (blasBackend(zc, BLAS_ENTRY_DASUM)) {
    case BlasBackend::Platform: return mkl::cblas_dasum(n, x, incx);
    case BlasBackend::Library: return blasLibraryRoutine<ZvLibDasum>(zc, BLAS_ENTRY_DASUM)(n, x, incx);
    case BlasBackend::BuiltIn: break;
  }
  return builtinDasum(n, x, incx);
}

void blasDaxpy(ZV_context *zc, int n, const double *x, int incx, double *y, int incy,
               double alpha) {
  // An alpha of 0 leaves y untouched, even where x holds a NaN. Increments are not checked here,
  // so negative ones reach the back end.
  if (n <= 0 || alpha == 0.0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DAXPY)) {
    // Both external routines take alpha second, whereas this function and the built-in loop take
    // it last.
    case BlasBackend::Platform: mkl::cblas_daxpy(n, alpha, x, incx, y, incy); return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDaxpy>(zc, BLAS_ENTRY_DAXPY)(n, alpha, x, incx, y, incy);
      return;
    case BlasBackend::BuiltIn: break;
  }
  builtinDaxpy(n, x, incx, y, incy, alpha);
}

void blasDcopy(ZV_context *zc, int n, const double *x, int incx, double *y, int incy) {
  if (n <= 0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DCOPY)) {
    case BlasBackend::Platform: mkl::cblas_dcopy(n, x, incx, y, incy); return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDcopy>(zc, BLAS_ENTRY_DCOPY)(n, x, incx, y, incy);
      return;
    case BlasBackend::BuiltIn: break;
  }
  builtinDcopy(n, x, incx, y, incy);
}

double blasDdot(ZV_context *zc, int n, const double *x, int incx, const double *y, int incy) {
  if (n <= 0) return 0.0;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DDOT)) {
    case BlasBackend::Platform: return mkl::cblas_ddot(n, x, incx, y, incy);
    case BlasBackend::Library:
      return blasLibraryRoutine<ZvLibDdot>(zc, BLAS_ENTRY_DDOT)(n, x, incx, y, incy);
    case BlasBackend::BuiltIn: break;
  }
  return builtinDdot(n, x, incx, y, incy);
}

double blasDnrm2(ZV_context *zc, int n, const double *x, int incx) {
  if (n <= 0 || incx <= 0) return 0.0;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DNRM2)) {
    case BlasBackend::Platform: return mkl::cblas_dnrm2(n, x, incx);
    case BlasBackend::Library: return blasLibraryRoutine<ZvLibDnrm2>(zc, BLAS_ENTRY_DNRM2)(n, x, incx);
    case BlasBackend::BuiltIn: break;
  }
  return builtinDnrm2(n, x, incx);
}

void blasDscal(ZV_context *zc, int n, double *x, int incx, double alpha) {
  blasDscal_64(zc, n, x, incx, alpha);
}

// A non-positive incx leaves x unscaled, unlike the two-vector functions, which accept negative
// increments.
void blasDscal_64(ZV_context *zc, int64_t n, double *x, int incx, double alpha) {
  if (n <= 0 || incx <= 0) return;
  BlasTiming timing(zc);
  BlasBackend backend = blasBackend(zc, BLAS_ENTRY_DSCAL);
  // The run-time library takes a 32-bit count: larger vectors stay built-in.
  if (backend == BlasBackend::Library && n > INT_MAX) backend = BlasBackend::BuiltIn;
  switch (backend) {
    case BlasBackend::Platform: mkl::cblas_dscal(n, alpha, x, incx); return;
    case BlasBackend::Library:
      // The narrowing loses nothing, since counts above INT_MAX were switched to the built-in code
      // above.
      blasLibraryRoutine<ZvLibDscal>(zc, BLAS_ENTRY_DSCAL)(int(n), alpha, x, incx);
      return;
    case BlasBackend::BuiltIn: break;
  }
  if (n <= INT_MAX) {
    builtinDscal<int>(int(n), x, incx, alpha);
  } else {
    builtinDscal<int64_t>(n, x, incx, alpha);
  }
}

void blasDswap(ZV_context *zc, int n, double *x, int incx, double *y, int incy) {
  if (n <= 0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DSWAP)) {
    case BlasBackend::Platform: mkl::cblas_dswap(n, x, incx, y, incy); return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDswap>(zc, BLAS_ENTRY_DSWAP)(n, x, incx, y, incy);
      return;
    case BlasBackend::BuiltIn: break;
  }
  builtinDswap(n, x, incx, y, incy);
}

// The strict comparison keeps the first of equal magnitudes: (1, -5, 5) gives 1. A NaN never
// replaces the current best, and a NaN in x[0] makes every comparison fail, so the result is 0.
// Empty input also gives 0, so callers must check n themselves.
int blasIdamax(ZV_context *zc, int n, const double *x, int incx) {
  if (n < 2 || incx <= 0) return 0;
  BlasTiming timing(zc);
  int best = 0;
  double largest = std::fabs(x[0]);
  int64_t ix = incx;
  for (int i = 1; i < n; ++i, ix += incx) {
    const double a = std::fabs(x[ix]);
    if (a > largest) {
      best = i;
      largest = a;
    }
  }
  return best;
}

// The argument number is the 1-based position in the published BLAS order, without the context;
// the level-2 checks pass it.
void blasBadParameter(ZV_context *zc, const char *routine, int argument) {
  logMessage(zc, "WARNING:  Bad parameter for %s: %d\n", routine, argument);
}

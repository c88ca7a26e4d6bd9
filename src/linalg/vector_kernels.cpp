/*
 * Copies, fills and scales arrays through two templates, stridedCopy and stridedFill, which the
 * typed entry points instantiate. The templates take 64-bit lengths, so the 32-bit and 64-bit
 * entry points share one implementation. blasDcopy_64, vecNormInf and vecDmul also hand work to
 * the BLAS layer. Loops that run here open their own KernelTiming after the length check, so an
 * empty call is neither timed nor counted.
 */
#include "linalg/vector_kernels.h"

#include <cmath>
#include <cstring>

#include "linalg/blas.h"
#include "linalg/blas_dispatch.h"
#include "linalg/timers.h"

namespace {

// Start index of a strided walk over n elements in the BLAS convention.
inline int64_t strideOrigin(int64_t n, int32_t inc) { return inc < 0 ? (1 - n) * inc : 0; }

template <typename T>
void stridedCopy(ZV_context *zc, int64_t n, const T *x, int32_t incx, T *y, int32_t incy) {
  if (n < 1) return;
  KernelTiming timing(zc, TIMER_SLOT_BLAS, &ZV_context::blasCallCount);
  if (incx == 1 && incy == 1) {
    std::memcpy(y, x, static_cast<size_t>(n) * sizeof(T));
    return;
  }
  // A negative stride starts at the far end: n = 3 and inc = -2 give origin 4 and visit 4, 2, 0,
  // so the indices never fall below 0.
  int64_t ix = strideOrigin(n, incx);
  int64_t iy = strideOrigin(n, incy);
  for (int64_t k = 0; k < n; ++k, ix += incx, iy += incy) y[iy] = x[ix];
}

template <typename T>
void stridedFill(ZV_context *zc, int64_t n, T value, T *x, int32_t incx) {
  if (n < 1) return;
  KernelTiming timing(zc, TIMER_SLOT_BLAS, &ZV_context::blasCallCount);
  // The timing object already exists here, so a call with a stride below 1 is still counted
  // although it stores nothing.
  if (incx < 1) return;
  // Zero bytes represent zero for the element types used here. A value of -0.0 also compares equal
  // to 0 and is stored as +0.0.
  if (incx == 1 && value == T(0)) {
    std::memset(static_cast<void *>(x), 0, static_cast<size_t>(n) * sizeof(T));
    return;
  }
  if (incx == 1) {
    for (int64_t k = 0; k < n; ++k) x[k] = value;
    return;
  }
  // The product is formed in 64 bits because n is int64_t. For n = 3 and incx = 2, end is 6 and
  // the loop writes 0, 2 and 4.
  const int64_t end = n * incx;
  for (int64_t k = 0; k < end; k += incx) x[k] = value;
}

}  // namespace

void vecIcopy(ZV_context *zc, int32_t n, const int32_t *x, int32_t incx, int32_t *y, int32_t incy) {
  stridedCopy<int32_t>(zc, n, x, incx, y, incy);
}

void vecIcopy_64(ZV_context *zc, int64_t n, const int32_t *x, int32_t incx, int32_t *y, int32_t incy) {
  stridedCopy<int32_t>(zc, n, x, incx, y, incy);
}

void vecLcopy(ZV_context *zc, int64_t n, const int64_t *x, int32_t incx, int64_t *y, int32_t incy) {
  stridedCopy<int64_t>(zc, n, x, incx, y, incy);
}

void vecLcopy2(ZV_context *zc, int64_t n, const int64_t *x, int32_t incx, int64_t *y, int32_t incy) {
  stridedCopy<int64_t>(zc, n, x, incx, y, incy);
}

// Counts below 2^31 - 1 go to the BLAS back end; longer copies, and every
// copy while the layer uses its built-in code, run the internal copy.
void blasDcopy_64(ZV_context *zc, int64_t n, const double *x, int32_t incx, double *y, int32_t incy) {
  if (n < 1) return;
  const BlasBackend backend =
      n < INT32_MAX ? blasBackend(zc, BLAS_ENTRY_DCOPY) : BlasBackend::BuiltIn;
  // stridedCopy times and counts itself, so this branch must return before the KernelTiming below,
  // or one copy would be counted twice.
  if (backend == BlasBackend::BuiltIn) {
    stridedCopy<double>(zc, n, x, incx, y, incy);
    return;
  }
  KernelTiming timing(zc, TIMER_SLOT_BLAS, &ZV_context::blasCallCount);
  if (backend == BlasBackend::Platform) {
    mkl::cblas_dcopy(n, x, incx, y, incy);
  } else {
    // The narrowing to int cannot lose digits, because a count of INT32_MAX or more was sent to
    // the built-in copy above.
    blasLibraryRoutine<ZvLibDcopy>(zc, BLAS_ENTRY_DCOPY)(static_cast<int>(n), x, incx, y, incy);
  }
}

void vecDfill(ZV_context *zc, int32_t n, double value, double *x, int32_t incx) {
  stridedFill<double>(zc, n, value, x, incx);
}

void vecDfill_64(ZV_context *zc, int64_t n, double value, double *x, int32_t incx) {
  stridedFill<double>(zc, n, value, x, incx);
}

void vecIfill(ZV_context *zc, int32_t n, int32_t value, int32_t *x, int32_t incx) {
  stridedFill<int32_t>(zc, n, value, x, incx);
}

void vecLfill(ZV_context *zc, int64_t n, int64_t value, int64_t *x, int32_t incx) {
  stridedFill<int64_t>(zc, n, value, x, incx);
}

void vecCfill(ZV_context *zc, int32_t n, char value, char *x, int32_t incx) {
  stridedFill<char>(zc, n, value, x, incx);
}

double vecNormInf(ZV_context *zc, int32_t n, const double *x, int32_t incx) {
  if (n < 1) return 0.0;
  // Holding the index in 64 bits keeps k * incx from overflowing for long strides.
  const int64_t k = blasIdamax(zc, n, x, incx);
  return std::fabs(x[k * incx]);
}

// The diagonal band product of the BLAS layer; in place (y == x, which the
// band product does not allow) a plain loop.
void vecDmul(ZV_context *zc, int32_t n, const double *d, const double *x, double *y) {
  if (n < 1) return;
  if (x == y) {
    KernelTiming timing(zc, TIMER_SLOT_BLAS, &ZV_context::blasCallCount);
    for (int32_t i = 0; i < n; ++i) y[i] = d[i] * x[i];
    return;
  }
  // With band width 0 and leading dimension 1, the band storage of the matrix is the array d
  // itself, so the product reduces to y_i = d_i * x_i. The zero beta means the old contents of y
  // do not enter the result.
  const int band = 0, lda = 1, inc = 1;
  const double one = 1.0, zero = 0.0;
  blasDsbmv(zc, BLAS_LOWER, &n, &band, &one, d, &lda, x, &inc, &zero, y, &inc);
}

void vecDscaleCopy(ZV_context *zc, int32_t n, const double *x, int32_t inc, double *y, double alpha) {
  if (n < 1) return;
  KernelTiming timing(zc, TIMER_SLOT_BLAS, &ZV_context::blasCallCount);
  // One index serves both vectors, and each x[i] is read before y[i] is written, so y may be the
  // same array as x.
  int64_t i = strideOrigin(n, inc);
  for (int64_t k = 0; k < n; ++k, i += inc) y[i] = alpha * x[i];
}

// Level-2 functions of the BLAS layer and their built-in code.
#include "linalg/blas_dispatch.h"
#include "linalg/kernel_timing.h"

namespace {

// y := beta*y over len elements (beta = 0 stores zeros, beta = 1 does nothing).
void scaleVector(int len, double beta, double *y, int incy) {
  if (beta == 1.0) return;
  int64_t iy = blasStart(len, incy);
  // Storing 0.0 instead of multiplying matters when y holds NaNs or was never set, because 0 * NaN
  // is a NaN.
  for (int i = 0; i < len; ++i, iy += incy) y[iy] = beta == 0.0 ? 0.0 : beta * y[iy];
}

// The general matrix-vector product on A(i, j) = a[i*rs + j*cs]: column
// major with rs = 1, cs = lda; row major with rs = ldr, cs = 1.
void builtinGemv(bool transpose, int m, int n, double alpha, const double *a, int64_t rs,
                 int64_t cs, const double *x, int incx, double beta, double *y, int incy) {
  // With the transpose, x runs over the m rows and y over the n columns; both lengths are needed
  // to find the start of a vector with a negative increment.
  const int lenx = transpose ? m : n;
  const int leny = transpose ? n : m;
  // Scaling must come first, since the loops below only add to y. It also completes the work when
  // alpha is 0.
  scaleVector(leny, beta, y, incy);
  if (alpha == 0.0) return;
  const int64_t kx = blasStart(lenx, incx), ky = blasStart(leny, incy);
  if (!transpose) {
    int64_t jx = kx;
    for (int j = 0; j < n; ++j, jx += incx) {
      // A zero in x skips its whole column, so a NaN or infinity in that column does not reach y.
      if (x[jx] != 0.0) {
        const double temp = alpha * x[jx];
        int64_t iy = ky;
        // Works column by column, adding a multiple of column j to y. With a stride of 4, element
        // (2, 1) is at 2 + 4 = 6 in column-major order and at 8 + 1 = 9 in row-major order.
        for (int i = 0; i < m; ++i, iy += incy) y[iy] += temp * a[i * rs + j * cs];
      }
    }
  } else {
    int64_t jy = ky;
    // The transposed case forms one dot product per column and has no zero test, so every element
    // of A is read.
    for (int j = 0; j < n; ++j, jy += incy) {
      double temp = 0.0;
      int64_t ix = kx;
      for (int i = 0; i < m; ++i, ix += incx) temp += a[i * rs + j * cs] * x[ix];
      y[jy] += alpha * temp;
    }
  }
}

// Returns the position of the first bad argument in blasDgemv's order, or 0 when all pass.
// maxTrans is 3 for the column-major entry and 2 for the row-major one, where selector 3 is
// therefore reported as argument 1.
int gemvCheck(BlasSelector trans, int maxTrans, int m, int n, int lda, int incx, int incy) {
  if (trans < 1 || trans > maxTrans) return 1;
  if (m < 0) return 2;
  if (n < 0) return 3;
  if (lda < blasMax1(m)) return 6;
  if (incx == 0) return 8;
  if (incy == 0) return 11;
  return 0;
}

// Element (i, j), i <= j, of an upper packed triangle, and (i, j), i >= j,
// of a lower one (0-based).
inline int64_t packedUpper(int64_t i, int64_t j) { return i + j * (j + 1) / 2; }
// Each column is one element shorter than the one before. For n = 4, element (2, 1) is at 2 + 1 *
// 6 / 2 = 5: column 0 fills 0 to 3 and (1, 1) is at 4. The product is even for every j, so the
// division is exact.
inline int64_t packedLower(int64_t i, int64_t j, int64_t n) { return i + j * (2 * n - j - 1) / 2; }

// Triangular solve (packed) or product (full) on A(i, j) = a[at(i, j)].
template <typename At>
void builtinTriangularSolve(bool upper, bool transpose, bool nonUnit, int n, const double *a,
                            At at, double *x, int incx) {
  const int64_t kx = blasStart(n, incx);
  // Maps a logical index to its place in x, so the loops below need not care about the increment
  // or its sign.
  auto xi = [&](int i) -> double & { return x[kx + int64_t(i) * incx]; };
  if (!transpose) {
    if (upper) {
      // Back substitution: x_j is final once all later columns have been subtracted, so j must
      // descend. For A = [2 1; 0 4] and b = (4, 8), x_1 = 8 / 4 = 2, then x_0 = (4 - 2 * 1) / 2 =
      // 1.
      for (int j = n - 1; j >= 0; --j) {
        // A zero right-hand side element needs no division and no update, so its diagonal element
        // is not even read.
        if (xi(j) == 0.0) continue;
        // For a unit triangle the stored diagonal is never read. Otherwise nothing tests it for
        // zero, so the caller must supply a nonsingular A.
        if (nonUnit) xi(j) /= a[at(j, j)];
        const double temp = xi(j);
        for (int i = j - 1; i >= 0; --i) xi(i) -= temp * a[at(i, j)];
      }
    } else {
      // The lower triangle is solved forwards, because column j only changes the elements after j.
      for (int j = 0; j < n; ++j) {
        if (xi(j) == 0.0) continue;
        if (nonUnit) xi(j) /= a[at(j, j)];
        const double temp = xi(j);
        for (int i = j + 1; i < n; ++i) xi(i) -= temp * a[at(i, j)];
      }
    }
  } else if (upper) {
    // The transpose of an upper triangle is lower, so this runs forwards. Each x_j subtracts a dot
    // product with the elements already solved, which keeps the access along column j.
    for (int j = 0; j < n; ++j) {
      double temp = xi(j);
      for (int i = 0; i < j; ++i) temp -= a[at(i, j)] * xi(i);
      if (nonUnit) temp /= a[at(j, j)];
      xi(j) = temp;
    }
  } else {
    // Mirror case: the transpose of a lower triangle is upper, so the solution runs backwards from
    // the last element.
    for (int j = n - 1; j >= 0; --j) {
      double temp = xi(j);
      for (int i = n - 1; i > j; --i) temp -= a[at(i, j)] * xi(i);
      if (nonUnit) temp /= a[at(j, j)];
      xi(j) = temp;
    }
  }
}

// Forms the product in place, so each loop runs in the direction that uses an element of x before
// it is overwritten. These directions are the opposite of those in builtinTriangularSolve.
void builtinTrmv(bool upper, bool transpose, bool nonUnit, int n, const double *a, int64_t lda,
                 double *x, int incx) {
  const int64_t kx = blasStart(n, incx);
  auto xi = [&](int i) -> double & { return x[kx + int64_t(i) * incx]; };
  auto A = [&](int i, int j) { return a[i + j * lda]; };
  if (!transpose) {
    if (upper) {
      // Columns before j change only elements up to their own index, so x_j is still the input
      // value here. For A = [2 1; 0 4] and x = (1, 2), x_0 becomes 2, then 2 + 2 * 1 = 4, and x_1
      // becomes 8.
      for (int j = 0; j < n; ++j) {
        if (xi(j) == 0.0) continue;
        const double temp = xi(j);
        for (int i = 0; i < j; ++i) xi(i) += temp * A(i, j);
        if (nonUnit) xi(j) *= A(j, j);
      }
    } else {
      // In a lower triangle column j changes the elements after it, so j descends to leave the
      // earlier ones as input.
      for (int j = n - 1; j >= 0; --j) {
        if (xi(j) == 0.0) continue;
        const double temp = xi(j);
        for (int i = n - 1; i > j; --i) xi(i) += temp * A(i, j);
        if (nonUnit) xi(j) *= A(j, j);
      }
    }
  } else if (upper) {
    // The new x_j needs the input values of the elements before it, so the last one is computed
    // first.
    for (int j = n - 1; j >= 0; --j) {
      double temp = xi(j);
      if (nonUnit) temp *= A(j, j);
      for (int i = j - 1; i >= 0; --i) temp += A(i, j) * xi(i);
      xi(j) = temp;
    }
  } else {
    // Here the new x_j needs the input values after it, so the order is ascending.
    for (int j = 0; j < n; ++j) {
      double temp = xi(j);
      if (nonUnit) temp *= A(j, j);
      for (int i = j + 1; i < n; ++i) temp += A(i, j) * xi(i);
      xi(j) = temp;
    }
  }
}

// Symmetric product over the stored triangle: A(i, j) = a[at(i, j)] for the
// elements of column j that lie in the stored part, rows first..last.
template <typename At, typename Rows>
void builtinSymv(bool upper, int n, double alpha, const double *a, At at, Rows rows,
                 const double *x, int incx, double beta, double *y, int incy) {
  // One pass over the stored triangle serves both halves: each off-diagonal A(i, j) adds A(i, j) *
  // x_j to y_i through temp1 and A(i, j) * x_i to y_j through temp2. x and y must not overlap,
  // because y is written while x is still being read.
  scaleVector(n, beta, y, incy);
  if (alpha == 0.0) return;
  const int64_t kx = blasStart(n, incx), ky = blasStart(n, incy);
  auto xi = [&](int i) { return x[kx + int64_t(i) * incx]; };
  auto yi = [&](int i) -> double & { return y[ky + int64_t(i) * incy]; };
  for (int j = 0; j < n; ++j) {
    const double temp1 = alpha * xi(j);
    double temp2 = 0.0;
    int first, last;
    // The callback limits column j to its stored rows. The upper branch uses only first and the
    // lower branch only last, since the diagonal bounds the other side.
    rows(j, first, last);
    if (upper) {
      for (int i = first; i < j; ++i) {
        yi(i) += temp1 * a[at(i, j)];
        temp2 += a[at(i, j)] * xi(i);
      }
      // The diagonal counts once. For A = [2 1; 1 3], x = (1, 2), alpha = 1 and beta = 0, column 0
      // gives y_0 = 2; column 1 adds 2 to y_0 and gives y_1 = 6 + 1, so y = (4, 7).
      yi(j) += temp1 * a[at(j, j)] + alpha * temp2;
    } else {
      yi(j) += temp1 * a[at(j, j)];
      for (int i = j + 1; i <= last; ++i) {
        yi(i) += temp1 * a[at(i, j)];
        temp2 += a[at(i, j)] * xi(i);
      }
      yi(j) += alpha * temp2;
    }
  }
}

// Writes *info only on a failure, so the caller must set it to 0 first. Callers test sizes only
// when this passes, which keeps the reported position the lowest one.
bool badTriangle(BlasSelector uplo, BlasSelector trans, BlasSelector diag, int *info) {
  if (uplo != 1 && uplo != 2) *info = 1;
  else if (trans < 1 || trans > 3) *info = 2;
  else if (diag != 1 && diag != 2) *info = 3;
  return *info != 0;
}

}  // namespace

void blasDgemv(ZV_context *zc, BlasSelector trans, const int *m, const int *n,
               const double *alpha, const double *a, const int *lda, const double *x,
               const int *incx, const double *beta, double *y, const int *incy) {
  // These returns come before any argument check. With m or n equal to 0, y is not scaled by beta,
  // and an invalid selector goes unreported.
  if (*m == 0 || *n == 0 || (*alpha == 0.0 && *beta == 1.0)) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DGEMV)) {
    case BlasBackend::Platform:
      mkl::cblas_dgemv(mkl::CblasColMajor, mklTrans(trans), *m, *n, *alpha, a, *lda, x, *incx,
                       *beta, y, *incy);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDgemv>(zc, BLAS_ENTRY_DGEMV)(CBLAS_COL_MAJOR, cblasTrans(trans), *m,
                                                           *n, *alpha, a, *lda, x, *incx, *beta,
                                                           y, *incy);
      return;
    case BlasBackend::BuiltIn: break;
  }
  // Only the built-in path checks its arguments here; the other back ends receive them as given. A
  // rejected call cancels its timing, prints the warning and leaves y unchanged.
  if (int info = gemvCheck(trans, 3, *m, *n, *lda, *incx, *incy)) {
    timing.cancel();
    blasBadParameter(zc, "dgemv", info);
    return;
  }
  // Selectors 2 and 3 both mean the transpose, since conjugation has no effect on real data.
  builtinGemv(trans != 1, *m, *n, *alpha, a, 1, *lda, x, *incx, *beta, y, *incy);
}

// Shares the dgemv table entry with blasDgemv and differs in passing the row-major code and ldr as
// the leading dimension. ldr itself is not checked on the built-in path, so the caller must keep
// it at least n.
void blasDgemvByValue(ZV_context *zc, BlasSelector trans, int m, int n, const double *a,
                      int lda, double alpha, double beta, int ldr, const double *x, int incx,
                      double *y, int incy) {
  if (m == 0 || n == 0 || (alpha == 0.0 && beta == 1.0)) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DGEMV)) {
    case BlasBackend::Platform:
      mkl::cblas_dgemv(mkl::CblasRowMajor, mklTrans(trans), m, n, alpha, a, ldr, x, incx, beta, y,
                       incy);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDgemv>(zc, BLAS_ENTRY_DGEMV)(CBLAS_ROW_MAJOR, cblasTrans(trans), m,
                                                           n, alpha, a, ldr, x, incx, beta, y,
                                                           incy);
      return;
    case BlasBackend::BuiltIn: break;
  }
  if (int info = gemvCheck(trans, 2, m, n, lda, incx, incy)) {
    timing.cancel();
    blasBadParameter(zc, "dgemv", info);
    return;
  }
  // The strides are swapped against blasDgemv: with ldr = 5, element (2, 3) is at 2 * 5 + 3 = 13.
  builtinGemv(trans == 2, m, n, alpha, a, ldr, 1, x, incx, beta, y, incy);
}

void blasDtpsv(ZV_context *zc, BlasSelector uplo, BlasSelector trans, BlasSelector diag,
               const int *n, const double *ap, double *x, const int *incx) {
  if (*n == 0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DTPSV)) {
    case BlasBackend::Platform:
      mkl::cblas_dtpsv(mkl::CblasColMajor, mklUplo(uplo), mklTrans(trans), mklDiag(diag), *n, ap,
                       x, *incx);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDtpsv>(zc, BLAS_ENTRY_DTPSV)(CBLAS_COL_MAJOR, cblasUplo(uplo),
                                                           cblasTrans(trans), cblasDiag(diag), *n,
                                                           ap, x, *incx);
      return;
    case BlasBackend::BuiltIn: break;
  }
  int info = 0;
  // The selectors are tested before n and incx, so the lowest bad position is reported. With
  // packed storage there is no leading dimension to check.
  if (!badTriangle(uplo, trans, diag, &info)) {
    if (*n < 0) info = 4;
    else if (*incx == 0) info = 7;
  }
  if (info != 0) {
    timing.cancel();
    blasBadParameter(zc, "dtpsv", info);
    return;
  }
  const int64_t nn = *n;
  if (uplo == 1) {
    builtinTriangularSolve(true, trans != 1, diag == 2, *n, ap, packedUpper, x, *incx);
  } else {
    // The lower packed index depends on n, so the lambda binds it to give the two-argument form
    // that the solver calls; packedUpper needs no such wrapper.
    auto at = [nn](int64_t i, int64_t j) { return packedLower(i, j, nn); };
    builtinTriangularSolve(false, trans != 1, diag == 2, *n, ap, at, x, *incx);
  }
}

void blasDtrmv(ZV_context *zc, BlasSelector uplo, BlasSelector trans, BlasSelector diag,
               const int *n, const double *a, const int *lda, double *x, const int *incx) {
  if (*n == 0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DTRMV)) {
    case BlasBackend::Platform:
      mkl::cblas_dtrmv(mkl::CblasColMajor, mklUplo(uplo), mklTrans(trans), mklDiag(diag), *n, a,
                       *lda, x, *incx);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDtrmv>(zc, BLAS_ENTRY_DTRMV)(CBLAS_COL_MAJOR, cblasUplo(uplo),
                                                           cblasTrans(trans), cblasDiag(diag), *n,
                                                           a, *lda, x, *incx);
      return;
    case BlasBackend::BuiltIn: break;
  }
  int info = 0;
  if (!badTriangle(uplo, trans, diag, &info)) {
    if (*n < 0) info = 4;
    else if (*lda < blasMax1(*n)) info = 6;
    else if (*incx == 0) info = 8;
  }
  if (info != 0) {
    timing.cancel();
    blasBadParameter(zc, "dtrmv", info);
    return;
  }
  // Past the checks uplo is 1 or 2 and diag is 1 or 2, so each comparison fully decides its case.
  builtinTrmv(uplo == 1, trans != 1, diag == 2, *n, a, *lda, x, *incx);
}

void blasDger(ZV_context *zc, const int *m, const int *n, const double *alpha, const double *x,
              const int *incx, const double *y, const int *incy, double *a, const int *lda) {
  // With alpha equal to 0 the update adds nothing, so A is not touched and the other arguments are
  // not checked.
  if (*m == 0 || *n == 0 || *alpha == 0.0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DGER)) {
    case BlasBackend::Platform:
      mkl::cblas_dger(mkl::CblasColMajor, *m, *n, *alpha, x, *incx, y, *incy, a, *lda);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDger>(zc, BLAS_ENTRY_DGER)(CBLAS_COL_MAJOR, *m, *n, *alpha, x, *incx,
                                                         y, *incy, a, *lda);
      return;
    case BlasBackend::BuiltIn: break;
  }
  int info = 0;
  if (*m < 0) info = 1;
  else if (*n < 0) info = 2;
  else if (*incx == 0) info = 5;
  else if (*incy == 0) info = 7;
  else if (*lda < blasMax1(*m)) info = 9;
  if (info != 0) {
    timing.cancel();
    blasBadParameter(zc, "dger", info);
    return;
  }
  const int64_t kx = blasStart(*m, *incx), ld = *lda;
  int64_t jy = blasStart(*n, *incy);
  for (int j = 0; j < *n; ++j, jy += *incy) {
    // A zero in y leaves column j of A unchanged, even where x holds a NaN.
    if (y[jy] == 0.0) continue;
    const double temp = *alpha * y[jy];
    // x is walked again from its start for every column, while jy moves one step per column.
    int64_t ix = kx;
    double *col = a + j * ld;
    for (int i = 0; i < *m; ++i, ix += *incx) col[i] += x[ix] * temp;
  }
}

void blasDspmv(ZV_context *zc, BlasSelector uplo, const int *n, const double *alpha,
               const double *ap, const double *x, const int *incx, const double *beta,
               double *y, const int *incy) {
  if (*n == 0 || (*alpha == 0.0 && *beta == 1.0)) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DSPMV)) {
    case BlasBackend::Platform:
      mkl::cblas_dspmv(mkl::CblasColMajor, mklUplo(uplo), *n, *alpha, ap, x, *incx, *beta, y,
                       *incy);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDspmv>(zc, BLAS_ENTRY_DSPMV)(CBLAS_COL_MAJOR, cblasUplo(uplo), *n,
                                                           *alpha, ap, x, *incx, *beta, y, *incy);
      return;
    case BlasBackend::BuiltIn: break;
  }
  int info = 0;
  if (uplo != 1 && uplo != 2) info = 1;
  else if (*n < 0) info = 2;
  else if (*incx == 0) info = 6;
  else if (*incy == 0) info = 9;
  if (info != 0) {
    timing.cancel();
    blasBadParameter(zc, "dspmv", info);
    return;
  }
  const int nn = *n;
  if (uplo == 1) {
    // Every upper packed column starts at row 0. last is set only because the callback fills both
    // values; the upper branch does not read it.
    auto rows = [](int, int &first, int &last) { first = 0, last = 0; };
    builtinSymv(true, nn, *alpha, ap, packedUpper, rows, x, *incx, *beta, y, *incy);
  } else {
    auto at = [nn](int64_t i, int64_t j) { return packedLower(i, j, nn); };
    // Every lower packed column runs down to the last row, nn - 1, and here first is the value
    // that goes unread.
    auto rows = [nn](int, int &first, int &last) { first = 0, last = nn - 1; };
    builtinSymv(false, nn, *alpha, ap, at, rows, x, *incx, *beta, y, *incy);
  }
}

void blasDsbmv(ZV_context *zc, BlasSelector uplo, const int *n, const int *k,
               const double *alpha, const double *a, const int *lda, const double *x,
               const int *incx, const double *beta, double *y, const int *incy) {
  if (*n == 0 || (*alpha == 0.0 && *beta == 1.0)) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DSBMV)) {
    case BlasBackend::Platform:
      mkl::cblas_dsbmv(mkl::CblasColMajor, mklUplo(uplo), *n, *k, *alpha, a, *lda, x, *incx,
                       *beta, y, *incy);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDsbmv>(zc, BLAS_ENTRY_DSBMV)(CBLAS_COL_MAJOR, cblasUplo(uplo), *n,
                                                           *k, *alpha, a, *lda, x, *incx, *beta,
                                                           y, *incy);
      return;
    case BlasBackend::BuiltIn: break;
  }
  int info = 0;
  if (uplo != 1 && uplo != 2) info = 1;
  else if (*n < 0) info = 2;
  else if (*k < 0) info = 3;
  else if (*lda < *k + 1) info = 6;
  else if (*incx == 0) info = 8;
  else if (*incy == 0) info = 11;
  if (info != 0) {
    timing.cancel();
    blasBadParameter(zc, "dsbmv", info);
    return;
  }
  // The sizes are copied to locals so that the lambdas below can capture them by value.
  const int nn = *n, kk = *k;
  const int64_t ld = *lda;
  if (uplo == 1) {
    // Band row kk + i - j of column j holds A(i, j).
    auto at = [kk, ld](int64_t i, int64_t j) { return kk + i - j + j * ld; };
    // Clips the band at the top of the matrix. With k = 2, column 5 starts at row 3, stored in
    // band row 0, while column 1 starts at row 0, stored in band row 1; the unused corner above it
    // is never read.
    auto rows = [kk](int j, int &first, int &last) { first = j > kk ? j - kk : 0, last = j; };
    builtinSymv(true, nn, *alpha, a, at, rows, x, *incx, *beta, y, *incy);
  } else {
    // Band row i - j of column j holds A(i, j).
    auto at = [ld](int64_t i, int64_t j) { return i - j + j * ld; };
    // Clips the band at the bottom. With n = 6 and k = 2, column 4 ends at row 5 instead of 6, so
    // band row 2 of that column is never read.
    auto rows = [kk, nn](int j, int &first, int &last) {
      first = j, last = j + kk < nn - 1 ? j + kk : nn - 1;
    };
    builtinSymv(false, nn, *alpha, a, at, rows, x, *incx, *beta, y, *incy);
  }
}

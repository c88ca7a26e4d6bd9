// Cholesky factorisation and solves.
#include "linalg/dense_cholesky.h"

#include <cmath>

#include "linalg/dense_matrix.h"
#include "linalg/kernel_timing.h"

namespace {

constexpr int kBlock = 64;
// The BLAS layer takes scalars and strides by address, so these constants need storage.
const double kOne = 1.0, kMinusOne = -1.0;
const int kInc1 = 1;

// The codes count uplo as argument 1, n as 2, a as 3 and lda as 4.
int sizeCheck(int n, int lda) {
  if (n < 0) return -2;
  if (lda < imax(1, n)) return -4;
  return 0;
}

// Unblocked Cholesky: column by column (upper) or row by row (lower).
void potf2(ZV_context *zc, bool upper, int n, double *a, int lda, int *info) {
  *info = 0;
  // Step j reduces the pivot by the part already computed, then finishes the rest of row or column
  // j; later pivots stay untouched until their turn. Upper example with diagonal 4, 5 and
  // off-diagonal 2: step 0 gives 2 and 2/2 = 1, step 1 gives sqrt(5 - 1) = 2.
  for (int j = 0; j < n; ++j) {
    double *ajjp = elem(a, lda, j, j);
    // The computed part of column j (upper) or row j (lower).
    const double *part = upper ? elem(a, lda, 0, j) : elem(a, lda, j, 0);
    // A column is contiguous and a row steps by lda, so one dot product serves both triangles.
    const int inc = upper ? 1 : lda;
    double ajj = *ajjp - blasDdot(zc, j, part, inc, part, inc);
    // NaN compares false with 0, so only the finiteness test stops it before it spreads into the
    // remaining entries.
    if (ajj <= 0.0 || !std::isfinite(ajj)) {
      *ajjp = ajj;
      *info = j + 1;
      return;
    }
    ajj = std::sqrt(ajj);
    *ajjp = ajj;
    // The last step has nothing beyond the pivot, and going on would address column or row n.
    if (j == n - 1) continue;
    const int rest = n - j - 1;
    if (upper) {
      // Row j right of the diagonal.
      blasDgemv(zc, BLAS_TRANS, &j, &rest, &kMinusOne, elem(a, lda, 0, j + 1), &lda, part, &kInc1,
                &kOne, elem(a, lda, j, j + 1), &lda);
      // Scaling must follow the update: u(j,l) = (a(j,l) - sum) / u(j,j).
      blasDscal(zc, rest, elem(a, lda, j, j + 1), lda, 1.0 / ajj);
    } else {
      // Column j below the diagonal.
      blasDgemv(zc, BLAS_NO_TRANS, &rest, &j, &kMinusOne, elem(a, lda, j + 1, 0), &lda, part, &lda,
                &kOne, elem(a, lda, j + 1, j), &kInc1);
      blasDscal(zc, rest, elem(a, lda, j + 1, j), 1, 1.0 / ajj);
    }
  }
}

void potf2Checked(ZV_context *zc, bool upper, const int *n, double *a, const int *lda,
                  int *info) {
  *info = sizeCheck(*n, *lda);
  if (*info == 0) potf2(zc, upper, *n, a, *lda, info);
}

}  // namespace

void lapackDpotf2(ZV_context *zc, BlasSelector uplo, const int *n, double *a, const int *lda,
                  int *info) {
  if (uplo != BLAS_UPPER && uplo != BLAS_LOWER) {
    *info = -1;
    return;
  }
  potf2Checked(zc, uplo == BLAS_UPPER, n, a, lda, info);
}

void lapackDpotf2Upper(ZV_context *zc, BlasSelector, const int *n, double *a, const int *lda,
                       int *info) {
  potf2Checked(zc, true, n, a, lda, info);
}

void lapackDpotf2Lower(ZV_context *zc, BlasSelector, const int *n, double *a, const int *lda,
                       int *info) {
  potf2Checked(zc, false, n, a, lda, info);
}

void lapackDpotrf(ZV_context *zc, BlasSelector uplo, const int *n, double *a, const int *lda,
                  int *info) {
  const int order = *n, ld = *lda;
  *info = uplo != BLAS_UPPER && uplo != BLAS_LOWER ? -1 : sizeCheck(order, ld);
  if (*info != 0 || order == 0) return;
  LapackTiming timing(zc);
  const bool upper = uplo == BLAS_UPPER;
  if (order <= kBlock) {
    potf2(zc, upper, order, a, ld, info);
    return;
  }
  // Order 150 gives blocks at 0, 64 and 128 with jb = 64, 64, 22 and rest = 86, 22, 0. Each step
  // brings in the finished blocks only when it reaches its own block, so the trailing matrix still
  // holds input values.
  for (int j = 0; j < order; j += kBlock) {
    const int jb = imin(kBlock, order - j);
    const int rest = order - j - jb;
    double *ajj = elem(a, ld, j, j);
    if (upper) {
      // Removes the contribution of the j finished rows above, so that potf2 can factor the
      // diagonal block on its own.
      blasDsyrk(zc, BLAS_UPPER, BLAS_TRANS, &jb, &j, &kMinusOne, elem(a, ld, 0, j), &ld, &kOne,
                ajj, &ld);
      potf2(zc, true, jb, ajj, ld, info);
      // potf2 counts within the block: info 3 in the block at j = 64 becomes 67.
      if (*info != 0) {
        *info += j;
        return;
      }
      if (rest > 0) {
        // The block row right of the diagonal loses the same contribution, then is solved with U^T
        // of the diagonal block, which must therefore be factored first.
        blasDgemm(zc, BLAS_TRANS, BLAS_NO_TRANS, &jb, &rest, &j, &kMinusOne, elem(a, ld, 0, j), &ld,
                  elem(a, ld, 0, j + jb), &ld, &kOne, elem(a, ld, j, j + jb), &ld);
        blasDtrsm(zc, BLAS_LEFT, BLAS_UPPER, BLAS_TRANS, BLAS_NON_UNIT, &jb, &rest, &kOne, ajj, &ld,
                  elem(a, ld, j, j + jb), &ld);
      }
    } else {
      blasDsyrk(zc, BLAS_LOWER, BLAS_NO_TRANS, &jb, &j, &kMinusOne, elem(a, ld, j, 0), &ld, &kOne,
                ajj, &ld);
      potf2(zc, false, jb, ajj, ld, info);
      if (*info != 0) {
        *info += j;
        return;
      }
      if (rest > 0) {
        blasDgemm(zc, BLAS_NO_TRANS, BLAS_TRANS, &rest, &jb, &j, &kMinusOne, elem(a, ld, j + jb, 0),
                  &ld, elem(a, ld, j, 0), &ld, &kOne, elem(a, ld, j + jb, j), &ld);
        // The panel equals L21 * L11^T after the update, so the triangular solve acts from the
        // right here.
        blasDtrsm(zc, BLAS_RIGHT, BLAS_LOWER, BLAS_TRANS, BLAS_NON_UNIT, &rest, &jb, &kOne, ajj,
                  &ld, elem(a, ld, j + jb, j), &ld);
      }
    }
  }
}

void lapackDpotrs(ZV_context *zc, BlasSelector uplo, const int *n, const int *nrhs,
                  const double *a, const int *lda, double *b, const int *ldb, int *info) {
  *info = 0;
  // The codes skip -4 and -6, the positions of the arrays a and b.
  if (uplo != BLAS_UPPER && uplo != BLAS_LOWER) *info = -1;
  else if (*n < 0) *info = -2;
  else if (*nrhs < 0) *info = -3;
  else if (*lda < imax(1, *n)) *info = -5;
  else if (*ldb < imax(1, *n)) *info = -7;
  if (*info != 0 || *n == 0 || *nrhs == 0) return;
  // U^T*U*X = B: U^T then U; L*L^T*X = B: L then L^T.
  const BlasSelector first = uplo == BLAS_UPPER ? BLAS_TRANS : BLAS_NO_TRANS;
  const BlasSelector second = uplo == BLAS_UPPER ? BLAS_NO_TRANS : BLAS_TRANS;
  // b passes through an intermediate result: with U = 2 and b = 8 the first solve leaves 4 and the
  // second 2.
  blasDtrsm(zc, BLAS_LEFT, uplo, first, BLAS_NON_UNIT, n, nrhs, &kOne, a, lda, b, ldb);
  blasDtrsm(zc, BLAS_LEFT, uplo, second, BLAS_NON_UNIT, n, nrhs, &kOne, a, lda, b, ldb);
}

void lapackDtrtrs(ZV_context *zc, BlasSelector uplo, BlasSelector trans, BlasSelector diag,
                  const int *n, const int *nrhs, const double *a, const int *lda, double *b,
                  const int *ldb, int *info) {
  *info = 0;
  if (uplo != BLAS_UPPER && uplo != BLAS_LOWER) *info = -1;
  else if (trans < 1 || trans > 3) *info = -2;
  else if (diag != BLAS_UNIT && diag != BLAS_NON_UNIT) *info = -3;
  else if (*n < 0) *info = -4;
  else if (*nrhs < 0) *info = -5;
  else if (*lda < imax(1, *n)) *info = -7;
  else if (*ldb < imax(1, *n)) *info = -9;
  // nrhs = 0 does not return here, so a zero diagonal entry is still reported.
  if (*info != 0 || *n == 0) return;
  if (diag == BLAS_NON_UNIT) {
    // The scan runs before b is touched, so b is unchanged on failure. It finds exact zeros only;
    // a unit diagonal is taken as 1 and needs no scan.
    for (int i = 0; i < *n; ++i) {
      if (*elem(a, *lda, i, i) == 0.0) {
        *info = i + 1;
        return;
      }
    }
  }
  blasDtrsm(zc, BLAS_LEFT, uplo, trans, diag, n, nrhs, &kOne, a, lda, b, ldb);
}

// Householder QR factorisation, with and without column pivoting.
#include <cmath>

#include "linalg/dense_matrix.h"
#include "linalg/dense_qr.h"
#include "linalg/tolerance.h"

namespace {

// With nb below this, both drivers skip their blocked loop and leave the columns to the unblocked
// code.
constexpr int kMinBlock = 2;
// Below this |beta| the reflector generator rescales; 1e-308 / 2^-52.
constexpr double kSafeMin = 4.5035996273704956e-293;
constexpr double kSafeMinInv = 2.220446049250313e292;
// Norm-downdating tolerance: sqrt(2^-52).
constexpr double kDowndateTol = 1.4901161193847656e-8;

// The BLAS and LAPACK style calls take scalars and strides by address, so these constants need
// storage to point at.
const double kOne = 1.0, kZero = 0.0, kMinusOne = -1.0;
const int kInc1 = 1;

// sqrt(x^2 + y^2) without overflow.
double hypot2(double x, double y) {
  const double w = std::fmax(std::fabs(x), std::fabs(y));
  const double z = std::fmin(std::fabs(x), std::fabs(y));
  // Also covers x = y = 0, where the division below would be 0/0.
  if (z == 0.0) return w;
  const double r = z / w;
  // Only the ratio r <= 1 is squared, so large inputs do not overflow on the way. For 3 and 4: w =
  // 4, r = 0.75, result 4 * 1.25 = 5.
  return w * std::sqrt(1.0 + r * r);
}

double withSignOf(double magnitude, double sign) { return sign >= 0.0 ? magnitude : -magnitude; }

// H(i) applied from the left to the m x n matrix c: one column of a QR.
void reflectLeft(ZV_context *zc, int m, int n, double *v, double tau, double *c, int ldc,
                 double *work) {
  // The leading 1 of a reflector is implicit, and its slot holds a diagonal entry of R. The 1 is
  // written there just for the call and the entry put back afterwards.
  const double saved = *v;
  *v = 1.0;
  lapackDlarf(zc, BLAS_LEFT, &m, &n, v, &kInc1, &tau, c, &ldc, work);
  *v = saved;
}

// Unblocked QR of the m x n matrix a.
void geqr2(ZV_context *zc, int m, int n, double *a, int lda, double *tau, double *work) {
  const int k = imin(m, n);
  for (int i = 0; i < k; ++i) {
    const int len = m - i;
    double *aii = elem(a, lda, i, i);
    // In the last row len is 1 and the reflector has no tail; imin keeps the tail pointer inside
    // the column in that case.
    lapackDlarfgp(zc, &len, aii, elem(a, lda, imin(i + 1, m - 1), i), &kInc1, tau + i);
    if (i < n - 1) reflectLeft(zc, m - i, n - i - 1, aii, tau[i], elem(a, lda, i, i + 1), lda, work);
  }
}

// Reflector of rows row.. of column j of the pivoted QR.
void columnReflector(ZV_context *zc, int m, int row, double *a, int lda, int j, double *tau) {
  const int len = row < m - 1 ? m - row : 1;
  double *head = elem(a, lda, row, j);
  lapackDlarfgp(zc, &len, head, row < m - 1 ? head + 1 : head, &kInc1, tau);
}

// The pivot of step k among columns k..n-1 (lowest index among equals);
// swaps it into place with its pivot entry and norms.
int choosePivot(ZV_context *zc, int m, int n, int k, double *a, int lda, int *jpvt, double *vn1,
                double *vn2) {
  // The search runs on the slice starting at k, so its result is an offset to which k is added.
  const int pvt = k + blasIdamax(zc, n - k, vn1 + k, 1);
  if (pvt != k) {
    // Swaps the full column height, because the rows above the current one already hold entries of
    // R that belong to the column.
    blasDswap(zc, m, elem(a, lda, 0, pvt), 1, elem(a, lda, 0, k), 1);
    std::swap(jpvt[pvt], jpvt[k]);
    std::swap(vn1[pvt], vn1[k]);
    std::swap(vn2[pvt], vn2[k]);
  }
  return pvt;
}

// Downdating factor of a partial column norm after row entry aRow was
// removed: the new norm is vn1*sqrt(t); accurate while t*(vn1/vn2)^2 is
// above the tolerance.
bool downdate(double aRow, double vn1, double vn2, double *t) {
  // For vn1 = 5 and aRow = 3: r = 0.6, t = 1.6 * 0.4 = 0.64, and the new norm is 5 * 0.8 = 4. The
  // product form loses less accuracy than 1 - r*r when r is near 1, and fmax stops rounding from
  // giving a negative t.
  const double r = std::fabs(aRow) / vn1;
  *t = std::fmax(0.0, (1.0 + r) * (1.0 - r));
  // vn2 is the norm when it was last computed directly, so the ratio shows how much has been
  // cancelled away since then.
  const double ratio = vn1 / vn2;
  return *t * ratio * ratio > kDowndateTol;
}

}  // namespace

// Builds H = I - tau*v*v^T that maps (alpha, x) to (beta, 0) with beta >= 0. On return alpha holds
// beta and x holds v without its leading 1. For alpha = 3, x = (4): beta = 5, tau = 0.4, v = (1,
// -2).
void lapackDlarfgp(ZV_context *zc, const int *n, double *alpha, double *x, const int *incx,
                   double *tau) {
  if (*n <= 0) {
    *tau = 0.0;
    return;
  }
  const int len = *n - 1;
  double xnorm = blasDnrm2(zc, len, x, *incx);
  // Nothing to eliminate: tau = 0 makes H the identity, while a negative alpha takes tau = 2,
  // which flips its sign and keeps the diagonal non-negative.
  if (xnorm == 0.0) {
    if (*alpha >= 0.0) {
      *tau = 0.0;
    } else {
      *tau = 2.0;
      for (int64_t j = 0, i = 0; j < len; ++j, i += *incx) x[i] = 0.0;
      *alpha = -*alpha;
    }
    return;
  }
  double beta = withSignOf(hypot2(*alpha, xnorm), *alpha);
  int steps = 0;
  if (std::fabs(beta) < kSafeMin) {
    // Scales x, alpha and beta up together until beta leaves the tiny range; steps counts the
    // rounds so that beta can be scaled back.
    do {
      ++steps;
      blasDscal(zc, len, x, *incx, kSafeMinInv);
      beta *= kSafeMinInv;
      *alpha *= kSafeMinInv;
    } while (std::fabs(beta) < kSafeMin);
    // The first norm was taken from tiny values, so it is computed afresh from the scaled ones.
    xnorm = blasDnrm2(zc, len, x, *incx);
    beta = withSignOf(hypot2(*alpha, xnorm), *alpha);
  }
  *alpha += beta;
  // alpha now holds alpha + beta, a sum of equal signs without cancellation. For positive beta the
  // needed alpha - beta is obtained as -xnorm^2 / (alpha + beta): with 3 and 4 that is -(4 * (4 /
  // 8)) = -2, and tau = 2 / 5.
  if (beta < 0.0) {
    beta = -beta;
    *tau = -*alpha / beta;
  } else {
    *alpha = xnorm * (xnorm / *alpha);
    *tau = *alpha / beta;
    *alpha = -*alpha;
  }
  blasDscal(zc, len, x, *incx, 1.0 / *alpha);
  // Only beta needs scaling back; tau and v are ratios that the common scale leaves unchanged.
  for (int j = 0; j < steps; ++j) beta *= kSafeMin;
  *alpha = beta;
}

void lapackDgeqrf(ZV_context *zc, const int *m, const int *n, double *a, const int *lda,
                  double *tau, double *work, const int *lwork, int *info) {
  const int rows = *m, cols = *n, ld = *lda;
  *info = 0;
  // A negative info is the position of the first bad argument, not counting the context.
  if (rows < 0) *info = -1;
  else if (cols < 0) *info = -2;
  else if (ld < imax(1, rows)) *info = -4;
  else if (*lwork < imax(1, cols) && *lwork != -1) *info = -7;
  if (*info != 0) return;
  // Stored before the query return, so a call with lwork = -1 gets the size without a being
  // touched.
  work[0] = double(cols) * QR_BLOCK;
  if (*lwork == -1) return;
  const int k = imin(rows, cols);
  if (k == 0) {
    work[0] = 1.0;
    return;
  }
  const QrBlockPlan plan = planQrBlocks(k, cols, *lwork);
  const int nb = plan.nb, nx = plan.nx, iws = plan.iws;
  const int ldwork = cols;
  int i = 0;
  if (nb >= kMinBlock && nb < k && nx < k) {
    // Stops about nx columns early, where unblocked code takes over. With k = 100, nb = 32, nx =
    // 30 the blocks start at 0, 32 and 64, and i = 96 leaves four columns for the final call.
    for (; i < k - nx; i += nb) {
      const int ib = imin(k - i, nb);
      const int mi = rows - i;
      double *aii = elem(a, ld, i, i);
      geqr2(zc, mi, ib, aii, ld, tau + i, work);
      if (i + ib < cols) {
        // Apply H^T = (H(i) ... H(i+ib-1))^T to the columns on the right.
        lapackDlarft(zc, 0, 0, &mi, &ib, aii, &ld, tau + i, work, &ldwork);
        const int ni = cols - i - ib;
        // The triangular factor fills the first ib rows of work and the scratch area starts just
        // below it under the same leading dimension. They do not overlap, since ib + ni <= cols.
        lapackDlarfb(zc, BLAS_LEFT, BLAS_TRANS, 0, 0, &mi, &ni, &ib, aii, &ld, work, &ldwork,
                     elem(a, ld, i, i + ib), &ld, work + ib, &ldwork);
      }
    }
  }
  if (i < k) geqr2(zc, rows - i, cols - i, elem(a, ld, i, i), ld, tau + i, work);
  work[0] = iws;
}

// Unblocked pivoted QR of columns whose first offset rows are already finished. Each step picks
// the column of largest remaining norm, reflects it, updates the columns to its right at once,
// then corrects their norms.
void lapackDlaqp2(ZV_context *zc, const int *m, const int *n, const int *offset, double *a,
                  const int *lda, int *jpvt, double *tau, double *vn1, double *vn2,
                  double *work) {
  const int rows = *m, cols = *n, off = *offset, ld = *lda;
  const int mn = imin(rows - off, cols);
  for (int i = 0; i < mn; ++i) {
    const int row = off + i;
    choosePivot(zc, rows, cols, i, a, ld, jpvt, vn1, vn2);
    columnReflector(zc, rows, row, a, ld, i, tau + i);
    if (i < cols - 1) {
      reflectLeft(zc, rows - row, cols - i - 1, elem(a, ld, row, i), tau[i],
                  elem(a, ld, row, i + 1), ld, work);
    }
    for (int j = i + 1; j < cols; ++j) {
      // A zero norm has nothing left to remove and would be a divisor in downdate.
      if (vn1[j] == 0.0) continue;
      double t;
      if (downdate(*elem(a, ld, row, j), vn1[j], vn2[j], &t)) {
        vn1[j] *= std::sqrt(t);
      } else if (row < rows - 1) {
        // Too much cancellation: the norm is taken again from the rows below, and becomes the new
        // reference as well.
        vn1[j] = blasDnrm2(zc, rows - row - 1, elem(a, ld, row + 1, j), 1);
        vn2[j] = vn1[j];
      } else {
        vn1[j] = 0.0;
        vn2[j] = 0.0;
      }
    }
  }
}

// Factors up to nb pivoted columns while delaying the update of the trailing matrix. F collects
// what is needed to apply it later as A - V*F^T in one matrix product. kb returns the number of
// columns really done, which can be less than nb.
void lapackDlaqps(ZV_context *zc, const int *m, const int *n, const int *offset, const int *nb,
                  int *kb, double *a, const int *lda, int *jpvt, double *tau, double *vn1,
                  double *vn2, double *auxv, double *f, const int *ldf) {
  const int rows = *m, cols = *n, off = *offset, ld = *lda, ldff = *ldf;
  const int lastRank = imin(rows, cols + off);
  // Columns whose norms must be recomputed, linked through vn2 (1-based
  // column numbers, 0 ending the list).
  int queued = 0;
  int k = 0;
  // An unreliable norm ends the block early, because the next pivot choice needs it and it can
  // only be recomputed once the delayed update has been applied.
  while (k < *nb && queued == 0) {
    const int row = off + k;
    const int pvt = choosePivot(zc, rows, cols, k, a, ld, jpvt, vn1, vn2);
    // Rows of F correspond to columns of A, so they have to follow the column swap.
    if (pvt != k) blasDswap(zc, k, elem(f, ldff, pvt, 0), ldff, elem(f, ldff, k, 0), ldff);
    const int below = rows - row;
    // A(row:, k) -= A(row:, 0:k-1) * F(k, 0:k-1)^T
    blasDgemv(zc, BLAS_NO_TRANS, &below, &k, &kMinusOne, elem(a, ld, row, 0), &ld,
              elem(f, ldff, k, 0), &ldff, &kOne, elem(a, ld, row, k), &kInc1);
    columnReflector(zc, rows, row, a, ld, k, tau + k);
    double *akk = elem(a, ld, row, k);
    const double saved = *akk;
    *akk = 1.0;
    const int right = cols - k - 1;
    // F(k+1:, k) := tau(k) * A(row:, k+1:)^T * A(row:, k)
    blasDgemv(zc, BLAS_TRANS, &below, &right, tau + k, elem(a, ld, row, k + 1), &ld, akk, &kInc1,
              &kZero, elem(f, ldff, k + 1, k), &kInc1);
    for (int j = 0; j <= k; ++j) *elem(f, ldff, j, k) = 0.0;
    if (k > 0) {
      // F(:, k) -= tau(k) * F(:, 0:k-1) * A(row:, 0:k-1)^T * A(row:, k)
      const double minusTau = -tau[k];
      // The trailing columns used for F above still lack the block's earlier reflectors; auxv
      // carries the correction for them.
      blasDgemv(zc, BLAS_TRANS, &below, &k, &minusTau, elem(a, ld, row, 0), &ld, akk, &kInc1,
                &kZero, auxv, &kInc1);
      blasDgemv(zc, BLAS_NO_TRANS, &cols, &k, &kOne, f, &ldff, auxv, &kInc1, &kOne,
                elem(f, ldff, 0, k), &kInc1);
    }
    // A(row, k+1:) -= A(row, 0:k) * F(k+1:, 0:k)^T
    const int done = k + 1;
    // Only the pivot row is brought up to date here, since downdating the norms reads just that
    // row.
    blasDgemv(zc, BLAS_NO_TRANS, &right, &done, &kMinusOne, elem(f, ldff, k + 1, 0), &ldff,
              elem(a, ld, row, 0), &ld, &kOne, elem(a, ld, row, k + 1), &ld);
    if (row < lastRank - 1) {
      for (int j = k + 1; j < cols; ++j) {
        if (vn1[j] == 0.0) continue;
        double t;
        if (downdate(*elem(a, ld, row, j), vn1[j], vn2[j], &t)) {
          vn1[j] *= std::sqrt(t);
        } else {
          // Pushes column j on the list, using its vn2 slot as the link. If 3 and then 5 are
          // flagged, vn2[3] = 0, vn2[5] = 4 and queued = 6, so the walk below visits 5, then 3.
          vn2[j] = queued;
          queued = j + 1;
        }
      }
    }
    *akk = saved;
    ++k;
  }
  *kb = k;
  const int row = off + k;
  // The rest of the matrix: A(row:, k:) -= A(row:, 0:k-1) * F(k:, 0:k-1)^T
  if (k < imin(cols, rows - off)) {
    const int mr = rows - row, nr = cols - k;
    blasDgemm(zc, BLAS_NO_TRANS, BLAS_TRANS, &mr, &nr, &k, &kMinusOne, elem(a, ld, row, 0), &ld,
              elem(f, ldff, k, 0), &ldff, &kOne, elem(a, ld, row, k), &ld);
  }
  // Has to follow the matrix product above, as the norms are taken from the updated entries.
  while (queued > 0) {
    const int j = queued - 1;
    queued = roundToInt(vn2[j]);
    vn1[j] = blasDnrm2(zc, rows - row, elem(a, ld, row, j), 1);
    vn2[j] = vn1[j];
  }
}

// Pivoted QR in three stages: columns marked by a nonzero jpvt are moved to the front and factored
// without pivoting, the free columns go through lapackDlaqps in blocks, and lapackDlaqp2 finishes
// the rest. On return jpvt[j] is the 1-based original number of the column now at j.
void lapackDgeqp3(ZV_context *zc, const int *m, const int *n, double *a, const int *lda, int *jpvt,
                  double *tau, double *work, const int *lwork, int *info) {
  const int rows = *m, cols = *n, ld = *lda;
  *info = 0;
  if (rows < 0) *info = -1;
  else if (cols < 0) *info = -2;
  else if (ld < imax(1, rows)) *info = -4;
  if (*info != 0) return;
  const int minmn = imin(rows, cols);
  int iws = minmn == 0 ? 1 : 3 * cols + 1;
  work[0] = minmn == 0 ? 1.0 : 2.0 * cols + double(cols + 1) * QR_BLOCK;
  if (*lwork < iws && *lwork != -1) {
    *info = -8;
    return;
  }
  if (*lwork == -1 || minmn == 0) return;

  // Fixed columns to the front, in their order.
  int nfxd = 0;
  for (int j = 0; j < cols; ++j) {
    if (jpvt[j] != 0) {
      if (j != nfxd) {
        blasDswap(zc, rows, elem(a, ld, 0, j), 1, elem(a, ld, 0, nfxd), 1);
        // Position nfxd was visited earlier and already holds a column number. For jpvt = (0, 0,
        // 1) the result is (3, 2, 1).
        jpvt[j] = jpvt[nfxd];
        jpvt[nfxd] = j + 1;
      } else {
        jpvt[j] = j + 1;
      }
      ++nfxd;
    } else {
      jpvt[j] = j + 1;
    }
  }
  if (nfxd > 0) {
    const int na = imin(rows, nfxd);
    int status = 0;
    lapackDgeqrf(zc, &rows, &na, a, &ld, tau, work, lwork, &status);
    iws = imax(iws, int(work[0]));
    if (na < cols) {
      const int rest = cols - na;
      // The free columns must receive the fixed columns' reflectors before their remaining norms
      // mean anything.
      lapackDormqrLeftTrans(zc, BLAS_LEFT, BLAS_TRANS, &rows, &rest, &na, a, &ld, tau,
                            elem(a, ld, 0, na), &ld, work, lwork, &status);
      iws = imax(iws, int(work[0]));
    }
  }
  if (nfxd < minmn) {
    const int sm = rows - nfxd, sn = cols - nfxd, sminmn = minmn - nfxd;
    int nb = QR_BLOCK, nx = 0;
    if (nb < sminmn) {
      nx = QR_CROSSOVER;
      if (nx < sminmn) {
        const int minws = 2 * sn + (sn + 1) * nb;
        iws = imax(iws, minws);
        if (*lwork < minws) nb = (*lwork - 2 * sn) / (sn + 1);
      }
    }
    // Partial norms in work[0:n) and reference norms in work[n:2n).
    for (int j = nfxd; j < cols; ++j) {
      // Measures only the rows below the fixed part, and comes after the calls above because they
      // use the same work array.
      work[j] = blasDnrm2(zc, sm, elem(a, ld, nfxd, j), 1);
      work[cols + j] = work[j];
    }
    int j = nfxd;
    if (nb >= kMinBlock && nb < sminmn && nx < sminmn) {
      const int top = minmn - nx;
      while (j < top) {
        const int jb = imin(nb, top - j);
        const int nj = cols - j, ldf = cols - j;
        int done = 0;
        lapackDlaqps(zc, &rows, &nj, &j, &jb, &done, elem(a, ld, 0, j), &ld, jpvt + j, tau + j,
                     work + j, work + cols + j, work + 2 * cols, work + 2 * cols + jb, &ldf);
        // Advances by the columns actually factored, as a block may stop before jb.
        j += done;
      }
    }
    if (j < minmn) {
      const int nj = cols - j;
      lapackDlaqp2(zc, &rows, &nj, &j, elem(a, ld, 0, j), &ld, jpvt + j, tau + j, work + j,
                   work + cols + j, work + 2 * cols);
    }
  }
  work[0] = iws;
}

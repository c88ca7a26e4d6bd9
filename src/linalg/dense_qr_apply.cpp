// Applying and forming the orthogonal factor of a Householder QR.
#include "linalg/dense_matrix.h"
#include "linalg/dense_qr.h"

namespace {

// lapackDorgqr forms everything unblocked when the workspace allows fewer columns per block than
// this.
constexpr int kMinBlock = 2;
constexpr int kFactorRows = 65;  // local triangular factor of lapackDormqr: 65 x 64

const double kOne = 1.0, kZero = 0.0, kMinusOne = -1.0;
const int kInc1 = 1;

// Number of leading elements of v (length len, stride inc) up to its last
// non-zero.
int trimmedLength(const double *v, int len, int inc) {
  // Starts at the last element: len = 4 and inc = 2 give index 6. With a negative stride BLAS
  // keeps the last element at v[0], so the scan starts there and moves up. For len = 0 nothing is
  // read.
  int64_t i = inc > 0 ? int64_t(len - 1) * inc : 0;
  while (len > 0 && v[i] == 0.0) {
    --len;
    i -= inc;
  }
  return len;
}

// C (m x n) := H*C (left) or C*H (right) for H = I - tau*v*v^T, trimmed to
// the last non-zero element of v and the last non-zero column (left) or
// row (right) of C within it.
void applyReflector(ZV_context *zc, bool left, int m, int n, const double *v, int incv,
                    double tau, double *c, int ldc, double *work) {
  // With tau = 0, or with v entirely zero, H is the identity and C stays as it is.
  if (tau == 0.0) return;
  int lastv = trimmedLength(v, left ? m : n, incv);
  if (lastv == 0) return;
  const double minusTau = -tau;
  if (left) {
    // Rows of C past lastv meet zeros of v and cannot change, so the zero columns are looked for
    // within the first lastv rows only. Those columns would give w = 0.
    int lastc = lapackIladlc(&lastv, &n, c, &ldc);
    // w := C(1:lastv, 1:lastc)^T * v;  C := C - tau * v * w^T
    blasDgemv(zc, BLAS_TRANS, &lastv, &lastc, &kOne, c, &ldc, v, &incv, &kZero, work, &kInc1);
    blasDger(zc, &lastv, &lastc, &minusTau, v, &incv, work, &kInc1, c, &ldc);
  } else {
    int lastc = lapackIladlr(&m, &lastv, c, &ldc);
    // w := C(1:lastc, 1:lastv) * v;  C := C - tau * w * v^T
    blasDgemv(zc, BLAS_NO_TRANS, &lastc, &lastv, &kOne, c, &ldc, v, &incv, &kZero, work, &kInc1);
    blasDger(zc, &lastc, &lastv, &minusTau, work, &kInc1, v, &incv, c, &ldc);
  }
}

// Argument checks shared by lapackDorm2r and lapackDormqr (from -3 on).
int ormSizeCheck(int m, int n, int k, int lda, int ldc, int nq) {
  if (m < 0) return -3;
  if (n < 0) return -4;
  // nq is the order of Q, m from the left and n from the right; Q cannot have more reflectors than
  // that.
  if (k < 0 || k > nq) return -5;
  if (lda < imax(1, nq)) return -7;
  if (ldc < imax(1, m)) return -10;
  return 0;
}

void orm2rCore(ZV_context *zc, bool left, bool notran, int m, int n, int k, double *a, int lda,
               const double *tau, double *c, int ldc, double *work) {
  if (m == 0 || n == 0 || k == 0) return;
  // Q = H(0)*H(1)*...*H(k-1). Q*C needs the last reflector applied first, Q^T*C the first one;
  // from the right both orders reverse. Ascending order is thus right exactly when left and notran
  // differ.
  const bool forward = left != notran;
  for (int step = 0; step < k; ++step) {
    const int i = forward ? step : k - 1 - step;
    double *aii = elem(a, lda, i, i);
    // The diagonal of a holds R, while the leading 1 of v is implicit. It is written in for the
    // call and R's entry put back afterwards, so a must be writable and not be used by another
    // thread meanwhile.
    const double saved = *aii;
    *aii = 1.0;
    if (left) {
      // Reflector i is zero before position i, so it changes only the rows (left) or columns
      // (right) of C from i on.
      applyReflector(zc, true, m - i, n, aii, 1, tau[i], elem(c, ldc, i, 0), ldc, work);
    } else {
      applyReflector(zc, false, m, n - i, aii, 1, tau[i], elem(c, ldc, 0, i), ldc, work);
    }
    *aii = saved;
  }
}

void ormqrCore(ZV_context *zc, bool left, bool notran, int m, int n, int k, double *a, int lda,
               const double *tau, double *c, int ldc, double *work, int lwork, int *info) {
  const int nq = left ? m : n;
  const int nw = imax(1, left ? n : m);
  *info = ormSizeCheck(m, n, k, lda, ldc, nq);
  // A query with lwork = -1 passes this check. For nw = 100 the minimum is 100 and the query
  // answers 3200.
  if (*info == 0 && lwork < nw && lwork != -1) *info = -12;
  if (*info != 0) return;
  work[0] = double(nw) * QR_BLOCK;
  if (lwork == -1) return;
  if (m == 0 || n == 0 || k == 0) {
    work[0] = 1.0;
    return;
  }
  // One reflector at a time needs just nw elements, so a workspace too small for blocks leads here
  // instead of to an error.
  if (k <= QR_BLOCK || lwork < nw * QR_BLOCK) {
    orm2rCore(zc, left, notran, m, n, k, a, lda, tau, c, ldc, work);
    return;
  }
  // ib is at most 32, so each factor fits in the leading 32 x 32 part. Keeping it here leaves all
  // of work to lapackDlarfb, which needs nw x ib.
  double t[kFactorRows * 2 * QR_BLOCK];  // 65 x 64
  const int ldt = kFactorRows;
  const bool forward = left != notran;
  // Start of the final, possibly short block: k = 70 gives 64 with ib = 6. Going down from a
  // multiple of 32 (64, 32, 0) ends exactly at 0.
  const int last = ((k - 1) / QR_BLOCK) * QR_BLOCK;
  const BlasSelector side = left ? BLAS_LEFT : BLAS_RIGHT;
  const BlasSelector trans = notran ? BLAS_NO_TRANS : BLAS_TRANS;
  for (int i = forward ? 0 : last; forward ? i < k : i >= 0; i += forward ? QR_BLOCK : -QR_BLOCK) {
    const int ib = imin(QR_BLOCK, k - i);
    const int rows = nq - i;
    double *vi = elem(a, lda, i, i);
    // T is the factor of the untransposed block whatever trans is; lapackDlarfb does the
    // transposing.
    lapackDlarft(zc, 0, 0, &rows, &ib, vi, &lda, tau + i, t, &ldt);
    const int mi = left ? m - i : m;
    const int ni = left ? n : n - i;
    double *ci = left ? elem(c, ldc, i, 0) : elem(c, ldc, 0, i);
    lapackDlarfb(zc, side, trans, 0, 0, &mi, &ni, &ib, vi, &lda, t, &ldt, ci, &ldc, work, &nw);
  }
}

}  // namespace

int lapackIladlr(const int *m, const int *n, const double *a, const int *lda) {
  const int rows = *m, cols = *n, ld = *lda;
  if (rows <= 0 || cols <= 0) return 0;
  // A non-zero corner of the last row settles the answer without a scan.
  if (*elem(a, ld, rows - 1, 0) != 0.0 || *elem(a, ld, rows - 1, cols - 1) != 0.0) return rows;
  // The result is the maximum over the columns: columns (1, 0, 0) and (0, 2, 0) stop at 1 and 2
  // and give 2. A NaN counts as non-zero.
  int last = 0;
  for (int j = 0; j < cols; ++j) {
    int i = rows;
    while (i > 0 && *elem(a, ld, i - 1, j) == 0.0) --i;
    last = imax(last, i);
  }
  return last;
}

int lapackIladlc(const int *m, const int *n, const double *a, const int *lda) {
  const int rows = *m, cols = *n, ld = *lda;
  if (rows <= 0 || cols <= 0) return 0;
  if (*elem(a, ld, 0, cols - 1) != 0.0 || *elem(a, ld, rows - 1, cols - 1) != 0.0) return cols;
  // Columns are taken from the right, so the first non-zero found decides.
  for (int j = cols; j > 0; --j) {
    for (int i = 0; i < rows; ++i) {
      if (*elem(a, ld, i, j - 1) != 0.0) return j;
    }
  }
  return 0;
}

void lapackDlarf(ZV_context *zc, BlasSelector, const int *m, const int *n, const double *v,
                 const int *incv, const double *tau, double *c, const int *ldc, double *work) {
  applyReflector(zc, true, *m, *n, v, *incv, *tau, c, *ldc, work);
}

void lapackDlarft(ZV_context *zc, int, int, const int *n, const int *k, double *v, const int *ldv,
                  const double *tau, double *t, const int *ldt) {
  const int rows = *n, ld = *ldv, ldtt = *ldt;
  if (rows == 0) return;
  int prevLast = rows;  // 1-based last row of the reflectors seen so far
  // Builds T column by column so that H(0)*...*H(k-1) = I - V*T*V^T. For two reflectors t(0,1) =
  // -tau0 * tau1 * (v0 . v1), with tau0 and tau1 on the diagonal. Nothing is written below the
  // diagonal of t, and lapackDorgqr relies on that.
  for (int i = 0; i < *k; ++i) {
    prevLast = imax(i + 1, prevLast);
    // H(i) is the identity; a zero column in T takes it out of the product, whatever v holds
    // there.
    if (tau[i] == 0.0) {
      for (int j = 0; j <= i; ++j) *elem(t, ldtt, j, i) = 0.0;
      continue;
    }
    double *vii = elem(v, ld, i, i);
    // The product below starts in row i, where v(i) has its implicit 1, so that 1 must be in
    // storage while the product is formed.
    const double saved = *vii;
    *vii = 1.0;
    int lastv = rows;  // 1-based last non-zero row of reflector i
    while (lastv > i + 1 && *elem(v, ld, lastv - 1, i) == 0.0) --lastv;
    // Past the shorter of the two ranges one factor is zero. With i = 2, lastv = 9 and prevLast =
    // 6, len is 4; it is at least 1 because both bounds are at least i + 1.
    const int len = imin(lastv, prevLast) - i;
    const double minusTau = -tau[i];
    // T(0:i-1, i) := -tau(i) * V(i:j, 0:i-1)^T * V(i:j, i)
    blasDgemv(zc, BLAS_TRANS, &len, &i, &minusTau, elem(v, ld, i, 0), &ld, vii, &kInc1, &kZero,
              elem(t, ldtt, 0, i), &kInc1);
    *vii = saved;
    // T(0:i-1, i) := T(0:i-1, 0:i-1) * T(0:i-1, i)
    blasDtrmv(zc, BLAS_UPPER, BLAS_NO_TRANS, BLAS_NON_UNIT, &i, t, &ldtt, elem(t, ldtt, 0, i),
              &kInc1);
    *elem(t, ldtt, i, i) = tau[i];
    // The first reflector replaces the starting value rows, since a maximum with it could never
    // shrink the range.
    prevLast = i > 0 ? imax(prevLast, lastv) : lastv;
  }
}

void lapackDlarfb(ZV_context *zc, BlasSelector side, BlasSelector trans, int, int, const int *m,
                  const int *n, const int *k, const double *v, const int *ldv, const double *t,
                  const int *ldt, double *c, const int *ldc, double *work, const int *ldwork) {
  const int rows = *m, cols = *n, kk = *k, ld = *ldv, ldcc = *ldc, ldw = *ldwork;
  if (rows <= 0 || cols <= 0) return;
  // H*C = C - V*(W*T^T)^T for W = C^T*V, so from the left T enters with the opposite
  // transposition.
  const BlasSelector transt = trans == BLAS_NO_TRANS ? BLAS_TRANS : BLAS_NO_TRANS;
  if (side == BLAS_LEFT) {
    // C := H*C or H^T*C with W = C^T * V.
    int lastv = imax(kk, lapackIladlr(&rows, &kk, v, &ld));
    // lastv is at least kk because the ones on the diagonal of V are implicit and a scan of v
    // cannot see them. Columns of C that are zero down to lastv are left out.
    int lastc = lapackIladlc(&lastv, &cols, c, &ldcc);
    const int below = lastv - kk;
    // W starts as the transpose of the first kk rows of C; the two products that follow turn it
    // into C^T*V.
    for (int j = 0; j < kk; ++j) blasDcopy(zc, lastc, elem(c, ldcc, j, 0), ldcc, elem(work, ldw, 0, j), 1);
    // The unit lower selectors keep R, stored on and above the diagonal of v, out of the product,
    // so no ones need to be written into v here.
    blasDtrmm(zc, BLAS_RIGHT, BLAS_LOWER, BLAS_NO_TRANS, BLAS_UNIT, &lastc, &kk, &kOne, v, &ld, work, &ldw);
    if (below > 0) {
      blasDgemm(zc, BLAS_TRANS, BLAS_NO_TRANS, &lastc, &kk, &below, &kOne, elem(c, ldcc, kk, 0), &ldcc,
                elem(v, ld, kk, 0), &ld, &kOne, work, &ldw);
    }
    blasDtrmm(zc, BLAS_RIGHT, BLAS_UPPER, transt, BLAS_NON_UNIT, &lastc, &kk, &kOne, t, ldt, work, &ldw);
    // The lower rows of C must be updated now: the next triangular product overwrites W with the
    // form that only the first kk rows need.
    if (below > 0) {
      blasDgemm(zc, BLAS_NO_TRANS, BLAS_TRANS, &below, &lastc, &kk, &kMinusOne, elem(v, ld, kk, 0), &ld,
                work, &ldw, &kOne, elem(c, ldcc, kk, 0), &ldcc);
    }
    blasDtrmm(zc, BLAS_RIGHT, BLAS_LOWER, BLAS_TRANS, BLAS_UNIT, &lastc, &kk, &kOne, v, &ld, work, &ldw);
    // W is held transposed with respect to C, hence the swapped indices.
    for (int j = 0; j < kk; ++j) {
      for (int i = 0; i < lastc; ++i) *elem(c, ldcc, j, i) -= *elem(work, ldw, i, j);
    }
  } else {
    // C := C*H or C*H^T with W = C * V.
    int lastv = imax(kk, lapackIladlr(&cols, &kk, v, &ld));
    // From the right V runs along the columns of C, so lastv bounds columns and lastc rows.
    int lastc = lapackIladlr(&rows, &lastv, c, &ldcc);
    const int beyond = lastv - kk;
    for (int j = 0; j < kk; ++j) blasDcopy(zc, lastc, elem(c, ldcc, 0, j), 1, elem(work, ldw, 0, j), 1);
    blasDtrmm(zc, BLAS_RIGHT, BLAS_LOWER, BLAS_NO_TRANS, BLAS_UNIT, &lastc, &kk, &kOne, v, &ld, work, &ldw);
    if (beyond > 0) {
      blasDgemm(zc, BLAS_NO_TRANS, BLAS_NO_TRANS, &lastc, &kk, &beyond, &kOne, elem(c, ldcc, 0, kk), &ldcc,
                elem(v, ld, kk, 0), &ld, &kOne, work, &ldw);
    }
    // C*H = C - W*T*V^T for W = C*V, so here T takes trans as given.
    blasDtrmm(zc, BLAS_RIGHT, BLAS_UPPER, trans, BLAS_NON_UNIT, &lastc, &kk, &kOne, t, ldt, work, &ldw);
    if (beyond > 0) {
      blasDgemm(zc, BLAS_NO_TRANS, BLAS_TRANS, &lastc, &beyond, &kk, &kMinusOne, work, &ldw,
                elem(v, ld, kk, 0), &ld, &kOne, elem(c, ldcc, 0, kk), &ldcc);
    }
    blasDtrmm(zc, BLAS_RIGHT, BLAS_LOWER, BLAS_TRANS, BLAS_UNIT, &lastc, &kk, &kOne, v, &ld, work, &ldw);
    for (int j = 0; j < kk; ++j) {
      for (int i = 0; i < lastc; ++i) *elem(c, ldcc, i, j) -= *elem(work, ldw, i, j);
    }
  }
}

void lapackDorm2r(ZV_context *zc, BlasSelector side, BlasSelector trans, const int *m,
                  const int *n, const int *k, double *a, const int *lda, const double *tau,
                  double *c, const int *ldc, double *work, int *info) {
  const bool left = side == BLAS_LEFT;
  if (side != BLAS_LEFT && side != BLAS_RIGHT) *info = -1;
  else if (trans != BLAS_NO_TRANS && trans != BLAS_TRANS) *info = -2;
  else *info = ormSizeCheck(*m, *n, *k, *lda, *ldc, left ? *m : *n);
  if (*info != 0) return;
  orm2rCore(zc, left, trans == BLAS_NO_TRANS, *m, *n, *k, a, *lda, tau, c, *ldc, work);
}

void lapackDormqr(ZV_context *zc, BlasSelector side, BlasSelector trans, const int *m,
                  const int *n, const int *k, double *a, const int *lda, const double *tau,
                  double *c, const int *ldc, double *work, const int *lwork, int *info) {
  if (side != BLAS_LEFT && side != BLAS_RIGHT) {
    *info = -1;
  } else if (trans != BLAS_NO_TRANS && trans != BLAS_TRANS) {
    *info = -2;
  } else {
    ormqrCore(zc, side == BLAS_LEFT, trans == BLAS_NO_TRANS, *m, *n, *k, a, *lda, tau, c, *ldc,
              work, *lwork, info);
  }
}

void lapackDormqrLeftTrans(ZV_context *zc, BlasSelector, BlasSelector, const int *m,
                           const int *n, const int *k, double *a, const int *lda,
                           const double *tau, double *c, const int *ldc, double *work,
                           const int *lwork, int *info) {
  // Left with transpose makes the blocks run in ascending order.
  ormqrCore(zc, true, false, *m, *n, *k, a, *lda, tau, c, *ldc, work, *lwork, info);
}

namespace {

int orgSizeCheck(int m, int n, int k, int lda) {
  if (m < 0) return -1;
  // The columns of Q are orthonormal in m dimensions, so there can be at most m of them.
  if (n < 0 || n > m) return -2;
  if (k < 0 || k > n) return -3;
  if (lda < imax(1, m)) return -5;
  return 0;
}

void org2rCore(ZV_context *zc, int m, int n, int k, double *a, int lda, const double *tau,
               double *work) {
  if (n <= 0) return;
  // Columns without a reflector of their own start as columns of the identity.
  for (int j = k; j < n; ++j) {
    for (int i = 0; i < m; ++i) *elem(a, lda, i, j) = 0.0;
    *elem(a, lda, j, j) = 1.0;
  }
  // Runs backwards so that H(i) meets columns on its right that already hold the product of the
  // later reflectors. It must be applied to them before its own column is overwritten, since that
  // column stores v.
  for (int i = k - 1; i >= 0; --i) {
    double *aii = elem(a, lda, i, i);
    if (i < n - 1) {
      *aii = 1.0;
      applyReflector(zc, true, m - i, n - i - 1, aii, 1, tau[i], elem(a, lda, i, i + 1), lda,
                     work);
    }
    // Column i becomes e(i) - tau*v: v = (1, 0.5) with tau = 1.6 gives (-0.6, -0.8), a unit
    // vector.
    if (i < m - 1) blasDscal(zc, m - i - 1, aii + 1, 1, -tau[i]);
    *aii = 1.0 - tau[i];
    // These entries still hold R; Q needs zeros here before the earlier reflectors are applied.
    for (int l = 0; l < i; ++l) *elem(a, lda, l, i) = 0.0;
  }
}

}  // namespace

void lapackDorg2r(ZV_context *zc, const int *m, const int *n, const int *k, double *a,
                  const int *lda, const double *tau, double *work, int *info) {
  *info = orgSizeCheck(*m, *n, *k, *lda);
  if (*info != 0) return;
  org2rCore(zc, *m, *n, *k, a, *lda, tau, work);
}

void lapackDorgqr(ZV_context *zc, const int *m, const int *n, const int *k, double *a,
                  const int *lda, const double *tau, double *work, const int *lwork, int *info) {
  const int rows = *m, cols = *n, kk = *k, ld = *lda;
  *info = orgSizeCheck(rows, cols, kk, ld);
  if (*info == 0 && *lwork < imax(1, cols) && *lwork != -1) *info = -8;
  if (*info != 0) return;
  work[0] = double(imax(1, cols)) * QR_BLOCK;
  if (*lwork == -1) return;
  if (cols <= 0) {
    work[0] = 1.0;
    return;
  }
  // A short workspace shrinks the block: kk = cols = 200 with lwork = 2000 gives nb = 10.
  const QrBlockPlan plan = planQrBlocks(kk, cols, *lwork);
  const int nb = plan.nb, nx = plan.nx, iws = plan.iws;
  const int ldwork = cols;
  int kk0 = 0, ki = 0;
  const bool blocked = nb >= kMinBlock && nb < kk && nx < kk;
  if (blocked) {
    // The last kk - kk0 columns are formed unblocked; the first kk0 by blocks.
    ki = ((kk - nx - 1) / nb) * nb;
    // For kk = 200, nb = 32 and nx = 128, ki is 64 and kk0 is 96: blocks start at 64, 32 and 0,
    // and the columns from 96 on are formed unblocked.
    kk0 = imin(kk, ki + nb);
    // The unblocked call below starts at row kk0, so the entries of R above it are cleared here.
    for (int j = kk0; j < cols; ++j) {
      for (int i = 0; i < kk0; ++i) *elem(a, ld, i, j) = 0.0;
    }
  }
  if (kk0 < cols) {
    // The trailing columns come first because every block reflector is then applied to the
    // finished columns on its right.
    org2rCore(zc, rows - kk0, cols - kk0, kk - kk0, elem(a, ld, kk0, kk0), ld, tau + kk0, work);
  }
  if (blocked) {
    for (int i = ki; i >= 0; i -= nb) {
      const int ib = imin(nb, kk - i);
      double *aii = elem(a, ld, i, i);
      const int mi = rows - i;
      if (i + ib < cols) {
        lapackDlarft(zc, 0, 0, &mi, &ib, aii, &ld, tau + i, work, &ldwork);
        const int ni = cols - i - ib;
        // T and the scratch matrix share work with leading dimension cols: T takes rows 0 to ib -
        // 1, the scratch the ni rows from ib on, and ib + ni is at most cols.
        lapackDlarfb(zc, BLAS_LEFT, BLAS_NO_TRANS, 0, 0, &mi, &ni, &ib, aii, &ld, work, &ldwork,
                     elem(a, ld, i, i + ib), &ld, work + ib, &ldwork);
      }
      // Overwrites the reflectors of this block with columns of Q, so it has to follow their
      // application to the right.
      org2rCore(zc, mi, ib, ib, aii, ld, tau + i, work);
      // org2rCore clears only within the block; the part of R above it is cleared here.
      for (int j = i; j < i + ib; ++j) {
        for (int l = 0; l < i; ++l) *elem(a, ld, l, j) = 0.0;
      }
    }
  }
  // Written last because work served as scratch: cols * 32 when kk exceeds 128, otherwise cols.
  work[0] = iws;
}

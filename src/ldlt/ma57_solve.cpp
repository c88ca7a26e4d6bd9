/*
 * Solves with the block factors in FACT and IFACT, overwriting RHS in place. MA57CD checks the
 * arguments, then has a Solver scale RHS and run the passes that JOB selects. The forward pass
 * walks the block records from IFACT(4) on and notes their starts in IWORK, which the backward
 * pass needs to walk them in reverse. Large blocks are packed into WORK for BLAS, while smaller
 * ones are updated directly in RHS with the same arithmetic.
 */
#include "ldlt/ma57_solve.h"

#include <cstdlib>

#include "ldlt/one_based.h"
#include "linalg/blas.h"

namespace {

// A view into FACT and IFACT that owns nothing. The first NROWS variables are the block's pivots;
// the remaining NCOLS - NROWS are updated by the forward pass and read by the backward one.
struct Block {
  int64_t ncols, nrows;
  const int64_t *index;  // NCOLS stored indices (2x2 pivots negated)
  // Its diagonal holds diagonal entries of D^-1, read by applyD. The triangular solves assume a
  // unit diagonal and never use it.
  const double *tri;     // packed pivot triangle
  const double *off;     // off-diagonal part, leading dimension ncols - nrows
  int64_t var(int64_t k) const { return std::llabs(index[k - 1]); }
  // Columns are packed one after another, each one entry shorter than the last: with NROWS = 3
  // they start at 0, 3 and 5, so T(3, 2) is tri[4].
  double t(int64_t i, int64_t j) const {  // T(i, j), i >= j
    return tri[(j - 1) * nrows - (j - 1) * (j - 2) / 2 + (i - j)];
  }
  // Products with this part are added in both passes, whereas products with the triangle are
  // subtracted, so its entries are stored with the sign already turned.
  double f(int64_t k, int64_t j) const { return off[(j - 1) * (ncols - nrows) + (k - 1)]; }
};

class Solver {
 public:
  Solver(const double *fact, const int64_t *ifact, int64_t nrhs, double *rhs, int64_t lrhs,
         double *work, int64_t lwork, int64_t *iwork, int64_t icntl13, ZV_context *zc)
      : fact_(fact), ifact_(ifact), nrhs_(nrhs), rhs_(rhs), lrhs_(lrhs), work_(work),
        ldw_(lwork / nrhs), iwork_(iwork), icntl13_(icntl13), zc_(zc) {
    nblk_ = ifact_[2];
  }

  // REC and VAL are 1-based positions in IFACT and FACT. The two counts may carry a sign, hence
  // the absolute values.
  Block blockAt(int64_t rec, int64_t val) const {
    Block b;
    b.ncols = std::llabs(ifact_[rec - 1]);
    b.nrows = std::llabs(ifact_[rec]);
    b.index = ifact_ + rec + 1;
    b.tri = fact_ + val - 1;
    b.off = b.tri + b.nrows * (b.nrows + 1) / 2;
    return b;
  }
  static int64_t values(const Block &b) {
    return b.nrows * (b.nrows + 1) / 2 + b.nrows * (b.ncols - b.nrows);
  }
  // With ICNTL(13) = 10, a block of 5 rows and 11 columns goes through BLAS, but one of 5 rows and
  // 10 columns does not.
  bool useBlas(const Block &b) const { return b.nrows >= 5 && b.ncols > icntl13_; }
  double &y(int64_t col, int64_t v) { return rhs_[col * lrhs_ + (v - 1)]; }
  double &w(int64_t col, int64_t k) { return work_[col * ldw_ + (k - 1)]; }

  // Packs scattered variables into consecutive places of WORK, because BLAS needs contiguous
  // columns. Changes stay in WORK until scatter copies them back.
  void gather(const Block &b, int64_t from, int64_t to) {
    for (int64_t c = 0; c < nrhs_; ++c)
      for (int64_t k = from; k <= to; ++k) w(c, k) = y(c, b.var(k));
  }
  void scatter(const Block &b, int64_t from, int64_t to) {
    for (int64_t c = 0; c < nrhs_; ++c)
      for (int64_t k = from; k <= to; ++k) y(c, b.var(k)) = w(c, k);
  }

  void forward() {
    int64_t rec = 4, val = 1;
    for (int64_t blk = 1; blk <= nblk_; ++blk) {
      iwork_[blk - 1] = rec;
      Block b = blockAt(rec, val);
      if (b.nrows > 0) {
        if (useBlas(b))
          forwardBlas(b);
        else
          forwardDirect(b);
      }
      // A block without pivots adds no values, but its record still takes NCOLS + 2 integers, so
      // both positions advance even when the block was skipped.
      val += values(b);
      rec += b.ncols + 2;
    }
  }

  // Solves with the unit triangle first, because the update of the remaining variables needs the
  // finished pivot values.
  void forwardDirect(const Block &b) {
    const int64_t r = b.nrows, c = b.ncols;
    for (int64_t col = 0; col < nrhs_; ++col) {
      for (int64_t j = 1; j <= r; ++j) {
        double yj = y(col, b.var(j));
        for (int64_t i = j + 1; i <= r; ++i) y(col, b.var(i)) -= b.t(i, j) * yj;
      }
      // Pivot columns are applied two at a time to save passes over RHS. With r = 5 the loop takes
      // 1-2 and 3-4 and leaves j = 5 for the single step below; with r = 4 it ends at j = 5 and
      // that step is skipped.
      int64_t j = 1;
      for (; j + 1 <= r; j += 2) {
        double w1 = y(col, b.var(j)), w2 = y(col, b.var(j + 1));
        for (int64_t k = 1; k <= c - r; ++k)
          y(col, b.var(r + k)) += b.f(k, j) * w1 + b.f(k, j + 1) * w2;
      }
      if (j == r) {
        double w1 = y(col, b.var(j));
        for (int64_t k = 1; k <= c - r; ++k) y(col, b.var(r + k)) += b.f(k, j) * w1;
      }
    }
  }

  void forwardBlas(const Block &b) {
    const int64_t r = b.nrows, c = b.ncols;
    gather(b, 1, c);
    int ri = static_cast<int>(r), one = 1;
    for (int64_t col = 0; col < nrhs_; ++col)
      blasDtpsv(zc_, BLAS_LOWER, BLAS_NO_TRANS, BLAS_UNIT, &ri, b.tri, &w(col, 1), &one);
    // Without off-diagonal rows the leading dimension would be 0, which BLAS rejects.
    if (c > r) {
      int m = static_cast<int>(c - r), ld = m, ldw = static_cast<int>(ldw_);
      const double alpha = 1.0, beta = 1.0;
      if (nrhs_ == 1) {
        blasDgemv(zc_, BLAS_NO_TRANS, &m, &ri, &alpha, b.off, &ld, &w(0, 1), &one, &beta,
                  &w(0, r + 1), &one);
      } else {
        int nr = static_cast<int>(nrhs_);
        blasDgemm(zc_, BLAS_NO_TRANS, BLAS_NO_TRANS, &m, &nr, &ri, &alpha, b.off, &ld, &w(0, 1),
                  &ldw, &beta, &w(0, r + 1), &ldw);
      }
    }
    scatter(b, 1, c);
  }

  // Applies the block's part of D^-1 to the pivot values; p walks the 2x2
  // off-diagonal values (forward or backward).
  template <class Get>
  void applyD(const Block &b, Get get, int64_t *p, int step) {
    // A negative index marks a 2x2 pivot. Both of its indices must be negative, since the upward
    // walk meets the first of the pair and the downward walk the second. The extra step of j
    // passes over the partner.
    const int64_t r = b.nrows;
    if (step > 0) {
      for (int64_t j = 1; j <= r; ++j) {
        if (b.index[j - 1] > 0) {
          for (int64_t col = 0; col < nrhs_; ++col) get(col, j) *= b.t(j, j);
        } else {
          double e = fact_[*p - 1];
          ++*p;
          pairProduct(b, get, j, e);
          ++j;
        }
      }
    } else {
      for (int64_t j = r; j >= 1; --j) {
        if (b.index[j - 1] > 0) {
          for (int64_t col = 0; col < nrhs_; ++col) get(col, j) *= b.t(j, j);
        } else {
          double e = fact_[*p - 1];
          --*p;
          pairProduct(b, get, j - 1, e);
          --j;
        }
      }
    }
  }
  template <class Get>
  void pairProduct(const Block &b, Get get, int64_t j, double e) {
    for (int64_t col = 0; col < nrhs_; ++col) {
      // Both old values are read before either is overwritten. With diagonal 2 and 3, e = 1 and
      // values (4, 5) the result is (13, 19).
      double y1 = get(col, j), y2 = get(col, j + 1);
      get(col, j) = b.t(j, j) * y1 + e * y2;
      get(col, j + 1) = e * y1 + b.t(j + 1, j + 1) * y2;
    }
  }

  void diagonalPass() {
    // IFACT(1) is where the 2x2 off-diagonal values start. p runs on across blocks, so the blocks
    // must be visited in storage order.
    int64_t rec = 4, val = 1, p = ifact_[0];
    for (int64_t blk = 1; blk <= nblk_; ++blk) {
      Block b = blockAt(rec, val);
      if (b.nrows > 0) {
        if (useBlas(b)) {
          gather(b, 1, b.nrows);
          applyD(b, [this](int64_t col, int64_t j) -> double & { return w(col, j); }, &p, 1);
          scatter(b, 1, b.nrows);
        } else {
          applyD(b, [this, &b](int64_t col, int64_t j) -> double & { return y(col, b.var(j)); },
                 &p, 1);
        }
      }
      val += values(b);
      rec += b.ncols + 2;
    }
  }

  // Records vary in length and can only be followed forwards, so JOB 4, which skips the forward
  // pass, has to find their starts here. A record at 4 with NCOLS = 3 puts the next one at 9.
  void fillRecordPositions() {
    int64_t rec = 4;
    for (int64_t blk = 1; blk <= nblk_; ++blk) {
      iwork_[blk - 1] = rec;
      rec += std::llabs(ifact_[rec - 1]) + 2;
    }
  }

  void backward(bool withD) {
    // IFACT(1) is also one past the last block's values, so subtracting a block's size gives its
    // start. p begins at the last 2x2 off-diagonal value and moves down.
    int64_t val = ifact_[0], p = ifact_[1];
    for (int64_t blk = nblk_; blk >= 1; --blk) {
      int64_t rec = iwork_[blk - 1];
      int64_t c = std::llabs(ifact_[rec - 1]), r = std::llabs(ifact_[rec]);
      val -= r * (c - r) + r * (r + 1) / 2;
      if (r <= 0) continue;
      Block b = blockAt(rec, val);
      if (useBlas(b) || (!withD && nrhs_ > 1 && useBlas(b)))
        backwardBlas(b, withD, &p);
      else
        backwardDirect(b, withD, &p);
    }
  }

  void backwardDirect(const Block &b, bool withD, int64_t *p) {
    const int64_t r = b.nrows, c = b.ncols;
    if (withD)
      applyD(b, [this, &b](int64_t col, int64_t j) -> double & { return y(col, b.var(j)); }, p,
             -1);
    for (int64_t col = 0; col < nrhs_; ++col)
      for (int64_t j = r; j >= 1; --j) {
        // Pivots are solved from the last to the first: value j needs the finished values of the
        // later pivots and of the variables outside the pivot part.
        double s = 0;
        for (int64_t k = 1; k <= c - r; ++k) s += b.f(k, j) * y(col, b.var(r + k));
        for (int64_t i = j + 1; i <= r; ++i) s -= b.t(i, j) * y(col, b.var(i));
        y(col, b.var(j)) += s;
      }
  }

  void backwardBlas(const Block &b, bool withD, int64_t *p) {
    const int64_t r = b.nrows, c = b.ncols;
    gather(b, 1, c);
    if (withD)
      applyD(b, [this](int64_t col, int64_t j) -> double & { return w(col, j); }, p, -1);
    int ri = static_cast<int>(r), one = 1;
    if (c > r) {
      int m = static_cast<int>(c - r), ld = m, ldw = static_cast<int>(ldw_);
      const double alpha = 1.0, beta = 1.0;
      if (nrhs_ == 1) {
        blasDgemv(zc_, BLAS_TRANS, &m, &ri, &alpha, b.off, &ld, &w(0, r + 1), &one, &beta,
                  &w(0, 1), &one);
      } else {
        int nr = static_cast<int>(nrhs_);
        blasDgemm(zc_, BLAS_TRANS, BLAS_NO_TRANS, &ri, &nr, &m, &alpha, b.off, &ld,
                  &w(0, r + 1), &ldw, &beta, &w(0, 1), &ldw);
      }
    }
    for (int64_t col = 0; col < nrhs_; ++col)
      blasDtpsv(zc_, BLAS_LOWER, BLAS_TRANS, BLAS_UNIT, &ri, b.tri, &w(col, 1), &one);
    // The values past r were only read, so the pivot part alone is copied back.
    scatter(b, 1, r);
  }

  void scale(const double *s, int64_t n, bool divide) {
    for (int64_t col = 0; col < nrhs_; ++col)
      for (int64_t v = 1; v <= n; ++v) {
        if (divide)
          y(col, v) /= s[v - 1];
        else
          y(col, v) *= s[v - 1];
      }
  }

 private:
  const double *fact_;
  const int64_t *ifact_;
  int64_t nrhs_;
  double *rhs_;
  int64_t lrhs_;
  double *work_;
  int64_t ldw_;
  int64_t *iwork_;
  int64_t icntl13_;
  ZV_context *zc_;
  int64_t nblk_;
};

}  // namespace

int MA57CD(const int64_t *JOB, const int64_t *N, const double *FACT, const int64_t *LFACT,
           const int64_t *IFACT, const int64_t *LIFACT, const int64_t *NRHS, double *RHS,
           const int64_t *LRHS, double *WORK, const int64_t *LWORK, int64_t *IWORK,
           const int64_t *ICNTL, int64_t *INFO, ZV_context *context) {
  (void)LIFACT;
  const int64_t n = *N, nrhs = *NRHS;
  INFO[0] = 0;
  // These checks come before the Solver is built, since it divides LWORK by NRHS. INFO(2) returns
  // the rejected value, or for -17 the length required.
  if (n < 1) {
    INFO[0] = -1;
    INFO[1] = n;
    return 0;
  }
  if (nrhs < 1) {
    INFO[0] = -16;
    INFO[1] = nrhs;
    return 0;
  }
  if (*LRHS < n) {
    INFO[0] = -11;
    INFO[1] = *LRHS;
    return 0;
  }
  if (*LWORK < n * nrhs) {
    INFO[0] = -17;
    INFO[1] = n * nrhs;
    return 0;
  }
  // A JOB out of range is clamped rather than refused: 0 acts as 1 and 9 as 4.
  int64_t job = *JOB < 1 ? 1 : (*JOB > 4 ? 4 : *JOB);
  const bool scaling = ICNTL[14] == 1;
  const double *s = FACT + (*LFACT - n - 1);  // s(v) at FACT(LFACT-N-1+v)
  Solver solver(FACT, IFACT, nrhs, RHS, *LRHS, WORK, *LWORK, IWORK, ICNTL[12], context);
  // The scalings around JOB 2, 3 and 4 cancel where the parts meet: 2 divides at its end, 3
  // multiplies at both ends and 4 divides at its start. Running them in turn thus gives the same
  // product as JOB 1.
  if (scaling) solver.scale(s, n, job >= 4);
  if (job <= 2) {
    solver.forward();
    if (job == 1) solver.backward(true);
  } else if (job == 3) {
    solver.diagonalPass();
  } else {
    solver.fillRecordPositions();
    solver.backward(false);
  }
  if (scaling) solver.scale(s, n, job == 2);
  return 0;
}

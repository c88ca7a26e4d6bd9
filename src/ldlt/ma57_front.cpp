// Pivot choice and elimination inside one frontal matrix.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ldlt/ma57_kernel.h"
#include "linalg/blas.h"

namespace {

// Rows from..to of the pivot columns p (1x1, D^-1 = dinv) or p, p+1 (2x2):
// the unscaled values are saved at the mirrored positions and replaced by
// the negated multipliers.
void saveAndScaleRows(const Ma57Front &f, int64_t p, bool twoByTwo, int64_t from, int64_t to) {
  if (!twoByTwo) {
    double dinv = f.at(p, p);
    for (int64_t i = from; i <= to; ++i) {
      f.saved(p, i) = f.at(i, p);
      f.at(i, p) = -f.at(i, p) * dinv;
    }
    return;
  }
  const int64_t q = p + 1;
  double d11 = f.at(p, p), d21 = f.at(q, p), d22 = f.at(q, q);
  for (int64_t i = from; i <= to; ++i) {
    double x = f.at(i, p), y = f.at(i, q);
    f.saved(p, i) = x;
    f.saved(q, i) = y;
    f.at(i, p) = -(d11 * x + d21 * y);
    f.at(i, q) = -(d21 * x + d22 * y);
  }
}

// A matrix operand of a product: its first entry and leading dimension.
struct Operand {
  const double *p;
  int ld;
};

// Columns kp1..kp2 of the front, rows r..nfront: in place when one layout
// group holds them, else copied by columns to the front's scratch.
Operand pivotColumns(const Ma57Front &f, int64_t kp1, int64_t kp2, int64_t r) {
  if (!f.compact || Ma57Front::groupStart(kp1) == Ma57Front::groupStart(kp2))
    return {&f.at(r, kp1), static_cast<int>(f.ld(kp1))};
  const int64_t rows = f.nfront - r + 1;
  double *buf = f.scratch();
  for (int64_t k = kp1; k <= kp2; ++k)
    std::memcpy(buf + (k - kp1) * rows, &f.at(r, k), sizeof(double) * rows);
  return {buf, static_cast<int>(rows)};
}

// Calls fn(ca, cb) for the pieces of columns c1..c2 that share a leading
// dimension.
template <class F>
void forColumnPieces(const Ma57Front &f, int64_t c1, int64_t c2, F fn) {
  for (int64_t ca = c1; ca <= c2;) {
    const int64_t cb = std::min(c2, f.groupEnd(ca));
    fn(ca, cb);
    ca = cb + 1;
  }
}

// Products of the blocked updates: columns c0+1 .. c0+slices*nbloc, rows
// from each column's own row down to lastRow, gain the pivot columns piv
// (rows from c0+1) times the saved rows of the pivots from kp1 (k of
// them); several slices per product (the entries they add above the
// diagonal are never read), split where the leading dimension changes.
void sliceProducts(ZV_context *zc, const Ma57Front &f, const Operand &piv, int64_t kp1, int k,
                   int64_t c0, int64_t slices, int64_t nbloc, int64_t lastRow) {
  const double one = 1.0;
  const int64_t group = ma57SlicesPerProduct(nbloc);
  for (int64_t s = 0; s < slices; s += group) {
    const int64_t c1 = c0 + 1 + s * nbloc;
    const int64_t c2 = c1 + std::min(group, slices - s) * nbloc - 1;
    forColumnPieces(f, c1, c2, [&](int64_t ca, int64_t cb) {
      int rows = static_cast<int>(lastRow - ca + 1), nb = static_cast<int>(cb - ca + 1);
      int ldb = static_cast<int>(f.savedLd()), ldc = static_cast<int>(f.ld(ca));
      blasDgemm(zc, BLAS_NO_TRANS, BLAS_NO_TRANS, &rows, &nb, &k, &one, piv.p + (ca - c0 - 1),
                &piv.ld, &f.saved(kp1, ca), &ldb, &one, &f.at(ca, ca), &ldc);
    });
  }
}

class FrontEliminator {
 public:
  FrontEliminator(Ma57KernelState &st, Ma57Front &f) : st_(st), f_(f) {}

  void run() {
    if (st_.strategy == 1)
      thresholdPivoting();
    else
      orderedPivoting();
    if (!st_.stop && st_.dropZeroColumns == 1) dropZeroColumns();
  }

 private:
  double &a(int64_t i, int64_t j) { return f_.at(i, j); }

  // Symmetric interchange of front positions r < j.
  void swap(int64_t r, int64_t j) {
    if (r == j) return;
    std::swap(a(r, r), a(j, j));
    for (int64_t k = 1; k < r; ++k) std::swap(a(r, k), a(j, k));
    for (int64_t k = r + 1; k < j; ++k) std::swap(a(k, r), a(j, k));
    for (int64_t k = j + 1; k <= f_.nfront; ++k) std::swap(a(k, r), a(k, j));
    std::swap(f_.idx(r), f_.idx(j));
    st_.ppos(std::llabs(f_.idx(r))) = r;
    st_.ppos(std::llabs(f_.idx(j))) = j;
  }

  // |value| of the lower-triangle entry for positions (k, j).
  double absAt(int64_t k, int64_t j) { return std::fabs(k >= j ? a(k, j) : a(j, k)); }

  void countNegative(int64_t negatives) {
    if (negatives == 0) return;
    st_.neig += negatives;
    if (st_.neig > st_.negLimit) {
      st_.info(24) = st_.neig;
      st_.info(1) = MA57_NEGATIVE_PIVOT_STOP;
      st_.info(2) = st_.npivt;
      st_.stop = true;
    }
  }

  void countColumnsRight(int64_t p, int64_t perColumnBase, int64_t perLength) {
    for (int64_t j = p + 1; j <= f_.nass; ++j) {
      int64_t len = f_.nfront - j + 1;
      st_.rinfo(4) += static_cast<double>(perLength * len + perColumnBase);
    }
  }

  // Fully summed column c (rows c..nfront) gains the column of pivot kk
  // (multipliers down to nass, unscaled values below) times the pivot's
  // saved row value in column c down to nass, and times its multiplier in
  // row c below.
  void addPivotColumn(int64_t kk, int64_t c) {
    const int64_t nass = f_.nass, nfront = f_.nfront;
    const double ack = f_.saved(kk, c), mck = a(c, kk);
    double *col = &a(c, c);
    const double *pk = &a(c, kk);
    for (int64_t i = c; i <= nass; ++i) col[i - c] += pk[i - c] * ack;
    for (int64_t i = nass + 1; i <= nfront; ++i) col[i - c] += pk[i - c] * mck;
  }

  // Takes position p (= npiv+1) as a 1x1 pivot; updates block columns up to be.
  void take1x1(int64_t p, int64_t be) {
    const int64_t nass = f_.nass;
    double dinv = 1.0 / a(p, p);
    a(p, p) = dinv;
    ++f_.npiv;
    ++st_.npivt;
    st_.rinfo(4) += 1;
    saveAndScaleRows(f_, p, false, p + 1, nass);
    for (int64_t j = p + 1; j <= be; ++j) addPivotColumn(p, j);
    countColumnsRight(p, 1, 2);
    countNegative(dinv < 0 ? 1 : 0);
  }

  void take2x2(int64_t p, int64_t be) {
    const int64_t q = p + 1, nass = f_.nass, nfront = f_.nfront;
    double app = a(p, p), aqp = a(q, p), aqq = a(q, q);
    double det = app * aqq - aqp * aqp;
    double d11 = aqq / det, d22 = app / det, d21 = -aqp / det;
    a(p, p) = d11;
    a(q, q) = d22;
    a(q, p) = d21;
    f_.idx(p) = -std::llabs(f_.idx(p));
    f_.idx(q) = -std::llabs(f_.idx(q));
    ++st_.ntwo;
    f_.npiv += 2;
    st_.npivt += 2;
    st_.rinfo(4) += 6;
    saveAndScaleRows(f_, p, true, q + 1, nass);
    for (int64_t j = q + 1; j <= be; ++j) {
      double xj = f_.saved(p, j), yj = f_.saved(q, j), mj1 = a(j, p), mj2 = a(j, q);
      double *col = &a(j, j);
      const double *c1 = &a(j, p), *c2 = &a(j, q);
      for (int64_t i = j; i <= nass; ++i) col[i - j] += c1[i - j] * xj + c2[i - j] * yj;
      for (int64_t i = nass + 1; i <= nfront; ++i)
        col[i - j] += c1[i - j] * mj1 + c2[i - j] * mj2;
    }
    countColumnsRight(q, 6, 4);
    int64_t negatives = det < 0 ? 1 : (aqq < 0 ? 2 : 0);
    countNegative(negatives);
  }

  // Updates the fully summed columns be+1..last with the pivots kp1..kp2:
  // the slices of nbloc columns go through matrix products, several slices
  // per product (the extra entries land above the diagonal, where no later
  // step reads them), the columns left over through plain loops.
  void updateColumns(int64_t kp1, int64_t kp2, int64_t be, int64_t last, int64_t nbloc) {
    const int64_t nass = f_.nass, nfront = f_.nfront;
    int k = static_cast<int>(kp2 - kp1 + 1);
    if (k <= 0 || last <= be) return;
    const double one = 1.0;
    const int64_t slices = (last - be) / nbloc;
    const int64_t covered = be + slices * nbloc;
    if (slices > 0) {
      const Operand piv = pivotColumns(f_, kp1, kp2, be + 1);
      auto pivRows = [&](int64_t r) { return piv.p + (r - be - 1); };
      sliceProducts(st_.zc, f_, piv, kp1, k, be, slices, nbloc, nass);
      if (nass < nfront) {
        forColumnPieces(f_, be + 1, covered, [&](int64_t ca, int64_t cb) {
          int m2 = static_cast<int>(nfront - nass), nb = static_cast<int>(cb - ca + 1);
          int ldc = static_cast<int>(f_.ld(ca));
          blasDgemm(st_.zc, BLAS_NO_TRANS, BLAS_TRANS, &m2, &nb, &k, &one, pivRows(nass + 1),
                    &piv.ld, pivRows(ca), &piv.ld, &one, &a(nass + 1, ca), &ldc);
        });
      }
    }
    for (int64_t c = covered + 1; c <= last; ++c)
      for (int64_t kk = kp1; kk <= kp2; ++kk) addPivotColumn(kk, c);
  }

  // The update of the fully summed columns be+1..nass with the pivots
  // kp1..kp2 of the block just searched. Only the columns of the current
  // panel are updated at once; the columns right of it wait for the pivots
  // of the whole panel (pendingFrom_ on), so that they are updated by
  // products of rank about kPanelColumns instead of one per block. Every
  // column is up to date before a block search reads it (startBlock), so the
  // pivots are chosen from the same values. RINFO(5) counts the blocked
  // operations of one product per block, as without panels.
  void deferredUpdate(int64_t kp1, int64_t kp2, int64_t be, int64_t nbloc) {
    const int64_t slices = (f_.nass - be) / nbloc;
    st_.rinfo(5) += static_cast<double>(slices * (nbloc - 1) * nbloc * (kp2 - kp1 + 1));
    updateColumns(kp1, kp2, be, std::max(be, panelEnd_), nbloc);
  }

  // Before the search of a block ending at be: a block that reaches past the
  // panel first brings the columns right of the panel up to date and opens
  // the next panel at bs+1.
  void startBlock(int64_t bs, int64_t be, int64_t nbloc) {
    if (be <= panelEnd_) return;
    updateColumns(pendingFrom_, f_.npiv, panelEnd_, f_.nass, nbloc);
    pendingFrom_ = f_.npiv + 1;
    const int64_t width = std::max(nbloc, kPanelColumns / nbloc * nbloc);
    panelEnd_ = std::max(be, std::min(f_.nass, bs + width));
    // The pivots of the panel keep their unscaled rows over the fully
    // summed columns right of them.
    if (f_.compact && !f_.placeSaved(pendingFrom_, pendingFrom_, panelEnd_ - pendingFrom_ + 1,
                                     f_.nass - pendingFrom_ + 1))
      f_.toSquare();
  }

  enum class Verdict { Reject, One, Two };

  Verdict test(int64_t j, int64_t be, double uw, int64_t *mOut) {
    const double tol = st_.tol;
    double amaxb = 0;
    int64_t m = 0;
    for (int64_t k = j - 1; k > f_.npiv; --k) {
      double v = std::fabs(a(j, k));
      if (v > amaxb) amaxb = v, m = k;
    }
    for (int64_t k = j + 1; k <= be; ++k) {
      double v = std::fabs(a(k, j));
      if (v > amaxb) amaxb = v, m = k;
    }
    double rmaxo = 0;
    for (int64_t k = be + 1; k <= f_.nfront; ++k) rmaxo = std::max(rmaxo, std::fabs(a(k, j)));
    double ajj = std::fabs(a(j, j));
    double amax = std::max(amaxb, rmaxo);
    if (std::max(ajj, amaxb) <= tol) return Verdict::Reject;
    if (ajj > uw * amax) return Verdict::One;
    if (!(f_.npiv + 1 < f_.nass) || !(amaxb > tol) || m == 0) return Verdict::Reject;
    double rmax = rmaxo, tmax = 0;
    for (int64_t k = f_.npiv + 1; k <= f_.nfront; ++k) {
      if (k == j || k == m) continue;
      if (k <= be) rmax = std::max(rmax, absAt(k, j));
      tmax = std::max(tmax, absAt(k, m));
    }
    double amm = std::fabs(a(m, m));
    double det = a(j, j) * a(m, m) - amaxb * amaxb;
    double pivmax = std::max(ajj, amm);
    if (pivmax == 0) pivmax = 1;
    double adet = std::fabs(det);
    if (adet / pivmax <= tol) return Verdict::Reject;
    if (adet < (amm * rmax + amaxb * tmax) * uw) return Verdict::Reject;
    if (adet < (amaxb * rmax + tmax * ajj) * uw) return Verdict::Reject;
    *mOut = m;
    return Verdict::Two;
  }

  // One pass of the candidate search over the block ending at be; returns
  // the number of pivots taken.
  int64_t searchBlock(int64_t be, double uw) {
    int64_t taken = 0, pos = f_.npiv + 1, tried = 0;
    while (f_.npiv < be && !st_.stop) {
      if (tried >= be - f_.npiv) break;
      if (pos > be || pos <= f_.npiv) pos = f_.npiv + 1;
      int64_t j = pos, m = 0;
      Verdict v = test(j, be, uw, &m);
      if (v == Verdict::Reject) {
        ++pos;
        ++tried;
        continue;
      }
      int64_t r = f_.npiv + 1;
      if (v == Verdict::One) {
        swap(r, j);
        take1x1(r, be);
        taken += 1;
      } else {
        int64_t lo = std::min(j, m), hi = std::max(j, m);
        swap(r, lo);
        swap(r + 1, hi);
        take2x2(r, be);
        taken += 2;
      }
      pos = std::max(j, f_.npiv) + 1;
      tried = 0;
    }
    return taken;
  }

  // The remaining columns of the block in order as 1x1 pivots, a small
  // diagonal raised to the static pivot. A pivot that is still zero (within
  // the zero tolerance; the static pivot is 0 when every entry of the matrix
  // is) is never inverted: the column is moved behind the others and left
  // unpivoted, so it is delayed and, at the root, ends rank deficient.
  void staticPivots(int64_t be) {
    const double zeroTol = std::max(st_.tol, 0.0);
    int64_t end = be;
    while (f_.npiv < end && !st_.stop) {
      int64_t p = f_.npiv + 1;
      const bool raised = std::fabs(a(p, p)) < st_.stctol;
      const double d = raised ? (a(p, p) >= 0 ? st_.stctol : -st_.stctol) : a(p, p);
      if (std::fabs(d) <= zeroTol) {
        swap(p, end--);
        continue;
      }
      if (raised) {
        a(p, p) = d;
        ++st_.info(35);
      }
      take1x1(p, be);
    }
  }

  void thresholdPivoting() {
    const int64_t nass = f_.nass;
    double uw = st_.u;
    int64_t bs = 0, nbloc = std::min(nass, st_.blockSize);
    if (nbloc < 1) nbloc = 1;
    while (!st_.stop && f_.npiv < nass) {
      int64_t be = std::min(bs + nbloc, nass);
      bool last = bs + nbloc >= nass;
      int64_t first = f_.npiv + 1;
      startBlock(bs, be, nbloc);
      int64_t taken = searchBlock(be, uw);
      if (st_.stop) return;
      if (!last) {
        if (taken == 0) {
          nbloc *= 2;
          continue;
        }
        deferredUpdate(first, f_.npiv, be, nbloc);
        bs = f_.npiv;
        continue;
      }
      if (f_.npiv == nass || !st_.lstat) return;
      uw /= 10;
      if (uw >= st_.utarg && uw > 0) continue;
      staticPivots(be);
      return;
    }
  }

  // Strategies 2, 3 and 4: the fully summed columns in order, as 1x1 pivots.
  void orderedPivoting() {
    const int64_t nass = f_.nass;
    int64_t nbloc = std::max<int64_t>(1, std::min(nass, st_.blockSize));
    int64_t bs = 0;
    while (!st_.stop && f_.npiv < nass) {
      int64_t be = std::min(bs + nbloc, nass);
      int64_t first = f_.npiv + 1;
      startBlock(bs, be, nbloc);
      while (f_.npiv < be && !st_.stop) {
        int64_t p = f_.npiv + 1;
        if (!prepareOrderedPivot(p)) return;
        take1x1(p, be);
      }
      if (st_.stop) return;
      if (be < nass) deferredUpdate(first, f_.npiv, be, nbloc);
      bs = f_.npiv;
    }
  }

  // Sign checks (strategies 2, 3) or the diagonal modification (4); false
  // when the factorisation stops.
  bool prepareOrderedPivot(int64_t p) {
    double d = a(p, p);
    if (st_.strategy == 4) {
      modifyPivot(p);
      return true;
    }
    if (std::fabs(d) <= st_.tol) {
      st_.info(1) = -5;
      st_.info(2) = st_.npivt + 1;
      st_.stop = true;
      return false;
    }
    int64_t sign = d > 0 ? 1 : -1;
    if (st_.pivotSign == 0) st_.pivotSign = sign;
    if (sign != st_.pivotSign) {
      if (st_.strategy == 2) {
        st_.info(1) = -6;
        st_.info(2) = st_.npivt + 1;
        st_.stop = true;
        return false;
      }
      st_.pivotSign = sign;
      ++st_.info(26);
    }
    return true;
  }

  void modifyPivot(int64_t p) {
    auto schnab = st_.schnab;
    const double gamma = schnab(1), tau = schnab(2), mu = schnab(3);
    double d = a(p, p);
    int64_t var = std::llabs(f_.idx(p));
    bool phase2 = st_.phase == 2 || std::fabs(d) <= st_.tol;
    if (!phase2) {
      if (d < tau * gamma || schnab(5) < -mu * schnab(4)) {
        phase2 = true;
      } else {
        schnab(5) = 0;
        schnab(4) = 0;
        for (int64_t i = p + 1; i <= f_.nfront && !phase2; ++i) {
          int64_t v = std::llabs(f_.idx(i));
          double aip = a(i, p);
          st_.diag(v) -= aip * aip / d;
          schnab(5) = std::min(schnab(5), st_.diag(v));
          schnab(4) = std::max(schnab(4), st_.diag(v));
          if (st_.diag(v) < -mu * gamma) phase2 = true;
        }
        if (!phase2) {
          st_.diag(var) = 0;
          st_.rinfo(15) = std::min(st_.rinfo(15), d);
          return;
        }
      }
    }
    st_.phase = 2;
    if (st_.info(27) == 0) st_.info(27) = st_.npivt + 1;
    double s = 0;
    for (int64_t i = p + 1; i <= f_.nfront; ++i) s += std::fabs(a(i, p));
    s = std::max(s, tau * gamma);
    double delta = std::max(0.0, s - d);
    a(p, p) = d + delta;
    st_.rinfo(15) = std::min(st_.rinfo(15), a(p, p));
    st_.diag(var) = delta;
  }

  // Unpivoted fully summed columns that are numerically zero are set aside.
  void dropZeroColumns() {
    int64_t target = f_.npiv + 1;
    int64_t found = 0;
    for (int64_t j = f_.nass; j >= target + found; --j) {
      bool zero = true;
      for (int64_t k = f_.npiv + 1; k <= f_.nfront && zero; ++k) zero = absAt(k, j) <= st_.tol;
      if (!zero) continue;
      for (int64_t k = f_.npiv + 1; k <= f_.nfront; ++k) (k >= j ? a(k, j) : a(j, k)) = 0.0;
      int64_t dest = target + found;
      swap(dest, j);
      ++found;
      ++j;  // the column swapped into j is examined next
    }
    f_.zeroCols = found;
  }

  // Columns of a panel: the rank of the updates right of it.
  static constexpr int64_t kPanelColumns = 256;

  Ma57KernelState &st_;
  Ma57Front &f_;
  // Columns up to panelEnd_ are up to date; those right of it lack the
  // pivots pendingFrom_ .. npiv.
  int64_t panelEnd_ = 0, pendingFrom_ = 1;
};

// Rows of the contribution part whose saved values are written together.
constexpr int64_t kSaveRowsTile = 32;

// Packed position (0-based) of (i, j), i >= j, in a block of order m.
inline int64_t packed(int64_t m, int64_t i, int64_t j) {
  return (j - 1) * m - (j - 1) * (j - 2) / 2 + (i - j);
}

}  // namespace

void ma57EliminateFront(Ma57KernelState &st, Ma57Front &front) {
  FrontEliminator(st, front).run();
}

void ma57UpdateContribution(Ma57KernelState &st, Ma57Front &f) {
  const int64_t nass = f.nass, nfront = f.nfront, npiv = f.npiv;
  const int64_t mm = nfront - nass;  // rows and columns of the contribution part
  const int64_t b0 = npiv + f.zeroCols + 1, m = nfront - b0 + 1;
  auto a = [&](int64_t i, int64_t j) -> double & { return f.at(i, j); };
  const int64_t nb = st.blockSize;
  const bool blocked = nb < mm && nb <= npiv;
  auto copyToStack = [&]() {
    int64_t size = m * (m + 1) / 2;
    int64_t base = st.rtop - size + 1;
    for (int64_t jj = m; jj >= 1; --jj) {
      const double *col = &a(b0 + jj - 1, b0 + jj - 1);
      double *dst = st.fact.ptr(base + packed(m, jj, jj));
      for (int64_t ii = m; ii >= jj; --ii) dst[ii - jj] = col[ii - jj];
    }
    st.rtop -= size;
  };
  if (blocked) {
    // The saved pivot rows over the contribution columns.
    if (f.compact && !f.placeSaved(1, nass + 1, npiv, mm)) f.toSquare();
    // Row by row tile over all pivots: the saved values go down the columns
    // of the tile's rows in memory order instead of one row per pivot.
    for (int64_t i0 = nass + 1; i0 <= nfront; i0 += kSaveRowsTile) {
      const int64_t i1 = std::min(nfront, i0 + kSaveRowsTile - 1);
      for (int64_t p = 1; p <= npiv; ++p) {
        const bool pair = f.idx(p) < 0;
        saveAndScaleRows(f, p, pair, i0, i1);
        if (pair) ++p;
      }
    }
    for (int64_t p = 1; p <= npiv; ++p) {
      const bool pair = f.idx(p) < 0;
      st.rinfo(4) += static_cast<double>(pair ? 6 * mm : mm);
      if (pair) ++p;
    }
    const int64_t slices = mm / nb;
    const Operand piv = pivotColumns(f, 1, npiv, nass + 1);
    sliceProducts(st.zc, f, piv, 1, static_cast<int>(npiv), nass, slices, nb, nfront);
    st.rinfo(5) += static_cast<double>(slices * (nb - 1) * nb * npiv);
    for (int64_t c = nass + 1 + slices * nb; c <= nfront; ++c) {
      double *col = &a(c, c);
      for (int64_t kk = 1; kk <= npiv; ++kk) {
        double ack = f.saved(kk, c);
        const double *pk = &a(c, kk);
        for (int64_t i = c; i <= nfront; ++i) col[i - c] += pk[i - c] * ack;
      }
    }
    st.rinfo(4) += static_cast<double>(npiv * mm * (mm + 1));
    copyToStack();
    return;
  }
  copyToStack();
  // Update the packed block in place, forming the multipliers on the way.
  const int64_t base = st.rtop + 1;
  auto blk = [&](int64_t i, int64_t j) -> double & {
    return st.fact(base + packed(m, i - b0 + 1, j - b0 + 1));
  };
  for (int64_t p = 1; p <= npiv; ++p) {
    if (f.idx(p) < 0) {
      int64_t q = p + 1;
      double d11 = a(p, p), d21 = a(q, p), d22 = a(q, q);
      for (int64_t c = nass + 1; c <= nfront; ++c) {
        double xc = a(c, p), yc = a(c, q);
        double m1 = -(d11 * xc + d21 * yc), m2 = -(d21 * xc + d22 * yc);
        for (int64_t i = c; i <= nfront; ++i) blk(i, c) += a(i, p) * m1 + a(i, q) * m2;
        a(c, p) = m1;
        a(c, q) = m2;
      }
      st.rinfo(4) += static_cast<double>(6 * mm + 2 * mm * (mm + 1));
      ++p;
    } else {
      double dinv = a(p, p);
      for (int64_t c = nass + 1; c <= nfront; ++c) {
        double mc = -a(c, p) * dinv;
        for (int64_t i = c; i <= nfront; ++i) blk(i, c) += a(i, p) * mc;
        a(c, p) = mc;
      }
      st.rinfo(4) += static_cast<double>(mm + mm * (mm + 1));
    }
  }
}

int64_t Ma57Front::compactSize(int64_t nfront) {
  int64_t size = 0;
  for (int64_t ps = 0; ps < nfront; ps += kMa57FrontGroup)
    size += std::min(kMa57FrontGroup, nfront - ps) * (nfront - ps);
  return size;
}

bool Ma57Front::placeSaved(int64_t p0, int64_t c0, int64_t rows, int64_t cols) {
  double *at0 = a + compactSize(nfront);
  if (rows * cols + nfront * rows > limit - at0) return false;
  w = at0;
  w0 = p0;
  wc0 = c0;
  ldw = rows;
  wcols = cols;
  return true;
}

void Ma57Front::toSquare() {
  if (!compact) return;
  // Square positions are never below compact ones: the last column first.
  for (int64_t j = nfront; j >= 1; --j) {
    const int64_t ps = groupStart(j);
    double *dst = a + (j - 1) * nfront;
    std::memmove(dst + ps, &at(ps + 1, j), sizeof(double) * (nfront - ps));
    std::fill(dst, dst + ps, 0.0);
  }
  compact = false;
  w = nullptr;
  ldw = wcols = 0;
}

void ma57PackFactors(const Ma57Front &f) {
  const int64_t nf = f.nfront, np = f.npiv, rows = nf - np;
  // The off-diagonal columns are parked behind column np of the square
  // (what lies there is no longer needed), where neither the columns read
  // nor the places written lie; each triangle column moves to a lower or
  // equal position, so the columns go down in increasing order.
  double *park = f.a + np * nf;
  if (rows > 0)
    for (int64_t k = 1; k <= np; ++k)
      std::memcpy(park + (k - 1) * rows, &f.at(np + 1, k), sizeof(double) * rows);
  double *dst = f.a;
  for (int64_t k = 1; k <= np; ++k) {
    std::memmove(dst, &f.at(k, k), sizeof(double) * (np - k + 1));
    dst += np - k + 1;
  }
  if (rows > 0) std::memcpy(dst, park, sizeof(double) * np * rows);
}

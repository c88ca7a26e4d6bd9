// Incomplete Cholesky: the left-looking attempt at one shift and the search
// that raises the shift until an attempt succeeds (it always ends with a
// factor) and lowers its bound by 512 at most twice while the bound works.
#include <algorithm>
#include <cmath>

#include "ldlt/one_based.h"
#include "linsys/inchol.h"

namespace {

constexpr double kDefaultShiftBound = 0.001;
constexpr double kShiftBoundDivisor = 512.0;
constexpr int kMaxBoundAttempts = 3;
constexpr int32_t kInsertionSortLimit = 20;

// Applies column k of L to the gathered column j: every entry below the one
// in row j (position isk) subtracts lval * l(p); rows met for the first time
// are fill-in.
void applyColumn(OneBased<double> L, OneBased<int32_t> rowIdx, OneBased<int32_t> indr,
                 OneBased<int32_t> indf, OneBased<double> w, int64_t isk, int64_t iek,
                 double lval, int32_t *nlj) {
  for (int64_t p = isk + 1; p <= iek; ++p) {
    const int32_t i = rowIdx(p);
    if (indf(i) != 0) {
      w(i) -= lval * L(p);
    } else {
      indf(i) = 1;
      indr(++*nlj) = i;
      w(i) = -lval * L(p);
    }
  }
}

// Puts column `col` at the front of the list of the row of its entry at `pos`.
void linkColumn(OneBased<int32_t> rowIdx, OneBased<int32_t> list, int32_t col, int64_t pos) {
  const int32_t r = rowIdx(pos);
  list(col) = list(r);
  list(r) = col;
}

}  // namespace

void inchol_factor(int32_t n, int64_t nnz, double *a, double *diag, int64_t *colPtr,
                   int32_t *rowIdx, int32_t fill, int32_t *info, int32_t *indr, int32_t *indf,
                   int32_t *list, double *w) {
  *info = 0;
  if (n <= 0) return;
  OneBased<double> L(a), D(diag), W(w);
  OneBased<int64_t> cp(colPtr);
  OneBased<int32_t> ri(rowIdx), IR(indr), IF(indf), LI(list);
  for (int32_t i = 1; i <= n; ++i) IF(i) = LI(i) = 0;

  // Move A to the last nnz positions so that L can be written from the front.
  const int64_t np = int64_t{n} * fill;
  for (int32_t j = 1; j <= n + 1; ++j) cp(j) += np;
  for (int64_t p = nnz; p >= 1; --p) {
    L(p + np) = L(p);
    ri(p + np) = ri(p);
  }

  int64_t isj = cp(1);
  cp(1) = 1;
  for (int32_t j = 1; j <= n; ++j) {
    const int64_t iej = cp(j + 1);  // one past column j of the moved A
    int32_t nlj = 0;
    for (int64_t p = isj; p < iej; ++p) {
      const int32_t i = ri(p);
      W(i) = L(p);
      IR(++nlj) = i;
      IF(i) = 1;
    }
    if (D(j) <= 0.0) {
      *info = -j;
      return;
    }
    D(j) = std::sqrt(D(j));

    for (int32_t k = LI(j); k != 0;) {
      const int64_t isk = IF(k);
      const double lval = L(isk);
      const int64_t iek = cp(k + 1) - 1;
      const int32_t next = LI(k);
      if (isk + 1 < iek) {
        IF(k) = static_cast<int32_t>(isk + 1);
        linkColumn(ri, LI, k, isk + 1);
      }
      if (isk + 1 <= iek) applyColumn(L, ri, IR, IF, W, isk, iek, lval, &nlj);
      k = next;
    }
    for (int32_t q = 1; q <= nlj; ++q) W(IR(q)) /= D(j);

    // Keep the largest entries, in ascending rows.
    const int32_t mlj = static_cast<int32_t>(std::min<int64_t>((iej - isj) + fill, nlj));
    const int32_t kth = nlj - mlj + 1;
    if (nlj >= 1) {
      inchol_select_largest(nlj, w, indr, kth);
      if (mlj <= kInsertionSortLimit)
        inchol_sort_insertion(mlj, IR.ptr(kth));
      else
        inchol_sort_heap(mlj, IR.ptr(kth));
    }
    const int64_t newisj = cp(j);
    const int64_t newiej = newisj + mlj - 1;
    for (int32_t q = 0; q < mlj; ++q) {
      const int32_t i = IR(kth + q);
      ri(newisj + q) = i;
      L(newisj + q) = W(i);
      D(i) -= W(i) * W(i);
    }
    if (newisj < newiej) {
      IF(j) = static_cast<int32_t>(newisj);
      linkColumn(ri, LI, j, newisj);
    }
    for (int32_t q = 1; q <= nlj; ++q) IF(IR(q)) = 0;
    isj = iej;
    cp(j + 1) = newiej + 1;
  }
}

int inchol_shifted_factor(int32_t n, int64_t nnz, const double *a, const double *adiag,
                          const int64_t *acolPtr, const int32_t *arowIdx, double *l,
                          double *ldiag, int64_t *lcolPtr, int32_t *lrowIdx, int32_t fill,
                          double *alpha, int32_t *iwork, double *work1, double *work2) {
  OneBased<const double> A(a), AD(adiag);
  OneBased<const int64_t> acp(acolPtr);
  OneBased<const int32_t> ari(arowIdx);
  OneBased<double> L(l), LD(ldiag), norm(work1), scale(work2);
  OneBased<int32_t> lri(lrowIdx);

  double bound = *alpha > 0.0 ? *alpha : kDefaultShiftBound;
  double shift = 0.0;
  if (n >= 1) {
    for (int32_t i = 1; i <= n; ++i) norm(i) = AD(i) * AD(i);
    for (int32_t j = 1; j <= n; ++j) {
      for (int64_t p = acp(j); p < acp(j + 1); ++p) {
        const double sq = A(p) * A(p);
        norm(ari(p)) += sq;
        norm(j) += sq;
      }
    }
    for (int32_t i = 1; i <= n; ++i) {
      norm(i) = std::sqrt(norm(i));
      scale(i) = norm(i) > 0.0 ? 1.0 / std::sqrt(norm(i)) : 1.0;
    }
    for (int32_t i = 1; i <= n; ++i) {
      if (AD(i) != 0.0)
        shift = std::max(shift, -AD(i) * scale(i) * scale(i));
      else
        shift = bound;
    }
    if (shift > 0.0) shift = std::max(shift, bound);
  }

  for (int attempt = 1;;) {
    std::copy(acolPtr, acolPtr + n + 1, lcolPtr);
    std::copy(arowIdx, arowIdx + nnz, lrowIdx);
    for (int32_t j = 1; j <= n; ++j) {
      LD(j) = AD(j) * scale(j) * scale(j) + shift;
      for (int64_t p = acp(j); p < acp(j + 1); ++p) L(p) = A(p) * scale(j) * scale(ari(p));
    }
    int32_t info = 0;
    inchol_factor(n, nnz, l, ldiag, lcolPtr, lrowIdx, fill, &info, iwork, iwork + n,
                  iwork + 2 * int64_t{n}, work1);
    if (info < 0) {
      shift = std::max(2.0 * shift, bound);
    } else if (shift == bound && attempt < kMaxBoundAttempts) {
      ++attempt;
      bound /= kShiftBoundDivisor;
      shift = bound;
    } else {
      break;
    }
  }

  OneBased<const int64_t> lcp(lcolPtr);
  for (int32_t i = 1; i <= n; ++i) LD(i) /= scale(i);
  for (int32_t j = 1; j <= n; ++j)
    for (int64_t p = lcp(j); p < lcp(j + 1); ++p) L(p) /= scale(lri(p));
  *alpha = shift;
  return 0;
}

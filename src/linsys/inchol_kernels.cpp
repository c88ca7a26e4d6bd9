// Kernels of the incomplete Cholesky factorisation: selection of the
// largest magnitudes, the two ascending sorts and the triangular solves.
#include <cmath>
#include <utility>

#include "ldlt/one_based.h"
#include "linsys/inchol.h"

namespace {

// Orders the keys at positions p and q by magnitude.
void orderPair(OneBased<int32_t> keys, OneBased<const double> x, int32_t p, int32_t q) {
  // The comparison is strict, so equal magnitudes stay where they are; otherwise the smaller one
  // ends at p.
  if (std::fabs(x(keys(q))) < std::fabs(x(keys(p)))) std::swap(keys(p), keys(q));
}

// Median of five sample positions of [lo, hi], moved to position lo.
void medianOfFiveToFront(OneBased<int32_t> keys, OneBased<const double> x, int32_t lo,
                         int32_t hi) {
  // For lo = 1, hi = 9 the positions are 1, 3, 5, 7, 9. Short ranges repeat positions, which costs
  // only idle comparisons. The 64-bit sums keep 3 * hi from overflowing.
  const int32_t pos[5] = {lo, static_cast<int32_t>((3 * int64_t{lo} + hi) / 4),
                          static_cast<int32_t>((int64_t{lo} + hi) / 2),
                          static_cast<int32_t>((int64_t{lo} + 3 * int64_t{hi}) / 4), hi};
  for (int a = 1; a < 5; ++a)
    for (int b = a; b > 0; --b) orderPair(keys, x, pos[b - 1], pos[b]);
  std::swap(keys(lo), keys(pos[2]));
}

}  // namespace

// Quickselect by ascending magnitude that moves only the keys. On return keys(kth) has its sorted
// rank, with no larger magnitudes before it and no smaller ones behind it, both sides unsorted.
void inchol_select_largest(int32_t k, const double *x, int32_t *keysIn, int32_t kth) {
  if (k <= 1 || kth <= 0 || kth > k) return;
  OneBased<int32_t> keys(keysIn);
  OneBased<const double> X(x);
  int32_t lo = 1, hi = k;
  // These trail the range length by one and two rounds. Ties are gathered only if a step to the
  // right leaves over two thirds of the length two rounds back.
  int64_t len1 = k, len2 = 2 * int64_t{k};
  while (lo < hi) {
    medianOfFiveToFront(keys, X, lo, hi);
    const double pivot = std::fabs(X(keys(lo)));
    int32_t m = lo;
    // Magnitudes 3, 5, 1, 4 with pivot 3 become 3, 1, 5, 4 with m = 2; the swap below then gives
    // 1, 3, 5, 4.
    for (int32_t p = lo + 1; p <= hi; ++p)
      if (std::fabs(X(keys(p))) < pivot) std::swap(keys(++m), keys(p));
    std::swap(keys(lo), keys(m));

    if (kth < m) {
      hi = m - 1;
    } else if (kth == m) {
      break;
    } else {
      lo = m + 1;
      // Many ties with the pivot: gather them behind it and step past them.
      if (3 * int64_t{hi - lo} > 2 * len2) {
        int32_t last = m;
        for (int32_t p = lo; p <= hi; ++p)
          if (std::fabs(X(keys(p))) == pivot) std::swap(keys(++last), keys(p));
        lo = last + 1;
        // A kth among the ties is already in place, and hi < lo ends the loop.
        if (kth <= last) hi = last - 1;
      }
    }
    len2 = len1;
    len1 = hi - lo;
  }
}

void inchol_sort_insertion(int32_t k, int32_t *keys) {
  for (int32_t i = 1; i < k; ++i) {
    const int32_t v = keys[i];
    int32_t j = i;
    for (; j > 0 && keys[j - 1] > v; --j) keys[j] = keys[j - 1];
    keys[j] = v;
  }
}

namespace {

// Needs both subtrees of root to be max-heaps already. Larger children move up into the hole, and
// v is written once at the end.
void siftDown(int32_t *keys, int32_t root, int32_t size) {
  const int32_t v = keys[root];
  int32_t i = root;
  for (int32_t child = 2 * i + 1; child < size; child = 2 * i + 1) {
    if (child + 1 < size && keys[child + 1] > keys[child]) ++child;
    if (keys[child] <= v) break;
    keys[i] = keys[child];
    i = child;
  }
  keys[i] = v;
}

}  // namespace

void inchol_sort_heap(int32_t k, int32_t *keys) {
  // Starts at the last node that has a child: position 1 for k = 5. Lists of length 0 or 1 skip
  // both loops.
  for (int32_t root = k / 2 - 1; root >= 0; --root) siftDown(keys, root, k);
  for (int32_t end = k - 1; end > 0; --end) {
    std::swap(keys[0], keys[end]);
    siftDown(keys, 0, end);
  }
}

void inchol_solve_triangular(int32_t n, const double *l, const double *ldiag,
                             const int64_t *lcolPtr, const int32_t *lrowIdx, double *r,
                             int32_t task) {
  OneBased<const double> L(l), D(ldiag);
  OneBased<const int64_t> cp(lcolPtr);
  OneBased<const int32_t> ri(lrowIdx);
  OneBased<double> R(r);
  if (task == 1) {
    for (int32_t j = 1; j <= n; ++j) {
      R(j) /= D(j);
      const double xj = R(j);
      for (int64_t p = cp(j); p < cp(j + 1); ++p) R(ri(p)) -= L(p) * xj;
    }
  } else if (task == 2) {
    // Runs backwards because column j refers to rows below j, which must be solved first. With
    // diagonal 2, 4, L21 = 1 and r = (4, 8), x2 = 2 and x1 = (4 - 2) / 2 = 1.
    for (int32_t j = n; j >= 1; --j) {
      double s = R(j);
      for (int64_t p = cp(j); p < cp(j + 1); ++p) s -= L(p) * R(ri(p));
      R(j) = s / D(j);
    }
  }
}

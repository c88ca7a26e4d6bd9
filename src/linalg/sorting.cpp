/*
 * Sorts keys in place with one quicksort template and orders small-integer keys with one
 * counting-sort template; the public functions only fix the types, the key base and the optional
 * payload. The coordinate sorts chain two counting passes, minor index first, and rely on the
 * stability of the second to keep the minor order inside equal major indices. They then invert the
 * combined permutation, move the entries and, if asked, merge the duplicates that have become
 * neighbours.
 */
#include "linalg/sorting.h"

#include <algorithm>
#include <utility>

#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"

namespace {

template <typename K>
void swapEntries(K keys[], int32_t payload[], int32_t a, int32_t b) {
  std::swap(keys[a], keys[b]);
  if (payload != nullptr) std::swap(payload[a], payload[b]);
}

// Hoare partitioning around the median of the first, middle and last keys,
// which is moved to the front first; sorted and reverse-sorted input then
// split evenly.
template <typename K>
void quickSortRange(K keys[], int32_t payload[], int32_t lo, int32_t hi) {
  // Each pass sorts one part by recursion and continues with the other here; an empty or
  // one-element range ends at once.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (keys[mid] < keys[lo]) swapEntries(keys, payload, mid, lo);
    if (keys[hi] < keys[lo]) swapEntries(keys, payload, hi, lo);
    if (keys[hi] < keys[mid]) swapEntries(keys, payload, hi, mid);
    // With the median at lo, j stops there in the first round, and i can't end at hi: if it stops
    // at hi, the swap follows and the next round moves it down. Keys 3 1 2 become 2 1 3 here, then
    // 1 2 3 with i = 0, giving the parts [0, 0] and [1, 2].
    swapEntries(keys, payload, lo, mid);
    const K pivot = keys[lo];
    int32_t i = hi + 1;
    int32_t j = lo - 1;
    for (;;) {
      // Both scans stop at keys equal to the pivot. This keeps them inside the range without
      // bounds checks and splits long runs of equal keys near the middle.
      do {
        --i;
      } while (keys[i] > pivot);
      do {
        ++j;
      } while (keys[j] < pivot);
      if (j >= i) break;
      swapEntries(keys, payload, i, j);
    }
    // lo <= i < hi: both parts are non-empty.
    if (i - lo < hi - i) {
      quickSortRange(keys, payload, lo, i);
      lo = i + 1;
    } else {
      quickSortRange(keys, payload, i + 1, hi);
      hi = i;
    }
  }
}

// N must be signed, because the last loop ends when e drops below 0, and C must be able to hold n.
template <typename K, typename P, typename C, typename N>
void countingSort(const K keys[], K sorted[], P perm[], C counts[], int32_t nkeys, N n, K base) {
  for (int32_t k = 0; k < nkeys; ++k) counts[k] = 0;
  for (N e = 0; e < n; ++e) ++counts[keys[e] - base];
  // Turns the counts into the end position of each key's run. For keys 2 0 2 1 the counts 1 1 2
  // become 1 2 4.
  for (int32_t k = 1; k < nkeys; ++k) counts[k] += counts[k - 1];
  // Running backwards puts the last of several equal keys at the end of its run, which makes the
  // sort stable. In the example above perm becomes 1 3 0 2, so the two keys 2 keep their input
  // order.
  for (N e = n - 1; e >= 0; --e) {
    const C p = --counts[keys[e] - base];
    sorted[p] = keys[e];
    if (perm != nullptr) perm[p] = static_cast<P>(e);
  }
}

// Stable ordering by (major, minor): a counting pass on the minor index, then
// one on the major index taken in that order.
void sortCooByMajorMinor(ZV_context *zc, int32_t merge, int32_t nMajor, int32_t nMinor, int64_t *nnz,
                         int32_t major[], int32_t minor[], double vals[], int64_t perm[]) {
  const int64_t n = *nnz;
  if (n < 2) return;
  // Shared by both passes, so it needs room for the larger index range; countingSort clears the
  // part it uses.
  WorkArray<int64_t> counts(zc, std::max(nMajor, nMinor));
  WorkArray<int64_t> byMinor(zc, n), byMajor(zc, n);
  WorkArray<int32_t> keys(zc, n), sorted(zc, n);
  countingSortInt(minor, sorted.data(), byMinor.data(), counts.data(), nMinor, n);
  for (int64_t p = 0; p < n; ++p) keys[p] = major[byMinor[p]];
  countingSortInt(keys.data(), sorted.data(), byMajor.data(), counts.data(), nMajor, n);
  // byMajor leads from a final position to a place in the minor order, and byMinor from there to
  // the input entry; storing q at that entry inverts the chain. Entries (1,0) (0,1) (0,0) give
  // byMinor 0 2 1, byMajor 1 2 0 and perm 2 1 0.
  for (int64_t q = 0; q < n; ++q) perm[byMinor[byMajor[q]]] = q;

  // Move the entries to their places through copies of the input.
  for (int32_t *index : {major, minor}) {
    vecIcopy_64(zc, n, index, 1, keys.data(), 1);
    for (int64_t e = 0; e < n; ++e) index[perm[e]] = keys[e];
  }
  if (vals != nullptr) {
    WorkArray<double> copy(zc, n);
    blasDcopy_64(zc, n, vals, 1, copy.data(), 1);
    for (int64_t e = 0; e < n; ++e) vals[perm[e]] = copy[e];
  }
  if (merge == 0) return;
  int64_t kept = 0;
  // Equal positions are adjacent after the sort, so comparing with the last kept entry finds every
  // duplicate. kept never passes q, so no unread entry is overwritten.
  for (int64_t q = 1; q < n; ++q) {
    if (major[q] == major[kept] && minor[q] == minor[kept]) {
      if (vals != nullptr) vals[kept] += vals[q];
      continue;
    }
    ++kept;
    major[kept] = major[q];
    minor[kept] = minor[q];
    if (vals != nullptr) vals[kept] = vals[q];
  }
  *nnz = kept + 1;
}

}  // namespace

void quickSortDoubleInt(double keys[], int32_t payload[], int32_t lo, int32_t hi) {
  quickSortRange(keys, payload, lo, hi);
}

void quickSortIntInt(int32_t keys[], int32_t payload[], int32_t lo, int32_t hi) {
  quickSortRange(keys, payload, lo, hi);
}

void quickSortDouble(double keys[], int32_t lo, int32_t hi) { quickSortRange(keys, nullptr, lo, hi); }

void quickSortInt(int32_t keys[], int32_t lo, int32_t hi) { quickSortRange(keys, nullptr, lo, hi); }

void countingSortLong(ZV_context *, const int64_t keys[], int64_t sorted[], int64_t perm[],
                      int64_t counts[], int32_t nkeys, int64_t n) {
  countingSort<int64_t, int64_t, int64_t, int64_t>(keys, sorted, perm, counts, nkeys, n, 1);
}

void countingSortInt(const int32_t keys[], int32_t sorted[], int64_t perm[], int64_t counts[],
                     int32_t nkeys, int64_t n) {
  countingSort<int32_t, int64_t, int64_t, int64_t>(keys, sorted, perm, counts, nkeys, n, 0);
}

void countingSortIntPerm(const int32_t keys[], int32_t sorted[], int32_t perm[], int32_t counts[],
                         int32_t nkeys, int32_t n) {
  countingSort<int32_t, int32_t, int32_t, int32_t>(keys, sorted, perm, counts, nkeys, n, 0);
}

void countingSortInt1(ZV_context *, const int32_t keys[], int32_t sorted[], int32_t perm[],
                      int32_t counts[], int32_t nkeys, int32_t n) {
  countingSort<int32_t, int32_t, int32_t, int32_t>(keys, sorted, perm, counts, nkeys, n, 1);
}

void sortCooByRowCol(ZV_context *zc, int32_t merge, int32_t nrows, int32_t ncols, int64_t *nnz,
                     int32_t rows[], int32_t cols[], double vals[], int64_t perm[]) {
  sortCooByMajorMinor(zc, merge, nrows, ncols, nnz, rows, cols, vals, perm);
}

void sortCooByColRow(ZV_context *zc, int32_t merge, int32_t nrows, int32_t ncols, int64_t *nnz,
                     int32_t rows[], int32_t cols[], double vals[], int64_t perm[]) {
  // Columns take the major role here, so the index ranges and the index arrays must be exchanged
  // together.
  sortCooByMajorMinor(zc, merge, ncols, nrows, nnz, cols, rows, vals, perm);
}

int isAscendingInt(const int32_t x[], int32_t n, int32_t strict) {
  for (int32_t i = 1; i < n; ++i) {
    if (strict == 1 ? x[i] <= x[i - 1] : x[i] < x[i - 1]) return 0;
  }
  return 1;
}

/*
 * Checks the sorting routines against small traced examples and against the standard library's
 * sorts. The quicksorts work in place on an inclusive index range and may carry a payload array
 * along. The counting sorts write to a separate output and report a permutation, and the
 * coordinate sorts reorder row, column and value arrays together, merging duplicates on request.
 * The two kinds of permutation run in opposite directions, which the expected values rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <vector>

#include "linalg/random.h"
#include "linalg/sorting.h"
#include "support/test_support.h"

namespace {

// The seed is taken by value and advanced locally, so equal arguments give equal keys. For draws
// in [0, 1), truncation yields keys from 0 to range - 1.
std::vector<int32_t> randomInts(int32_t n, int32_t range, int32_t seed) {
  std::vector<int32_t> v(n);
  for (int32_t &x : v) x = static_cast<int32_t>(randomUniform(&seed) * range);
  return v;
}

TEST(QuickSort, SortsKeysWithTheirPayload) {
  std::vector<double> keys = {3, 1, 2};
  std::vector<int32_t> payload = {30, 10, 20};
  quickSortDoubleInt(keys.data(), payload.data(), 0, 2);
  EXPECT_EQ(keys, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(payload, (std::vector<int32_t>{10, 20, 30}));

  // lo = hi and lo > hi change nothing; a sub-range leaves the rest alone.
  std::vector<int32_t> ints = {5, 4, 3, 2, 1}, tags = {0, 1, 2, 3, 4};
  quickSortIntInt(ints.data(), tags.data(), 2, 2);
  quickSortIntInt(ints.data(), tags.data(), 3, 1);
  EXPECT_EQ(ints, (std::vector<int32_t>{5, 4, 3, 2, 1}));
  // Both bounds are inclusive: 4, 3, 2 at positions 1 to 3 become 2, 3, 4, and their tags 1, 2, 3
  // turn into 3, 2, 1.
  quickSortIntInt(ints.data(), tags.data(), 1, 3);
  EXPECT_EQ(ints, (std::vector<int32_t>{5, 2, 3, 4, 1}));
  EXPECT_EQ(tags, (std::vector<int32_t>{0, 3, 2, 1, 4}));
}

TEST(QuickSort, MatchesAReferenceSortOnManyKeys) {
  // A range of 3 gives long runs of equal keys, while 1000 gives about five of each. The same
  // number also serves as the seed.
  for (int32_t range : {3, 1000}) {
    const std::vector<int32_t> input = randomInts(5000, range, range);
    std::vector<int32_t> keys = input, payload(input.size());
    std::iota(payload.begin(), payload.end(), 0);
    quickSortIntInt(keys.data(), payload.data(), 0, static_cast<int32_t>(keys.size()) - 1);
    std::vector<int32_t> expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    // Equal keys may come out in a different order, so the payload is checked through the key it
    // points to. Sorting it afterwards must give 0 to 4999, which shows that no entry was lost or
    // doubled.
    for (size_t p = 0; p < keys.size(); ++p) ASSERT_EQ(input[payload[p]], keys[p]);
    std::sort(payload.begin(), payload.end());
    for (size_t p = 0; p < payload.size(); ++p) ASSERT_EQ(payload[p], static_cast<int32_t>(p));

    std::vector<double> dkeys(input.begin(), input.end());
    quickSortDouble(dkeys.data(), 0, static_cast<int32_t>(dkeys.size()) - 1);
    EXPECT_TRUE(std::is_sorted(dkeys.begin(), dkeys.end()));
  }
}

// Reversed, equal and ascending keys are classic bad cases for quicksort. With a poor pivot choice
// the recursion could go about a million levels deep and exhaust the stack.
TEST(QuickSort, MillionOrderedKeysKeepTheRecursionShallow) {
  const int32_t n = 1000000;
  std::vector<int32_t> reversed(n), equal(n, 7), ascending(n);
  for (int32_t i = 0; i < n; ++i) {
    reversed[i] = n - i;
    ascending[i] = i;
  }
  std::vector<int32_t> payload(n, 0);
  quickSortIntInt(reversed.data(), payload.data(), 0, n - 1);
  quickSortInt(equal.data(), 0, n - 1);
  quickSortInt(ascending.data(), 0, n - 1);
  EXPECT_TRUE(std::is_sorted(reversed.begin(), reversed.end()));
  EXPECT_EQ(reversed.front(), 1);
  EXPECT_EQ(reversed.back(), n);
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  std::vector<double> dreversed(n);
  for (int32_t i = 0; i < n; ++i) dreversed[i] = -i;
  quickSortDoubleInt(dreversed.data(), payload.data(), 0, n - 1);
  EXPECT_TRUE(std::is_sorted(dreversed.begin(), dreversed.end()));
}

TEST(CountingSort, IsStableAndReturnsThePermutation) {
  const int32_t keys[] = {2, 0, 2, 1};
  int32_t sorted[4];
  // counts needs one slot for each possible key value, here 0 to 2.
  int64_t perm[4], counts[3];
  countingSortInt(keys, sorted, perm, counts, 3, 4);
  EXPECT_EQ(std::vector<int32_t>(sorted, sorted + 4), (std::vector<int32_t>{0, 1, 2, 2}));
  // perm names the input position of each output entry: the 0 came from position 1, the 1 from 3,
  // and the two 2s from 0 and 2 in their input order.
  EXPECT_EQ(std::vector<int64_t>(perm, perm + 4), (std::vector<int64_t>{1, 3, 0, 2}));
  int32_t sortedNoPerm[4];
  // The permutation is optional. counts still holds the numbers of the previous call, so the sort
  // must reset it itself.
  countingSortInt(keys, sortedNoPerm, nullptr, counts, 3, 4);
  EXPECT_EQ(std::vector<int32_t>(sortedNoPerm, sortedNoPerm + 4), (std::vector<int32_t>{0, 1, 2, 2}));

  int32_t perm32[4], counts32[3];
  countingSortIntPerm(keys, sorted, perm32, counts32, 3, 4);
  EXPECT_EQ(std::vector<int32_t>(perm32, perm32 + 4), (std::vector<int32_t>{1, 3, 0, 2}));

  zvtest::ContextFixture zc;
  // Three counters serve a largest key of 3, so the keys count from 1 here, while the permutation
  // stays 0-based.
  const int64_t longKeys[] = {3, 1, 3};
  int64_t longSorted[3], longPerm[3], longCounts[3];
  countingSortLong(zc.get(), longKeys, longSorted, longPerm, longCounts, 3, 3);
  EXPECT_EQ(std::vector<int64_t>(longSorted, longSorted + 3), (std::vector<int64_t>{1, 3, 3}));
  EXPECT_EQ(std::vector<int64_t>(longPerm, longPerm + 3), (std::vector<int64_t>{1, 0, 2}));

  const int32_t oneBased[] = {3, 1, 3, 2};
  countingSortInt1(zc.get(), oneBased, sorted, perm32, counts32, 3, 4);
  EXPECT_EQ(std::vector<int32_t>(sorted, sorted + 4), (std::vector<int32_t>{1, 2, 3, 3}));
  EXPECT_EQ(std::vector<int32_t>(perm32, perm32 + 4), (std::vector<int32_t>{1, 3, 0, 2}));
}

TEST(SortCoo, SpecimenWithAndWithoutMerge) {
  zvtest::ContextFixture zc;
  for (int32_t merge : {0, 1}) {
    std::vector<int32_t> rows = {1, 0, 0, 1}, cols = {0, 2, 1, 0};
    std::vector<double> vals = {1.5, 2, 3, 4};
    std::vector<int64_t> perm(4, -1);
    int64_t nnz = 4;
    sortCooByRowCol(zc.get(), merge, 2, 3, &nnz, rows.data(), cols.data(), vals.data(), perm.data());
    // perm maps an input position to its sorted position: (1,0) goes to 2, (0,2) to 1, (0,1) to 0
    // and the second (1,0) to 3. It is the same with merging, so it gives places before duplicates
    // are combined; 3 is then past the last merged entry.
    EXPECT_EQ(perm, (std::vector<int64_t>{2, 1, 0, 3}));
    if (merge == 0) {
      EXPECT_EQ(nnz, 4);
      EXPECT_EQ(rows, (std::vector<int32_t>{0, 0, 1, 1}));
      EXPECT_EQ(cols, (std::vector<int32_t>{1, 2, 0, 0}));
      EXPECT_EQ(vals, (std::vector<double>{3, 2, 1.5, 4}));
    } else {
      EXPECT_EQ(nnz, 3);
      EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.begin() + 3), (std::vector<int32_t>{0, 0, 1}));
      EXPECT_EQ(std::vector<int32_t>(cols.begin(), cols.begin() + 3), (std::vector<int32_t>{1, 2, 0}));
      // The two entries at (1,0) add up to 1.5 + 4 = 5.5. Only the first nnz places are compared,
      // since the arrays keep their old length.
      EXPECT_EQ(std::vector<double>(vals.begin(), vals.begin() + 3), (std::vector<double>{3, 2, 5.5}));
    }
  }
  // One entry: nothing moves and perm is not written.
  int32_t row = 4, col = 9;
  double val = 1;
  int64_t perm = 0, nnz = 1;
  sortCooByRowCol(zc.get(), 1, 5, 10, &nnz, &row, &col, &val, &perm);
  EXPECT_EQ(nnz, 1);
  EXPECT_EQ(perm, 0);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 9);
}

TEST(SortCoo, MatchesAStableReferenceOrder) {
  zvtest::ContextFixture zc;
  const int32_t n = 2000, nrows = 40, ncols = 70;
  const std::vector<int32_t> rows0 = randomInts(n, nrows, 11), cols0 = randomInts(n, ncols, 12);
  for (bool byRow : {true, false}) {
    std::vector<int32_t> rows = rows0, cols = cols0;
    std::vector<double> vals(n);
    // Each value is the entry's own input index, so after sorting vals[q] tells which entry landed
    // at q.
    std::iota(vals.begin(), vals.end(), 0.0);
    std::vector<int64_t> perm(n);
    int64_t nnz = n;
    if (byRow) {
      sortCooByRowCol(zc.get(), 0, nrows, ncols, &nnz, rows.data(), cols.data(), vals.data(), perm.data());
    } else {
      sortCooByColRow(zc.get(), 0, nrows, ncols, &nnz, rows.data(), cols.data(), vals.data(), perm.data());
    }
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return byRow ? std::tie(rows0[a], cols0[a]) < std::tie(rows0[b], cols0[b])
                   : std::tie(cols0[a], rows0[a]) < std::tie(cols0[b], rows0[b]);
    });
    for (int32_t q = 0; q < n; ++q) {
      ASSERT_EQ(vals[q], order[q]);
      // order lists input positions by rank and perm gives the rank of an input position, so each
      // must invert the other.
      ASSERT_EQ(perm[order[q]], q);
      ASSERT_EQ(rows[q], rows0[order[q]]);
      ASSERT_EQ(cols[q], cols0[order[q]]);
    }
  }

  // Merging sums each (row, column) group into one entry.
  std::vector<int32_t> rows = rows0, cols = cols0;
  // With values of one, a merged value is the size of its group. The total must then be exactly
  // 2000, as small whole numbers add without rounding.
  std::vector<double> vals(n, 1.0);
  std::vector<int64_t> perm(n);
  int64_t nnz = n;
  sortCooByRowCol(zc.get(), 1, nrows, ncols, &nnz, rows.data(), cols.data(), vals.data(), perm.data());
  double total = 0;
  for (int64_t k = 0; k < nnz; ++k) {
    total += vals[k];
    if (k > 0) {
      // The strict comparison checks the order and also that no position is left twice.
      ASSERT_LT(std::tie(rows[k - 1], cols[k - 1]), std::tie(rows[k], cols[k]));
    }
  }
  EXPECT_EQ(total, n);
  EXPECT_LT(nnz, n);
}

TEST(IsAscendingInt, StrictAndNonStrict) {
  const int32_t tied[] = {1, 2, 2, 5}, strict[] = {-3, 0, 4}, falling[] = {2, 1};
  EXPECT_EQ(isAscendingInt(tied, 4, 0), 1);
  // The last argument set to 1 demands strict growth, so the repeated 2 fails. A single entry
  // passes even then.
  EXPECT_EQ(isAscendingInt(tied, 4, 1), 0);
  EXPECT_EQ(isAscendingInt(strict, 3, 1), 1);
  EXPECT_EQ(isAscendingInt(falling, 2, 0), 0);
  EXPECT_EQ(isAscendingInt(falling, 1, 1), 1);
}

}  // namespace

/*
 * Exercises in-place moves of blocks inside integer and pointer-sized arrays, and the lowering of
 * indices above a threshold. The integer rotation is compared with std::rotate over many block and
 * range lengths, while the other routines run on small traced examples. Empty and one-entry ranges
 * are included, since they must leave the array alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "linalg/index_arrays.h"

namespace {

TEST(IndexArrays, RotationMatchesALeftRotation) {
  for (int length = 1; length <= 9; ++length) {
    // The ends of this loop are the cases that move nothing: k = 0 puts b before a, and k = length
    // or length + 1 puts b at or past c.
    for (int k = 0; k <= length + 1; ++k) {
      for (int first : {0, 2}) {
        std::vector<int> arr(12);
        std::iota(arr.begin(), arr.end(), 100);
        std::vector<int> expected = arr;
        if (k >= 1 && k < length) std::rotate(expected.begin() + first, expected.begin() + first + k,
                                               expected.begin() + first + length);
        // a .. b is the leading block of k entries, a .. c the whole range.
        const int a = 5;
        // The range begins at first although a is 5, so a, b and c matter only through their
        // differences.
        rotateIntRange(arr.data(), a, a + k - 1, a + length - 1, first);
        ASSERT_EQ(arr, expected) << "k=" << k << " L=" << length << " first=" << first;
      }
    }
  }
  std::vector<int> swap{1, 2};
  rotateIntRange(swap.data(), 0, 0, 1, 0);
  EXPECT_EQ(swap, (std::vector<int>{2, 1}));
  std::vector<int> same{1, 2, 3};
  rotateIntRange(same.data(), 2, 1, 2, 0);  // b < a
  rotateIntRange(same.data(), 0, 2, 2, 0);  // c <= b
  EXPECT_EQ(same, (std::vector<int>{1, 2, 3}));
}

TEST(IndexArrays, EightByteEntries) {
  std::vector<double> values{0, 1, 2, 3, 4, 5};
  rotatePtrRange(values.data(), 0, 1, 3, 1);  // k 2, L 4 from index 1
  EXPECT_EQ(values, (std::vector<double>{0, 3, 4, 1, 2, 5}));
  int a = 0, b = 1, c = 2, d = 3;
  std::vector<int *> ptrs{&a, &b, &c, &d};
  moveLastToFront(1, 3, ptrs.data());
  EXPECT_EQ(ptrs, (std::vector<int *>{&a, &d, &b, &c}));
  moveFrontToBack(2, 4, ptrs.data());  // the range is [1, 3]
  EXPECT_EQ(ptrs, (std::vector<int *>{&a, &b, &c, &d}));
  moveLastToFront(2, 2, ptrs.data());
  moveFrontToBack(0, 3, ptrs.data());  // no entry before index 0: nothing moves
  EXPECT_EQ(ptrs, (std::vector<int *>{&a, &b, &c, &d}));
}

TEST(IndexArrays, DecrementIndicesAbove) {
  std::vector<int> arr{7, 3, 4, 5, 9, 4, 8};
  // The end 6 is exclusive and the comparison strict: 5 and 9 drop to 4 and 8, the 4s stay, and so
  // does the 8 at index 6.
  decrementIndicesAbove(1, 6, 4, arr.data());
  EXPECT_EQ(arr, (std::vector<int>{7, 3, 4, 4, 8, 4, 8}));
  decrementIndicesAbove(4, 4, 0, arr.data());
  decrementIndicesAbove(5, 2, 0, arr.data());
  EXPECT_EQ(arr, (std::vector<int>{7, 3, 4, 4, 8, 4, 8}));
}

}  // namespace

/*
 * Checks the 64-bit key that hashCutData computes from the column indices and coefficients of a
 * cut. Fixed keys pin the exact result for small inputs, for an empty cut and for a negative
 * length. The other tests mostly compare keys with each other: the order of the entries and a
 * common positive factor must leave the key alone, while another index or a flipped sign must
 * change it. keyOf takes the length from the indices, so both vectors must be equally long.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "linalg/cut_hash.h"

namespace {

int64_t keyOf(const std::vector<int> &idx, const std::vector<double> &val) {
  return hashCutData(static_cast<int>(idx.size()), idx.data(), val.data());
}

TEST(CutHash, KnownKeys) {
  // Keys computed independently from the normalised 15-bit fractions and exponents.
  EXPECT_EQ(keyOf({3, 7, -2}, {1.0, -0.5, 0.3}), 4940025418);
  EXPECT_EQ(keyOf({0, 5}, {-2.0, -4.0}), 8311923567);  // normalised by the least negative value
  EXPECT_EQ(keyOf({4}, {2.5}), 1106671665);
  EXPECT_EQ(hashCutData(0, nullptr, nullptr), 0);
  EXPECT_EQ(hashCutData(-3, nullptr, nullptr), -3);
}

TEST(CutHash, LargestCoefficientZero) {
  for (const std::vector<double> &val : {std::vector<double>{-1.0, 0.0}, std::vector<double>{0.0, 0.0}}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(keyOf({1, 2}, val), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : Max value in cut data is 0.\n");
  }
}

TEST(CutHash, OrderAndPositiveScalingDoNotMatter) {
  std::vector<int> idx{9, 2, 14, 5, 0, 31};
  std::vector<double> val{1.5, -2.25, 0.125, 7.0, -0.75, 3.0};
  const int64_t key = keyOf(idx, val);
  std::vector<size_t> order(idx.size());
  std::iota(order.begin(), order.end(), 0);
  // The sorted start order is the one key was computed from; the loop visits the other 719 of the
  // 720 orders.
  while (std::next_permutation(order.begin(), order.end())) {
    std::vector<int> i2;
    std::vector<double> v2;
    for (size_t k : order) {
      i2.push_back(idx[k]);
      v2.push_back(val[k]);
    }
    ASSERT_EQ(keyOf(i2, v2), key);
  }
  std::vector<double> scaled = val;
  // A power of two scales each value exactly, so rounding cannot disturb the normalised
  // coefficients.
  for (double &v : scaled) v *= 8.0;
  EXPECT_EQ(keyOf(idx, scaled), key);
  // A different column or coefficient changes the key.
  idx[3] = 6;
  EXPECT_NE(keyOf(idx, val), key);
  idx[3] = 5;
  val[0] = -1.5;
  EXPECT_NE(keyOf(idx, val), key);
}

TEST(CutHash, NonFiniteDataIsKeyedSafely) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(keyOf({1, 2}, {nan, 1.0}), keyOf({2, 1}, {1.0, nan}));
  // 1 / 1e-310 overflows: the normalised values are not finite.
  EXPECT_EQ(keyOf({1}, {1e-310}), keyOf({1}, {5e-311}));
}

}  // namespace

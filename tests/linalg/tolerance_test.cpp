/*
 * Fixed tables and one reference recurrence pin down the tolerance comparisons, the rounding and
 * ordering helpers and the random generator. The comparison and rounding tests feed rows of inputs
 * to the function and require exact return codes or integers, including for values that are not
 * numbers, infinite or out of range. The generator test carries one state variable through
 * successive calls, so its expected values hold only in the order listed.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "linalg/random.h"
#include "linalg/tolerance.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The expected results are three-valued codes (0, 1, 2), not booleans. For 1e-6 against 2e-6 at
// 1e-4 the relative code is 0, while the nearly-equal code is 2 because the difference of 1e-6 is
// below the tolerance itself.
struct EqualCase {
  double a, b, tol;
  int relative, nearly;
};

TEST(Tolerance, RelativeAndNearlyEqual) {
  // One step above 1. The sum 1.0 + 4e-16 rounds to two steps above 1 (about 4.44e-16), so the two
  // values lie on either side of a 2^-52 tolerance.
  const double onePlusEps = std::nextafter(1.0, 2.0);  // 1 + 2^-52
  const EqualCase cases[] = {
      {1e-300, 0, 1e-15, 0, 2},
      {-3.0, 0, 1e-15, 0, 0},
      {0, 0, 1e-15, 2, 2},
      {5, 0, 1, 1, 1},
      {1e-17, 0, 1e-15, 0, 2},
      {1.0, onePlusEps, 0, 2, 2},       // a tolerance of 0 acts as 2^-52
      {1.0, 1.0 + 4e-16, 0, 0, 0},
      {1.0, onePlusEps, kNaN, 2, 2},    // so does one that is not a number
      {1.0, 1.0 + 4e-16, kNaN, 0, 0},
      {1.0, 1.0 + 4e-16, 1e-15, 2, 2},
      {1e6, 1e6 + 5e-4, 1e-9, 2, 2},
      {1e6, 1e6 + 1e-2, 1e-9, 0, 0},
      {1e-6, 2e-6, 1e-4, 0, 2},
      {kNaN, 1.0, 0.5, 0, 0},
      {kInf, kInf, 0.5, 0, 0},
  };
  for (const EqualCase &c : cases) {
    EXPECT_EQ(relativeEqual(c.a, c.b, c.tol), c.relative) << c.a << " " << c.b << " " << c.tol;
    EXPECT_EQ(nearlyEqual(c.a, c.b, c.tol), c.nearly) << c.a << " " << c.b << " " << c.tol;
  }
}

TEST(Tolerance, VectorsRelativeEqualStopsAtTheFirstFailingPair) {
  const double x[] = {1.0, 0.0, 2.0};
  const double y[] = {std::nextafter(1.0, 2.0), 0.0, 3.0};
  EXPECT_EQ(vectorsRelativeEqual(2, x, y, 1e-15), 1);
  // Length 3 brings in the pair 2 and 3, which fails; length 2 above must not look at it.
  EXPECT_EQ(vectorsRelativeEqual(3, x, y, 1e-15), 0);
  EXPECT_EQ(vectorsRelativeEqual(0, nullptr, nullptr, 1e-15), 1);
}

TEST(Tolerance, IsIntegral) {
  struct Case {
    double x, tol;
    int result;
    int32_t out;
  };
  const Case cases[] = {
      {2.95, 0.1, 1, 3},  {2.04, 0.1, 1, 2},   {2.5, 0.5, 1, 2},  {2.5, 0.1, 0, -99},
      {-2.0, 0.0, 1, -2}, {-1.97, 0.05, 1, -2}, {kNaN, 0.5, 0, -99}, {kInf, 0.5, 0, -99},
      {3e9, 0.5, 0, -99},
  };
  for (const Case &c : cases) {
    // The sentinel shows that a rejected input leaves the output unwritten. 3e9 is integral but
    // above the int32 maximum 2147483647, so it is rejected too.
    int32_t out = -99;
    EXPECT_EQ(isIntegral(c.x, c.tol, &out), c.result) << c.x << " " << c.tol;
    EXPECT_EQ(out, c.out) << c.x << " " << c.tol;
  }
}

TEST(Tolerance, RoundToIntUsesTheRoundingMode) {
  // The ties 2.5 to 2 and 3.5 to 4 hold only when rounding to nearest even.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  const std::pair<double, int32_t> cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.4, 0}, {1e12, std::numeric_limits<int32_t>::max()},
      {-1e12, std::numeric_limits<int32_t>::min()}, {kNaN, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(roundToInt(c.first), c.second) << c.first;
  std::fesetround(FE_DOWNWARD);
  const int32_t down = roundToInt(2.7);
  // Restored before the expectation, so that no later code runs in downward mode. To nearest, 2.7
  // would give 3.
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(down, 2);
}

TEST(Tolerance, OrderTests) {
  const int64_t a[] = {1, 5, 3}, b[] = {2, 2, 3};
  EXPECT_EQ(isSortedLong(3, a), 0);
  // Equal neighbours count as sorted.
  EXPECT_EQ(isSortedLong(3, b), 1);
  EXPECT_EQ(isSortedLong(1, a), 1);
  EXPECT_EQ(isSortedLong(0, nullptr), 1);
  const int32_t c[] = {-1, 0, 0, 7}, d[] = {0, -1};
  EXPECT_EQ(isSortedInt(4, c), 1);
  EXPECT_EQ(isSortedInt(2, d), 0);
}

TEST(RandomUniform, FollowsTheCongruentialSequence) {
  int32_t state = 0;
  const double expected[] = {1e-8, 0.31415822, 0.40519863, 0.62952524, 0.25482205};
  for (double e : expected) EXPECT_DOUBLE_EQ(randomUniform(&state), e);
  EXPECT_EQ(state, 25482205);

  // 99999999 is -1 modulo 10^8, so the next state is -31415821 + 1 = -31415820, which is 68584180.
  state = 99999999;
  EXPECT_DOUBLE_EQ(randomUniform(&state), 0.6858418);
  EXPECT_EQ(state, 68584180);

  // Against the plain 64-bit form of the recurrence, from a seed at the top
  // of the int32 range and a negative one.
  for (int32_t seed : {std::numeric_limits<int32_t>::max(), 123456789, -5}) {
    int32_t s = seed;
    // The C++ remainder keeps the sign of the dividend, so a negative seed is shifted: -5 becomes
    // 99999995. A large positive seed needs no reduction, as its first product, about 6.7e16, fits
    // in 64 bits.
    int64_t ref = seed < 0 ? seed % 100000000 + 100000000 : seed;
    for (int k = 0; k < 1000; ++k) {
      ref = (ref * 31415821 + 1) % 100000000;
      const double u = randomUniform(&s);
      ASSERT_EQ(s, ref) << "seed " << seed << " step " << k;
      ASSERT_GE(u, 0.0);
      ASSERT_LT(u, 1.0);
    }
  }
}

}  // namespace

// The pump's moves on hand-made points: which variable the flip moves, what
// never moves, the ranges read from a distance sub-problem, and the
// perturbation's draws.
#include "minlp/heuristics/feasibility_pump_moves.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "support/test_support.h"

namespace {

using zorvan::pump::MoveRange;

constexpr int kInt = ZVL_VARTYPE_INTEGER;
constexpr int kBin = ZVL_VARTYPE_BINARY;
constexpr int kCont = ZVL_VARTYPE_CONTINUOUS;

TEST(PumpFlip, ChoosesBinaryThenFartherThenLowerIndex) {
  struct Case {
    const char *what;
    std::vector<int> types;
    std::vector<MoveRange> ranges;
    std::vector<double> rounded, target, expected;
  };
  const MoveRange wide{0, 10}, unit{0, 1};
  const Case cases[] = {
      {"binary before integer", {kInt, kBin}, {wide, unit}, {2, 0}, {2.9, 0.2}, {2, 1}},
      {"farther first", {kInt, kInt}, {wide, wide}, {2, 3}, {2.3, 3.6}, {2, 4}},
      {"down toward the target", {kInt, kInt}, {wide, wide}, {2, 3}, {1.2, 3.1}, {1, 3}},
      {"lower index on ties", {kInt, kInt}, {wide, wide}, {2, 3}, {2.5, 3.5}, {3, 3}},
      {"continuous never", {kCont, kInt}, {wide, wide}, {2, 3}, {2.9, 3.1}, {2, 4}},
      {"fixed never", {kInt, kInt}, {{2, 2.4}, wide}, {2, 3}, {2.9, 3.1}, {2, 4}},
      {"not beyond the range", {kInt, kInt}, {{0, 5}, wide}, {5, 3}, {5.9, 3.1}, {5, 4}},
      {"not at the target", {kInt, kBin}, {wide, unit}, {2, 1}, {2, 1}, {2, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> x = c.rounded;
    const bool moved = zorvan::pump::flip_one(c.types.data(), c.ranges, x, c.target.data());
    EXPECT_EQ(x, c.expected);
    EXPECT_EQ(moved, x != c.rounded);
  }
}

// The draws depend only on the seed and the movable variables before each
// one: two runs agree, and a fixed variable in front draws nothing.
TEST(PumpPerturbation, SameSeedSameMovesAndSkippedVariablesDrawNothing) {
  const int n = 40;
  std::vector<int> types(n, kInt);
  std::vector<MoveRange> ranges(n, MoveRange{0, 10});
  const std::vector<double> rounded(n, 2.0);
  const std::vector<double> target(n, 2.3);  // moves when the draw exceeds 0.5
  const auto perturbed = [&](std::vector<int> t, std::vector<MoveRange> r) {
    std::vector<double> x = rounded;
    std::mt19937_64 generator(0);
    zorvan::pump::perturb(t.data(), r, x, target.data(), generator);
    return x;
  };
  const std::vector<double> first = perturbed(types, ranges);
  EXPECT_EQ(perturbed(types, ranges), first);
  int moved = 0;
  for (double v : first) {
    EXPECT_TRUE(v == 2.0 || v == 3.0);
    moved += v == 3.0;
  }
  EXPECT_GT(moved, 5);
  EXPECT_LT(moved, 35);

  // A continuous and a fixed variable in front take no draw: the others
  // move as the first 38 did.
  std::vector<int> t2 = types;
  std::vector<MoveRange> r2 = ranges;
  t2[0] = kCont;
  r2[1] = MoveRange{2, 2};
  const std::vector<double> shifted = perturbed(t2, r2);
  EXPECT_EQ(shifted[0], 2.0);
  EXPECT_EQ(shifted[1], 2.0);
  EXPECT_EQ(std::vector<double>(shifted.begin() + 2, shifted.end()),
            std::vector<double>(first.begin(), first.end() - 2));
}

// Bounds round outward unless within the tolerance of an integer; the
// tightened bounds narrow the range; continuous variables have none.
TEST(PumpMoveRanges, FromBoundsAndTightenedBounds) {
  zvtest::ContextFixture zc;
  drivertest::add_typed_variables(zc.get(), {kInt, kInt, kCont}, 0.0, 10.0);
  ZV_context *c = zc.get();
  c->app_xLoBnds[0] = 0.5;
  c->app_xUpBnds[0] = 3.5;
  c->app_xLoBnds[1] = 1.0 + 1e-9;
  c->app_xUpBnds[1] = 7.0 - 1e-9;
  const int types[] = {kInt, kInt, kCont};
  std::vector<MoveRange> r = zorvan::pump::move_ranges(c, types, 3);
  EXPECT_EQ(r[0].lower, 0.0);
  EXPECT_EQ(r[0].upper, 4.0);
  EXPECT_EQ(r[1].lower, 1.0);
  EXPECT_EQ(r[1].upper, 7.0);
  EXPECT_LT(r[2].upper, r[2].lower);

  double lo_tight[] = {0.25, 2.0, 0.0};
  double up_tight[] = {2.0, 6.5, 10.0};
  double *const kept_lo = c->app_xLoTight;
  double *const kept_up = c->app_xUpTight;
  c->app_xLoTight = lo_tight;
  c->app_xUpTight = up_tight;
  r = zorvan::pump::move_ranges(c, types, 3);
  c->app_xLoTight = kept_lo;
  c->app_xUpTight = kept_up;
  EXPECT_EQ(r[0].lower, 0.0);
  EXPECT_EQ(r[0].upper, 2.0);
  EXPECT_EQ(r[1].lower, 2.0);
  EXPECT_EQ(r[1].upper, 7.0);
}

}  // namespace

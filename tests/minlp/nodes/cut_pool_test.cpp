// The candidate pool of a cutting-plane pass: the violation test against the
// sub-context's tolerance, the filing by support with its hash, and the
// order by efficacy.
#include "minlp/nodes/cut_pool.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "context/context.h"
#include "minlp/nodes/context_rows.h"
#include "solve/feasibility.h"
#include "support/test_support.h"

namespace {

using minlptest::at_most;
using zorvan::Cut;
using zorvan::CutList;
using zorvan::CutPool;

// A sub-context of three variables at x with feastol 1e-6, feasScale 10 and
// feastol_abs 1e-3: tolerance 1e-5.
class CutPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    minlptest::add_variables(zc.get(), 3);
    zc->options.feastol = 1e-6;
    zc->options.feastol_abs = 1e-3;
    zc->feasErrorScale = 10.0;
    set_point({0.0, 0.0, 0.0});
  }
  void set_point(const std::vector<double> &x) { std::copy(x.begin(), x.end(), zc->app_x); }
  zvtest::ContextFixture zc;
};

TEST_F(CutPoolTest, ViolationMustExceedTheTolerance) {
  EXPECT_DOUBLE_EQ(solveFeasTol(zc.get()), 1e-5);
  const double tolerance = 10.0 * 1e-6;
  struct Case {
    const char *name;
    double x0;
    int result;
  };
  const std::vector<Case> cases = {
      {"satisfied", -1.0, -1},
      {"violated by the tolerance", tolerance, -1},
      {"slightly more", std::nextafter(tolerance, 1.0), 0},
      {"not a number", std::nan(""), -1},
  };
  CutPool pool(zc.get());
  int stored = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_point({c.x0, 0.0, 0.0});
    EXPECT_EQ(pool.add(at_most({0}, {1.0}, 0.0)), c.result);
    stored += c.result == 0 ? 1 : 0;
  }
  EXPECT_EQ(pool.get_cuts().size(), static_cast<std::size_t>(stored));
  // A pool of rejected cuts only is empty.
  CutPool rejecting(zc.get());
  set_point({0.0, 0.0, 0.0});
  EXPECT_EQ(rejecting.add(at_most({0, 1}, {1.0, 1.0}, 1.0)), -1);
  EXPECT_TRUE(rejecting.get_cuts().empty());
}

TEST_F(CutPoolTest, CutsOfOneSupportShareAnEntryInInsertionOrder) {
  set_point({1.0, 1.0, 1.0});
  const auto twice = at_most({2}, {1.0}, 0.0);
  const auto ab = at_most({2, 1}, {1.0, 1.0}, 1.0);
  const auto ba = at_most({1, 2}, {2.0, 1.0}, 1.0);
  const auto single = at_most({0}, {1.0}, 0.5);
  CutPool pool(zc.get());
  for (const auto &cut : {twice, ab, single, ba, twice}) EXPECT_EQ(pool.add(cut), 0);
  EXPECT_EQ(pool.cuts_by_support.size(), 3u);
  EXPECT_EQ(pool.cuts_by_support.at({1, 2}), (CutList{ab, ba}));
  EXPECT_EQ(pool.cuts_by_support.at({2}), (CutList{twice, twice}));
  // get_cuts hands back every share, one support's cuts next to each other.
  const CutList all = pool.get_cuts();
  ASSERT_EQ(all.size(), 5u);
  for (std::size_t k = 0; k + 1 < all.size(); ++k) {
    if (all[k] == ab) {
      EXPECT_EQ(all[k + 1], ba);
    }
  }
  EXPECT_EQ(std::count(all.begin(), all.end(), twice), 2);
}

TEST(SupportHash, ThirtyTwoBitValuesSignExtended) {
  const zorvan::SupportHash hash;
  EXPECT_EQ(hash({}), 0u);
  EXPECT_EQ(hash({1}), static_cast<std::size_t>(std::int64_t{static_cast<std::int32_t>(0x9e3779fbu)}));
  EXPECT_EQ(hash({1, 2}), static_cast<std::size_t>(std::int64_t{static_cast<std::int32_t>(0x8d949c71u)}));
}

TEST_F(CutPoolTest, EfficacyOrderWithTiesByContent) {
  set_point({1.0, 1.0, 1.0});
  // Efficacies 0.2 (violation 0.8 over norm 4) and 0.5 (violation 0.5 over
  // norm 1); the first has the larger violation.
  const auto weak = at_most({0}, {4.0}, 3.2);
  const auto strong = at_most({1}, {1.0}, 0.5);
  // Two cuts of efficacy 1: the one with fewer entries first.
  const auto tie_long = at_most({0, 1}, {3.0, 4.0}, 2.0);
  const auto tie_short = at_most({2}, {1.0}, 0.0);
  CutList cuts{weak, tie_long, strong, tie_short};
  zorvan::sort_by_efficacy(cuts, zc.get());
  EXPECT_EQ(cuts, (CutList{tie_short, tie_long, strong, weak}));
  CutList reversed{tie_short, strong, weak, tie_long};
  zorvan::sort_by_efficacy(reversed, zc.get());
  EXPECT_EQ(reversed, cuts);
}

}  // namespace

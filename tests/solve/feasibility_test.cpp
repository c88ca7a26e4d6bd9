// Feasibility error, the per-item feasibility test and the dual sign count.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "context/alloc.h"
#include "solve/feasibility.h"
#include "support/test_support.h"

namespace {

// x0 in [0, 1], x1 >= 2, x2 free; c0 <= 4, c1 in [-1, 1], c2 in (-1e20, 1e20);
// one complementarity pair (x0, x1).
class Measures : public ::testing::Test {
 protected:
  void SetUp() override {
    ZV_context *c = zc.get();
    ASSERT_EQ(ZV_add_vars(c, 3, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(c, 3, nullptr), 0);
    c->options.bndrange = 1e20;
    set(c->app_xLoBnds, {0.0, 2.0, -1e20});
    set(c->app_xUpBnds, {1.0, 1e20, 1e20});
    set(c->app_cLoBnds, {-1e20, -1.0, -1e20});
    set(c->app_cUpBnds, {4.0, 1.0, 1e20});
    allocInts(c, &c->app_ccIndexList1, 1);
    allocInts(c, &c->app_ccIndexList2, 1);
    c->app_ccIndexList1[0] = 0;
    c->app_ccIndexList2[0] = 1;
    c->app_ncc = 1;
  }
  static void set(double *p, std::vector<double> v) { std::copy(v.begin(), v.end(), p); }
  zvtest::ContextFixture zc;
};

TEST_F(Measures, ErrorIsTheLargestOfItsThreeParts) {
  const std::vector<double> x = {0.5, 1.7, -1e30}, c = {4.25, -1.5, 1e30};
  double ec = -1, eb = -1, ep = -1;
  EXPECT_DOUBLE_EQ(feasError(zc.get(), x.data(), c.data(), &ec, &eb, &ep), 0.5);
  EXPECT_DOUBLE_EQ(ec, 0.5);  // c1 below -1; the free c2 and x2 count for nothing
  EXPECT_DOUBLE_EQ(eb, 0.3);  // x1 below 2
  EXPECT_DOUBLE_EQ(ep, 0.5);  // min(0.5, 1.7)
}

// A NaN or infinite value satisfies no bound, not even on a free row: the
// error, the test and the sums all find the point infeasible.
TEST_F(Measures, UndefinedValuesAreInfeasibleEverywhere) {
  ZV_context *c = zc.get();
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> x = {0.5, 2.0, 0.0};
  for (const std::vector<double> &cv : std::vector<std::vector<double>>{
           {nan, 0.0, 0.0}, {0.0, nan, 0.0}, {0.0, 0.0, nan}, {-inf, 0.0, 0.0}, {0.0, 0.0, inf}}) {
    double ec = -1;
    const double e = feasError(c, x.data(), cv.data(), &ec, nullptr, nullptr);
    EXPECT_EQ(e, DBL_MAX);
    EXPECT_EQ(ec, DBL_MAX);
    EXPECT_EQ(checkFeasibility(c, x.data(), cv.data(), e, 1.0), 0);
    allocDoubles(c, &c->app_cFeasTols, 3);
    set(c->app_cFeasTols, {1e10, 1e10, 1e10});
    EXPECT_EQ(checkFeasibility(c, x.data(), cv.data(), 0.0, 1.0), 0);
    freeDoubles(&c->app_cFeasTols);
    EXPECT_GE(sumInfeasibilities(c, 3, 3, cv.data(), c->app_cLoBnds, c->app_cUpBnds, x.data(), c->app_xLoBnds,
                                 c->app_xUpBnds, nullptr, nullptr),
              DBL_MAX);
  }
}

TEST_F(Measures, ItemTolerancesReplaceTheSolveTolerance) {
  ZV_context *c = zc.get();
  const std::vector<double> x = {0.0, 2.0, 0.0}, cv = {4.2, 0.0, 0.0};
  EXPECT_EQ(checkFeasibility(c, x.data(), cv.data(), 0.2, 0.1), 0);
  allocDoubles(c, &c->app_cFeasTols, 3);
  set(c->app_cFeasTols, {0.3, 0.0, 0.0});
  EXPECT_EQ(checkFeasibility(c, x.data(), cv.data(), 0.2, 0.1), 1);
  c->app_cFeasTols[0] = 0.0;  // an entry 0: the solve tolerance applies
  EXPECT_EQ(checkFeasibility(c, x.data(), cv.data(), 0.0, 0.1), 0);
  // A pair (0.5, 2.3) with min 0.5 fails for a tolerance below 0.5.
  const std::vector<double> xp = {0.5, 2.3, 0.0}, cf = {0.0, 0.0, 0.0};
  EXPECT_EQ(checkFeasibility(c, xp.data(), cf.data(), 0.0, 0.4), 0);
  EXPECT_EQ(checkFeasibility(c, xp.data(), cf.data(), 0.0, 0.6), 1);
  c->options.feastol = 1e-3;
  c->options.feastol_abs = 1e-2;
  c->feasErrorScale = 2.0;
  EXPECT_DOUBLE_EQ(conFeasTol(c, 0), 2e-3);
  EXPECT_DOUBLE_EQ(varFeasTol(c, 1), 2e-3);
}

// The presolved problem: the application problem without x2 and c2, its
// pair now (x1, x0).
TEST_F(Measures, PresolvedFormsReadThePresolvedArrays) {
  ZV_context *c = zc.get();
  c->pre_n = c->pre_m = 2;
  c->pre_ncc = 1;
  auto copy = [&](double **to, const double *from) {
    allocDoubles(c, to, 2);
    std::copy(from, from + 2, *to);
  };
  copy(&c->pre_xLoBnds, c->app_xLoBnds);
  copy(&c->pre_xUpBnds, c->app_xUpBnds);
  copy(&c->pre_cLoBnds, c->app_cLoBnds);
  copy(&c->pre_cUpBnds, c->app_cUpBnds);
  allocInts(c, &c->pre_ccIndexList1, 1);
  allocInts(c, &c->pre_ccIndexList2, 1);
  c->pre_ccIndexList1[0] = 1;
  const std::vector<double> x = {1.25, 2.5}, cv = {4.0, 1.1};
  double ec = -1, eb = -1, ep = -1;
  EXPECT_DOUBLE_EQ(feasErrorPresolved(c, x.data(), cv.data(), &ec, &eb, &ep), 1.25);
  EXPECT_NEAR(ec, 0.1, 1e-15);
  EXPECT_DOUBLE_EQ(eb, 0.25);
  EXPECT_DOUBLE_EQ(ep, 1.25);
  EXPECT_EQ(checkFeasibilityPresolved(c, x.data(), cv.data(), 1.25, 1.0), 0);
  // Application tolerances do not reach the presolved test; its own do.
  allocDoubles(c, &c->app_xFeasTols, 3);
  EXPECT_EQ(checkFeasibilityPresolved(c, x.data(), cv.data(), 1.25, 1.3), 1);
  allocDoubles(c, &c->pre_ccFeasTols, 1);
  c->pre_ccFeasTols[0] = 1.0;
  EXPECT_EQ(checkFeasibilityPresolved(c, x.data(), cv.data(), 1.25, 1.3), 0);
}

TEST_F(Measures, InfeasibilitySumsAddEveryViolation) {
  ZV_context *c = zc.get();
  const std::vector<double> x = {-0.5, 1.0, 1e30}, cv = {5.0, 1.5, -1e30};
  double sc = -1, sb = -1;
  EXPECT_DOUBLE_EQ(sumInfeasibilities(c, 3, 3, cv.data(), c->app_cLoBnds, c->app_cUpBnds, x.data(), c->app_xLoBnds,
                                      c->app_xUpBnds, &sc, &sb),
                   3.0);
  EXPECT_DOUBLE_EQ(sc, 1.5);
  EXPECT_DOUBLE_EQ(sb, 1.5);
  const std::vector<double> inside = {0.5, 2.0, 0.0}, cIn = {4.0, -1.0, 0.0};
  EXPECT_EQ(sumInfeasibilities(c, 3, 3, cIn.data(), c->app_cLoBnds, c->app_cUpBnds, inside.data(), c->app_xLoBnds,
                               c->app_xUpBnds, nullptr, nullptr),
            0.0);
}

TEST_F(Measures, DualSignsFollowTheGoal) {
  ZV_context *c = zc.get();
  allocInts(c, &c->app_cBoundKind, 3);
  allocInts(c, &c->app_xBoundKind, 3);
  const int cKinds[] = {2, 3, 0}, xKinds[] = {3, 1, 0};
  std::copy(cKinds, cKinds + 3, c->app_cBoundKind);
  std::copy(xKinds, xKinds + 3, c->app_xBoundKind);
  c->options.feastol = 1e-6;
  // c0 at its upper bound, x0 at its upper bound; every other multiplier 0.
  set(c->app_c, {4.0, 0.0, 0.0});
  set(c->app_x, {1.0, 3.0, 0.0});
  set(c->app_l, {0.5, 0.0, 0.0, 0.7, 0.0, 0.0});
  c->objGoal = 0;
  EXPECT_EQ(countDualSignErrors(c), 0);
  c->objGoal = 1;  // positive multipliers of active upper bounds are now wrong
  EXPECT_EQ(countDualSignErrors(c), 2);
  c->app_l[4] = 0.1;  // x1 has a lower bound only: sigma mu = -0.1 is fine
  EXPECT_EQ(countDualSignErrors(c), 2);
}

}  // namespace

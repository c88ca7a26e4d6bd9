// Crossover from the interior point to the active-set method end to end
// through the C interface: the vertex and multipliers it reaches, the exit
// of a crossover that cannot improve, and bar_maxcrossit 0 leaving the
// interior-point result alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/interior_outcome.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;

struct Result : zvtest::SolutionRead {
  std::string log;
};

Result solve(ZV_context *zc, zvtest::OutputCapture &out) {
  Result r;
  static_cast<zvtest::SolutionRead &>(r) = zvtest::solveAndRead(zc);
  r.log = out.text();
  return r;
}

void setInt(ZV_context *zc, int param, int value) { ASSERT_EQ(ZV_set_int_param(zc, param, value), 0) << param; }

using Builder = void (*)(ZV_context *);

// A solve by the interior point at outlev 2 with bar_maxcrossit `crossIt`.
Result solveWithCrossover(Builder build, int crossIt, int presolve) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  build(ctx.get());
  setInt(ctx.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT);
  setInt(ctx.get(), ZV_PARAM_LP_ALGORITHM, ZV_LP_ALG_NLPALGORITHM);
  setInt(ctx.get(), ZV_PARAM_PRESOLVE, presolve);
  setInt(ctx.get(), ZV_PARAM_BAR_MAXCROSSIT, crossIt);
  setInt(ctx.get(), ZV_PARAM_OUTLEV, 2);
  return solve(ctx.get(), out);
}

bool logHas(const Result &r, const std::string &text) { return r.log.find(text) != std::string::npos; }

// The probe LP with the cost of its fixed variable x2 turned to -3: the
// bound multiplier of x2 at the vertex (3, 0, 1) is +4, of the sign an upper
// bound would have.
void buildFixedPullLp(ZV_context *zc) {
  zvtest::variables(zc, {0, 0, 1}, {10, 10, 1}, {1, 1, 1});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, std::vector<int>{0, 1, 2}.data(), V{1, 2, -3}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 4.0), 0);
  zvtest::linearRow(zc, 0, {0, 1, 2}, {1, 1, 1});
}

struct LpCase {
  const char *name;
  void (*build)(ZV_context *);
  V x, lambda;
  double f;
};

TEST(Crossover, LpsEndAtTheirVertex) {
  const LpCase cases[] = {
      {"probe", [](ZV_context *zc) { zvtest::buildProbeLp(zc); }, {3, 0, 1}, {-1, 0, -1, -2}, 6.0},
      {"fixed pull", buildFixedPullLp, {3, 0, 1}, {-1, 0, -1, 4}, 0.0},
  };
  for (const LpCase &c : cases)
  for (int presolve : {ZV_PRESOLVE_YES, ZV_PRESOLVE_NO}) {
    SCOPED_TRACE(std::string(c.name) + " presolve " + std::to_string(presolve));
    zvtest::ContextFixture ctx;
    zvtest::OutputCapture out(ctx.get());
    c.build(ctx.get());
    setInt(ctx.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT);
    setInt(ctx.get(), ZV_PARAM_PRESOLVE, presolve);
    setInt(ctx.get(), ZV_PARAM_BAR_MAXCROSSIT, 3);
    setInt(ctx.get(), ZV_PARAM_OUTLEV, 2);
    const Result r = solve(ctx.get(), out);
    EXPECT_EQ(r.rc, 0) << r.log;
    EXPECT_NE(r.log.find("Starting crossover mode...\n"), std::string::npos) << r.log;
    for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], 1e-12) << "x" << j << r.log;
    for (size_t k = 0; k < c.lambda.size(); ++k) EXPECT_NEAR(r.lambda[k], c.lambda[k], 1e-9) << "lambda" << k;
    EXPECT_NEAR(r.f, c.f, 1e-12);
  }
}

TEST(Crossover, Hs071EndsOnTheBound) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  zvtest::buildHs071(ctx.get());
  setInt(ctx.get(), ZV_PARAM_BAR_MAXCROSSIT, 3);
  setInt(ctx.get(), ZV_PARAM_OUTLEV, 2);
  const Result r = solve(ctx.get(), out);
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_NE(r.log.find("Starting crossover mode...\n"), std::string::npos) << r.log;
  EXPECT_EQ(r.x[0], 1.0) << r.log;
  EXPECT_NEAR(r.f, 17.0140172891563, 1e-9);
  const V lambda = {-0.5522937, 0.1614686, -1.0878712, 0, 0, 0};
  for (size_t k = 0; k < lambda.size(); ++k) EXPECT_NEAR(r.lambda[k], lambda[k], 1e-6) << "lambda" << k;
}

}  // namespace

namespace {

void hs071(ZV_context *zc) { zvtest::buildHs071(zc); }

TEST(Crossover, NoCrossoverIterationsLeaveTheInteriorPointResult) {
  const Result ip = solveWithCrossover(hs071, 0, ZV_PRESOLVE_YES);
  EXPECT_EQ(ip.rc, 0) << ip.log;
  EXPECT_FALSE(logHas(ip, "Starting crossover mode..."));
  // The interior point stays strictly inside the bound the crossover lands on.
  EXPECT_GT(ip.x[0], 1.0);
  EXPECT_NEAR(ip.f, 17.0140172891563, 1e-6);
}

TEST(Crossover, OneIterationAcceptsTheFirstTrialOnTheHandedOverSet) {
  // The fixed variable's multiplier has the sign of an upper bound: kept
  // only when the start set marks the variable fixed.
  const Result r = solveWithCrossover(buildFixedPullLp, 1, ZV_PRESOLVE_NO);
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_FALSE(logHas(r, "Crossover mode unable")) << r.log;
  const V x = {3, 0, 1}, lambda = {-1, 0, -1, 4};
  for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(r.x[j], x[j], 1e-12) << "x" << j;
  for (size_t k = 0; k < lambda.size(); ++k) EXPECT_NEAR(r.lambda[k], lambda[k], 1e-9) << "lambda" << k;
}

// min -x0 + x1  s.t.  x0 + x1 >= 0.99995, x0 in [0, 1], x1 in [0, 10]: at
// the vertex (1, 0) the row is 5e-5 from its bound without being active,
// so the start set wrongly holds it.
void buildNearRowLp(ZV_context *zc) {
  zvtest::variables(zc, {0, 0}, {1, 10}, {0.5, 0.5});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), V{-1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 0.99995), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {1, 1});
}

// The same with the lower bound of x1 as the row 0.5 x0 + x1 >= 0.5: the
// start set is full of rows and the first step cannot move.
void buildNearRowsLp(ZV_context *zc) {
  zvtest::variables(zc, {0, -10}, {1, 10}, {0.5, 0.5});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), V{-1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 0.99995), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 1, 0.5), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {1, 1});
  zvtest::linearRow(zc, 1, {0, 1}, {0.5, 1});
}

// The circle QCQP with fstopval at 0.7 of its optimum -sqrt 2: the
// interior point stops early, well inside, with code 0.
void buildCircleStoppedEarly(ZV_context *zc) {
  zvtest::buildCircleQcqp(zc);
  ASSERT_EQ(ZV_set_double_param(zc, ZV_PARAM_FSTOPVAL, -0.7 * std::sqrt(2.0)), 0);
}

TEST(Crossover, ACrossoverThatCannotImproveReturnsTheInteriorPointResult) {
  struct Case {
    const char *name;
    Builder build;
    int crossIt, presolve;
    const char *line;
  };
  const Case cases[] = {
      {"limit", buildNearRowLp, 1, ZV_PRESOLVE_NO, "Crossover mode unable to improve solution within 1 iteration.\n"},
      {"stalled", buildNearRowsLp, 2, ZV_PRESOLVE_NO, "Crossover mode unable to improve solution.\n"},
      {"limit of two", buildCircleStoppedEarly, 2, ZV_PRESOLVE_YES,
       "Crossover mode unable to improve solution within 2 iterations.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Result ip = solveWithCrossover(c.build, 0, c.presolve);
    const Result r = solveWithCrossover(c.build, c.crossIt, c.presolve);
    EXPECT_TRUE(logHas(r, "Starting crossover mode...\n")) << r.log;
    EXPECT_TRUE(logHas(r, c.line)) << r.log;
    EXPECT_EQ(r.rc, ip.rc);
    EXPECT_EQ(r.x, ip.x);
    EXPECT_EQ(r.f, ip.f);
  }
  // With room for one more iteration each reaches the optimum.
  const Result r = solveWithCrossover(buildNearRowLp, 2, ZV_PRESOLVE_NO);
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(r.x, (V{1, 0})) << r.log;
  const Result circle = solveWithCrossover(buildCircleStoppedEarly, 3, ZV_PRESOLVE_YES);
  EXPECT_EQ(circle.rc, 0) << circle.log;
  EXPECT_NEAR(circle.f, -std::sqrt(2.0), 1e-8) << circle.log;
}

TEST(Crossover, ReSolvingTheContextCrossesOverAgain) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  zvtest::buildHs071(ctx.get());
  setInt(ctx.get(), ZV_PARAM_BAR_MAXCROSSIT, 3);
  setInt(ctx.get(), ZV_PARAM_OUTLEV, 2);
  const Result first = solve(ctx.get(), out);
  const Result second = solve(ctx.get(), out);
  // The second solve starts at the first one's optimum as a new run and
  // stops after one iteration, feasible to about 5e-8: its objective may lie
  // that far below the optimum.
  for (const auto &[r, tol] : {std::pair{&first, 1e-9}, std::pair{&second, 1e-7}}) {
    SCOPED_TRACE(r == &first ? "first solve" : "second solve");
    EXPECT_EQ(r->rc, 0);
    EXPECT_EQ(r->x[0], 1.0);
    EXPECT_NEAR(r->f, 17.0140172891563, tol);
  }
  const std::string &log = second.log;
  const size_t once = log.find("Starting crossover mode...");
  ASSERT_NE(once, std::string::npos);
  EXPECT_NE(log.find("Starting crossover mode...", once + 1), std::string::npos) << log;
  EXPECT_FALSE(logHas(second, "Crossover mode unable")) << log;
}

}  // namespace

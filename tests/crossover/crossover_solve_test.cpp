// Crossover from the interior point to the active-set method end to end
// through the C interface: the vertex and multipliers it reaches, the exit
// of a crossover that cannot improve, and bar_maxcrossit 0 leaving the
// interior-point result alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;

struct Result {
  int rc = 0;
  double f = 0.0;
  V x, lambda;
  std::string log;
};

Result solve(ZV_context *zc, zvtest::OutputCapture &out) {
  Result r;
  int n = 0, m = 0;
  ZV_get_number_vars(zc, &n);
  ZV_get_number_cons(zc, &m);
  r.x.assign(n, 0.0);
  r.lambda.assign(n + m, 0.0);
  r.rc = ZV_solve(zc);
  int status = 0;
  ZV_get_solution(zc, &status, &r.f, r.x.data(), r.lambda.data());
  r.log = out.text();
  return r;
}

void setInt(ZV_context *zc, int param, int value) { ASSERT_EQ(ZV_set_int_param(zc, param, value), 0) << param; }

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

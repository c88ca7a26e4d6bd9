// Column singletons substituted through their row and a complementarity
// singleton fixed by its doubleton equality, on small problems with known
// optima: the presolved problem and the elimination message, then the
// optimum of the presolved problem (worked out by hand) taken back through
// the unscaling, an evaluation (which gives the substituted variable its
// value from the row) and the postsolve to the application point,
// objective and multipliers.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "eval/dispatchers.h"
#include "options/option_resolve.h"
#include "presolve/postsolve/postsolve.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/scaling_bracket.h"
#include "presolve/postsolve/singleton_var_records.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;
constexpr double kTol = 1e-9;

struct Square {
  int row, var;  // row -1: the objective
  double coef;
};

struct Probe {
  const char *name;
  V c, xLo, xUp;
  std::vector<Term> terms;
  std::vector<Square> squares;  // coef x_var^2 in a row or the objective
  V cLo, cUp;
  std::vector<std::pair<int, int>> pairs;
  int level, fixvar;  // presolve_level and presolveop_fixvar
  const char *message;
  int preN, preM;
  V preX, preL;  // the presolved optimum; multipliers as the application reads them
  double preGrad0;  // the presolved objective gradient of the first kept variable there
  V x;
  double f;
  V lambda;
};
void PrintTo(const Probe &p, std::ostream *os) { *os << p.name; }

void build(ZV_context *zc, const Probe &p) {
  ASSERT_NO_FATAL_FAILURE(buildFromTerms(zc, 0, p.c, p.xLo, p.xUp, p.terms, p.cLo, p.cUp));
  for (const Square &s : p.squares) {
    if (s.row < 0) {
      ASSERT_EQ(ZV_add_obj_quadratic_term(zc, s.var, s.var, s.coef), 0);
    } else {
      ASSERT_EQ(ZV_add_con_quadratic_term(zc, s.row, s.var, s.var, s.coef), 0);
    }
  }
  for (const auto &[a, b] : p.pairs) ASSERT_EQ(ZV_add_compcon(zc, ZV_CCTYPE_VAR, a, b, nullptr), 0);
}

class SingletonVariables : public ::testing::TestWithParam<Probe> {};

TEST_P(SingletonVariables, PresolvedOptimumGivesTheApplicationOptimum) {
  const Probe &p = GetParam();
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(build(zc, p));
  zc->options.scale = ZV_SCALE_NEVER;
  zc->options.presolve_dbg = 2;
  zc->options.presolve_level = p.level;
  zc->options.presolveop_fixvar = p.fixvar;
  prepareModel(zc);
  resolvePresolveOptions(zc, 1);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1) << out.text();
  EXPECT_NE(out.text().find(p.message), std::string::npos) << out.text();
  ASSERT_EQ(zc->pre_n, p.preN);
  ASSERT_EQ(zc->pre_m, p.preM);

  const EvalArraySet arrays = evaluatePresolvedPoint(zc, p.preX, p.preL);
  const int n = zc->app_n, m = zc->app_m;
  EXPECT_EQ(asVector(zc->app_x, n), p.x);
  EXPECT_NEAR(zc->app_f, p.f, kTol);
  EXPECT_NEAR(*arrays.alg.obj, p.f, kTol) << "the presolved objective";
  EXPECT_NEAR(arrays.alg.objGrad[0], p.preGrad0, kTol);
  presolvePostProcess(zc, zc->presolveData);
  const V lambda = asVector(zc->app_l, static_cast<int64_t>(m) + n);
  ASSERT_EQ(lambda.size(), p.lambda.size());
  for (size_t k = 0; k < lambda.size(); ++k) EXPECT_NEAR(lambda[k], p.lambda[k], kTol) << "multiplier " << k;
  EXPECT_NE(out.text().find("->AFTER POST-SOLVE UPDATES: dualFeas=0.000000e+00 compErr=0.000000e+00 dualSignErr=0\n"),
            std::string::npos)
      << out.text();
}

INSTANTIATE_TEST_SUITE_P(
    Probes, SingletonVariables,
    ::testing::Values(
        // min x0 + 2 x1, x0 + x1 >= 3, x0 free, x1 in [0, 1]: x0 = 3 - x1
        // leaves min x1 + 3.
        Probe{"FreeColumnSingleton", {1, 2}, {-kInf, 0}, {kInf, 1}, {{0, 0, 1}, {0, 1, 1}}, {}, {3}, {kInf}, {}, 2, 1,
              "Zorvan presolve eliminated 1 variable and 1 constraint.\n", 1, 0, {0}, {-1}, 1,
              {3, 0}, 3, {-1, 0, -1}},
        // min x0 + x1^2 - 2 x1, x0 + x1^2 >= 3, x0 free, x1 in [-5, 5]: x0 =
        // 3 - x1^2 leaves min 3 - 2 x1, whose gradient needs the row's
        // square taken out of the objective's.
        Probe{"SingletonOfAQuadraticRow", {1, -2}, {-kInf, -5}, {kInf, 5}, {{0, 0, 1}}, {{-1, 1, 1}, {0, 1, 1}}, {3},
              {kInf}, {}, 2, 1, "Zorvan presolve eliminated 1 variable and 1 constraint.\n", 1, 0, {5}, {2}, -2,
              {-22, 5}, -7, {-1, 0, 2}},
        // min x0 + x1 + x2, 2 x0 + x1 = 4, x1 in [2, 2], x0 complementary to
        // x2: the equation fixes x0 at 1, which keeps its term in the row
        // (x1 = 2) and in the objective, and fixes x2 at 0.
        Probe{"ImpliedFixedComplementaritySingleton", {1, 1, 1}, {0, 2, 0}, {10, 2, 10}, {{0, 0, 2}, {0, 1, 1}}, {},
              {4}, {4}, {{0, 2}}, 1, 0, "Zorvan presolve eliminated 1 variable and 0 constraints.\n", 2, 1, {2, 0},
              {-0.5, -0.5, -1}, 1, {1, 2, 0}, 3, {-0.5, 0, -0.5, -1}}),
    [](const ::testing::TestParamInfo<Probe> &info) { return std::string(info.param.name); });

// The row of an eliminated singleton carries -c/a into the Hessian of the
// Lagrangian, and nothing into a Hessian without the objective; a product
// direction has no entry for the eliminated variable.
TEST(SingletonVariableMultipliers, RowMultiplierFollowsTheHessianRequest) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // min 2 x0 + x1^2, 4 x0 + x1^2 >= 3, x0 free: the row's multiplier -1/2.
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 0, 4.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 1, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 0, 2.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 1, 1, 1.0), 0);
  zc->options.scale = ZV_SCALE_NEVER;
  prepareModel(zc);
  resolvePresolveOptions(zc, 1);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  ASSERT_EQ(zc->pre_n, 1);
  zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  for (const auto &[type, row] : std::vector<std::pair<int, double>>{{EVALH, -0.5}, {EVALH_NO_F, 0.0}}) {
    V lambda{7, 7, 7};
    setSingletonVarMultipliers(zc, zc->presolveData, type, lambda.data());
    EXPECT_EQ(lambda, (V{row, 0, 7})) << "request " << type;
  }
  // A pending product: the eliminated variable's direction entry is 0, the
  // kept one's comes from the algorithm.
  zc->resolvedHessopt = ZV_HESSOPT_PRODUCT;
  zc->solveState = EVALHV;
  ASSERT_NE(zc->app_hessVec, nullptr);
  setValues(zc->app_hessVec, {7, 7});
  setValues(zc->pre_hvVector, {3});
  setValues(zc->pre_x, {1});
  unscaleSolution(zc, zc->presolveData);
  EXPECT_EQ(asVector(zc->app_hessVec, 2), (V{0, 3}));
  EXPECT_EQ(zc->app_l[0], -0.5);
}

}  // namespace
}  // namespace presolvetest

// Fixed variables, singleton rows and forcing rows on small LPs with known
// optima: the presolved problem and the elimination message, then the
// optimum of the presolved problem (worked out by hand) taken back through
// the unscaling, an evaluation and the postsolve to the application point,
// objective and multipliers, which must satisfy the optimality conditions of
// the application problem.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "eval/dispatchers.h"
#include "options/option_resolve.h"
#include "presolve/postsolve/postsolve.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;
constexpr double kTol = 1e-9;

struct Probe {
  const char *name;
  int goal;  // 0 minimise, 1 maximise
  V c, xLo, xUp;
  std::vector<Term> terms;
  V cLo, cUp;
  const char *message;
  int preN, preM;
  V preXLo, preXUp, preCLo, preCUp;  // the presolved bounds and sides
  V preX, preL;  // the presolved optimum, multipliers as the application reads them
  V x;
  double f;
  V lambda;  // empty: the multipliers are not unique, only their validity counts
  int boundOps;  // strengthened-bound operations on the stack
};
void PrintTo(const Probe &p, std::ostream *os) { *os << p.name; }

void build(ZV_context *zc, const Probe &p) {
  buildFromTerms(zc, p.goal, p.c, p.xLo, p.xUp, p.terms, p.cLo, p.cUp);
}

void expectOptimalityConditions(const Probe &p, const V &x, const V &lambda) {
  expectLinearOptimality(p.goal, p.c, p.xLo, p.xUp, p.terms, p.cLo, p.cUp, x, lambda, kTol);
}

class FixingEliminations : public ::testing::TestWithParam<Probe> {};

TEST_P(FixingEliminations, PresolvedOptimumGivesTheApplicationOptimum) {
  const Probe &p = GetParam();
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(build(zc, p));
  zc->options.scale = ZV_SCALE_NEVER;
  zc->options.presolve_dbg = 2;  // every log line of the techniques runs
  prepareModel(zc);
  resolvePresolveOptions(zc, 1);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  EXPECT_NE(out.text().find(p.message), std::string::npos) << out.text();
  int boundOps = 0;
  for (int32_t k = 0; k <= zc->presolveData->opStack->top; ++k) {
    boundOps += zc->presolveData->opStack->entries[k].type == PRESOLVE_OP_VAR_BOUND ? 1 : 0;
  }
  EXPECT_EQ(boundOps, p.boundOps);
  ASSERT_EQ(zc->pre_n, p.preN);
  ASSERT_EQ(zc->pre_m, p.preM);
  EXPECT_EQ(asVector(zc->pre_xLoBnds, p.preN), p.preXLo);
  EXPECT_EQ(asVector(zc->pre_xUpBnds, p.preN), p.preXUp);
  EXPECT_EQ(asVector(zc->pre_cLoBnds, p.preM), p.preCLo);
  EXPECT_EQ(asVector(zc->pre_cUpBnds, p.preM), p.preCUp);

  // The algorithm leaves its multipliers in the minimising sign.
  setValues(zc->pre_x, p.preX);
  V preL = p.preL;
  for (double &v : preL) v *= p.goal == 1 ? -1.0 : 1.0;
  setValues(zc->pre_l, preL);
  unscaleSolution(zc, zc->presolveData);
  const int n = zc->app_n, m = zc->app_m;
  EXPECT_EQ(asVector(zc->app_x, n), p.x);

  // The expansion gives every eliminated variable its value again and
  // leaves the live ones alone.
  V expanded = p.x;
  int eliminated = 0;
  for (int j = 0; j < n; ++j) {
    if (zc->app_xPresolveRemoved[j] == 0) continue;
    expanded[j] = std::nan("");
    ++eliminated;
  }
  EXPECT_EQ(presolveExpandPoint(zc, zc->presolveData, expanded.data()), eliminated);
  EXPECT_EQ(expanded, p.x);

  const EvalArraySet arrays = getEvalArrays(zc);
  ASSERT_EQ(evalCode(evalFCGA(zc, arrays, nullptr, 0, 1, 1, 0)), 0);
  EXPECT_NEAR(zc->app_f, p.f, kTol);
  presolvePostProcess(zc, zc->presolveData);
  const V lambda = asVector(zc->app_l, static_cast<int64_t>(m) + n);
  if (!p.lambda.empty()) {
    ASSERT_EQ(lambda.size(), p.lambda.size());
    for (size_t k = 0; k < lambda.size(); ++k) EXPECT_NEAR(lambda[k], p.lambda[k], kTol) << "multiplier " << k;
  }
  expectOptimalityConditions(p, asVector(zc->app_x, n), lambda);
  const std::string text = out.text();
  EXPECT_NE(text.find("->BEFORE: dualFeas="), std::string::npos);
  EXPECT_NE(text.find("->AFTER POST-SOLVE UPDATES: dualFeas=0.000000e+00 compErr=0.000000e+00 dualSignErr=0\n"),
            std::string::npos)
      << text;
}

// Each probe: the model (goal, costs, bounds, row terms, sides), the
// message, the presolved problem, its optimum, then the application optimum.
INSTANTIATE_TEST_SUITE_P(
    Probes, FixingEliminations,
    ::testing::Values(
        // min x0 + 2 x1 + 3 x2, x0 + x1 + x2 >= 4, x2 fixed at 1.
        Probe{"FixedVariable", 0, {1, 2, 3}, {0, 0, 1}, {10, 10, 1},
              {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}}, {4}, {kInf},
              "Zorvan presolve eliminated 1 variable and 0 constraints.\n",
              2, 1, {0, 0}, {10, 10}, {3}, {kInf},
              {3, 0}, {-1, 0, -1},
              {3, 0, 1}, 6, {-1, 0, -1, -2}, 0},
        // min -2 x0 - x1, 2 x0 <= 6 (a bound), x0 + x1 <= 5, which implies
        // the upper bound of the column singleton x1.
        Probe{"SingletonRowAtItsBound", 0, {-2, -1}, {0, 0}, {10, 10},
              {{0, 0, 2}, {1, 0, 1}, {1, 1, 1}}, {-kInf, -kInf}, {6, 5},
              "Zorvan presolve eliminated 0 variables and 1 constraint.\n",
              2, 1, {0, 0}, {3, kInf}, {-kInf}, {5},
              {3, 2}, {1, 1, 0},
              {3, 2}, -8, {0.5, 1, 0, 0}, 3},
        // max 3 x0 + 2 x1, x0 + x1 <= 4, x0 <= 3 (a bound).
        Probe{"SingletonRowWhenMaximising", 1, {3, 2}, {0, 0}, {kInf, kInf},
              {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, {-kInf, -kInf}, {4, 3},
              "Zorvan presolve eliminated 0 variables and 1 constraint.\n",
              2, 1, {0, 0}, {3, kInf}, {-kInf}, {4},
              {3, 1}, {-2, -1, 0},
              {3, 1}, 11, {-2, -1, 0, 0}, 2},
        // min x0 + x1 + x2, x0 + x1 >= 2 forces x0 = x1 = 1, then x0 + x2 >=
        // 1.5 is the bound x2 >= 0.5, at which dual fixing fixes x2.
        Probe{"ForcingRowThenSingletonRow", 0, {1, 1, 1}, {0, 0, 0}, {1, 1, 10},
              {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 2, 1}}, {2, 1.5}, {kInf, kInf},
              "Zorvan presolve eliminated 2 variables and 2 constraints.\n",
              1, 0, {0.5}, {0.5}, {}, {},
              {0.5}, {-1},
              {1, 1, 0.5}, 2.5, {}, 3},
        // x0 + x1 + x2 - x2 >= 2: the repeated terms leave x2 with a
        // coefficient 0 in the forcing row, and x2 stays live.
        Probe{"ForcingRowWithAZeroCoefficient", 0, {1, 1, -1, -0.5}, {0, 0, 0, 0}, {1, 1, 1, 1},
              {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 2, -1}, {1, 2, 1}, {1, 3, 1}}, {2, -kInf}, {kInf, 1.5},
              "Zorvan presolve eliminated 2 variables and 1 constraint.\n",
              2, 1, {0, 0}, {1, 1}, {-kInf}, {1.5},
              {1, 0.5}, {0.5, 0.5, 0},
              {1, 1, 1, 0.5}, 0.75, {}, 2},
        // min 2 x0 + x1, x0 + x1 >= 2 over [0, 1]^2: x1 stays as the last
        // presolved variable, fixed at 1.
        Probe{"ForcingRowKeepsTheLastVariable", 0, {2, 1}, {0, 0}, {1, 1},
              {{0, 0, 1}, {0, 1, 1}}, {2}, {kInf},
              "Zorvan presolve eliminated 1 variable and 1 constraint.\n",
              1, 0, {1}, {1}, {}, {},
              {1}, {-1},
              {1, 1}, 3, {-2, 0, 1}, 2}),
    [](const ::testing::TestParamInfo<Probe> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace presolvetest

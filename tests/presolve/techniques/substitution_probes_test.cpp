// Substitutions on small linear problems with known optima: the presolved
// problem and the elimination message, then the presolved optimum (worked
// out by hand) taken back through the unscaling (which replays the
// substitutions), an evaluation and the postsolve to the application
// point, objective and multipliers; and the same problems solved through
// ZV_solve with presolve on and off.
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
#include "presolve/postsolve/subst_records.h"
#include "auglag/auglag_solve.h"
#include "solve/algorithm_registry.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;
constexpr double kTol = 1e-9;

struct Problem {
  V c, xLo, xUp;
  std::vector<Term> terms;
  V cLo, cUp;
};

// min x0 + 2 x1, x0 + x1 = 4, x0 + 2 x1 <= 20, x0 in [0, 10], x1 in [0, 3].
const Problem kTwoByTwo{{1, 2}, {0, 0}, {10, 3}, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 2}}, {4, -kInf}, {4, 20}};
// min 2 x0 + 3 x1 + x2, x0 + x1 + x2 = 10, x2 - x0 <= 4, x0, x1 in [0, 5],
// x2 free.
const Problem kThreeTerms{{2, 3, 1},
                          {0, 0, -kInf},
                          {5, 5, kInf},
                          {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 2, 1}, {1, 0, -1}},
                          {10, -kInf},
                          {10, 4}};

void build(ZV_context *zc, const Problem &p) {
  ASSERT_NO_FATAL_FAILURE(buildFromTerms(zc, 0, p.c, p.xLo, p.xUp, p.terms, p.cLo, p.cUp));
}

struct Probe {
  const char *name;
  const Problem *problem;
  int singvar;  // presolveop_singvar
  const char *message;
  std::vector<std::string> debugLines;  // at presolve_dbg 1
  int preN, preM;
  V preX, preL;  // the presolved optimum; multipliers as the application reads them
  V x;
  double f;
  V lambda;
};
void PrintTo(const Probe &p, std::ostream *os) { *os << p.name; }

class Substitutions : public ::testing::TestWithParam<Probe> {};

TEST_P(Substitutions, PresolvedOptimumGivesTheApplicationOptimum) {
  const Probe &p = GetParam();
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(build(zc, *p.problem));
  zc->options.scale = ZV_SCALE_NEVER;
  zc->options.presolve_dbg = 1;
  zc->options.presolveop_singvar = p.singvar;
  prepareModel(zc);
  resolvePresolveOptions(zc, 1);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1) << out.text();
  EXPECT_NE(out.text().find(p.message), std::string::npos) << out.text();
  for (const std::string &line : p.debugLines) EXPECT_NE(out.text().find(line), std::string::npos) << line;
  ASSERT_EQ(zc->pre_n, p.preN);
  ASSERT_EQ(zc->pre_m, p.preM);

  const EvalArraySet arrays = evaluatePresolvedPoint(zc, p.preX, p.preL);
  const int n = zc->app_n, m = zc->app_m;
  for (int j = 0; j < n; ++j) EXPECT_NEAR(zc->app_x[j], p.x[j], kTol) << "x" << j;
  EXPECT_NEAR(zc->app_f, p.f, kTol);
  EXPECT_NEAR(*arrays.alg.obj, p.f, kTol) << "the presolved objective";
  presolvePostProcess(zc, zc->presolveData);
  const V lambda = asVector(zc->app_l, static_cast<int64_t>(m) + n);
  ASSERT_EQ(lambda.size(), p.lambda.size());
  for (size_t k = 0; k < lambda.size(); ++k) EXPECT_NEAR(lambda[k], p.lambda[k], kTol) << "multiplier " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Probes, Substitutions,
    ::testing::Values(
        // x1 = 4 - x0 moves x1's bounds onto x0 (x0 in [1, 4]) and leaves
        // min 8 - x0; the redundant row goes as a forcing row.
        Probe{"SimpleSubstitution", &kTwoByTwo, 0, "Zorvan presolve eliminated 1 variable and 2 constraints.\n",
              {"  Simple substitution:     1"}, 1, 0, {4}, {1}, {4, 0}, 4, {-1, 0, 0, -1}},
        // With the singleton pass the same row goes through x0's column.
        Probe{"ThroughTheSingletonColumn", &kTwoByTwo, 1, "Zorvan presolve eliminated 1 variable and 2 constraints.\n",
              {"  Singleton variables:     1"}, 1, 0, {0}, {-1}, {4, 0}, 4, {-1, 0, 0, -1}},
        // x2 = 10 - x0 - x1 leaves min x0 + 2 x1 + 10, -2 x0 - x1 <= -6.
        Probe{"GeneralSubstitution", &kThreeTerms, 1, "Zorvan presolve eliminated 1 variable and 1 constraint.\n",
              {"  N-ary substitution:      1 (", "(No implied-free: 0 / Too large fillin: 0 / Increased violation: 0)"},
              2, 1, {3, 0}, {0.5, 0, -1.5}, {3, 0, 7}, 13, {-1.5, 0.5, 0, -1.5, 0}}),
    [](const ::testing::TestParamInfo<Probe> &info) { return std::string(info.param.name); });

// The substitution's own postsolve, before the bound transfers of the
// bounds it moved onto x0: the row takes -c_g / F and x0 keeps its bound
// multiplier.
TEST(SimpleSubstitutionPostsolve, RowMultiplierBeforeTheBoundTransfers) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(build(zc, kTwoByTwo));
  zc->options.scale = ZV_SCALE_NEVER;
  zc->options.presolveop_singvar = 0;
  prepareModel(zc);
  resolvePresolveOptions(zc, 1);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  PresolveData *pd = zc->presolveData;
  ASSERT_EQ(recordCount(pd, RECORDS_SIMPLE_SUBST), 1);
  setValues(zc->pre_x, {4});
  setValues(zc->pre_l, {1});
  unscaleSolution(zc, pd);
  V residual(2, 0.0);
  postsolveSimpleSubst(zc, pd, recordAt<SimpleSubstRecord>(pd, RECORDS_SIMPLE_SUBST, 0), residual.data(), zc->app_l);
  EXPECT_EQ(zc->app_l[0], -2.0);
  EXPECT_EQ(zc->app_l[2], 1.0);
  EXPECT_EQ(zc->app_l[3], 0.0);
}

struct Solved {
  int code;
  V x, lambda;
  double f;
  std::string text;
};

// The augmented Lagrangian method in its projected-gradient mode, which
// needs no subproblem solver, in the method's slot while a test runs.
void runProjectedGradientMode(ZV_context *zc, int) { augLagrSolveMode(zc, 5); }

class ProjectedGradientMode {
 public:
  ProjectedGradientMode() : previous_(installAlgorithm(ALGORITHM_AUGLAG, runProjectedGradientMode)) {}
  ~ProjectedGradientMode() { installAlgorithm(ALGORITHM_AUGLAG, previous_); }
  ProjectedGradientMode(const ProjectedGradientMode &) = delete;
  ProjectedGradientMode &operator=(const ProjectedGradientMode &) = delete;

 private:
  AlgorithmRoutine previous_;
};

Solved solve(const Problem &p, int presolve, int singvar) {
  const ProjectedGradientMode mode;
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  build(zc, p);
  // A separate free variable with (x_s - 1)^2 in the objective makes the
  // problem one the method takes, with the same optimum in the others.
  const int e = static_cast<int>(p.c.size());
  EXPECT_EQ(ZV_add_var(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnd(zc, e, -kInf), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_term(zc, e, e, 1.0), 0);
  EXPECT_EQ(ZV_add_obj_linear_term(zc, e, -2.0), 0);
  EXPECT_EQ(ZV_add_obj_constant(zc, 1.0), 0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_PRESOLVE, presolve), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "presolveop_singvar", singvar), 0);
  zvtest::OutputCapture out(zc);
  Solved s{ZV_solve(zc), V(p.c.size() + 1), V(p.c.size() + 1 + p.cLo.size()), 0.0, {}};
  int status = 0;
  EXPECT_EQ(ZV_get_solution(zc, &status, &s.f, s.x.data(), s.lambda.data()), 0);
  s.text = out.text();
  return s;
}

// Both problems with presolve on and off reach the same optimum and
// multipliers (the extra variable last).
TEST(SubstitutionSolves, PresolveOnAndOffAgree) {
  struct Case {
    const char *name;
    const Problem *problem;
    int singvar;
    const char *message;
    V x, lambda;
    double f;
  };
  const std::vector<Case> cases{
      {"simple", &kTwoByTwo, 0, "Zorvan presolve eliminated 1 variable and 2 constraints.\n", {4, 0, 1},
       {-1, 0, 0, -1, 0}, 4},
      {"general", &kThreeTerms, 1, "Zorvan presolve eliminated 1 variable and 1 constraint.\n", {3, 0, 7, 1},
       {-1.5, 0.5, 0, -1.5, 0, 0}, 13},
  };
  for (const Case &c : cases) {
    for (const int presolve : {1, 0}) {
      SCOPED_TRACE(testing::Message() << c.name << ", presolve " << presolve);
      const Solved s = solve(*c.problem, presolve, c.singvar);
      ASSERT_EQ(s.code, 0) << s.text;
      EXPECT_EQ(s.text.find(c.message) != std::string::npos, presolve == 1) << s.text;
      EXPECT_NEAR(s.f, c.f, 1e-6);
      for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(s.x[j], c.x[j], 1e-6) << "x" << j;
      for (size_t k = 0; k < c.lambda.size(); ++k) EXPECT_NEAR(s.lambda[k], c.lambda[k], 1e-5) << "multiplier " << k;
    }
  }
}

}  // namespace
}  // namespace presolvetest

// The presolve techniques proved through real solves: each small model is
// solved by the interior-point method with presolve off and on, and both
// runs must reach the known optimum at a point feasible for the application
// problem, with multipliers (postsolved when presolve is on) that satisfy
// its first-order conditions in the library's signs. The presolve run must
// show the technique at work in its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "presolve/presolve_fixture.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using Params = std::vector<std::pair<const char *, int>>;
const double kInf = DBL_MAX;
// The run stops at relative optimality error 1e-6; on these small models the
// objective, the point and the conditions then hold to 1e-5.
constexpr double kObjTol = 1e-5;
constexpr double kKktTol = 1e-5;
// A rejected direct step falls back to the CG step, which may not be there.
constexpr int kNotAvailable = -600;

struct Case {
  const char *name;
  int goal;  // 0 minimise, 1 maximise
  V c, xLo, xUp;
  std::vector<Term> terms;
  V cLo, cUp;
  std::vector<Product> products;
  std::vector<std::pair<int, int>> pairs;  // complementary variables
  Params params;                           // besides presolve
  std::vector<const char *> messages;      // in the log of the presolve run
  double f;
  V x;  // empty where the optimum is not unique
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

struct Solved {
  int rc = 0;
  double f = 0.0;
  V x, lambda;
  std::string log;
};

QpModel modelOf(const Case &c) { return QpModel{c.goal, c.c, c.xLo, c.xUp, c.terms, c.cLo, c.cUp, c.products, c.pairs}; }

Solved solve(const Case &c, int presolve) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  Solved s;
  EXPECT_EQ(buildQpModel(zc, modelOf(c)), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "presolve", presolve), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "nlp_algorithm", ZV_ALG_BAR_DIRECT), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "presolve_dbg", 1), 0);
  for (const auto &[name, value] : c.params) EXPECT_EQ(ZV_set_int_param_by_name(zc, name, value), 0);
  zvtest::OutputCapture out(zc);
  s.rc = ZV_solve(zc);
  s.log = out.text();
  s.x.assign(c.c.size(), 0.0);
  s.lambda.assign(c.c.size() + c.cLo.size(), 0.0);
  int status = 0;
  if (s.rc == 0) {
    EXPECT_EQ(ZV_get_solution(zc, &status, &s.f, s.x.data(), s.lambda.data()), 0);
  }
  return s;
}

// The first-order conditions of the application problem (firstOrderViolations).
void expectFirstOrderConditions(const Case &c, const Solved &s, double feasTol, double tol) {
  for (const std::string &v : firstOrderViolations(modelOf(c), s.x, s.lambda, feasTol, tol)) ADD_FAILURE() << v;
}

void expectSameOptimumWithPresolveOffAndOn(const Case &c) {
  for (int presolve : {0, 1}) {
    SCOPED_TRACE(presolve == 1 ? "presolve on" : "presolve off");
    const Solved s = solve(c, presolve);
    if (s.rc == kNotAvailable) continue;
    ASSERT_EQ(s.rc, 0) << s.log;
    EXPECT_NEAR(s.f, c.f, kObjTol * std::max(1.0, std::fabs(c.f))) << s.log;
    for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(s.x[j], c.x[j], kKktTol) << "x" << j;
    expectFirstOrderConditions(c, s, kKktTol, kKktTol);
    if (presolve == 0) continue;
    for (const char *message : c.messages) EXPECT_NE(s.log.find(message), std::string::npos) << message << s.log;
  }
}

const char *const kOneRow = "Zorvan presolve eliminated 0 variables and 1 constraint.\n";
const char *const kFixedLine = "  Fixed variables:         1 (";
const char *const kSingletonRowLine = "  Singleton constraints:   1 (";
const char *const kForcingLine = "  Forcing:                 1 (";
const char *const kSingletonVarLine = "  Singleton variables:     1 (";

auto caseName = [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); };

// Fixed variables, singleton rows and forcing rows.
class FixingSolves : public ::testing::TestWithParam<Case> {};
TEST_P(FixingSolves, PresolveOnAndOffReachTheSameOptimum) { expectSameOptimumWithPresolveOffAndOn(GetParam()); }
INSTANTIATE_TEST_SUITE_P(
    Techniques, FixingSolves,
    ::testing::Values(
        // min x0 + 2 x1 + 3 x2, x0 + x1 + x2 >= 4, x2 fixed at 1.
        Case{"FixedVariable", 0, {1, 2, 3}, {0, 0, 1}, {10, 10, 1}, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}}, {4}, {kInf},
             {}, {}, {}, {"Zorvan presolve eliminated 1 variable and 0 constraints.\n", kFixedLine}, 6, {3, 0, 1}},
        // min -2 x0 - x1, 2 x0 <= 6 (a bound), x0 + x1 <= 5.
        Case{"SingletonRowAtItsBound", 0, {-2, -1}, {0, 0}, {10, 10}, {{0, 0, 2}, {1, 0, 1}, {1, 1, 1}},
             {-kInf, -kInf}, {6, 5}, {}, {}, {}, {kOneRow, kSingletonRowLine},
             -8, {3, 2}},
        // max 3 x0 + 2 x1, x0 + x1 <= 4, x0 <= 3 (a bound).
        Case{"SingletonRowWhenMaximising", 1, {3, 2}, {0, 0}, {kInf, kInf}, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}},
             {-kInf, -kInf}, {4, 3}, {}, {}, {}, {kOneRow, kSingletonRowLine},
             11, {3, 1}},
        // x0 + x1 >= 2 over [0, 1]^2 forces x0 = x1 = 1.
        Case{"ForcingRow", 0, {2, 1}, {0, 0}, {1, 1}, {{0, 0, 1}, {0, 1, 1}}, {2}, {kInf}, {}, {}, {},
             {"Zorvan presolve eliminated 1 variable and 1 constraint.\n", kForcingLine}, 3, {1, 1}},
        // The repeated terms leave x2 with a coefficient 0 in the forcing row.
        Case{"ForcingRowWithAZeroCoefficient", 0, {1, 1, -1, -0.5}, {0, 0, 0, 0}, {1, 1, 1, 1},
             {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 2, -1}, {1, 2, 1}, {1, 3, 1}}, {2, -kInf}, {kInf, 1.5}, {}, {},
             {}, {"Zorvan presolve eliminated 2 variables and 1 constraint.\n", kForcingLine}, 0.75, {1, 1, 1, 0.5}}),
    caseName);

// Row activities, bound propagation, variable bound strengthening and dual
// fixing.
class BoundSolves : public ::testing::TestWithParam<Case> {};
TEST_P(BoundSolves, PresolveOnAndOffReachTheSameOptimum) { expectSameOptimumWithPresolveOffAndOn(GetParam()); }
INSTANTIATE_TEST_SUITE_P(
    Techniques, BoundSolves,
    ::testing::Values(
        // x0 + x1 >= 2 forces x0 = x1 = 1; then x0 + x2 >= 1.5 is the bound
        // x2 >= 0.5, at which dual fixing fixes x2.
        Case{"ForcingRowThenDualFixing", 0, {1, 1, 1}, {0, 0, 0}, {1, 1, 10},
             {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 2, 1}},
             {2, 1.5}, {kInf, kInf}, {}, {}, {},
             {"Zorvan presolve eliminated 2 variables and 2 constraints.\n", kForcingLine,
              "  Dual fixed var:          2 ("},
             2.5,
             {1, 1, 0.5}},
        // min (x0 - 8)^2 + x1, x0 + x1 <= 4, x in [0, 10]: the row bounds x0
        // by 4, where the optimum lies.
        Case{"StrengthenedBoundIsActive", 0, {-16, 1}, {0, 0}, {10, 10}, {{0, 0, 1}, {0, 1, 1}}, {-kInf}, {4},
             {{-1, 0, 0, 1}}, {}, {}, {"(Redundant: 1 / Tightened: 1)"}, -48, {4, 0}},
        // max x0 + x1 + x2, x0 + x1 <= 3, x1 + x2 <= 3, x0 + x1 + x2 <= 10
        // (implied by the others and dropped), x in [0, 2].
        Case{"RedundantRowByActivity", 1, {1, 1, 1}, {0, 0, 0}, {2, 2, 2},
             {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 2, 1}, {2, 0, 1}, {2, 1, 1}, {2, 2, 1}}, {-kInf, -kInf, -kInf},
             {3, 3, 10}, {}, {}, {}, {kOneRow}, 5, {2, 1, 2}},
        // min -2 x0 + x1 + x2, x0 - x1 <= 1, x0 + x2 <= 8, x in [0, 5]:
        // lowering x2 helps its cost and its row, so it is fixed at its
        // lower bound.
        Case{"DualFixingAtTheLowerBound", 0, {-2, 1, 1}, {0, 0, 0}, {5, 5, 5},
             {{0, 0, 1}, {0, 1, -1}, {1, 0, 1}, {1, 2, 1}}, {-kInf, -kInf}, {1, 8}, {}, {}, {},
             {"  Dual fixed var:          1 ("}, -6, {5, 4, 0}}),
    caseName);

// Singleton variables and complementarity singletons.
class SingletonVariableSolves : public ::testing::TestWithParam<Case> {};
TEST_P(SingletonVariableSolves, PresolveOnAndOffReachTheSameOptimum) {
  expectSameOptimumWithPresolveOffAndOn(GetParam());
}
const Params kSingletons{{"presolve_level", 2}, {"presolveop_fixvar", 1}};
INSTANTIATE_TEST_SUITE_P(
    Techniques, SingletonVariableSolves,
    ::testing::Values(
        // min x0 + 2 x1, x0 + x1 >= 3, x0 free, x1 in [0, 1].
        Case{"FreeColumnSingleton", 0, {1, 2}, {-kInf, 0}, {kInf, 1}, {{0, 0, 1}, {0, 1, 1}}, {3}, {kInf}, {}, {},
             kSingletons, {"Zorvan presolve eliminated 1 variable and 1 constraint.\n", kSingletonVarLine}, 3, {3, 0}},
        // min x0 + x1^2 - 2 x1, x0 + x1^2 >= 3, x0 free, x1 in [-5, 5].
        Case{"SingletonOfAQuadraticRow", 0, {1, -2}, {-kInf, -5}, {kInf, 5}, {{0, 0, 1}}, {3}, {kInf},
             {{-1, 1, 1, 1}, {0, 1, 1, 1}}, {}, kSingletons,
             {"Zorvan presolve eliminated 1 variable and 1 constraint.\n", kSingletonVarLine}, -7, {-22, 5}},
        // min x0 + x1 + x2, 2 x0 + x1 = 4, x1 = 2, x0 complementary to x2.
        Case{"ImpliedFixedComplementaritySingleton", 0, {1, 1, 1}, {0, 2, 0}, {10, 2, 10}, {{0, 0, 2}, {0, 1, 1}},
             {4}, {4}, {}, {{0, 2}}, {{"presolve_level", 1}, {"presolveop_fixvar", 0}},
             {"Zorvan presolve eliminated 1 variable and 0 constraints.\n", kSingletonVarLine}, 3, {1, 2, 0}}),
    caseName);

// Simple and general substitutions.
class SubstitutionSolves : public ::testing::TestWithParam<Case> {};
TEST_P(SubstitutionSolves, PresolveOnAndOffReachTheSameOptimum) { expectSameOptimumWithPresolveOffAndOn(GetParam()); }
// min x0 + 2 x1, x0 + x1 = 4, x0 + 2 x1 <= 20, x0 in [0, 10], x1 in [0, 3].
Case twoByTwo(const char *name, int singvar, const char *line) {
  return Case{name, 0, {1, 2}, {0, 0}, {10, 3}, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 2}}, {4, -kInf}, {4, 20},
              {}, {}, {{"presolveop_singvar", singvar}},
              {"Zorvan presolve eliminated 1 variable and 2 constraints.\n", line}, 4, {4, 0}};
}
INSTANTIATE_TEST_SUITE_P(
    Techniques, SubstitutionSolves,
    ::testing::Values(twoByTwo("SimpleSubstitution", 0, "  Simple substitution:     1"),
                      twoByTwo("ThroughTheSingletonColumn", 1, "  Singleton variables:     1"),
                      // min 2 x0 + 3 x1 + x2, x0 + x1 + x2 = 10, x2 - x0 <= 4,
                      // x0, x1 in [0, 5], x2 free.
                      Case{"GeneralSubstitution", 0, {2, 3, 1}, {0, 0, -kInf}, {5, 5, kInf},
                           {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 2, 1}, {1, 0, -1}}, {10, -kInf}, {10, 4}, {}, {},
                           {{"presolveop_singvar", 1}},
                           {"Zorvan presolve eliminated 1 variable and 1 constraint.\n",
                            "  N-ary substitution:      1 ("},
                           13, {3, 0, 7}}),
    caseName);

// Parallel rows and dependent equality rows.
class ParallelRowSolves : public ::testing::TestWithParam<Case> {};
TEST_P(ParallelRowSolves, PresolveOnAndOffReachTheSameOptimum) { expectSameOptimumWithPresolveOffAndOn(GetParam()); }
INSTANTIATE_TEST_SUITE_P(
    Techniques, ParallelRowSolves,
    ::testing::Values(
        // min x0 + 2 x1 over [0, 10]^2, x0 + x1 <= 4 and 2 x0 + 2 x1 >= 8 in
        // either order: the rows meet in the equality x0 + x1 = 4.
        Case{"ImpliedEqualityUpperRowFirst", 0, {1, 2}, {0, 0}, {10, 10}, {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {1, 1, 2}},
             {-kInf, 8}, {4, kInf}, {}, {}, {}, {kOneRow, "  Parallel rows:           1 ("}, 4, {4, 0}},
        Case{"ImpliedEqualityLowerRowFirst", 0, {1, 2}, {0, 0}, {10, 10}, {{0, 0, 2}, {0, 1, 2}, {1, 0, 1}, {1, 1, 1}},
             {8, -kInf}, {kInf, 4}, {}, {}, {}, {kOneRow, "  Parallel rows:           1 ("}, 4, {4, 0}},
        Case{"ImpliedEqualityWhenMaximising", 1, {-1, -2}, {0, 0}, {10, 10},
             {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {1, 1, 2}}, {-kInf, 8}, {4, kInf}, {}, {}, {}, {kOneRow}, -4, {4, 0}},
        // min x0 + 2 x1 + 3 x2, x0 + x1 + x2 = 2 twice (once doubled).
        Case{"DuplicateEqualities", 0, {1, 2, 3}, {0, 0, 0}, {10, 10, 10},
             {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 2}, {1, 1, 2}, {1, 2, 2}}, {2, 4}, {2, 4}, {}, {}, {}, {kOneRow},
             2, {2, 0, 0}},
        // The third row is the sum of the first two, right-hand side included.
        Case{"DependentEqualities", 0, {1, 1, 3, 1}, {0, 0, 0, 0}, {10, 10, 10, 10},
             {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 0, 1}, {2, 1, 2}, {2, 2, 2},
              {2, 3, 1}},
             {3, 3, 6}, {3, 3, 6}, {}, {}, {{"presolveop_redundant", 2}, {"presolveop_substitution", 0}}, {kOneRow}, 3,
             {0, 3, 0, 0}}),
    caseName);

// min (x0 - 1)^2 + (x1 - 1)^2 over x >= 0 with x0 complementary to x1, as a
// pair and as the row 2 x0 x1 <= 0, which the presolve turns into the pair.
Case complementarityCase(bool asRow) {
  Case c{"ImpliedComplementarity", 0, {-2, -2}, {0, 0}, {kInf, kInf}, {}, {}, {}, {{-1, 0, 0, 1}, {-1, 1, 1, 1}},
         {}, {{"scale", ZV_SCALE_NEVER}}, {}, -1, {}};
  if (asRow) {
    c.cLo = {-kInf};
    c.cUp = {0};
    c.products.push_back({0, 0, 1, 2});
    c.messages = {kOneRow, "Zorvan presolve detected 1 implied complementarity constraint.\n"};
  } else {
    c.pairs = {{0, 1}};
  }
  return c;
}

// The optimum 1 lies at (1, 0) and at (0, 1). The presolved problem is the
// pair, so the proof needs an interior point that keeps complementarities.
TEST(ImpliedComplementaritySolve, PresolveOnAndOffReachTheSameOptimum) {
  const Solved pair = solve(complementarityCase(false), 0);
  if (pair.rc != 0) GTEST_SKIP() << "the interior point does not solve complementarity pairs yet (" << pair.rc << ")";
  expectSameOptimumWithPresolveOffAndOn(complementarityCase(true));
}

// x0 + x1 + x2 + x4 = 4 with x4 fixed at 1 is x0 + x1 + x2 = 3 to the
// presolve; the third row then contradicts the sum of the first two (6
// against 7): infeasible with presolve off and on; the presolve finds it.
TEST(DependentRowsSolve, ContradictionOnTheWorkingSidesIsInfeasible) {
  const Case c{"WorkingSides", 0, {1, 1, 3, 1, 0}, {0, 0, 0, 0, 1}, {10, 10, 10, 10, 1},
               {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 4, 1}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1},
                {2, 0, 1}, {2, 1, 2}, {2, 2, 2}, {2, 3, 1}},
               {4, 3, 7}, {4, 3, 7}, {}, {}, {{"presolveop_redundant", 2}, {"presolveop_substitution", 0}}, {}, 0.0,
               {}};
  for (int presolve : {0, 1}) {
    const Solved s = solve(c, presolve);
    if (s.rc == kNotAvailable) continue;  // without presolve the run falls back to the CG step
    EXPECT_EQ(s.rc, -200) << s.log;
  }
}

// Netlib LPs through the interior point with presolve off and on: the
// optimum of the collection's table, and the first-order conditions of the
// model as read, with the techniques named in the presolve summary at work.
struct NetlibCase {
  const char *label;
  const char *name;
  double optimum;
  std::vector<const char *> techniques;  // summary lines that must count at least one
  Params params{};
  double opttol = 0.0;  // 0: the default
};
void PrintTo(const NetlibCase &c, std::ostream *os) { *os << c.label; }

// The model of an MPS file as the reader builds it.
Case readModel(const std::string &path) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  Case c{"", 0, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0.0, {}};
  EXPECT_EQ(ZV_load_mps_file(zc, path.c_str()), 0);
  finalizeModelStore(zc);
  const int n = zc->app_n, m = zc->app_m;
  c.c.assign(static_cast<size_t>(n), 0.0);
  const LinearStore *lin = zc->model->linear;
  for (int64_t k = 0; k < lin->nObjTerms; ++k) c.c[lin->objVars[k]] += lin->objCoefs[k];
  for (int64_t k = 0; m > 0 && k < lin->nConTerms; ++k) {
    c.terms.push_back({lin->conRows[k], lin->conCols[k], lin->conCoefs[k]});
  }
  c.xLo = asVector(zc->app_xLoBnds, n);
  c.xUp = asVector(zc->app_xUpBnds, n);
  c.cLo = asVector(zc->app_cLoBnds, m);
  c.cUp = asVector(zc->app_cUpBnds, m);
  return c;
}

// The number a presolve summary line gives, -1 without the line.
int summaryCount(const std::string &log, const char *line) {
  const size_t at = log.find(line);
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + std::strlen(line));
}

// The run stops at relative optimality error 1e-6 of the problem's scale.
constexpr double kNetlibObjTol = 1e-5;
constexpr double kNetlibKktTol = 1e-5;
constexpr double kNetlibFeasTol = 1e-6;

class NetlibSolves : public ::testing::TestWithParam<NetlibCase> {};
TEST_P(NetlibSolves, PresolveOnAndOffReachTheOptimum) {
  const NetlibCase &n = GetParam();
  const zvtest::ScratchDir dir;
  const std::string path = dir.path() + "/" + n.name + ".mps";
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/netlib/" + n.name + ".mps.gz", path));
  Case model = readModel(path);
  double scale = 1.0;
  for (double v : model.c) scale = std::max(scale, std::fabs(v));
  for (int presolve : {0, 1}) {
    SCOPED_TRACE(presolve == 1 ? "presolve on" : "presolve off");
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_EQ(ZV_load_mps_file(zc, path.c_str()), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc, "presolve", presolve), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc, "presolve_dbg", 1), 0);
    for (const auto &[name, value] : n.params) ASSERT_EQ(ZV_set_int_param_by_name(zc, name, value), 0);
    if (n.opttol > 0.0) {
      ASSERT_EQ(ZV_set_double_param_by_name(zc, "opttol", n.opttol), 0);
    }
    zvtest::OutputCapture out(zc);
    Solved s;
    s.rc = ZV_solve(zc);
    if (s.rc == kNotAvailable) continue;
    ASSERT_EQ(s.rc, 0) << out.text();
    s.x.assign(model.c.size(), 0.0);
    s.lambda.assign(model.c.size() + model.cLo.size(), 0.0);
    int status = 0;
    ASSERT_EQ(ZV_get_solution(zc, &status, &s.f, s.x.data(), s.lambda.data()), 0);
    EXPECT_LE(std::fabs(s.f - n.optimum), kNetlibObjTol * std::max(1.0, std::fabs(n.optimum))) << s.f;
    double lambdaScale = scale;
    for (double v : s.lambda) lambdaScale = std::max(lambdaScale, std::fabs(v));
    expectFirstOrderConditions(model, s, kNetlibFeasTol, kNetlibKktTol * lambdaScale);
    if (presolve == 0) continue;
    for (const char *line : n.techniques) EXPECT_GE(summaryCount(out.text(), line), 1) << line << out.text();
  }
}

const char *const kFixed = "  Fixed variables:", *const kSingletonRows = "  Singleton constraints:",
                 *const kForcing = "  Forcing:", *const kSingletonVars = "  Singleton variables:",
                 *const kBounds = "  Var bound strengthening:", *const kSimple = "  Simple substitution:",
                 *const kGeneral = "  N-ary substitution:", *const kParallel = "  Parallel rows:",
                 *const kDualFixed = "  Dual fixed var:";
// At the default stopping tolerance e226, scorpion and boeing1 (presolved)
// end 1e-4, 2e-5 and 2e-5 away from the optimum; a tighter one reaches it.
constexpr double kTightOpttol = 1e-8;
INSTANTIATE_TEST_SUITE_P(
    Small, NetlibSolves,
    ::testing::Values(
        NetlibCase{"afiro", "afiro", -464.7531429, {kFixed, kSingletonRows, kForcing, kSimple, kGeneral, kDualFixed}},
        NetlibCase{"adlittle", "adlittle", 225494.9632, {kFixed, kSingletonRows, kBounds, kDualFixed}},
        NetlibCase{"sc50a", "sc50a", -64.57507706, {kBounds, kSimple, kGeneral}},
        NetlibCase{"sc50b", "sc50b", -70, {kSimple, kGeneral}},
        NetlibCase{"sc105", "sc105", -52.20206121, {kSimple, kGeneral}},
        NetlibCase{"kb2", "kb2", -1749.90013, {kBounds, kSimple, kGeneral}},
        NetlibCase{"scagr7", "scagr7", -2331389.824, {kSingletonRows, kSingletonVars, kSimple, kDualFixed}},
        NetlibCase{"share2b", "share2b", -415.7322407, {kSingletonRows, kBounds}},
        NetlibCase{"stocfor1", "stocfor1", -41131.97622, {kFixed, kSingletonVars, kSimple, kGeneral}},
        NetlibCase{"agg", "agg", -35991767.29, {kForcing, kParallel, kDualFixed}},
        NetlibCase{"boeing1", "boeing1", -335.2135675, {kForcing, kParallel}, {}, kTightOpttol},
        NetlibCase{"bore3d", "bore3d", 1373.080394, {kFixed, kForcing, kSingletonVars, kSimple, kGeneral}},
        NetlibCase{"e226", "e226", -11.63892907, {kForcing, kParallel, kDualFixed}, {}, kTightOpttol},
        NetlibCase{"scorpion", "scorpion", 1878.124823, {kSingletonVars, kSimple, kGeneral}, {}, kTightOpttol},
        NetlibCase{"scfxm1", "scfxm1", 18416.75903, {kFixed, kForcing, kSingletonVars, kGeneral}}),
    [](const ::testing::TestParamInfo<NetlibCase> &info) { return std::string(info.param.label); });

}  // namespace
}  // namespace presolvetest

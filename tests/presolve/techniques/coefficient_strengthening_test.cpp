// Coefficient strengthening of integer variables: the four cases and the
// entries left alone, rows of random small integer boxes whose integer
// points must stay those of the original row, and a small 0/1 program
// whose strengthened rows must keep its optimum feasible and its integer
// points.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "eval/dispatchers.h"
#include "linalg/random.h"
#include "options/option_resolve.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "presolve/presolved_rows.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;
const double kInf = DBL_MAX;
constexpr double kTol = 1e-9;

// The linear rows of the working copy after a technique ran directly.
DenseRow workingRow(const ZV_context *zc, int32_t i) {
  const CompressedMatrix *m = zc->presolveData->rowMatrix;
  DenseRow row{V(static_cast<size_t>(zc->app_n), 0.0), zc->app_cLoPresolve[i], zc->app_cUpPresolve[i]};
  for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) row.coefs[m->minor[p]] = m->values[p];
  return row;
}

// What a solve does before presolving an integer model: the tight bounds
// start at the bounds, the model is marked integer, the options resolved.
void prepareIntegerModel(ZV_context *zc) {
  prepareModel(zc);
  const int n = zc->app_n;
  std::copy(zc->app_xLoBnds, zc->app_xLoBnds + n, zc->app_xLoTight);
  std::copy(zc->app_xUpBnds, zc->app_xUpBnds + n, zc->app_xUpTight);
  zc->integerModel = 1;
  resolvePresolveOptions(zc, 1);
}

// Calls visit on every integer point of the box [lo, up] (bounds rounded
// inwards).
void forEachIntegerPoint(const V &lo, const V &up, const std::function<void(const V &)> &visit) {
  V x(lo.size());
  std::function<void(size_t)> walk = [&](size_t j) {
    if (j == lo.size()) {
      visit(x);
      return;
    }
    for (double v = std::ceil(lo[j]); v <= std::floor(up[j]); v += 1.0) {
      x[j] = v;
      walk(j + 1);
    }
  };
  walk(0);
}


constexpr int C = ZVL_VARTYPE_CONTINUOUS, Z = ZVL_VARTYPE_INTEGER, B = ZVL_VARTYPE_BINARY;

// The model set up as a solve does and a fresh presolve data on it, with
// the technique run once; the output it printed.
std::string strengthenOnce(ZV_context *zc, const Model &model) {
  buildModel(zc, model);
  prepareIntegerModel(zc);
  startPresolve(zc, 2);
  zc->options.presolve_dbg = 2;
  zvtest::OutputCapture out(zc);
  EXPECT_EQ(presolveStrengthenVarCoeff(zc, zc->presolveData), 0);
  return out.text();
}

struct UnitCase {
  const char *name;
  Model model;  // the row of interest is c0
  DenseRow expected;
  int32_t count;
  const char *line;  // a line the technique logs, "" for none
  bool couldNot;     // "Could not improve" is logged
};

TEST(CoefficientStrengthening, ShrinksTheCoefficientAndSideOfOneSidedRowsOnly) {
  const std::vector<UnitCase> cases{
      {"case 1: binary x in 3x + y <= 4, 0 <= y <= 2",
       {{0, 0}, {1, 2}, {{{3, 1}, -kInf, 4}}, {}, {B, C}},
       {{1, 1}, -kInf, 2}, 1, "    Improve variable x0 coefficient in row c0: 3 -> 1 (1)\n", false},
      {"case 2: binary x in -3x + y <= 1",
       {{0, 0}, {1, 2}, {{{-3, 1}, -kInf, 1}}, {}, {B, C}},
       {{-1, 1}, -kInf, 1}, 1, "    Improve variable x0 coefficient in row c0: -3 -> -1 (2)\n", false},
      {"case 3: integer 1 <= x <= 3 in 3x + y >= 5",
       {{1, 0}, {3, 2}, {{{3, 1}, 5, kInf}}, {}, {Z, C}},
       {{2, 1}, 4, kInf}, 1, "    Improve variable x0 coefficient in row c0: 3 -> 2 (3)\n", false},
      {"case 4: binary x in -3x + y >= -2",
       {{0, 0}, {1, 2}, {{{-3, 1}, -2, kInf}}, {}, {B, C}},
       {{-1, 1}, 0, kInf}, 1, "    Improve variable x0 coefficient in row c0: -3 -> -1 (4)\n", false},
      {"3x + y <= 6: the new coefficient would change sign",
       {{0, 0}, {1, 2}, {{{3, 1}, -kInf, 6}}, {}, {B, C}}, {{3, 1}, -kInf, 6}, 0, "", false},
      {"2x + y <= 4: the new coefficient would be 0",
       {{0, 0}, {1, 2}, {{{2, 1}, -kInf, 4}}, {}, {B, C}}, {{2, 1}, -kInf, 4}, 0,
       "    Could not improve variable x0 coefficient in row c0: aij=2: d=2 (1)\n", true},
      {"a ranged row", {{0, 0}, {1, 2}, {{{3, 1}, 0, 4}}, {}, {B, C}}, {{3, 1}, 0, 4}, 0, "", false},
      {"an equality row", {{0, 0}, {1, 2}, {{{3, 1}, 4, 4}}, {}, {B, C}}, {{3, 1}, 4, 4}, 0, "", false},
      {"the rest of the row is unbounded",
       {{0, 0}, {1, kInf}, {{{3, 1}, -kInf, 4}}, {}, {B, C}}, {{3, 1}, -kInf, 4}, 0, "", false},
      {"|a| of 1e-6 is not looked at",
       {{0, 0}, {1, 2}, {{{1e-6, 1}, -kInf, 2 + 5e-7}}, {}, {B, C}}, {{1e-6, 1}, -kInf, 2 + 5e-7}, 0, "", false},
      {"a fixed variable",
       {{1, 0}, {1, 2}, {{{3, 1}, -kInf, 4}}, {}, {Z, C}}, {{3, 1}, -kInf, 4}, 0, "", false},
      {"a continuous variable",
       {{0, 0}, {1, 2}, {{{3, 1}, -kInf, 4}}, {}, {C, C}}, {{3, 1}, -kInf, 4}, 0, "", false},
      {"a reduction of 5e-9",
       {{0, 0}, {1, 2}, {{{3, 1}, -kInf, 2 + 5e-9}}, {}, {B, C}}, {{3, 1}, -kInf, 2 + 5e-9}, 0, "", true},
      // With the bound 2.5 itself, x = 2 would lose the points y in (2, 2.5].
      {"a fractional bound counts as the integer below it",
       {{0, 0}, {2.5, 3}, {{{3, 1}, -kInf, 8.5}}, {}, {Z, C}},
       {{0.5, 1}, -kInf, 3.5}, 1, "    Improve variable x0 coefficient in row c0: 3 -> 0.5 (1)\n", false},
  };
  for (const UnitCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    const std::string text = strengthenOnce(zc, c.model);
    const DenseRow row = workingRow(zc, 0);
    EXPECT_EQ(row.coefs, c.expected.coefs);
    EXPECT_EQ(row.lo, c.expected.lo);
    EXPECT_EQ(row.up, c.expected.up);
    EXPECT_EQ(zc->presolveData->coefStrengthenings, c.count);
    if (*c.line != '\0') {
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("Could not improve") != std::string::npos, c.couldNot) << text;
    EXPECT_EQ(text.find("    Improve variable") != std::string::npos, c.count > 0) << text;
  }
}

// max x + y over binary x, 0 <= y <= 2 with 3x + y <= 4 through the whole
// presolve: the presolved Jacobian and side of x + y <= 2, and the summary.
TEST(CoefficientStrengthening, ThePresolvedProblemHoldsTheStrengthenedRow) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  buildModel(zc, Model{{0, 0}, {1, 2}, {{{3, 1}, -kInf, 4}}, {}, {B, C}, false, {1, 1}, 1});
  zc->options.presolve_dbg = 1;
  prepareIntegerModel(zc);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  ASSERT_EQ(zc->pre_n, 2);
  ASSERT_EQ(zc->pre_m, 1);
  EXPECT_EQ(asVector(zc->pre_jac, zc->pre_nnzJ), (V{1, 1}));
  EXPECT_EQ(zc->pre_cUpBnds[0], 2.0);
  EXPECT_NE(out.text().find("  Var coeff strengthening: 1 ("), std::string::npos) << out.text();
}

// Random one-sided rows over three or four variables on small integer boxes
// (some bounds fractional, one variable possibly continuous).
TEST(CoefficientStrengthening, RandomRowsKeepTheirIntegerPointsAndTightenTheirRelaxation) {
  int32_t seed = 20261219;
  auto uniform = [&](double a, double b) { return a + (b - a) * randomUniform(&seed); };
  auto integer = [&](int a, int b) { return a + static_cast<int>(std::floor(randomUniform(&seed) * (b - a + 1))); };
  int strengthened = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const int n = integer(3, 4);
    Model model{V(n), V(n), {}, {}, I(n, Z)};
    DenseRow original{V(n), -kInf, kInf};
    double lowest = 0.0, highest = 0.0;
    for (int j = 0; j < n; ++j) {
      model.lo[j] = integer(-2, 1);
      model.up[j] = model.lo[j] + integer(1, 3) + (integer(0, 4) == 0 ? 0.5 : 0.0);
      if (integer(0, 5) == 0) model.types[j] = C;
      original.coefs[j] = integer(0, 1) == 0 ? integer(-9, 9) : uniform(-9, 9);
      const double a = original.coefs[j];
      lowest += std::min(a * model.lo[j], a * model.up[j]);
      highest += std::max(a * model.lo[j], a * model.up[j]);
    }
    const double side = uniform(lowest, highest);
    (integer(0, 1) == 0 ? original.up : original.lo) = side;
    model.rows = {Row{original.coefs, original.lo, original.up}};
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    strengthenOnce(zc, model);
    const DenseRow row = workingRow(zc, 0);
    if (zc->presolveData->coefStrengthenings > 0) ++strengthened;
    // Continuous variables stay continuous in the box: test their bounds and
    // midpoint with every integer combination of the others.
    V lo = model.lo, up = model.up;
    std::vector<V> continuousValues(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
      if (model.types[j] == C) continuousValues[j] = {model.lo[j], 0.5 * (model.lo[j] + model.up[j]), model.up[j]};
    }
    forEachIntegerPoint(lo, up, [&](const V &point) {
      V x = point;
      std::function<void(int)> fill = [&](int j) {
        if (j == n) {
          EXPECT_EQ(row.holds(x, 1e-7), original.holds(x, 1e-7));
          return;
        }
        if (model.types[j] != C) return fill(j + 1);
        for (double v : continuousValues[j]) {
          x[j] = v;
          fill(j + 1);
        }
      };
      fill(0);
    });
    // The relaxation over the box of the integer values: an integer
    // variable's fractional bound is no bound of its integer points.
    for (int j = 0; j < n; ++j) {
      if (model.types[j] != C) up[j] = std::floor(up[j]);
    }
    for (int k = 0; k < 200; ++k) {
      V x(static_cast<size_t>(n));
      for (int j = 0; j < n; ++j) x[j] = uniform(lo[j], up[j]);
      if (row.holds(x, 0.0)) {
        EXPECT_TRUE(original.holds(x, 1e-7));
      }
    }
  }
  EXPECT_GT(strengthened, 30);  // the draws must exercise the technique
}

double objectiveAt(const V &c, const V &x) {
  double s = 0.0;
  for (size_t j = 0; j < x.size(); ++j) s += c[j] * x[j];
  return s;
}

// max 3 x0 + 2 x1 + 2 x2 + x3, x0 binary, x1, x2 in 0..2, x3 in 0..3, over
// 5 x0 + x1 + x2 <= 6, -6 x0 + x3 <= 1 and x1 + x3 >= 1: every integer point
// of the presolved problem (with the eliminated variables at their values)
// is one of the model, and both have the optimum 9, found by enumeration.
TEST(CoefficientStrengthening, TinyIntegerModelKeepsItsOptimumByEnumeration) {
  const V obj{3, 2, 2, 1};
  const Model model{{0, 0, 0, 0},
                    {1, 2, 2, 3},
                    {{{5, 1, 1, 0}, -kInf, 6}, {{-6, 0, 0, 1}, -kInf, 1}, {{0, 1, 0, 1}, 1, kInf}},
                    {},
                    {B, Z, Z, Z},
                    false,
                    obj,
                    1};
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  buildModel(zc, model);
  zc->options.presolve_dbg = 1;
  prepareIntegerModel(zc);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  EXPECT_NE(out.text().find("  Var coeff strengthening: 2 ("), std::string::npos) << out.text();
  const std::vector<DenseRow> rows = presolvedRows(zc);
  auto presolvedFeasible = [&](const V &x) {
    for (int j = 0; j < 4; ++j) {
      if (zc->app_xPresolveRemoved[j] != 0 && x[j] != zc->app_xLoPresolve[j]) return false;
      if (zc->app_xPresolveRemoved[j] == 0 && zc->pre_n > 0) {
        const int32_t k = zc->app_xPresolveMap[j];
        if (x[j] < zc->pre_xLoBnds[k] || x[j] > zc->pre_xUpBnds[k]) return false;
      }
    }
    for (int i = 0; i < 3; ++i) {
      if (zc->app_cPresolveRemoved[i] == 0 && !rows[i].holds(x)) return false;
    }
    return true;
  };
  double best = -kInf, presolvedBest = -kInf;
  forEachIntegerPoint(model.lo, model.up, [&](const V &x) {
    bool feasible = true;
    for (const Row &r : model.rows) feasible = feasible && DenseRow{r.coefs, r.lo, r.up}.holds(x);
    if (feasible) best = std::max(best, objectiveAt(obj, x));
    if (presolvedFeasible(x)) {
      EXPECT_TRUE(feasible) << x[0] << " " << x[1] << " " << x[2] << " " << x[3];
      presolvedBest = std::max(presolvedBest, objectiveAt(obj, x));
    }
  });
  EXPECT_EQ(best, 9.0);
  EXPECT_EQ(presolvedBest, 9.0);
  // The rows themselves: each strengthened row admits the integer points of
  // its original.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    ASSERT_EQ(zc->app_cPresolveRemoved[i], 0);
    const DenseRow original{model.rows[i].coefs, model.rows[i].lo, model.rows[i].up};
    EXPECT_NE(rows[i].coefs, original.coefs);
    forEachIntegerPoint(model.lo, model.up,
                        [&](const V &x) { EXPECT_EQ(rows[i].holds(x), original.holds(x)); });
  }
}

const std::string kMiplibDir = std::string(ZV_TEST_DATA_DIR) + "/miplib3";

// p0033 (16 rows, 33 binaries, optimum 3089) and an optimal point of it.
void loadP0033(ZV_context *zc, const zvtest::ScratchDir &dir) {
  const std::string path = dir.path("p0033.mps");
  ASSERT_TRUE(zvtest::gunzipFile(kMiplibDir + "/p0033.mps.gz", path));
  ASSERT_EQ(ZV_load_mps_file(zc, path.c_str()), 0);
}
const V kP0033Optimum{1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                      0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0};

// The presolve strengthens 12 coefficients of p0033. The presolved problem,
// evaluated at the optimum, has the objective 3089 and satisfies every row;
// every changed row admits the same 0/1 points of the tight box as before
// and no fractional point that the original row excludes.
TEST(CoefficientStrengthening, P0033KeepsItsOptimumAndTheIntegerPointsOfItsRows) {
  zvtest::ScratchDir dir;
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(loadP0033(zc, dir));
  zc->options.scale = ZV_SCALE_NEVER;
  zc->options.presolve_dbg = 1;
  prepareIntegerModel(zc);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  EXPECT_NE(out.text().find("  Var coeff strengthening: 12 ("), std::string::npos) << out.text();

  setValues(zc->app_x, kP0033Optimum);
  const EvalArraySet arrays = getEvalArrays(zc);
  ASSERT_EQ(evalCode(evalFCGA(zc, arrays, nullptr, 0, 1, 1, 0)), 0);
  EXPECT_NEAR(zc->pre_f, 3089.0, kTol);
  for (int32_t r = 0; r < zc->pre_m; ++r) {
    EXPECT_GE(zc->pre_c[r], zc->pre_cLoBnds[r] - kTol) << "row " << r;
    EXPECT_LE(zc->pre_c[r], zc->pre_cUpBnds[r] + kTol) << "row " << r;
  }

  std::vector<DenseRow> before = modelRows(zc), after = presolvedRows(zc);
  const int n = zc->app_n;
  const V lo = asVector(zc->app_xLoTight, n), up = asVector(zc->app_xUpTight, n);
  int32_t seed = 33;
  int changed = 0;
  for (int i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    for (int j = 0; j < n; ++j) {
      if (zc->app_xPresolveRemoved[j] != 0) before[i].coefs[j] = 0.0;  // fixed at 0
    }
    if (after[i].coefs == before[i].coefs) continue;
    SCOPED_TRACE(testing::Message() << "row " << i);
    ++changed;
    std::vector<int> support;
    for (int j = 0; j < n; ++j) {
      if (before[i].coefs[j] != 0.0 && lo[j] < up[j]) support.push_back(j);
    }
    ASSERT_LE(support.size(), 20u);
    V x = lo;
    for (uint32_t mask = 0; mask < (1u << support.size()); ++mask) {
      for (size_t t = 0; t < support.size(); ++t) x[support[t]] = (mask >> t & 1u) != 0 ? up[support[t]] : lo[support[t]];
      EXPECT_EQ(after[i].holds(x), before[i].holds(x));
    }
    for (int k = 0; k < 2000; ++k) {
      for (int j : support) x[j] = lo[j] + (up[j] - lo[j]) * randomUniform(&seed);
      if (after[i].holds(x, 0.0)) {
        EXPECT_TRUE(before[i].holds(x, 1e-7));
      }
    }
  }
  EXPECT_EQ(changed, 5);
}

}  // namespace
}  // namespace presolvetest

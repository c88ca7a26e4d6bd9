// Complementarity pairs through the interior-point method: small models
// whose locally optimal points are known, solved by the direct algorithm
// without presolve; the run must end at one of them with the pair products
// at zero and report a locally optimal solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/interior_outcome.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;
using Pair = std::pair<int, int>;
using zvtest::kNotAvailable;

const double kInf = DBL_MAX;
constexpr double kPointTol = 1e-5;
constexpr double kProductTol = 1e-6;
constexpr double kObjTol = 1e-6;

struct CompCase {
  const char *name;
  V xLo, xUp, x0;         // bounds and start (empty: the default start)
  V linear, diagonal;     // objective: linear terms, diagonal quadratic terms
  double constant;        // objective constant
  std::vector<V> rows;    // dense linear rows
  V cLo, cUp;             // their bounds
  std::vector<Pair> pairs;
  std::vector<V> optima;  // the locally optimal points the run may end at
  double f;               // objective value at each of them
  std::vector<std::pair<const char *, int>> params = {};  // options besides presolve and algorithm
};
void PrintTo(const CompCase &c, std::ostream *os) { *os << c.name; }

void build(ZV_context *zc, const CompCase &c) {
  zvtest::variables(zc, c.xLo, c.xUp, c.x0);
  const int n = static_cast<int>(c.xLo.size());
  for (int j = 0; j < n; ++j) {
    if (c.linear[j] != 0.0) {
      ASSERT_EQ(ZV_add_obj_linear_term(zc, j, c.linear[j]), 0);
    }
    if (c.diagonal[j] != 0.0) {
      ASSERT_EQ(ZV_add_obj_quadratic_term(zc, j, j, c.diagonal[j]), 0);
    }
  }
  ASSERT_EQ(ZV_add_obj_constant(zc, c.constant), 0);
  if (!c.rows.empty()) {
    ASSERT_EQ(ZV_add_cons(zc, static_cast<int>(c.rows.size()), nullptr), 0);
    ASSERT_EQ(ZV_set_con_lobnds_all(zc, c.cLo.data()), 0);
    ASSERT_EQ(ZV_set_con_upbnds_all(zc, c.cUp.data()), 0);
  }
  for (size_t i = 0; i < c.rows.size(); ++i) {
    for (int j = 0; j < n; ++j) {
      if (c.rows[i][j] != 0.0) {
        ASSERT_EQ(ZV_add_con_linear_term(zc, static_cast<int>(i), j, c.rows[i][j]), 0);
      }
    }
  }
  for (const Pair &p : c.pairs) ASSERT_EQ(ZV_add_compcon(zc, ZV_CCTYPE_VAR, p.first, p.second, nullptr), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "presolve", 0), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "nlp_algorithm", ZV_ALG_BAR_DIRECT), 0);
  for (const auto &[name, value] : c.params) ASSERT_EQ(ZV_set_int_param_by_name(zc, name, value), 0);
}

// Index of the known optimum nearest to x.
size_t nearestOptimum(const CompCase &c, const V &x) {
  size_t best = 0;
  double bestDist = INFINITY;
  for (size_t k = 0; k < c.optima.size(); ++k) {
    double d = 0.0;
    for (size_t j = 0; j < x.size(); ++j) d = std::max(d, std::fabs(x[j] - c.optima[k][j]));
    if (d < bestDist) bestDist = d, best = k;
  }
  return best;
}

class CompConsSolve : public ::testing::TestWithParam<CompCase> {};

TEST_P(CompConsSolve, EndsAtALocallyOptimalComplementaryPoint) {
  const CompCase &c = GetParam();
  zvtest::ContextFixture zc;
  build(zc.get(), c);
  const int n = static_cast<int>(c.xLo.size());
  const zvtest::SolveOutcome out = zvtest::solveAndCollect(zc.get(), n, static_cast<int>(c.rows.size()));
  if (out.rc == kNotAvailable) GTEST_SKIP() << "the run fell back to the CG step, which is not available yet";
  ASSERT_EQ(out.rc, 0) << out.log;
  EXPECT_NE(out.log.find("EXIT: Locally optimal solution found."), std::string::npos) << out.log;
  EXPECT_NEAR(out.f, c.f, kObjTol) << out.log;
  for (const Pair &p : c.pairs) {
    EXPECT_GE(out.x[p.first], -kProductTol);
    EXPECT_GE(out.x[p.second], -kProductTol);
    EXPECT_LE(std::fabs(out.x[p.first] * out.x[p.second]), kProductTol) << p.first << " " << p.second;
  }
  const V &opt = c.optima[nearestOptimum(c, out.x)];
  for (int j = 0; j < n; ++j) EXPECT_NEAR(out.x[j], opt[j], kPointTol) << "x" << j;
}

// min (x0 - 1)^2 + (x1 - 1)^2 = x0^2 + x1^2 - 2 x0 - 2 x1 + 2 over x >= 0.
CompCase twoSquares(const char *name, V x0) {
  return {name, {0, 0}, {kInf, kInf}, std::move(x0), {-2, -2}, {1, 1}, 2.0, {}, {}, {}, {{0, 1}},
          {{1, 0}, {0, 1}}, 1.0};
}

// The pair's coupling makes the Hessian indefinite once the penalty
// exceeds 2; the default two refactorisations cannot shift that far and the
// run moves to the CG step. Enough refactorisations keep it on direct steps.
CompCase twoSquaresManyShifts() {
  CompCase c = twoSquares("DefaultStartManyShifts", {});
  c.params = {{"bar_maxrefactor", 20}};
  return c;
}

// A row and a variable: s = x0 + x1 - 1 >= 0 complementary to x1,
// min (x0 + 1)^2 + (x1 - 2)^2. The branch s = 0 gives (0, 1), f = 2, with
// the bound of x0 strongly active; the branch x1 = 0 gives (1, 0), f = 8,
// where s = 0 as well and the objective still falls along s = 0: (0, 1) is
// the only local optimum.
CompCase rowAndVariable() {
  return {"RowAndVariable", {0, 0, 0}, {kInf, kInf, kInf}, {}, {2, -4, 0}, {1, 1, 0}, 5.0, {{1, 1, -1}}, {1}, {1},
          {{2, 1}}, {{0, 1, 0}}, 2.0};
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CompConsSolve,
    ::testing::Values(twoSquares("DefaultStart", {}), twoSquaresManyShifts(),
                      twoSquares("SymmetricStart", {0.5, 0.5}), twoSquares("StartNearOneBranch", {0.9, 0.2}),
                      rowAndVariable()),
    [](const ::testing::TestParamInfo<CompCase> &info) { return std::string(info.param.name); });

}  // namespace

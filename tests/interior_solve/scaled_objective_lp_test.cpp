// An LP whose two expensive variables (cost 1e7) make the solver scale the
// objective down by about 1e-5: min x1 + x2 + 1e7 y + 1e7 z subject to
// 2 x1 + 3 x2 + y + z >= 4.5 and box bounds. The cheap variables' costs are
// then tiny in the scaled problem; a success must still be the optimum of
// the problem as posed, with x inside its bounds and multipliers that
// satisfy the first-order conditions in the problem's own units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zorvan.h"

namespace {

constexpr int kVars = 4;
constexpr double kRhs = 4.5;
constexpr double kRow[kVars] = {2, 3, 1, 1};
constexpr double kCost[kVars] = {1, 1, 1e7, 1e7};
constexpr double kUpper[kVars] = {3, 3, 5, 0.25};
constexpr double kPointTol = 1e-5;
constexpr double kObjRelTol = 1e-6;
constexpr double kStationarityTol = 1e-3;
constexpr double kComplementarityTol = 1e-3;

struct Case {
  double x1Lower;      // lower bound of x1; the other lower bounds are 0
  double optimum;      // known optimal value
  double x[kVars];     // known optimal point
};

// x1 = 0 with x2 = 1.5; x1 pinned at 1 with x2 = 5/6; x1 at 2.9 alone
// covers the row (which goes inactive).
const Case kCases[] = {
    {0.0, 1.5, {0.0, 1.5, 0.0, 0.0}},
    {1.0, 1.0 + 2.5 / 3.0, {1.0, 2.5 / 3.0, 0.0, 0.0}},
    {2.9, 2.9, {2.9, 0.0, 0.0, 0.0}},
};

struct Result {
  int rc = 0;
  double f = 0.0;
  std::vector<double> x = std::vector<double>(kVars), c = std::vector<double>(1);
  std::vector<double> conDual = std::vector<double>(1), varDual = std::vector<double>(kVars);
  double optError = 0.0;
};

Result solve(const Case &k, int presolve) {
  ZV_context *zc = nullptr;
  EXPECT_EQ(ZV_new(&zc), 0);
  const double lo[kVars] = {k.x1Lower, 0, 0, 0};
  const int idx[kVars] = {0, 1, 2, 3};
  ZV_add_vars(zc, kVars, nullptr);
  ZV_set_var_lobnds_all(zc, lo);
  ZV_set_var_upbnds_all(zc, kUpper);
  ZV_add_cons(zc, 1, nullptr);
  ZV_set_con_lobnd(zc, 0, kRhs);
  for (int j = 0; j < kVars; ++j) ZV_add_con_linear_term(zc, 0, j, kRow[j]);
  ZV_add_obj_linear_struct(zc, kVars, idx, kCost);
  ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0);
  ZV_set_int_param(zc, ZV_PARAM_PRESOLVE, presolve);
  Result r;
  r.rc = ZV_solve(zc);
  ZV_get_obj_value(zc, &r.f);
  ZV_get_var_primal_values_all(zc, r.x.data());
  ZV_get_con_values_all(zc, r.c.data());
  ZV_get_con_dual_values_all(zc, r.conDual.data());
  ZV_get_var_dual_values_all(zc, r.varDual.data());
  ZV_get_abs_opt_error(zc, &r.optError);
  ZV_free(&zc);
  return r;
}

TEST(InteriorScaledObjective, LpWithExpensiveVariablesReachesTheUnscaledOptimum) {
  for (const Case &k : kCases) {
    for (int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "x1 >= " << k.x1Lower << ", presolve " << presolve);
      const Result r = solve(k, presolve);
      ASSERT_EQ(r.rc, 0);
      EXPECT_NEAR(r.f, k.optimum, kObjRelTol * std::max(1.0, std::fabs(k.optimum)));
      const double lo[kVars] = {k.x1Lower, 0, 0, 0};
      for (int j = 0; j < kVars; ++j) {
        EXPECT_NEAR(r.x[j], k.x[j], kPointTol) << "x[" << j << "]";
        EXPECT_GE(r.x[j], lo[j]) << "x[" << j << "] below its bound";
        EXPECT_LE(r.x[j], kUpper[j]) << "x[" << j << "] above its bound";
      }
      // grad f + lambda_c * a + lambda_x = 0; a lower-bound multiplier is
      // <= 0, and each multiplier vanishes away from its bound.
      const double lc = r.conDual[0];
      EXPECT_LE(lc, kStationarityTol);
      EXPECT_LE(std::fabs(lc) * std::fabs(r.c[0] - kRhs), kComplementarityTol);
      for (int j = 0; j < kVars; ++j) {
        const double residual = kCost[j] + lc * kRow[j] + r.varDual[j];
        EXPECT_LE(std::fabs(residual), kStationarityTol * std::max(1.0, kCost[j])) << "stationarity of x[" << j << "]";
        const double gapLo = r.x[j] - lo[j], gapUp = kUpper[j] - r.x[j];
        const double gap = r.varDual[j] <= 0 ? gapLo : gapUp;
        EXPECT_LE(std::fabs(r.varDual[j]) * gap, kComplementarityTol) << "complementarity of x[" << j << "]";
      }
      EXPECT_LE(r.optError, kStationarityTol);
    }
  }
}

}  // namespace

// Badly scaled LPs through the C interface with every scale_vars value and
// presolve off and on: a success must satisfy the first-order conditions in
// the host's units (the row, objective and variable factors the run works
// with undone), with the known optimum and multipliers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "zorvan.h"

namespace {

constexpr double kInf = 1e30;
constexpr double kRelTol = 1e-5;

// min cost x subject to one row lo <= a x, with box bounds.
struct ScaledLp {
  const char *name;
  std::vector<double> cost, a, xLo, xUp;
  double rowLo;
  // Known optimum, its point and multipliers (row, then bounds).
  double f;
  std::vector<double> x;
  double rowDual;
  std::vector<double> varDual;
};

const ScaledLp kModels[] = {
    // The row's coefficients and side are 1e7 and its slack 5e10 at the
    // optimum; x1 sits at 5000, far from the origin.
    {"large row, far bound", {1, 2}, {1e7, 1e7}, {0, 5000}, {10, 6000}, 1e7, 10000, {0, 5000}, 0.0, {-1, -2}},
    // An active row with coefficients 1e-3: its multiplier is -2e5.
    {"small active row", {300, 200, 1}, {1e-3, 1e-3, 0}, {0, 0, 2000}, {10, 10, 4000}, 1e-3, 2200, {0, 1, 2000},
     -2e5, {-100, 0, -1}},
};

struct Solved {
  int rc = 0;
  double f = 0.0, optErr = 0.0;
  std::vector<double> x, rowDual = std::vector<double>(1), varDual, c = std::vector<double>(1);
};

Solved solve(const ScaledLp &p, int scaleVars, int presolve) {
  const int n = static_cast<int>(p.cost.size());
  std::vector<int> rows(n, 0), cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  ZV_context *zc = nullptr;
  EXPECT_EQ(ZV_new(&zc), 0);
  EXPECT_EQ(ZV_load_lp(zc, n, p.cost.data(), p.xLo.data(), p.xUp.data(), 1, &p.rowLo, &kInf, n, rows.data(),
                       cols.data(), p.a.data()),
            0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0), 0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_PRESOLVE, presolve), 0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_SCALE_VARS, scaleVars), 0);
  Solved s;
  s.x.resize(n);
  s.varDual.resize(n);
  s.rc = ZV_solve(zc);
  ZV_get_obj_value(zc, &s.f);
  ZV_get_var_primal_values_all(zc, s.x.data());
  ZV_get_con_values_all(zc, s.c.data());
  ZV_get_con_dual_values_all(zc, s.rowDual.data());
  ZV_get_var_dual_values_all(zc, s.varDual.data());
  ZV_get_abs_opt_error(zc, &s.optErr);
  ZV_free(&zc);
  return s;
}

TEST(InteriorHostUnits, BadlyScaledLpsStopOnlyWhereTheFirstOrderConditionsHold) {
  for (const ScaledLp &p : kModels) {
    for (int scaleVars : {ZV_SCALE_VARS_NONE, ZV_SCALE_VARS_BNDS}) {
      for (int presolve : {ZV_PRESOLVE_NO, ZV_PRESOLVE_YES}) {
        SCOPED_TRACE(std::string(p.name) + ", scale_vars " + std::to_string(scaleVars) + ", presolve " +
                     std::to_string(presolve));
        const Solved s = solve(p, scaleVars, presolve);
        ASSERT_EQ(s.rc, 0);
        const double costScale = *std::max_element(p.cost.begin(), p.cost.end());
        const double tol = kRelTol * costScale;
        EXPECT_NEAR(s.f, p.f, kRelTol * p.f);
        EXPECT_LE(s.optErr, tol);
        // Stationarity and complementarity in the host's units; the
        // complementarity is the product of multiplier and slack.
        const double rowTerm = std::fabs(s.rowDual[0]) * (s.c[0] - p.rowLo);
        EXPECT_LE(rowTerm, tol) << "row multiplier " << s.rowDual[0] << " at slack " << s.c[0] - p.rowLo;
        EXPECT_NEAR(s.rowDual[0], p.rowDual, kRelTol * std::max(1.0, std::fabs(p.rowDual)));
        for (size_t j = 0; j < p.x.size(); ++j) {
          SCOPED_TRACE("x" + std::to_string(j));
          EXPECT_NEAR(s.x[j], p.x[j], kRelTol * std::max(1.0, p.x[j]));
          EXPECT_NEAR(s.varDual[j], p.varDual[j], tol);
          EXPECT_NEAR(p.cost[j] + s.rowDual[0] * p.a[j] + s.varDual[j], 0.0, tol);
          const double gap = s.varDual[j] <= 0 ? s.x[j] - p.xLo[j] : p.xUp[j] - s.x[j];
          EXPECT_LE(std::fabs(s.varDual[j]) * gap, tol);
        }
      }
    }
  }
}

}  // namespace

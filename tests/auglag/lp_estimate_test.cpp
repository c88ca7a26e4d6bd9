// The LP multiplier estimate on the presolved arrays of a small model: the
// signs the bound sides allow, the side a point between two bounds takes and
// the clone's LP solved for real.
#include <cmath>
#include <vector>

#include "auglag/auglag_lp_estimate.h"
#include "auglag_fixture.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

namespace altest {
namespace {

constexpr double kInf = 1e30;
constexpr int kBarrier = 3;  // the simplex methods need the active-set slot

struct EstimateCase {
  const char *what;
  double rowLo, rowUp;        // bounds of the row x0 + x1
  double varLo, varUp;        // bounds of both variables
  std::vector<double> x;      // the point
  std::vector<double> grad;   // objective gradient at it
  std::vector<double> expect; // lambda, z0, z1
};

// A host objective with the row x0 + x1 in [-1, 1]; the probe rewrites the
// presolved bounds, values and derivatives to those of the case.
std::vector<double> estimate(const EstimateCase &c) {
  zvtest::ContextFixture local;
  zvtest::OutputCapture captured(local.get());
  EXPECT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
  EXPECT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  CallbackHost host;
  host.model = {{0.0, 0.0}, -1.0, 1.0};
  buildCallbackModel(local.get(), &host);
  std::vector<double> lambda;
  int rc = 99;
  InsideSolve inside([&](ZV_context *z) {
    const double range = z->options.bndrange;
    auto kindOf = [range](double lo, double up) {
      if (lo > -range && up < range) return lo == up ? BOUND_EQUAL : BOUND_RANGE;
      if (lo > -range) return BOUND_LOWER;
      return up < range ? BOUND_UPPER : BOUND_FREE;
    };
    // The presolved form splits the ranged row in two: the second is freed.
    const int m = z->pre_m;
    for (int i = 1; i < m; ++i) {
      z->pre_cLoBnds[i] = -kInf;
      z->pre_cUpBnds[i] = kInf;
      z->conType[i] = BOUND_FREE;
    }
    z->pre_cLoBnds[0] = c.rowLo;
    z->pre_cUpBnds[0] = c.rowUp;
    z->conType[0] = kindOf(c.rowLo, c.rowUp);
    for (int j = 0; j < 2; ++j) {
      z->pre_xLoBnds[j] = c.varLo;
      z->pre_xUpBnds[j] = c.varUp;
      z->pre_xBoundKind[j] = kindOf(c.varLo, c.varUp);
      z->pre_objGrad[j] = c.grad[j];
    }
    for (int64_t k = 0; k < z->pre_nnzJ; ++k) z->pre_jac[k] = 1.0;
    for (int i = 0; i < m; ++i) z->pre_c[i] = c.x[0] + c.x[1];
    std::vector<double> all(static_cast<size_t>(m + 2), 99.0);
    rc = lpMultiplierEstimate(z, c.x.data(), all.data(), kBarrier, 1000);
    for (int i = 1; i < m; ++i) EXPECT_NEAR(all[i], 0.0, 1e-8) << "a free row's multiplier";
    lambda = {all[0], all[m], all[m + 1]};
    z->returnCode = 0;
  });
  ZV_solve(local.get());
  EXPECT_EQ(rc, 0) << captured.text();
  return lambda;
}

TEST(LpMultiplierEstimate, SignsAndSides) {
  const EstimateCase cases[] = {
      {"equality: free multiplier", 1.0, 1.0, -kInf, kInf, {0.5, 0.5}, {1.0, 1.0}, {-1.0, 0.0, 0.0}},
      {"lower row, right sign", 1.0, kInf, -kInf, kInf, {0.5, 0.5}, {1.0, 1.0}, {-1.0, 0.0, 0.0}},
      {"lower row, wrong sign", 1.0, kInf, -kInf, kInf, {0.5, 0.5}, {-1.0, -1.0}, {0.0, 0.0, 0.0}},
      {"upper row, right sign", -kInf, 1.0, -kInf, kInf, {0.5, 0.5}, {-1.0, -1.0}, {1.0, 0.0, 0.0}},
      {"ranged row halfway: upper side", 0.0, 2.0, -kInf, kInf, {0.5, 0.5}, {-1.0, -1.0}, {1.0, 0.0, 0.0}},
      {"variables halfway: lower side", -kInf, kInf, 0.0, 1.0, {0.5, 0.5}, {1.0, -1.0}, {0.0, -1.0, 0.0}},
      {"nothing finite: all fixed at 0", -kInf, kInf, -kInf, kInf, {0.5, 0.5}, {1.0, -1.0}, {0.0, 0.0, 0.0}},
  };
  for (const EstimateCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> lambda = estimate(c);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(lambda[k], c.expect[k], 1e-5) << k;  // an interior-point LP solve
  }
}

}  // namespace
}  // namespace altest

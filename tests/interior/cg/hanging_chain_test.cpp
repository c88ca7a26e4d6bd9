// A hanging chain with inextensible links through the C interface: N points
// of mass 1/N between (0, 0) and (1, 0), links of length 1.5 / (N + 1), the
// potential energy as the objective and one convex quadratic inequality per
// link. From the straight chain the direct step of the interior point is
// rejected on the way and its CG steps take over (normal steps whose Newton
// step is taken whole, with the cut Cauchy step as fallback); the solve
// still ends at the taut equilibrium.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/interior_outcome.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kSpan = 1.0;
constexpr double kLength = 1.5;
constexpr int kBisectionSteps = 200;
constexpr int kPoints = 1000;
constexpr double kFeasTol = 1e-6;

struct Chain {
  int points;
  double link, mass;
  // Link k joins point k - 1 and point k; points -1 and N are the ends.
  void difference(const double *x, int k, double &dx, double &dy) const {
    const double xa = k > 0 ? x[2 * k - 2] : 0.0, ya = k > 0 ? x[2 * k - 1] : 0.0;
    const double xb = k < points ? x[2 * k] : kSpan, yb = k < points ? x[2 * k + 1] : 0.0;
    dx = xb - xa;
    dy = yb - ya;
  }
  double vertical(int k) const { return mass * (k - 0.5 * points); }
  double span(double h) const {
    double s = 0.0;
    for (int k = 0; k <= points; ++k) s += link * h / std::hypot(h, vertical(k));
    return s;
  }
  // The optimum: every link tight, the same horizontal tension h in each.
  double tautEnergy() const {
    double lo = 0.0, hi = 1.0;
    while (span(hi) < kSpan) hi *= 2.0;
    for (int it = 0; it < kBisectionSteps; ++it) {
      const double mid = 0.5 * (lo + hi);
      (span(mid) < kSpan ? lo : hi) = mid;
    }
    const double h = 0.5 * (lo + hi);
    double y = 0.0, f = 0.0;
    for (int k = 0; k < points; ++k) {
      y += link * vertical(k) / std::hypot(h, vertical(k));
      f += mass * y;
    }
    return f;
  }
};

const Chain &chainOf(void *user) { return *static_cast<const Chain *>(user); }

int chainFc(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const Chain &c = chainOf(user);
  double f = 0.0;
  for (int i = 0; i < c.points; ++i) f += req->x[2 * i + 1];
  *res->obj = c.mass * f;
  for (int k = 0; k <= c.points; ++k) {
    double dx, dy;
    c.difference(req->x, k, dx, dy);
    res->c[k] = (dx * dx + dy * dy) / (c.link * c.link);
  }
  return 0;
}

int chainGa(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const Chain &c = chainOf(user);
  for (int i = 0; i < c.points; ++i) {
    res->objGrad[2 * i] = 0.0;
    res->objGrad[2 * i + 1] = c.mass;
  }
  const double scale = 2.0 / (c.link * c.link);
  double *v = res->jac;
  for (int k = 0; k <= c.points; ++k) {
    double dx, dy;
    c.difference(req->x, k, dx, dy);
    if (k > 0) {
      *v++ = -scale * dx;
      *v++ = -scale * dy;
    }
    if (k < c.points) {
      *v++ = scale * dx;
      *v++ = scale * dy;
    }
  }
  return 0;
}

// Link k adds 2 lambda_k / l^2 times [1 -1; -1 1] in x and in y.
int chainH(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const Chain &c = chainOf(user);
  const double scale = 2.0 / (c.link * c.link);
  const double *lambda = req->lambda;
  const int n = 2 * c.points;
  for (int i = 0; i < c.points; ++i) res->hess[2 * i] = res->hess[2 * i + 1] = scale * (lambda[i] + lambda[i + 1]);
  for (int i = 0; i + 1 < c.points; ++i) res->hess[n + 2 * i] = res->hess[n + 2 * i + 1] = -scale * lambda[i + 1];
  return 0;
}

// Builds the chain model for `chain` (which must outlive the solve).
void buildChain(ZV_context *zc, Chain &chain) {
  const int n = 2 * chain.points, m = chain.points + 1;
  std::vector<double> x0(n, 0.0);
  for (int i = 0; i < chain.points; ++i) x0[2 * i] = kSpan * (i + 1) / (chain.points + 1);
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, x0.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>(m, 1.0).data()), 0);
  std::vector<int> cons(m), jacRows, jacCols, hessRows, hessCols;
  for (int k = 0; k < m; ++k) {
    cons[k] = k;
    if (k > 0) {
      jacRows.insert(jacRows.end(), {k, k});
      jacCols.insert(jacCols.end(), {2 * k - 2, 2 * k - 1});
    }
    if (k < chain.points) {
      jacRows.insert(jacRows.end(), {k, k});
      jacCols.insert(jacCols.end(), {2 * k, 2 * k + 1});
    }
  }
  for (int j = 0; j < n; ++j) {
    hessRows.push_back(j);
    hessCols.push_back(j);
  }
  for (int i = 0; i + 1 < chain.points; ++i) {
    hessRows.insert(hessRows.end(), {2 * i, 2 * i + 1});
    hessCols.insert(hessCols.end(), {2 * i + 2, 2 * i + 3});
  }
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, m, cons.data(), chainFc, &cb), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, &chain), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, static_cast<int64_t>(jacRows.size()), jacRows.data(),
                           jacCols.data(), chainGa),
            0);
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, static_cast<int64_t>(hessRows.size()), hessRows.data(), hessCols.data(), chainH),
            0);
}

TEST(HangingChain, CgStepsOfTheDirectAlgorithmReachTheTautEquilibrium) {
  Chain chain{kPoints, kLength / (kPoints + 1), 1.0 / kPoints};
  zvtest::ContextFixture zc;
  buildChain(zc.get(), chain);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NUMTHREADS, 1), 0);
  const zvtest::SolveOutcome out = zvtest::solveAndCollect(zc.get(), 2 * kPoints, kPoints + 1);
  int cgIters = 0;
  ASSERT_EQ(ZV_get_number_cg_iters(zc.get(), &cgIters), 0);
  EXPECT_GT(cgIters, 0) << out.log;
  zvtest::expectOptimum(out, {{}, chain.tautEnergy(), {}});
  EXPECT_LE(out.absFeas, kFeasTol);
}

}  // namespace

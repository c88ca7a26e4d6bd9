// Projected CG on small quadratic models with known minimisers: the exits of
// the run, the projection back ends and the preconditioned barrier mode.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "aug_solvers.h"
#include "linalg/timers.h"
#include "linsys/projected_cg.h"
#include "linsys_fixtures.h"
#include "support/test_support.h"
#include "zorvan_params.h"

namespace {

using linsys_test::DenseConstraints;

// A dense symmetric Hessian behind the product callback; fails on request.
struct DenseHessian {
  int n;
  std::vector<double> h;
  int failAt = 0;  // the product number that fails (0 never)
  int calls = 0;
  static int apply(void *self, const double *d, double *hd) {
    auto *me = static_cast<DenseHessian *>(self);
    if (++me->calls == me->failAt) return 1;
    for (int i = 0; i < me->n; ++i) {
      hd[i] = 0.0;
      for (int j = 0; j < me->n; ++j) hd[i] += me->h[i * me->n + j] * d[j];
    }
    return 0;
  }
};

// Work vectors and outputs of one run.
struct CgRun {
  std::vector<double> x, x1, y, r, g, d, hd, t, u, dg, tmp, ag, zero, dy;
  int32_t status = 0, iterations = 0, ill = 0;
  double stopTol = 0.0;
  CgRunState state{};
  int result = 0;
  CgRun(int n, int m)
      : x(n), x1(n), y(m), r(n), g(n), d(n), hd(n), t(n), u(n), dg(n), tmp(n), ag(m), zero(m),
        dy(m) {}
  CgWork work() {
    return CgWork{r.data(), g.data(), d.data(), hd.data(), t.data(), u.data(),
                  dg.data(), tmp.data(), ag.data(), zero.data(), dy.data()};
  }
};

double norm(const std::vector<double> &v) {
  double s = 0.0;
  for (double e : v) s += e * e;
  return std::sqrt(s);
}

std::vector<double> diagonal(std::vector<double> d) {
  const size_t n = d.size();
  std::vector<double> h(n * n, 0.0);
  for (size_t i = 0; i < n; ++i) h[i * n + i] = d[i];
  return h;
}

class ProjectedCgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zc->resolvedAlgorithm = ZV_ALG_BAR_CG;
    zc->options.cg_maxit = 0;
    timerStart(zc->timers, 0);  // the solve's wall clock
  }
  CgProblem problem(DenseHessian &h, const DenseConstraints *a) {
    CgProblem p{};
    p.barrierClass = 1;
    p.n = h.n;
    p.m = a ? a->m : 0;
    if (a) {
      p.nnz = static_cast<int64_t>(a->values.size());
      p.values = a->values.data();
      p.rows = a->rows.data();
      p.cols = a->cols.data();
      p.rowNorm = a->rowNorm.data();
    }
    p.hessian = CgHessianProduct{&DenseHessian::apply, &h};
    p.pivotTol = 0.01;
    return p;
  }
  CgRun solve(const CgProblem &p, double deltaSq, const std::vector<double> &c,
            CgBarrierFlags flags = {}, std::vector<double> y0 = {}) {
    CgRun run(p.n, p.m);
    y0.resize(p.m, 0.0);
    run.result = projectedCg(zc.get(), p, flags, deltaSq, c.data(), y0.data(), run.x.data(),
                             run.x1.data(), &run.status, &run.stopTol, &run.iterations,
                             run.y.data(), &run.ill, &run.state, run.work());
    return run;
  }
  zvtest::ContextFixture zc;
};

}  // namespace

// The exits without constraints.
TEST_F(ProjectedCgTest, ExitsWithoutConstraints) {
  const std::vector<double> spd = diagonal({1.0, 2.0, 4.0, 8.0});
  const std::vector<double> c = {1.0, -1.0, 2.0, 0.5};
  struct Case {
    const char *name;
    std::vector<double> h, c;
    double deltaSq;
    int32_t maxit;
    int32_t status;
    double xNorm;  // < 0: not checked
  } cases[] = {
      {"zero model gradient", spd, {0, 0, 0, 0}, 100.0, 0, CG_STATUS_ZERO, 0.0},
      {"zero curvature", diagonal({0, 0, 0, 0}), c, 4.0, 0, CG_STATUS_NEG_CURV, 2.0},
      {"negative curvature", diagonal({-1, 2, 3, 4}), {1, 0, 0, 0}, 9.0, 0, CG_STATUS_NEG_CURV,
       3.0},
      {"zero radius", spd, c, 0.0, 0, CG_STATUS_TRUST_REGION, 0.0},
      {"small radius", spd, c, 0.25, 0, CG_STATUS_TRUST_REGION, 0.5},
      {"one iteration allowed", spd, c, 100.0, 1, CG_STATUS_MAX_ITER, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    zc->options.cg_maxit = k.maxit;
    DenseHessian h{4, k.h};
    const CgRun run = solve(problem(h, nullptr), k.deltaSq, k.c);
    EXPECT_EQ(0, run.result);
    EXPECT_EQ(k.status, run.status);
    if (k.xNorm >= 0) {
      EXPECT_NEAR(k.xNorm, norm(run.x), 1e-14);
    }
    if (k.status == CG_STATUS_ZERO) {
      EXPECT_EQ(0.0, norm(run.x1));
    }
    if (k.maxit == 1) {
      EXPECT_EQ(1, run.iterations);
      EXPECT_EQ(run.x, run.x1);
    }
  }
}

// Inside the radius the run converges to the minimiser -H^-1 c.
TEST_F(ProjectedCgTest, ConvergesToTheUnconstrainedMinimiser) {
  zc->options.cg_stoptol = 1e-12;
  DenseHessian h{4, diagonal({1.0, 2.0, 4.0, 8.0})};
  const std::vector<double> c = {1.0, -1.0, 2.0, 0.5};
  const CgRun run = solve(problem(h, nullptr), 100.0, c);
  EXPECT_EQ(CG_STATUS_EXACT, run.status);
  const double want[] = {-1.0, 0.5, -0.5, -0.0625};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(want[i], run.x[i], 1e-12);
}

// Single-step barrier runs, failing products and the time limit.
TEST_F(ProjectedCgTest, SingleStepFailureAndTimeLimit) {
  const std::vector<double> c = {1.0, -1.0, 2.0, 0.5};
  DenseHessian h{4, diagonal({1.0, 2.0, 4.0, 8.0})};
  zc->resolvedAlgorithm = ZV_ALG_BAR_DIRECT;
  CgRun single = solve(problem(h, nullptr), 100.0, c, CgBarrierFlags{1, 0, 0});
  EXPECT_EQ(0, single.result);
  EXPECT_EQ(CG_STATUS_EARLY, single.status);
  EXPECT_EQ(1, single.iterations);
  EXPECT_EQ(single.x, single.x1);
  EXPECT_GT(norm(single.x), 0.0);

  // Resumed without the single-step flag, the run goes on to the minimiser
  // (reached exactly by the fourth iteration on four distinct eigenvalues).
  std::vector<double> y0(4, 0.0);
  single.status = CG_STATUS_RESUME;
  single.result = projectedCg(zc.get(), problem(h, nullptr), CgBarrierFlags{}, 100.0, c.data(),
                              y0.data(), single.x.data(), single.x1.data(), &single.status,
                              &single.stopTol, &single.iterations, single.y.data(), &single.ill,
                              &single.state, single.work());
  EXPECT_EQ(0, single.result);
  EXPECT_EQ(CG_STATUS_EXACT, single.status);
  const double minimiser[] = {-1.0, 0.5, -0.5, -0.0625};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(minimiser[i], single.x[i], 1e-12);
  EXPECT_LE(single.iterations, 4);

  zc->resolvedAlgorithm = ZV_ALG_BAR_CG;
  h.calls = 0;
  h.failAt = 2;
  const CgRun failed = solve(problem(h, nullptr), 100.0, c);
  EXPECT_EQ(1, failed.result);
  EXPECT_EQ(2, failed.iterations);
  EXPECT_EQ(failed.x, failed.x1);  // the iterate of the first iteration

  h.failAt = 0;
  zc->options.maxtime = 0.0;
  const CgRun timed = solve(problem(h, nullptr), 100.0, c);
  EXPECT_EQ(-1, timed.result);
  EXPECT_EQ(CG_STATUS_MAX_TIME, timed.status);
}

// In the initial-point mode non-positive curvature ends the run at the
// current iterate, without a step to the boundary.
TEST_F(ProjectedCgTest, InitialPointModeStopsOnNonPositiveCurvature) {
  zc->resolvedBarInitpt = ZV_BAR_INITPT_CONVEX;
  DenseHessian h{2, {1.0, 0.0, 0.0, -1.0}};
  const std::vector<double> c = {2.0, 0.1};
  const CgRun run = solve(problem(h, nullptr), 1e6, c, CgBarrierFlags{0, 0, 1});
  EXPECT_EQ(CG_STATUS_NEG_CURV, run.status);
  EXPECT_EQ(2, run.iterations);
  EXPECT_EQ(run.x, run.x1);
  EXPECT_LT(norm(run.x), 10.0);
  EXPECT_TRUE(std::isfinite(run.x[0]) && std::isfinite(run.x[1]));
  // Outside the mode the same run steps to the boundary.
  const CgRun outside = solve(problem(h, nullptr), 1e6, c);
  EXPECT_EQ(CG_STATUS_NEG_CURV, outside.status);
  EXPECT_NEAR(1e3, norm(outside.x), 1e-9);
}

namespace {

// min c.x + x.Hx/2 subject to A x = 0, from the dense KKT system.
std::vector<double> nullSpaceMinimiser(const std::vector<double> &h, const std::vector<double> &a,
                                       const std::vector<double> &c, int n, int m) {
  const int order = n + m;
  std::vector<double> k(static_cast<size_t>(order) * order, 0.0), rhs(order, 0.0);
  for (int i = 0; i < n; ++i) {
    rhs[i] = -c[i];
    for (int j = 0; j < n; ++j) k[i * order + j] = h[i * n + j];
  }
  for (int r = 0; r < m; ++r)
    for (int j = 0; j < n; ++j) k[(n + r) * order + j] = k[j * order + n + r] = a[r * n + j];
  std::vector<double> sol = linsys_test::denseSolve(k, rhs);
  sol.resize(n);
  return sol;
}

// Largest |(A v)_i| / rowNorm_i / ||v||.
double rowError(const DenseConstraints &a, const std::vector<double> &v) {
  double worst = 0.0;
  for (int i = 0; i < a.m; ++i) {
    double av = 0.0;
    for (int j = 0; j < a.n; ++j) av += a.dense[i * a.n + j] * v[j];
    worst = std::max(worst, std::fabs(av) / a.rowNorm[i]);
  }
  return worst / norm(v);
}

}  // namespace

// With constraints: every projection back end gives the null-space
// minimiser, and a refined projection is accurate to 2.22e-14 per row.
TEST_F(ProjectedCgTest, ProjectionBackEnds) {
  const int n = 5, m = 2;
  const DenseConstraints a(n, m, {1, 2, 0, -1, 1, 0, 1, 3, 1, -2});
  DenseHessian h{n, diagonal({3, 2, 5, 4, 6})};
  h.h[1] = h.h[5] = 0.5;
  h.h[3 * n + 4] = h.h[4 * n + 3] = -1.0;
  const std::vector<double> c = {1.0, -2.0, 0.5, 1.5, -1.0};
  const std::vector<double> want = nullSpaceMinimiser(h.h, a.dense, c, n, m);
  zc->options.cg_stoptol = 1e-12;

  // The same matrix with 1-based indices for the active-set class.
  DenseConstraints oneBased = a;
  for (int32_t &r : oneBased.rows) ++r;
  for (int32_t &col : oneBased.cols) ++col;

  enum Backend { kQr, kMa27, kMa57 };
  struct Case {
    const char *name;
    Backend backend;
    bool activeSet;
  } cases[] = {{"dense QR", kQr, false},
               {"MA27", kMa27, false},
               {"MA57", kMa57, false},
               {"MA27, active-set class", kMa27, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    zc->resolvedAlgorithm = k.activeSet ? ZV_ALG_ACT_CG : ZV_ALG_BAR_CG;
    CgProblem p = problem(h, k.activeSet ? &oneBased : &a);
    p.barrierClass = k.activeSet ? 0 : 1;
    std::unique_ptr<linsys_test::QrFactorsOfAT> qr;
    std::unique_ptr<linsys_test::AugLdlt> ldlt;
    if (k.backend == kQr) {
      qr = std::make_unique<linsys_test::QrFactorsOfAT>(zc.get(), a);
      ASSERT_EQ(0, qr->status);
      p.projection = CG_PROJECT_QR;
      p.qr = qr->get();
    } else {
      ldlt = std::make_unique<linsys_test::AugLdlt>(
          zc.get(), k.backend == kMa27 ? linsys_test::LdltKind::Ma27 : linsys_test::LdltKind::Ma57,
          a);
      p.projection = CG_PROJECT_AUG;
      p.aug = ldlt->callback();
    }
    // The barrier's multiplier shift A^T y0 lies outside the null space and
    // leaves the minimiser unchanged.
    CgRun run = solve(p, 1e6, c, CgBarrierFlags{}, {0.5, -1.0});
    EXPECT_EQ(0, run.result);
    EXPECT_EQ(CG_STATUS_EXACT, run.status);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(want[i], run.x[i], 1e-10) << i;
    EXPECT_EQ(0, run.ill);
    EXPECT_EQ(0, run.state.projectionTrouble);

    // One projection: g = v - A^T y in the null space.
    std::vector<double> v = {0.3, -1.0, 2.0, 0.7, 1.1}, g(n), y(m);
    CgRun work(n, m);
    int32_t ill = 0;
    ASSERT_EQ(0, cgProjectResidual(zc.get(), p, CgBarrierFlags{}, v.data(), g.data(), y.data(),
                                   &ill, &work.state, work.work()));
    EXPECT_LE(rowError(a, g), 2.220446049250313e-14);
    for (int j = 0; j < n; ++j) {
      double aty = 0.0;
      for (int i = 0; i < m; ++i) aty += a.dense[i * n + j] * y[i];
      EXPECT_NEAR(v[j], g[j] + aty, 1e-12) << j;
    }
  }
}

// Preconditioned barrier run: the projections come from the preconditioner
// and the run still ends at the null-space minimiser of the barrier Jacobian.
TEST_F(ProjectedCgTest, PreconditionedBarrierRun) {
  const linsys_test::BarrierProblem bp =
      linsys_test::buildBarrierProblem(linsys_test::smallBarrierSpec());
  CgPrecond pre{};
  ASSERT_EQ(0, cgPreconditionerSetup(zc.get(), &pre, bp.input, 10));
  ASSERT_EQ(0, cgPreconditionerFactor(zc.get(), &pre, bp.input));

  const int n = bp.numPrimal, m = bp.numDual;
  const DenseConstraints a(n, m, bp.denseJacobian());
  DenseHessian h{n, diagonal(std::vector<double>(n, 1.5))};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) h.h[i * n + j] += linsys_test::smallBarrierSpec().hess[i * 3 + j];
  std::vector<double> c(n);
  for (int i = 0; i < n; ++i) c[i] = std::sin(1.0 + 2.0 * i);

  // r is not reset in this mode, so sqrt(r.g) resolves to about 1e-8 of
  // its start.
  zc->options.cg_precond = ZV_CG_PRECOND_CHOL;
  zc->options.cg_stoptol = 1e-6;
  CgProblem p = problem(h, &a);
  p.precond = &pre;
  const CgRun run = solve(p, 1e6, c);
  EXPECT_EQ(0, run.result);
  EXPECT_EQ(CG_STATUS_EXACT, run.status);
  const std::vector<double> want = nullSpaceMinimiser(h.h, a.dense, c, n, m);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(want[i], run.x[i], 1e-10) << i;

  // Under the feasibility switch the same problem takes the plain projection.
  linsys_test::AugLdlt ldlt(zc.get(), linsys_test::LdltKind::Ma57, a);
  p.aug = ldlt.callback();
  const CgRun plain = solve(p, 1e6, c, CgBarrierFlags{0, 1, 0});
  EXPECT_EQ(CG_STATUS_EXACT, plain.status);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(want[i], plain.x[i], 1e-10) << i;
  cgPrecondFree(&pre);
}

// The EQP step, its bound fraction and the normal step on real models with
// given working sets: HS035 (a convex QP) for the CG and direct solves, a
// slightly non-convex QP for the inertia-controlled regularisation, HS071
// for the least-norm normal step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "activeset/dense_algebra.h"
#include "activeset/eqp/eqp_step.h"
#include "activeset/step_bench.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using steptest::V;

struct PathCase {
  const char *name;
  int direct;     // sqpQpStep: the KKT system instead of the projected CG
  int linsolver;  // -1: the default
};
const PathCase kPaths[] = {{"CG on the augmented system", 0, -1},
                           {"CG on dense QR", 0, ZV_LINSOLVER_DENSEQR},
                           {"direct KKT", 1, -1}};

std::vector<std::pair<int, int>> linsolverOption(int linsolver) {
  if (linsolver < 0) return {};
  return {{ZV_PARAM_LINSOLVER, linsolver}};
}

// The dense minimiser of g'd + d'Hd/2 subject to A d = 0, and its multipliers y
// of [H A^T; A 0][d; y] = [-g; 0].
void denseEqp(ZV_context *zc, ActiveSetState &as, const V &g, V *d, V *y) {
  const int n = zc->pre_n, k = as.nActive;
  const std::vector<V> a = steptest::denseWorkingSet(zc, as);
  qntest::Mat m(n + k, n + k);
  for (int j = 0; j < n; ++j) {
    V e(n, 0.0);
    e[j] = 1.0;
    const V h = steptest::hessianTimes(zc, as, e);
    for (int i = 0; i < n; ++i) m(i, j) = h[i];
  }
  for (int r = 0; r < k; ++r) {
    for (int j = 0; j < n; ++j) m(n + r, j) = m(j, n + r) = a[r][j];
  }
  V rhs(n + k, 0.0);
  for (int j = 0; j < n; ++j) rhs[j] = -g[j];
  const V s = qntest::solve(m, rhs);
  d->assign(s.begin(), s.begin() + n);
  y->assign(s.begin() + n, s.end());
}

struct MultiplierCase {
  const char *name;
  V start;
  std::vector<int32_t> rows;
  std::vector<std::pair<int32_t, int32_t>> bounds;
  V expectX;      // x + d
  double expectMu;  // the working set's single multiplier estimate
};

// HS035: min f s.t. 3 - (x0 + x1 + 2 x2) >= 0, x >= 0; the one-sided row is
// 3 - c, so g + H d = mu a with a = -(1, 1, 2) on the row.
const MultiplierCase kMultiplierCases[] = {
    // On the plane of the constraint the EQP point is the optimum.
    {"row at the optimum's plane", {1.0, 1.0, 0.5}, {0}, {}, {4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0}, 2.0 / 9.0},
    // Beyond the unconstrained minimiser (1, 1, 1) the row's estimate is negative: 0.
    {"row with a negative estimate", {1.0, 1.0, 1.5}, {0}, {}, {}, 0.0},
    // x2 = 0 held: the face minimiser is (5/3, 2/3, 0), the bound's estimate -2/3.
    {"lower bound with a negative estimate", {1.0, 1.0, 0.0}, {}, {{2, -1}}, {5.0 / 3.0, 2.0 / 3.0, 0.0}, 0.0},
    {"fixed variable keeps its sign", {1.0, 1.0, 0.0}, {}, {{2, -2}}, {5.0 / 3.0, 2.0 / 3.0, 0.0}, -2.0 / 3.0},
};

TEST(EqpStep, SolvesTheEqualityConstrainedQpOnHs035) {
  for (const PathCase &path : kPaths) {
    for (const MultiplierCase &c : kMultiplierCases) {
      SCOPED_TRACE(testing::Message() << path.name << ": " << c.name);
      zvtest::ContextFixture zc;
      zvtest::buildHs035(zc.get());
      ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), c.start.data()), 0);
      steptest::runOnActiveSet(
          zc.get(),
          [&](ZV_context *ctx, ActiveSetState &as) {
            const int32_t n = ctx->pre_n, nRows = as.rows.nRows;
            ASSERT_EQ(steptest::point(as.x, n), c.start);
            steptest::setWorkingSet(ctx, as, c.rows, c.bounds);
            std::copy(as.gradient, as.gradient + n, as.eqpGradient);
            as.sqpQpStep = path.direct;
            ASSERT_EQ(solveEqpStep(ctx, 100.0), 0);
            EXPECT_EQ(as.eqpDirectFailed, 0);
            EXPECT_EQ(as.eqpSolveTotal, 1);
            V d, y;
            denseEqp(ctx, as, steptest::point(as.gradient, n), &d, &y);
            const V step = steptest::point(as.eqpStep, n);
            for (int j = 0; j < n; ++j) EXPECT_NEAR(step[j], d[j], 1e-8) << j;
            EXPECT_NEAR(as.eqpStepNorm, std::sqrt(steptest::dot(d, d)), 1e-8);
            // KKT residual of the step: g + H d - A^T mu = 0 with mu = -y, A d = 0.
            const std::vector<V> a = steptest::denseWorkingSet(ctx, as);
            const V hd = steptest::hessianTimes(ctx, as, step);
            for (int j = 0; j < n; ++j) {
              double r = as.gradient[j] + hd[j];
              for (int k = 0; k < as.nActive; ++k) r += a[k][j] * as.eqpWsMultipliers[k];
              EXPECT_NEAR(r, 0.0, 1e-8) << j;
            }
            for (int k = 0; k < as.nActive; ++k) EXPECT_NEAR(steptest::dot(a[k], step), 0.0, 1e-10);
            for (size_t j = 0; j < c.expectX.size(); ++j) EXPECT_NEAR(as.x[j] + step[j], c.expectX[j], 1e-8);
            const double mu = c.rows.empty() ? as.eqpMultipliers[nRows + c.bounds[0].first] : as.eqpMultipliers[0];
            EXPECT_NEAR(mu, c.expectMu, 1e-8);
          },
          ZV_HESSOPT_EXACT, linsolverOption(path.linsolver));
    }
  }
}

TEST(EqpStep, DirectStepWithoutTheLpRestoresTheLinearisedRow) {
  // (1, 1, 1) violates 3 - (x0 + x1 + 2 x2) >= 0 by 1; without the LP the
  // Cauchy point is x itself, so the EQP step carries the row back to 0.
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{1.0, 1.0, 1.0}.data()), 0);
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    steptest::setWorkingSet(ctx, as, {0}, {});
    std::copy(as.gradient, as.gradient + 3, as.eqpGradient);
    as.sqpQpStep = as.skipLp = 1;
    ASSERT_EQ(solveEqpStep(ctx, 100.0), 0);
    const V d = steptest::point(as.eqpStep, 3);
    EXPECT_NEAR(as.rowValues[0] + steptest::dot(steptest::denseRowJacobian(ctx, as)[0], d), 0.0, 1e-10);
    // On that plane the EQP point is the optimum.
    const V optimum{4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(as.x[j] + d[j], optimum[j], 1e-9);
    EXPECT_NEAR(as.eqpMultipliers[0], 2.0 / 9.0, 1e-9);
  });
}

TEST(EqpStep, TimeLimitInsideTheConjugateGradient) {
  for (const int feasible : {1, 0}) {
    SCOPED_TRACE(feasible);
    zvtest::ContextFixture zc;
    zvtest::buildHs035(zc.get());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{1.0, 1.0, 0.5}.data()), 0);
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
      steptest::setWorkingSet(ctx, as, {0}, {});
      std::copy(as.gradient, as.gradient + 3, as.eqpGradient);
      as.currentFeasible = feasible;
      ctx->options.maxtime_real = 1e-300;
      EXPECT_EQ(solveEqpStep(ctx, 100.0), 1);
      EXPECT_EQ(as.eqpStatus, CG_STATUS_MAX_TIME);
      EXPECT_EQ(ctx->returnCode, feasible != 0 ? -401 : -411);
      EXPECT_EQ(as.eqpSolveTotal, 0);
      ctx->solveState = SOLVE_STATE_DONE;
    });
  }
}

// min 0.005 x0 x1 + x0 + 2 x1, -1 <= x <= 1: the Hessian has the eigenvalue
// -0.005, so the direct solve needs a regularisation above 0.005.
void buildIndefiniteQp(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V{-1.0, -1.0}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V{1.0, 1.0}.data()), 0);
  const int vars[] = {0, 1}, first[] = {0}, second[] = {1};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, vars, V{1.0, 2.0}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, first, second, V{0.005}.data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, V{0.0, 0.0}.data()), 0);
}

// The direct path on an empty working set from the gradient, with the step
// filled with 7 so that a step left alone shows.
void startDirectSolve(ZV_context *ctx, ActiveSetState &as) {
  const int32_t n = ctx->pre_n;
  steptest::setWorkingSet(ctx, as, {}, {});
  std::copy(as.gradient, as.gradient + n, as.eqpGradient);
  std::fill(as.eqpStep, as.eqpStep + n, 7.0);
  as.sqpQpStep = 1;
}

TEST(EqpStep, DirectSolveRegularisesUntilTheInertiaIsRight) {
  struct Case {
    const char *name;
    double previous;   // eqpRegLast on entry
    double expectReg;  // eqpRegLast on exit
    int failed;
  };
  // Without a previous value: 0, 1e-4, 1e-2 (accepted). From 1e-6: 0, 4e-7,
  // 3.2e-6, 2.56e-5, 2.048e-4, 1.6384e-3, all below 0.005: six factorisations fail.
  const Case cases[] = {{"no previous regularisation", 0.0, 1e-2, 0},
                        {"previous regularisation 1e-6", 1e-6, 1.6384e-3, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    buildIndefiniteQp(zc.get());
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
      const int32_t n = ctx->pre_n;
      startDirectSolve(ctx, as);
      as.eqpRegLast = c.previous;
      ASSERT_EQ(solveEqpStep(ctx, 1.0), 0);
      EXPECT_EQ(as.eqpDirectFailed, c.failed);
      EXPECT_NEAR(as.eqpRegLast, c.expectReg, 1e-12 * c.expectReg);
      if (c.failed != 0) {
        EXPECT_EQ(as.eqpSolveTotal, 0);
        return;
      }
      // Empty working set: (H + delta I) d = -g and every estimate 0.
      const V d = steptest::point(as.eqpStep, n), hd = steptest::hessianTimes(ctx, as, d);
      for (int j = 0; j < n; ++j) EXPECT_NEAR(hd[j] + c.expectReg * d[j] + as.gradient[j], 0.0, 1e-9) << j;
      for (int j = 0; j < as.rows.nRows + n; ++j) EXPECT_EQ(as.eqpMultipliers[j], 0.0) << j;
    }, ZV_HESSOPT_EXACT, {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_SQP}});
  }
}

// The qr back end factors no KKT matrix: a stale negative-eigenvalue count
// that would pass the inertia test must not lead to a solve.
TEST(EqpStep, DirectSolveWithoutFactorsUnderQrGivesNoStep) {
  zvtest::ContextFixture zc;
  buildIndefiniteQp(zc.get());
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    const int32_t n = ctx->pre_n;
    startDirectSolve(ctx, as);
    as.asNegEig = 0;
    ASSERT_EQ(solveEqpStep(ctx, 1.0), 0);
    EXPECT_EQ(as.eqpDirectFailed, 1);
    EXPECT_EQ(as.eqpSolveTotal, 0);
    for (int j = 0; j < n; ++j) EXPECT_EQ(as.eqpStep[j], 7.0) << j;
  }, ZV_HESSOPT_EXACT, {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_SQP}, {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}});
}

TEST(EqpStep, BoundFractionStopsAtTheFirstBound) {
  struct Case {
    const char *name;
    V base, direction;
    double tau;
    std::vector<int32_t> hit;
  };
  // HS035 bounds x >= 0 (no upper bounds).
  const Case cases[] = {
      {"inside the bounds", {1.0, 1.0, 1.0}, {0.5, -0.5, 2.0}, 1.0, {0, 0, 0}},
      {"half way to a bound", {1.0, 1.0, 1.0}, {0.5, -2.0, 0.0}, 0.5, {0, 0, 0}},
      {"at a bound pointing out", {1.0, 0.0, 1.0}, {0.5, -1.0, -4.0}, 0.0, {0, -1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildHs035(zc.get());
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
      steptest::setWorkingSet(ctx, as, {}, {});
      const V offset(3, 0.0);
      EXPECT_DOUBLE_EQ(eqpBoundFraction(ctx, c.base.data(), c.direction.data(), offset.data(), 1), c.tau);
      EXPECT_EQ(std::vector<int32_t>(as.eqpBoundHit, as.eqpBoundHit + 3), c.hit);
      EXPECT_EQ(eqpBoundFraction(ctx, c.base.data(), c.direction.data(), offset.data(), 0), 1.0);
    });
  }
}

TEST(EqpStep, NormalStepIsTheLeastNormStepOntoTheWorkingSet) {
  struct Case {
    const char *name;
    int linsolver;
    double trustRadius;
  };
  const Case cases[] = {{"augmented system", -1, 2.0},
                        {"dense QR", ZV_LINSOLVER_DENSEQR, 2.0},
                        {"augmented system, cut to 0.8 radius", -1, 0.5},
                        {"dense QR, cut to 0.8 radius", ZV_LINSOLVER_DENSEQR, 0.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    steptest::runOnActiveSet(
        zc.get(),
        [&](ZV_context *ctx, ActiveSetState &as) {
          const int32_t n = ctx->pre_n;
          // Both rows at (1, 5, 5, 1) and the bound x0 >= 1 (at its bound).
          steptest::setWorkingSet(ctx, as, {0, 1}, {{0, -1}});
          as.trustRadius = c.trustRadius;
          const double norm = computeNormalStep(ctx);
          const V d = steptest::point(as.normalStep, n);
          EXPECT_NEAR(norm, std::sqrt(steptest::dot(d, d)), 1e-12);
          // The least-norm solution: A d = -r, d = A^T z (dense normal equations).
          const std::vector<V> a = steptest::denseWorkingSet(ctx, as);
          const V r{as.rowValues[0], as.rowValues[1], ctx->pre_x[0] - ctx->pre_xLoBnds[0]};
          qntest::Mat aat(3, 3);
          for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) aat(i, k) = steptest::dot(a[i], a[k]);
          }
          const V z = qntest::solve(aat, V{-r[0], -r[1], -r[2]});
          V full(n, 0.0);
          for (int j = 0; j < n; ++j) {
            for (int i = 0; i < 3; ++i) full[j] += a[i][j] * z[i];
          }
          const double fullNorm = std::sqrt(steptest::dot(full, full));
          ASSERT_GT(fullNorm, 0.5);  // the row residual 12 is not small
          const double scale = std::min(1.0, 0.8 * c.trustRadius / fullNorm);
          for (int j = 0; j < n; ++j) EXPECT_NEAR(d[j], scale * full[j], 1e-9) << j;
          EXPECT_LE(norm, 0.8 * c.trustRadius + 1e-12);
        },
        ZV_HESSOPT_BFGS, linsolverOption(c.linsolver));
  }
}

}  // namespace

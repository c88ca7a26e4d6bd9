// Hessian-vector products by differences of Lagrangian gradients.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "context/model_instance.h"
#include "eval/app_evaluations.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_gradients.h"
#include "eval/findiff_hv.h"
#include "eval_fixture.h"
#include "findiff_fixture.h"
#include "support/model_builders.h"

namespace {

TEST(FinDiffHv, PerturbedPointScalesWithTheNormOfX) {
  zvtest::ContextFixture zc;
  const double x[2] = {3.0, -4.0};
  const double v[2] = {1.0, 0.5};
  double out[2];
  double eps = 0.0;
  finDiffHvPoint(zc.get(), 2, x, v, out, &eps);
  EXPECT_DOUBLE_EQ(eps, 6.0 * 1e-7);
  EXPECT_EQ(out[0], 3.0 + eps);
  EXPECT_EQ(out[1], -4.0 + eps * 0.5);
}

// The smooth model with exact derivatives: the product of the Hessian of the
// Lagrangian with v against the host's own Hessian.
TEST(FinDiffHv, ProductMatchesTheHessianOfTheLagrangian) {
  fdtest::SmoothModel m;
  m.build(3, ZV_GRADOPT_EXACT);
  m.finish();
  ZV_context *zc = m.ctx();
  zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  const std::vector<double> x{0.5, -1.2, 2.0};
  const std::vector<double> lambda{0.7, -1.3, 0.0, 0.0, 0.0};
  const std::vector<double> v{1.0, -2.0, 0.5};
  std::vector<double> g(3);
  std::vector<double> jac(zc->app_nnzJ);
  ASSERT_EQ(callbackForGAFinDiff(zc, x.data(), nullptr, g.data(), jac.data(), nullptr), 0);
  std::vector<double> hv(3);
  ASSERT_EQ(finDiffHessVecProduct(zc, x.data(), lambda.data(), v.data(), g.data(), jac.data(), hv.data()), 1);

  // The host's Hessian (upper triangle, rows (0,0) (0,1) (0,2) (1,1) (1,2) (2,2)).
  std::vector<double> h(6);
  double sigma = 1.0;
  EvalRequest rq{EVALH, 0, x.data(), lambda.data(), &sigma, nullptr};
  EvalResult rs{};
  rs.hess = h.data();
  ASSERT_EQ(fdtest::smoothRoutine(zc, m.cb, &rq, &rs, &m.host), 0);
  const double full[3][3] = {{h[0], h[1], h[2]}, {h[1], h[3], h[4]}, {h[2], h[4], h[5]}};
  for (int i = 0; i < 3; ++i) {
    double expected = 0.0;
    for (int j = 0; j < 3; ++j) expected += full[i][j] * v[j];
    EXPECT_NEAR(hv[i], expected, 1e-5 * (1.0 + std::fabs(expected))) << i;
  }
}

// r0 = x0^2 - 1 and r1 = x0 x1 - 2 from the host, with their Jacobian.
int curvedResiduals(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  if (rq->evalType == EVALR) {
    rs->rsd[0] = x[0] * x[0] - 1.0;
    rs->rsd[1] = x[0] * x[1] - 2.0;
  } else {
    // Dense pattern, residual by residual.
    rs->rsdJac[0] = 2.0 * x[0];
    rs->rsdJac[1] = 0.0;
    rs->rsdJac[2] = x[1];
    rs->rsdJac[3] = x[0];
  }
  return 0;
}

// A least-squares model, 0.5 ||r||^2 with the two host residuals above and
// r2 = x1 + 0.5 from the model's own terms: the product is the Hessian
// J^T J + r0 R0 + r1 R1 (R0 = [[2, 0], [0, 0]], R1 = [[0, 1], [1, 0]])
// times v. Where the host residuals vanish it is the Gauss-Newton product.
TEST(FinDiffHv, LeastSquaresProductMatchesTheHessianOfHalfTheSquaredResiduals) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  evaltest::addResiduals(zc.get(), 3);
  ASSERT_EQ(ZV_add_rsd_linear_term(zc.get(), 2, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_rsd_constant(zc.get(), 2, 0.5), 0);
  const int hostRsds[2] = {0, 1};
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback(zc.get(), 2, hostRsds, curvedResiduals, &cb), 0);
  ASSERT_EQ(ZV_set_cb_rsd_jac(zc.get(), cb, -2, nullptr, nullptr, curvedResiduals), 0);
  zvtest::finalizeAsSolve(zc.get());
  fdtest::prepareAsSolve(zc.get());
  cb->gradopt = 1;
  zc->model->anyExactGradient = 1;
  zc->resolvedHessopt = ZV_HESSOPT_PRODUCT_FINDIFF;
  const std::vector<double> v{1.0, -2.0};
  const std::vector<double> lambda(2, 0.0);
  for (const std::vector<double> &x : {std::vector<double>{1.0, 2.0}, std::vector<double>{1.5, -0.5}}) {
    std::vector<double> r(3), g(2), hv(2);
    double f = 0.0;
    ASSERT_EQ(callbackForFC(zc.get(), 1, x.data(), &f, r.data(), nullptr), 0);
    ASSERT_EQ(callbackForGAFinDiff(zc.get(), x.data(), r.data(), g.data(), zc->rsd_jac, nullptr), 0);
    ASSERT_EQ(finDiffHessVecProduct(zc.get(), x.data(), lambda.data(), v.data(), g.data(), zc->rsd_jac, hv.data()),
              1);
    const double j[3][2] = {{2.0 * x[0], 0.0}, {x[1], x[0]}, {0.0, 1.0}};
    for (int i = 0; i < 2; ++i) {
      double expected = 0.0;
      for (int k = 0; k < 3; ++k) expected += j[k][i] * (j[k][0] * v[0] + j[k][1] * v[1]);
      expected += i == 0 ? r[0] * 2.0 * v[0] + r[1] * v[1] : r[1] * v[0];
      EXPECT_NEAR(hv[i], expected, 1e-5 * (1.0 + std::fabs(expected))) << x[0] << " " << i;
    }
  }
}

// First derivatives of two points over two variables and three Jacobian
// entries (rows 0, 0, 1; columns 0, 1, 1).
struct TwoPoints {
  FdHvGradients gradients() const { return {2, 3, rows, cols, lambda, g, jac, gP, jacP}; }
  int32_t rows[3] = {0, 0, 1};
  int32_t cols[3] = {0, 1, 1};
  double lambda[2] = {1.0, 2.0};
  double g[2] = {1.0, 1.0};
  double jac[3] = {1.0, 1.0, 1.0};
  double gP[2] = {1.5, 2.0};
  double jacP[3] = {1.0, 2.0, 3.0};
};

// An undefined value at the perturbed point is a failure for the caller,
// with the message, -502 and the solve ended.
TEST(FinDiffHv, UndefinedValueAtThePerturbedPointIsReportedAsAFailure) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int objEntry;  // objective-gradient entry made NaN, or -1
    int jacEntry;  // Jacobian entry made NaN, or -1
    const char *message;
  };
  const std::vector<Case> cases{
      {1, -1, "ERROR: Objective gradient element objGrad[1] undefined at perturbed point.\n"},
      {-1, 2, "ERROR: Jacobian element jac[2] undefined at perturbed point.\n"},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    TwoPoints t;
    if (c.objEntry >= 0) t.gP[c.objEntry] = nan;
    if (c.jacEntry >= 0) t.jacP[c.jacEntry] = nan;
    double out[2];
    const zvtest::OutputCapture capture(zc.get());
    EXPECT_EQ(finDiffHvQuotient(zc.get(), t.gradients(), 0.5, out), -502);
    EXPECT_EQ(capture.text(), std::string(c.message) + "       No further progress can be made.\n");
    EXPECT_EQ(zc->returnCode, -502);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
  }
}

TEST(FinDiffHv, ProductReportsAnUndefinedGradientToItsCaller) {
  fdtest::SmoothModel m;
  m.build(2, ZV_GRADOPT_EXACT);
  m.finish();
  ZV_context *zc = m.ctx();
  const std::vector<double> x{0.5, -1.2};
  m.host.wrongVar = 1;
  m.host.wrongBy = std::numeric_limits<double>::quiet_NaN();
  m.host.wrongAt = [&](const double *p) { return p[0] != x[0]; };
  const std::vector<double> lambda(4, 0.0);
  const std::vector<double> v{1.0, 1.0};
  std::vector<double> g(2);
  std::vector<double> jac(zc->app_nnzJ);
  ASSERT_EQ(callbackForGAFinDiff(zc, x.data(), nullptr, g.data(), jac.data(), nullptr), 0);
  std::vector<double> hv(2);
  const zvtest::OutputCapture capture(zc);
  EXPECT_EQ(finDiffHessVecProduct(zc, x.data(), lambda.data(), v.data(), g.data(), jac.data(), hv.data()), 0);
  EXPECT_EQ(capture.text(),
            "ERROR: Objective gradient element objGrad[1] undefined at perturbed point.\n"
            "       No further progress can be made.\n");
  EXPECT_EQ(zc->returnCode, -502);
}

TEST(FinDiffHv, QuotientOfFiniteValues) {
  zvtest::ContextFixture zc;
  const TwoPoints t;
  double out[2];
  ASSERT_EQ(finDiffHvQuotient(zc.get(), t.gradients(), 0.5, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 0.5 / 0.5);
  EXPECT_DOUBLE_EQ(out[1], (1.0 + 1.0 * 1.0 + 2.0 * 2.0) / 0.5);
  EXPECT_EQ(zc->returnCode, 0);
}

}  // namespace

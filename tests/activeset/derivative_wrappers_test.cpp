// The active-set derivative wrappers on a two-variable model whose host
// routine gives values, first and second derivatives and products:
//   f  = x0^2 x1 + x1^3
//   c0 = x0 x1 + x0^2 in [-1, 4]   (ranged: two one-sided rows)
//   c1 = x1^2 - x0 >= 0            (lower only: one row)
// with a hand-filled one-sided row form: rows 1 (+c0) and 2 (-c0) for the
// two sides of the ranged c0, row 3 for c1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "activeset/active_set_derivatives.h"
#include "activeset/lp/one_sided_rows.h"
#include "context/alloc.h"
#include "context/model_instance.h"
#include "presolve/problem/classify.h"
#include "presolve/presolve_driver.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan_eval.h"

namespace {

using V = std::vector<double>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Host {
  int gaCalls = 0;
  bool nanGradPerturbed = false;  // NaN objective gradient from the second GA call on
  bool nanJacPerturbed = false;   // NaN Jacobian entry from the second GA call on
  bool nanProduct = false;        // NaN in Hv[1]
  bool nanHessian = false;        // NaN in hess[1]
  V hessLambda;                   // the constraint multipliers of the last EVALH
};

// H = sigma grad^2 f + l0 grad^2 c0 + l1 grad^2 c1, upper entries (0,0) (0,1) (1,1).
V hessianOf(const double *x, double sigma, const double *l) {
  return {sigma * 2 * x[1] + 2 * l[0], sigma * 2 * x[0] + l[0], sigma * 6 * x[1] + 2 * l[1]};
}

int routine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  Host &h = *static_cast<Host *>(user);
  const double *x = rq->x;
  switch (rq->evalType) {
    case EVALFC:
      *rs->obj = x[0] * x[0] * x[1] + x[1] * x[1] * x[1];
      rs->c[0] = x[0] * x[1] + x[0] * x[0];
      rs->c[1] = x[1] * x[1] - x[0];
      return 0;
    case EVALGA: {
      const bool perturbed = ++h.gaCalls > 1;
      rs->objGrad[0] = perturbed && h.nanGradPerturbed ? kNaN : 2 * x[0] * x[1];
      rs->objGrad[1] = x[0] * x[0] + 3 * x[1] * x[1];
      rs->jac[0] = x[1] + 2 * x[0];
      rs->jac[1] = perturbed && h.nanJacPerturbed ? kNaN : x[0];
      rs->jac[2] = -1.0;
      rs->jac[3] = 2 * x[1];
      return 0;
    }
    case EVALH: {
      h.hessLambda.assign(rq->lambda, rq->lambda + 2);
      const V hs = hessianOf(x, *rq->sigma, rq->lambda);
      for (int k = 0; k < 3; ++k) rs->hess[k] = hs[k];
      if (h.nanHessian) rs->hess[1] = kNaN;
      return 0;
    }
    case EVALHV: {
      const V hs = hessianOf(x, *rq->sigma, rq->lambda);
      const double *v = rq->vec;
      rs->hessVec[0] = hs[0] * v[0] + hs[1] * v[1];
      rs->hessVec[1] = h.nanProduct ? kNaN : hs[1] * v[0] + hs[2] * v[1];
      return 0;
    }
    default: return 0;
  }
}

class Wrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    ZV_context *c = zc.get();
    ASSERT_EQ(ZV_add_vars(c, 2, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(c, 2, nullptr), 0);
    ASSERT_EQ(ZV_set_con_lobnds_all(c, V{-1.0, 0.0}.data()), 0);
    ASSERT_EQ(ZV_set_con_upbnds_all(c, V{4.0, 1e30}.data()), 0);
    EvalCallback *cb = nullptr;
    const int cons[] = {0, 1}, vars[] = {0, 1};
    ASSERT_EQ(ZV_add_eval_callback(c, 1, 2, cons, routine, &cb), 0);
    const int jr[] = {0, 0, 1, 1}, jc[] = {0, 1, 0, 1};
    ASSERT_EQ(ZV_set_cb_grad(c, cb, 2, vars, 4, jr, jc, routine), 0);
    const int h1[] = {0, 0, 1}, h2[] = {0, 1, 1};
    ASSERT_EQ(ZV_set_cb_hess(c, cb, 3, h1, h2, routine), 0);
    ASSERT_EQ(ZV_set_cb_gradopt(c, cb, ZV_GRADOPT_EXACT), 0);
    ASSERT_EQ(ZV_set_cb_user_params(c, cb, &host), 0);
    beforePresolve();
    presolveModel(2);
    ASSERT_EQ(c->pre_n, 2);
    // The ranged c0 is carried by two presolved rows: its lower side (0) and
    // its upper companion (2).
    ASSERT_EQ(c->pre_m, 3);
    ASSERT_EQ(c->conType[0], 1);
    ASSERT_EQ(c->conType[1], 1);
    ASSERT_EQ(c->conType[2], 2);
    conToRow = {1, 3, 2};
    colStart = {1, 4};
    fill.assign(2, 0);
    rowRow.assign(6, 0);
    rowCol.assign(6, 0);
    rowVal.assign(6, 0.0);
    as.rows.nRows = 3;
    as.rows.rowMultipliers = mu.data();
    as.rows.conToRow = conToRow.data();
    as.rows.rowJacColStart = colStart.data();
    as.rows.rowJacFill = fill.data();
    as.rows.rowJacRow = rowRow.data();
    as.rows.rowJacCol = rowCol.data();
    as.rows.rowJacValues = rowVal.data();
    as.x = x.data();
    as.gradient = grad.data();
  }

  virtual void beforePresolve() {}

  // The constraint multipliers handed to the host's Hessian routine by the
  // first Hessian request of an SQP run.
  V firstSqpHessianMultipliers() {
    zc->resolvedHessopt = ZV_HESSOPT_EXACT;
    EXPECT_EQ(evalActiveSetHessian(zc.get(), as, 1, EVALH, x.data(), mu.data()), 0);
    return host.hessLambda;
  }

  // The solve's model preparation up to presolve (presolve and scaling off).
  void presolveModel(int32_t m) {
    ZV_context *c = zc.get();
    c->options.presolve = 0;
    c->options.scale = ZV_SCALE_NEVER;
    zvtest::finalizeAsSolve(c);
    c->model->anyExactGradient = 1;
    const double range = c->options.bndrange;
    allocInts(c, &c->app_xBoundKind, static_cast<uint64_t>(c->app_n));
    allocInts(c, &c->app_cBoundKind, static_cast<uint64_t>(m));
    for (int32_t j = 0; j < c->app_n; ++j) {
      c->app_xBoundKind[j] = boundKindOf(c->app_xLoBnds[j], c->app_xUpBnds[j], range);
    }
    for (int32_t i = 0; i < m; ++i) {
      c->app_cBoundKind[i] = boundKindOf(c->app_cLoBnds[i], c->app_cUpBnds[i], range);
      c->nLinearCons += c->app_cType[i] == 1 ? 1 : 0;
      if (c->app_cBoundKind[i] == 3) ++c->nRangedCons;
    }
    for (int64_t k = 0; k < c->app_nnzJ; ++k) c->nnzJRanged += c->app_cBoundKind[c->app_jacIndexCons[k]] == 3 ? 1 : 0;
    ASSERT_EQ(presolveAnalyze(c), 1);

  }

  // H v of the Lagrangian in the one-sided form: lambda0 = mu2 - mu1, lambda1 = -mu3.
  V exactProduct(const V &v) const {
    const double l[] = {mu[1] - mu[0], -mu[2]};
    const V hs = hessianOf(x.data(), 1.0, l);
    return {hs[0] * v[0] + hs[1] * v[1], hs[1] * v[0] + hs[2] * v[1]};
  }

  int gradients() {
    double largest = 0.0;
    return evalActiveSetGradients(zc.get(), as, x.data(), grad.data(), &largest, rowVal.data());
  }
  int product(int hessopt, const V &v, V &out) {
    zc->resolvedHessopt = hessopt;
    out.assign(2, 0.0);
    return hessianVectorProduct(zc.get(), as, EVALHV, 2, presolvedHessian(zc.get()), x.data(), mu.data(), v.data(),
                                out.data());
  }

  zvtest::ContextFixture zc;
  Host host;
  ActiveSetState as;
  V x{0.7, 1.3}, grad = V(2), mu{0.3, 0.8, 0.5};
  std::vector<int32_t> conToRow, fill, rowRow, rowCol;
  std::vector<int64_t> colStart;
  V rowVal;
};

class WrappersWithHostDuals : public Wrappers {
 protected:
  void beforePresolve() override { ASSERT_EQ(ZV_set_con_dual_init_values_all(zc.get(), V{0.25, -0.5}.data()), 0); }
};

TEST_F(Wrappers, GradientsFillTheOneSidedColumnCopy) {
  ASSERT_EQ(gradients(), 0);
  EXPECT_DOUBLE_EQ(grad[0], 2 * 0.7 * 1.3);
  EXPECT_DOUBLE_EQ(grad[1], 0.49 + 3 * 1.69);
  // Column 0: +dc0, +dc1, -dc0 (presolved constraint order); column 1 likewise.
  const V expected{1.3 + 1.4, -1.0, -(1.3 + 1.4), 0.7, 2.6, -0.7};
  const std::vector<int32_t> rows{1, 3, 2, 1, 3, 2};
  for (int p = 0; p < 6; ++p) {
    EXPECT_DOUBLE_EQ(rowVal[p], expected[p]) << p;
    EXPECT_EQ(rowRow[p], rows[p]) << p;
    EXPECT_EQ(rowCol[p], p / 3 + 1) << p;
  }
  EXPECT_EQ(fill, (std::vector<int32_t>{3, 3}));
}

TEST_F(Wrappers, UndefinedJacobianEntryAtThePointIsReported) {
  ASSERT_EQ(gradients(), 0);
  host.nanJacPerturbed = true;  // from this (second) evaluation on
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(gradients(), 1);
  EXPECT_EQ(zc->returnCode, -502);
  EXPECT_NE(out.text().find("\nERROR: Jacobian element jac[1] corresponding to\n"
                            "       Row Index           0, Column Index         1,\n"
                            "       is undefined at the current point.\n"
                            "       No further progress can be made.\n"),
            std::string::npos)
      << out.text();
}

TEST_F(Wrappers, FiniteDifferenceProductMatchesExactWithRangedRows) {
  ASSERT_EQ(gradients(), 0);
  const V v{1.0, -0.5};
  V out;
  ASSERT_EQ(product(ZV_HESSOPT_PRODUCT_FINDIFF, v, out), 0);
  const V exact = exactProduct(v);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(out[i], exact[i], 1e-5) << i;
  EXPECT_DOUBLE_EQ(as.fdEpsilon, (1.0 + std::hypot(0.7, 1.3)) * 1e-7);
}

// An undefined perturbed derivative ends the product as a failure.
TEST_F(Wrappers, UndefinedPerturbedDerivativeFailsTheProduct) {
  struct Case {
    bool grad;
    std::string message;
  };
  for (const Case &c : {Case{true, "ERROR: Objective gradient element objGrad[0] undefined at perturbed point.\n"},
                        Case{false, "undefined at perturbed point.\n"}}) {
    host = Host{};
    zc->returnCode = 0;  // each case stands for a fresh solve
    ASSERT_EQ(gradients(), 0);
    host.nanGradPerturbed = c.grad;
    host.nanJacPerturbed = !c.grad;
    zvtest::OutputCapture out(zc.get());
    V hv;
    EXPECT_EQ(product(ZV_HESSOPT_PRODUCT_FINDIFF, V{1.0, 1.0}, hv), 1);
    EXPECT_EQ(zc->returnCode, -502);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    EXPECT_NE(out.text().find(c.message), std::string::npos) << out.text();
    if (!c.grad) {
      EXPECT_NE(out.text().find("ERROR: Jacobian element jac["), std::string::npos);
    }
    EXPECT_NE(out.text().find("       No further progress can be made.\n"), std::string::npos);
  }
}

TEST_F(Wrappers, HostProductAndItsUndefinedElement) {
  SplitMultiplierInput in;
  in.m = zc->pre_m;
  in.conType = zc->conType;
  in.y = mu.data();
  splitToConMultipliers(zc.get(), as.rows, in, nullptr, zc->pre_l, nullptr);
  const V v{1.0, -0.5};
  V out;
  ASSERT_EQ(product(ZV_HESSOPT_PRODUCT, v, out), 0);
  const V exact = exactProduct(v);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(out[i], exact[i], 1e-12);
  host.nanProduct = true;
  zvtest::OutputCapture capture(zc.get());
  EXPECT_EQ(product(ZV_HESSOPT_PRODUCT, v, out), 1);
  EXPECT_EQ(zc->returnCode, -502);
  EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
  EXPECT_NE(capture.text().find("ERROR: Hessian-vector element Hv[1] undefined at current point.\n"
                                "       No further progress can be made.\n"),
            std::string::npos)
      << capture.text();
}

TEST_F(Wrappers, UndefinedExactHessianEntryBecomesZero) {
  zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  zc->options.outlev = 4;
  host.nanHessian = true;
  zvtest::OutputCapture capture(zc.get());
  ASSERT_EQ(evalActiveSetHessian(zc.get(), as, 0, EVALH, x.data(), mu.data()), 0);
  const double l[] = {mu[1] - mu[0], -mu[2]};
  const V exact = hessianOf(x.data(), 1.0, l);
  for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
    const int32_t i = zc->pre_hessIndexVars1[k], j = zc->pre_hessIndexVars2[k];
    const double expected = i != j ? 0.0 : exact[i == 0 ? 0 : 2];
    EXPECT_NEAR(zc->pre_hess[k], expected, 1e-12) << i << "," << j;
  }
  EXPECT_NE(capture.text().find("WARNING: Hessian element hess[1] corresponding to"), std::string::npos);
  EXPECT_NE(capture.text().find("       Setting this Hessian component to 0.\n"), std::string::npos);
}

// The first Hessian of an SQP run: one-sided constraints without host
// multipliers get multipliers of at least unit size at their binding side
// (c0 is ranged, its two rows cancel; c1 is lower-only, at most -1);
// multipliers the host gave are used as they are.
TEST_F(Wrappers, SqpStartMultipliersWithoutHostValues) {
  EXPECT_EQ(firstSqpHessianMultipliers(), (V{0.0, -1.0}));
}

TEST_F(WrappersWithHostDuals, SqpStartKeepsHostMultipliers) {
  EXPECT_EQ(firstSqpHessianMultipliers(), (V{0.25, -0.5}));
}

// An LP: the gradient is evaluated once and finite-difference products are 0.
TEST(WrappersLp, GradientOnceAndZeroProduct) {
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  ZV_context *c = zc.get();
  c->options.presolve = 0;
  c->options.scale = ZV_SCALE_NEVER;
  zvtest::finalizeAsSolve(c);
  allocInts(c, &c->app_xBoundKind, 2);
  allocInts(c, &c->app_cBoundKind, 2);
  for (int32_t j = 0; j < 2; ++j) c->app_xBoundKind[j] = boundKindOf(c->app_xLoBnds[j], c->app_xUpBnds[j], 1e20);
  for (int32_t i = 0; i < 2; ++i) c->app_cBoundKind[i] = boundKindOf(c->app_cLoBnds[i], c->app_cUpBnds[i], 1e20);
  c->nLinearCons = 2;
  ASSERT_EQ(presolveAnalyze(c), 1);
  ASSERT_NE(c->pre_isLinear, 0);
  std::vector<int32_t> conToRow{1, 2}, fill(2), rowRow(4), rowCol(4);
  std::vector<int64_t> colStart{1, 3};
  V x{0.5, 0.5}, grad(2), rowVal(4), mu{1.0, 1.0};
  ActiveSetState as;
  as.rows = OneSidedRowForm{2, mu.data(), conToRow.data(), colStart.data(), fill.data(), rowRow.data(),
                            rowCol.data(), rowVal.data()};
  as.x = x.data();
  as.gradient = grad.data();
  double largest = 0.0;
  ASSERT_EQ(evalActiveSetGradients(c, as, x.data(), grad.data(), &largest, rowVal.data()), 0);
  const int32_t evals = c->nGAEvals;
  ASSERT_EQ(evalActiveSetGradients(c, as, V{1.0, 0.0}.data(), grad.data(), &largest, rowVal.data()), 0);
  EXPECT_EQ(c->nGAEvals, evals);
  EXPECT_EQ(grad, (V{-1.0, -1.0}));
  EXPECT_EQ(largest, 1.0);
  c->resolvedHessopt = ZV_HESSOPT_PRODUCT_FINDIFF;
  V out{7.0, 7.0};
  ASSERT_EQ(hessianVectorProduct(c, as, EVALHV, 2, presolvedHessian(c), x.data(), mu.data(), V{1, 2}.data(),
                                 out.data()),
            0);
  EXPECT_EQ(out, (V{0.0, 0.0}));
}

// Gauss-Newton: J^T (J v) with the residual Jacobian of the presolved problem.
TEST(WrappersGaussNewton, ProductIsJTransposeJv) {
  zvtest::ContextFixture zc;
  ZV_context *c = zc.get();
  c->resolvedHessopt = 7;
  std::vector<int64_t> start{0, 2, 3, 4}, cols{0, 1, 1, 0};
  V values{1, 2, 3, 4};
  c->pre_rsd_n = 3;
  c->pre_rsd_nnzJ = 4;
  c->pre_rsdJac = values.data();
  c->pre_rsdJacRowStart = start.data();
  c->pre_rsdJacIndexVars = cols.data();
  ActiveSetState as;
  V out(2);
  const int rc = hessianVectorProduct(c, as, EVALHV, 2, StoredHessian{}, nullptr, nullptr, V{1, -1}.data(), out.data());
  c->pre_rsdJac = nullptr;
  c->pre_rsdJacRowStart = nullptr;
  c->pre_rsdJacIndexVars = nullptr;
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, (V{15.0, -11.0}));
}

}  // namespace

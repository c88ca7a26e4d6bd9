// Barrier objective, residual, derivatives and Hessian products on small
// problems reached through a real solve, against differences and the
// Hessian of the Lagrangian computed by hand.
#include "interior/derivatives/barrier_derivs.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "eval/eval_protocol.h"
#include "interior/derivatives/barrier_hessian.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/derivatives/barrier_quasi_newton.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::IntSettings;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Entries of the host routines to spoil: -1 none.
struct Spoil {
  int objValue = -1;
  int grad = -1;
  int jac = -1;
  int hess = -1;
  bool gradFails = false;
};
Spoil spoil;

// HS071: min x0 x3 (x0 + x1 + x2) + x2 s.t. x0 x1 x2 x3 >= 25,
// sum x_i^2 = 40, 1 <= x <= 5.
int hs071Fc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  zvtest::hs071Values(rq->x, rs->obj, rs->c);
  if (spoil.objValue >= 0) *rs->obj = kNaN;
  return 0;
}

int hs071Ga(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  zvtest::hs071Derivatives(rq->x, rs->objGrad, rs->jac);
  if (spoil.gradFails) return -1;
  if (spoil.grad >= 0) rs->objGrad[spoil.grad] = kNaN;
  if (spoil.jac >= 0) rs->jac[spoil.jac] = kNaN;
  return 0;
}

// Dense Hessian of sigma f + l0 c0 + l1 c1 (row-major 4 x 4).
std::vector<double> hs071Dense(const double *x, double sigma, double l0, double l1) {
  std::vector<double> h(16, 0.0);
  auto at = [&](int i, int j, double v) {
    h[i * 4 + j] += v;
    if (i != j) h[j * 4 + i] += v;
  };
  at(0, 0, sigma * 2 * x[3]);
  at(0, 1, sigma * x[3]);
  at(0, 2, sigma * x[3]);
  at(0, 3, sigma * (2 * x[0] + x[1] + x[2]));
  at(1, 3, sigma * x[0]);
  at(2, 3, sigma * x[0]);
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      double p = 1.0;
      for (int k = 0; k < 4; ++k) p *= k == i || k == j ? 1.0 : x[k];
      at(i, j, l0 * p);
    }
    at(i, i, l1 * 2);
  }
  return h;
}

const int kHessRows[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3};
const int kHessCols[] = {0, 1, 2, 3, 1, 2, 3, 2, 3, 3};

int hs071H(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const std::vector<double> h = hs071Dense(rq->x, *rq->sigma, rq->lambda[0], rq->lambda[1]);
  if (rq->evalType == EVALHV || rq->evalType == EVALHV_NO_F) {
    for (int i = 0; i < 4; ++i) {
      rs->hessVec[i] = 0.0;
      for (int j = 0; j < 4; ++j) rs->hessVec[i] += h[i * 4 + j] * rq->vec[j];
    }
    return 0;
  }
  for (int k = 0; k < 10; ++k) rs->hess[k] = h[kHessRows[k] * 4 + kHessCols[k]];
  if (spoil.hess >= 0) rs->hess[spoil.hess] = kNaN;
  return 0;
}

void buildHs071(ZV_context *zc, bool names) {
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>(4, 1.0).data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>(4, 5.0).data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 25.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 40.0), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{1, 5, 5, 1}.data()), 0);
  if (names) {
    const char *xn[] = {"a", "b", "c", "d"};
    const char *cn[] = {"prod", "sphere"};
    ASSERT_EQ(ZV_set_var_names_all(zc, xn), 0);
    ASSERT_EQ(ZV_set_con_names_all(zc, cn), 0);
  }
  EvalCallback *cb = nullptr;
  const int cons[] = {0, 1};
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 2, cons, hs071Fc, &cb), 0);
  const int gv[] = {0, 1, 2, 3}, jc[] = {0, 0, 0, 0, 1, 1, 1, 1}, jv[] = {0, 1, 2, 3, 0, 1, 2, 3};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 4, gv, 8, jc, jv, hs071Ga), 0);
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, 10, kHessRows, kHessCols, hs071H), 0);
}

// Settings of every solve here: no scaling, so that the presolved problem
// is the host's.
IntSettings settingsWith(IntSettings more) {
  IntSettings s{{ZV_PARAM_SCALE, 0}};
  s.insert(s.end(), more.begin(), more.end());
  return s;
}

// An interior point of HS071's barrier problem: variables, then the slack
// of the product row and the eight bound slacks.
void placeInteriorPoint(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const double x[] = {1.3, 4.2, 3.7, 1.6};
  for (int j = 0; j < 4; ++j) bs->x[j] = x[j];
  for (int k = bs->numVars; k < bs->numPrimal; ++k) bs->x[k] = 0.5 + 0.25 * (k - bs->numVars);
  for (int r = 0; r < bs->numDual; ++r) bs->lambda[r] = r < bs->numEqRows ? -0.7 : 0.3 + 0.1 * r;
  bs->mu = 0.1;
}

// Solves HS071 with `body` in the interior-point slot, the barrier
// problem laid out and at the interior point above.
int inHs071Slot(ZV_context *zc, bool names, const IntSettings &more,
                const std::function<void(ZV_context *, BarrierState *)> &body) {
  buildHs071(zc, names);
  return zvtest::solveInBarrierSlot(zc, settingsWith(more), [&](ZV_context *z) {
    zvtest::layOutBarrier(z);
    placeInteriorPoint(z);
    body(z, z->barrierState);
  });
}

double fBarAt(ZV_context *zc, const std::vector<double> &p, std::vector<double> *resid) {
  BarrierState *bs = zc->barrierState;
  resid->assign(bs->numDual, 0.0);
  double fBar = 0.0;
  EXPECT_EQ(formfc(zc, p.data(), &fBar, resid->data()), 0);
  return fBar;
}

// Direction k of the barrier point: additive on variables, relative on slacks.
std::vector<double> moved(const BarrierState *bs, std::vector<double> p, int k, double h) {
  if (k < bs->numVars) {
    p[k] += h;
  } else {
    p[k] *= std::exp(h);
  }
  return p;
}

// Unscaled and scaled: the derivatives are those of the scaled problem.
TEST(BarrierDerivs, Hs071GradientAndJacobianMatchDifferencesOfFormfc) {
  for (int scale : {ZV_SCALE_NEVER, ZV_SCALE_INTERNAL}) {
    SCOPED_TRACE(scale);
    ContextFixture zc;
    const int rc = inHs071Slot(zc.get(), false, {{ZV_PARAM_SCALE, scale}}, [scale](ZV_context *z, BarrierState *bs) {
      ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
      const std::vector<double> p(bs->x, bs->x + bs->numPrimal);
      std::vector<double> jacDense(int64_t{bs->numDual} * bs->numPrimal, 0.0);
      for (int64_t e = 0; e < bs->jacNnz; ++e)
        jacDense[bs->jacRow[e] * bs->numPrimal + bs->jacCol[e]] += bs->jacValues[e];
      const double h = 1e-6;
      for (int k = 0; k < bs->numPrimal; ++k) {
        SCOPED_TRACE(k);
        std::vector<double> rPlus, rMinus;
        const double d = (fBarAt(z, moved(bs, p, k, h), &rPlus) - fBarAt(z, moved(bs, p, k, -h), &rMinus)) / (2 * h);
        EXPECT_NEAR(bs->objGrad[k], d, 1e-6 * (1 + std::fabs(d)));
        if (k >= bs->numVars) {
          EXPECT_DOUBLE_EQ(bs->objGrad[k], -bs->mu);
        }
        for (int r = 0; r < bs->numDual; ++r) {
          EXPECT_NEAR(jacDense[r * bs->numPrimal + k], (rPlus[r] - rMinus[r]) / (2 * h), 1e-6);
        }
      }
      // Row norms and the largest presolved gradient entry.
      for (int r = 0; r < bs->numDual; ++r) {
        double sq = 0.0;
        for (int k = 0; k < bs->numPrimal; ++k) sq += jacDense[r * bs->numPrimal + k] * jacDense[r * bs->numPrimal + k];
        EXPECT_NEAR(bs->jacRowNorms[r], std::sqrt(sq), 1e-12);
      }
      if (scale == ZV_SCALE_NEVER) {
        EXPECT_DOUBLE_EQ(bs->gradNorm0, 1.6 * (2 * 1.3 + 4.2 + 3.7));  // the first entry
      }
    });
    EXPECT_EQ(rc, 0);
  }
}

// Every Hessian-vector route against the hand Hessian of the barrier
// Lagrangian f - lambda^T c (equality and lower rows: app multipliers -lambda).
TEST(BarrierDerivs, Hs071HessianVectorRoutesMatchTheLagrangian) {
  for (int hessopt : {ZV_HESSOPT_EXACT, ZV_HESSOPT_PRODUCT, ZV_HESSOPT_PRODUCT_FINDIFF}) {
    SCOPED_TRACE(hessopt);
    ContextFixture zc;
    const int rc = inHs071Slot(zc.get(), false, {{ZV_PARAM_HESSOPT, hessopt}}, [](ZV_context *z, BarrierState *bs) {
      ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
      ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
      std::vector<double> v(bs->numPrimal), hv(bs->numPrimal);
      for (int k = 0; k < bs->numPrimal; ++k) v[k] = std::sin(1.0 + k);
      ASSERT_EQ(barrierHessVecProduct(z, bs->x, bs->lambda, v.data(), hv.data()), 0);
      // Row 0 is the sphere equality, row 1 the product inequality.
      const std::vector<double> h = hs071Dense(bs->x, 1.0, -bs->lambda[1], -bs->lambda[0]);
      const double tol = z->resolvedHessopt == ZV_HESSOPT_PRODUCT_FINDIFF ? 1e-5 : 1e-12;
      for (int i = 0; i < 4; ++i) {
        double ref = 0.0;
        for (int j = 0; j < 4; ++j) ref += h[i * 4 + j] * v[j];
        EXPECT_NEAR(hv[i], ref, tol * (1 + std::fabs(ref)));
      }
      for (int i = 0; i < bs->numSlacks; ++i) {
        const int pos = bs->numVars + i;
        const int row = i == 0 ? 1 : bs->numConRows + bs->numFixed + (i - 1);
        EXPECT_DOUBLE_EQ(hv[pos], bs->lambda[row] * bs->x[pos] * v[pos]);
      }
    });
    EXPECT_EQ(rc, 0);
  }
}

// With the dense-QR back end the Jacobian is factored at every derivative
// evaluation, with the regularisation taken from the error measures and mu.
TEST(BarrierDerivs, DenseQrFactorsTheJacobianWithItsRegularisation) {
  ContextFixture zc;
  const int rc =
      inHs071Slot(zc.get(), false, {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}}, [](ZV_context *z, BarrierState *bs) {
        bs->feasErr = 0.3;
        bs->optErr = 0.5;
        ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
        EXPECT_DOUBLE_EQ(bs->qrDelta, 1e-8 * 0.1);
        // The slack columns and the sphere row make the rows independent.
        EXPECT_EQ(bs->qrRank, bs->numDual);
      });
  EXPECT_EQ(rc, 0);
}

TEST(BarrierDerivs, UndefinedDerivativesEndWith502AndNameTheEntry) {
  struct Case {
    bool names;
    Spoil what;
    const char *text;
  };
  const Case cases[] = {
      {false,
       {-1, -1, 5, -1},
       "ERROR: Jacobian element jac[5] corresponding to\n       Row Index           1, Column Index         1,\n"},
      {true, {-1, -1, 5, -1}, "       Row Index             sphere, Column Index                b,\n"},
      {true,
       {-1, 2, -1, -1},
       "ERROR: Objective gradient element objGrad[2]\n       (corresponding to named variable c)\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    int status = -1;
    const int rc = inHs071Slot(zc.get(), c.names, {}, [&](ZV_context *z, BarrierState *bs) {
      z->options.outlev = 1;
      spoil = c.what;
      status = barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms);
      spoil = Spoil{};
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(rc, -502);
    EXPECT_NE(out.text().find(c.text), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("       is undefined at the current point.\n       No further progress can be made.\n"),
              std::string::npos);
  }
}

// An undefined Jacobian entry at the perturbed point of a difference
// product leaves the product incomplete (status 1) with -502.
TEST(BarrierDerivs, UndefinedEntryAtThePerturbedPointStopsTheDifferenceProduct) {
  ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  int status = -1;
  const int rc = inHs071Slot(
      zc.get(), false, {{ZV_PARAM_HESSOPT, ZV_HESSOPT_PRODUCT_FINDIFF}}, [&](ZV_context *z, BarrierState *bs) {
        ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
        ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
        const std::vector<double> grad(z->pre_objGrad, z->pre_objGrad + 4);
        std::vector<double> v(bs->numPrimal, 1.0), hv(bs->numPrimal);
        z->options.outlev = 1;
        spoil.jac = 6;
        status = barrierHessVecProduct(z, bs->x, bs->lambda, v.data(), hv.data());
        spoil = Spoil{};
        // The gradient at x is back in place.
        EXPECT_EQ(std::vector<double>(z->pre_objGrad, z->pre_objGrad + 4), grad);
      });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rc, -502);
  EXPECT_NE(out.text().find("ERROR: Jacobian element jac[6] undefined at perturbed point.\n"), std::string::npos)
      << out.text();
}

// A failing gradient routine is a failure, not a pending request: the
// dispatcher's code and solve state stay.
TEST(BarrierDerivs, FailedGradientEvaluationKeepsTheDispatcherCode) {
  ContextFixture zc;
  int status = -1, state = -1;
  const int rc = inHs071Slot(zc.get(), false, {}, [&](ZV_context *z, BarrierState *bs) {
    spoil.gradFails = true;
    status = barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms);
    spoil = Spoil{};
    state = z->solveState;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(state, SOLVE_STATE_DONE);
  EXPECT_EQ(rc, -500);
}

TEST(BarrierDerivs, UndefinedHessianEntryBecomesZeroAndWarnsOnlyAboveOutlev3) {
  for (int outlev : {3, 4}) {
    ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    const int rc = inHs071Slot(zc.get(), false, {}, [&](ZV_context *z, BarrierState *bs) {
      z->options.outlev = outlev;
      out.clear();
      spoil.hess = 1;
      EXPECT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
      spoil = Spoil{};
      z->options.outlev = 0;
      for (int64_t k = 0; k < z->pre_nnzH; ++k) EXPECT_TRUE(std::isfinite(z->pre_hess[k]));
      EXPECT_EQ(z->app_hess[1], 0.0);
    });
    EXPECT_EQ(rc, 0);
    const bool warned = out.text().find("WARNING: Hessian element hess[1] corresponding to") != std::string::npos;
    EXPECT_EQ(warned, outlev > 3) << out.text();
  }
}

// After an undefined objective value formfc still returns 0, leaves
// evalDefined clear and makes the variables well inside their bounds honour them.
TEST(BarrierDerivs, UndefinedValueInFormfcHonoursInteriorBounds) {
  ContextFixture zc;
  const int rc = inHs071Slot(zc.get(), false, {}, [](ZV_context *z, BarrierState *bs) {
    std::vector<double> p(bs->x, bs->x + bs->numPrimal), r(bs->numDual);
    p[0] = 1.0 + 5e-5;  // within 1e-4 of its lower bound
    spoil.objValue = 0;
    double fBar = 0.0;
    EXPECT_EQ(formfc(z, p.data(), &fBar, r.data()), 0);
    spoil = Spoil{};
    EXPECT_EQ(bs->evalDefined, 0);
    EXPECT_EQ(std::vector<int32_t>(bs->varHonorBounds, bs->varHonorBounds + 4), (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(z->resolvedHonorbnds, ZV_HONORBNDS_ALWAYS);
  });
  EXPECT_EQ(rc, 0);
}

// Dense textbook update of I with the pair (s, y), row-major.
std::vector<double> textbookUpdate(int hessopt, const std::vector<double> &s, const std::vector<double> &y) {
  const size_t n = s.size();
  std::vector<double> b(n * n, 0.0), r(n);
  double sTs = 0.0, sTy = 0.0, rTs = 0.0;
  for (size_t i = 0; i < n; ++i) {
    b[i * n + i] = 1.0;
    r[i] = y[i] - s[i];
    sTs += s[i] * s[i];
    sTy += s[i] * y[i];
    rTs += r[i] * s[i];
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      b[i * n + j] += hessopt == ZV_HESSOPT_BFGS ? y[i] * y[j] / sTy - s[i] * s[j] / sTs : r[i] * r[j] / rTs;
    }
  }
  return b;
}

// A Hessian request makes the quasi-Newton update: the identity at the
// first request, then the textbook update with the step and the change of
// the Lagrangian gradient; a phase change restarts from the identity. The
// barrier product uses the stored matrix (bfgs, sr1) or the pair store.
TEST(BarrierDerivs, HessianRequestsUpdateTheQuasiNewtonApproximation) {
  for (int hessopt : {ZV_HESSOPT_BFGS, ZV_HESSOPT_SR1, ZV_HESSOPT_LBFGS}) {
    SCOPED_TRACE(hessopt);
    ContextFixture zc;
    const int rc = inHs071Slot(zc.get(), false, {{ZV_PARAM_HESSOPT, hessopt}}, [&](ZV_context *z, BarrierState *bs) {
      ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
      ASSERT_NE(bs->qnStep, nullptr);
      const int nv = 4;
      std::vector<double> v(bs->numPrimal), Hv(bs->numPrimal);
      for (int k = 0; k < bs->numPrimal; ++k) v[k] = 0.3 * k - 0.5;
      const auto productIs = [&](const std::vector<double> &dense) {
        ASSERT_EQ(barrierHessVecProduct(z, bs->x, bs->lambda, v.data(), Hv.data()), 0);
        for (int i = 0; i < nv; ++i) {
          double expected = 0.0;
          for (int j = 0; j < nv; ++j) expected += dense[i * nv + j] * v[j];
          EXPECT_NEAR(Hv[i], expected, 1e-10) << i;
        }
      };
      std::vector<double> identity(16, 0.0);
      for (int i = 0; i < nv; ++i) identity[i * nv + i] = 1.0;
      ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
      productIs(identity);
      // One accepted step s whose previous gradient differs by y.
      const std::vector<double> s{0.5, -0.2, 0.1, 0.3}, y{1.1, -0.3, 0.4, 0.2};
      LbfgsMemory &mem = quasiNewtonMemory(z);
      for (int j = 0; j < nv; ++j) {
        bs->qnStep[j] = s[j];
        mem.prevObjGrad[j] = z->pre_objGrad[j] - y[j];
      }
      std::copy(z->pre_jac, z->pre_jac + z->pre_nnzJ, mem.prevJac);
      z->nIters = 2;  // accepted iterations of the solve: past the first-update scaling
      countBarrierPhaseStep(z);
      ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
      productIs(textbookUpdate(hessopt == ZV_HESSOPT_SR1 ? ZV_HESSOPT_SR1 : ZV_HESSOPT_BFGS, s, y));
      bs->switchMode = 1;  // the objective is switched off: a new phase
      ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
      bs->switchMode = 0;
      EXPECT_EQ(bs->barrierPhase, 3);
      productIs(identity);
    });
    EXPECT_EQ(rc, 0);
  }
}

// The LP of the fixtures: its gradient is evaluated once, its Hessian
// products are 0 on the variables and Sigma v on the slacks.
TEST(BarrierDerivs, LpEvaluatesItsGradientOnceAndHasZeroCurvature) {
  ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  const int rc = zvtest::solveInBarrierSlot(
      zc.get(), settingsWith({{ZV_PARAM_HESSOPT, ZV_HESSOPT_PRODUCT_FINDIFF}}), [](ZV_context *z) {
        zvtest::layOutBarrier(z);
        BarrierState *bs = z->barrierState;
        for (int k = 0; k < bs->numPrimal; ++k) bs->x[k] = 0.5 + 0.1 * k;
        for (int r = 0; r < bs->numDual; ++r) bs->lambda[r] = 0.2 + r;
        bs->mu = 0.5;
        ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
        const int evals = z->nGAEvals;
        bs->x[bs->numVars] = 3.0;
        ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
        EXPECT_EQ(z->nGAEvals, evals);
        EXPECT_DOUBLE_EQ(bs->objGrad[0], -1.0);
        // The first slack column now holds -3.
        EXPECT_DOUBLE_EQ(bs->jacValues[bs->jacNnz - bs->numSlacks], -3.0);
        ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
        std::vector<double> v(bs->numPrimal, 1.0), hv(bs->numPrimal);
        ASSERT_EQ(barrierHessVecProduct(z, bs->x, bs->lambda, v.data(), hv.data()), 0);
        for (int j = 0; j < bs->numVars; ++j) EXPECT_EQ(hv[j], 0.0);
        EXPECT_DOUBLE_EQ(hv[bs->numVars], bs->lambda[0] * 3.0);
      });
  EXPECT_EQ(rc, 0);
}

// Sigma is floored at DBL_EPSILON and s / lambda is s 2^52 for lambda <= 0.
TEST(BarrierDerivs, SlackDiagonalFloors) {
  ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), settingsWith({}), [](ZV_context *z) {
    zvtest::layOutBarrier(z);
    BarrierState *bs = z->barrierState;
    ASSERT_EQ(bs->numSlacks, 4);  // two rows, two lower bounds
    for (int k = 0; k < bs->numPrimal; ++k) bs->x[k] = 2.0;
    const double lambdas[] = {0.0, -1.0, 1e-20, 4.0};
    bs->lambda[0] = lambdas[0];
    bs->lambda[1] = lambdas[1];
    bs->lambda[bs->numDual - 2] = lambdas[2];
    bs->lambda[bs->numDual - 1] = lambdas[3];
    ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
    const double diag[] = {DBL_EPSILON, DBL_EPSILON, DBL_EPSILON, 8.0};
    const double inv[] = {2.0 * std::ldexp(1.0, 52), 2.0 * std::ldexp(1.0, 52), 2e20, 0.5};
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(bs->slackDiag[i], diag[i]);
      EXPECT_DOUBLE_EQ(bs->slackDiagInv[i], inv[i]);
    }
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace

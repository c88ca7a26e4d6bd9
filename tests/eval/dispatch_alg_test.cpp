// The dispatchers in the algorithm space (presolve off): a model mixing
// linear, quadratic, L2-norm and callback parts, minimised and maximised,
// with and without scaling. Values follow the known scaling and sign rules;
// first and second derivatives agree with differences of the same model in
// the space where they are evaluated.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "presolve/problem/classify.h"
#include "presolve/presolve_driver.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using V = std::vector<double>;

// What the host routine does besides evaluating: its return code, a NaN
// constraint value, and how often it was called.
struct Behaviour {
  int code = 0;
  bool nan = false;
  int calls = 0;
};

void firstDerivatives(const double *x, EvalResult *rs) {
  rs->objGrad[0] = x[1];
  rs->objGrad[1] = x[0];
  rs->jac[0] = 2 * x[0];
}

// Callback part: f += x0 x1, c0 += x0^2, with first and second derivatives
// (the first ones also with the values when they are asked for).
int callbackPart(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *b = static_cast<Behaviour *>(user);
  ++b->calls;
  const double *x = rq->x;
  switch (rq->evalType) {
    case EVALFC:
    case EVALFCGA:
      *rs->obj = x[0] * x[1];
      rs->c[0] = b->nan ? std::nan("") : x[0] * x[0];
      if (rs->objGrad != nullptr) firstDerivatives(x, rs);
      return b->code;
    case EVALGA:
      firstDerivatives(x, rs);
      return 0;
    default:
      rs->hess[0] = 2 * rq->lambda[0];  // (0, 0)
      rs->hess[1] = *rq->sigma;         // (0, 1)
      return 0;
  }
}

// f  = x0 x1 + 2 x0 + x1^2 + x0 x2 + 0.5
// c0 = x0^2 + 3 x1                       <= 10
// c1 = ||(x0 + 1, x1)|| + x2             <= 5   (L2-norm row)
// c2 = x2^2 + x0 x1 - x0 + 1             >= -4
double objective(const V &x) { return x[0] * x[1] + 2 * x[0] + x[1] * x[1] + x[0] * x[2] + 0.5; }
V constraints(const V &x) {
  return {x[0] * x[0] + 3 * x[1], std::hypot(x[0] + 1, x[1]) + x[2], x[2] * x[2] + x[0] * x[1] - x[0] + 1};
}
constexpr int kL2Row = 1;

struct SpaceCase {
  int goal;    // 0 minimise, 1 maximise
  bool scale;  // host factors for variables, constraints and objective
};

class AlgorithmSpace : public ::testing::TestWithParam<SpaceCase> {
 protected:
  void SetUp() override {
    ZV_context *c = zc.get();
    ASSERT_EQ(ZV_add_vars(c, 3, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(c, 3, nullptr), 0);
    ASSERT_EQ(ZV_set_obj_goal(c, GetParam().goal), 0);
    const int v0 = 0;
    const double one = 1.0, two = 2.0, three = 3.0, minus = -1.0;
    ASSERT_EQ(ZV_add_obj_linear_struct(c, 1, &v0, &two), 0);
    ASSERT_EQ(ZV_add_obj_quadratic_struct(c, 2, std::vector<int>{1, 0}.data(), std::vector<int>{1, 2}.data(),
                                          V{1.0, 1.0}.data()),
              0);
    ASSERT_EQ(ZV_add_obj_constant(c, 0.5), 0);
    ASSERT_EQ(ZV_add_con_linear_struct(c, 3, std::vector<int>{0, 1, 2}.data(), std::vector<int>{1, 2, 0}.data(),
                                       V{three, one, minus}.data()),
              0);
    const int coords[] = {0, 1}, vars[] = {0, 1};
    const double coefs[] = {1.0, 1.0}, shifts[] = {1.0, 0.0};
    ASSERT_EQ(ZV_add_con_L2norm(c, kL2Row, 2, 2, coords, vars, coefs, shifts), 0);
    const int c2 = 2;
    ASSERT_EQ(ZV_add_con_quadratic_struct(c, 2, std::vector<int>{2, 2}.data(), std::vector<int>{2, 0}.data(),
                                          std::vector<int>{2, 1}.data(), V{1.0, 1.0}.data()),
              0);
    ASSERT_EQ(ZV_add_con_constant(c, c2, 1.0), 0);
    ASSERT_EQ(ZV_set_con_upbnds_all(c, V{10.0, 5.0, 1e30}.data()), 0);
    ASSERT_EQ(ZV_set_con_lobnds_all(c, V{-1e30, -1e30, -4.0}.data()), 0);
    EvalCallback *cb = nullptr;
    const int con0 = 0;
    ASSERT_EQ(ZV_add_eval_callback(c, 1, 1, &con0, callbackPart, &cb), 0);
    ASSERT_EQ(ZV_set_cb_grad(c, cb, 2, vars, 1, &con0, &v0, callbackPart), 0);
    ASSERT_EQ(ZV_set_cb_hess(c, cb, 2, std::vector<int>{0, 0}.data(), std::vector<int>{0, 1}.data(), callbackPart),
              0);
    ASSERT_EQ(ZV_set_cb_gradopt(c, cb, ZV_GRADOPT_EXACT), 0);
    ASSERT_EQ(ZV_set_cb_user_params(c, cb, &host), 0);
    if (GetParam().scale) {
      ASSERT_EQ(ZV_set_var_scalings_all(c, V{2.0, 0.5, 4.0}.data(), V{1.0, -1.0, 0.5}.data()), 0);
      ASSERT_EQ(ZV_set_con_scalings_all(c, V{0.5, 2.0, 4.0}.data()), 0);
      ASSERT_EQ(ZV_set_obj_scaling(c, 0.25), 0);
    }
    c->options.presolve = 0;
    c->options.scale = GetParam().scale ? ZV_SCALE_USER_NONE : ZV_SCALE_NEVER;
    c->resolvedHessopt = ZV_HESSOPT_EXACT;
    prepare();
    ASSERT_EQ(presolveAnalyze(c), 1);
    ASSERT_EQ(c->pre_n, 3);
    ASSERT_EQ(c->pre_m, 3);
  }

  // The solve's model preparation up to presolve.
  void prepare() {
    ZV_context *c = zc.get();
    zvtest::finalizeAsSolve(c);
    c->model->anyExactGradient = 1;
    const double range = c->options.bndrange;
    allocInts(c, &c->app_xBoundKind, 3);
    allocInts(c, &c->app_cBoundKind, 3);
    for (int32_t j = 0; j < 3; ++j) c->app_xBoundKind[j] = boundKindOf(c->app_xLoBnds[j], c->app_xUpBnds[j], range);
    for (int32_t i = 0; i < 3; ++i) {
      c->app_cBoundKind[i] = boundKindOf(c->app_cLoBnds[i], c->app_cUpBnds[i], range);
      c->nLinearCons += c->app_cType[i] == 1 ? 1 : 0;
    }
  }

  // The variable scaling x = d xs + t (identity without scaling).
  double d(int j) const { return zc->pre_varScaleFactors != nullptr ? zc->pre_varScaleFactors[j] : 1.0; }
  double objFactor() const { return GetParam().scale ? 0.25 : 1.0; }
  double conFactor(int i) const { return GetParam().scale ? V{0.5, 2.0, 4.0}[i] : 1.0; }
  double sign() const { return GetParam().goal == 1 ? -1.0 : 1.0; }

  // Values at application point x: both spaces.
  void evalFC(const V &x) {
    std::copy(x.begin(), x.end(), zc->app_x);
    ASSERT_EQ(evalCode(ZvEvaluateFC(zc.get(), getEvalArrays(zc.get()), nullptr, 0, 0, 1)), 0);
  }
  void evalGA(const V &x) {
    evalFC(x);
    ASSERT_EQ(evalCode(ZvEvaluateGA(zc.get(), getEvalArrays(zc.get()), nullptr, nullptr, nullptr, nullptr, 0, 0, 1)),
              1);
  }
  // Lagrangian gradient grad f + J^T lambda_c of one space's arrays.
  V lagrangianGradient(bool alg) {
    const ZV_context *c = zc.get();
    const double *g = alg ? c->pre_objGrad : c->app_objGrad;
    const double *jac = alg ? c->pre_jac : c->app_jac;
    const double *lambda = alg ? c->pre_l : c->app_l;
    const int64_t nnz = alg ? c->pre_nnzJ : c->app_nnzJ;
    const int32_t *rows = alg ? c->pre_jacIndexCons : c->app_jacIndexCons;
    const int32_t *cols = alg ? c->pre_jacIndexVars : c->app_jacIndexVars;
    V out(g, g + 3);
    for (int64_t k = 0; k < nnz; ++k) out[cols[k]] += jac[k] * lambda[rows[k]];
    return out;
  }
  // The dense symmetric Hessian of one space from its upper-triangle entries.
  V denseHessian(bool alg) {
    const ZV_context *c = zc.get();
    const int64_t nnz = alg ? c->pre_nnzH : c->app_nnzH;
    const double *h = alg ? c->pre_hess : c->app_hess;
    const int32_t *r = alg ? c->pre_hessIndexVars1 : c->app_hessIndexVars1;
    const int32_t *s = alg ? c->pre_hessIndexVars2 : c->app_hessIndexVars2;
    V dense(9, 0.0);
    for (int64_t k = 0; k < nnz; ++k) {
      dense[r[k] * 3 + s[k]] += h[k];
      if (r[k] != s[k]) dense[s[k] * 3 + r[k]] += h[k];
    }
    return dense;
  }

  // probe(alg, j, xp, xm) for both spaces and every variable j, with xp and
  // xm the application points a step h away in the space's own variable j
  // (x itself, or xs with x = d xs + t).
  template <typename Probe>
  void differences(double h, Probe probe) {
    for (bool alg : {false, true}) {
      for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(testing::Message() << (alg ? "algorithm" : "application") << " space, variable " << j);
        V xp = x0, xm = x0;
        xp[j] += alg ? h * d(j) : h;
        xm[j] -= alg ? h * d(j) : h;
        probe(alg, j, xp, xm);
      }
    }
  }

  zvtest::ContextFixture zc;
  Behaviour host;
  const V x0{0.7, -1.3, 0.4};
  // The L2-norm row has no derivatives in the dispatched pattern: its
  // multiplier stays 0.
  const V lambda0{1.5, 0.0, -0.75, 0.0, 0.0, 0.0};
};

TEST_P(AlgorithmSpace, ValuesFollowTheSignAndScalingRules) {
  evalFC(x0);
  const ZV_context *c = zc.get();
  const V cv = constraints(x0);
  EXPECT_DOUBLE_EQ(c->app_f, objective(x0));
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(c->app_c[i], cv[i]) << i;
  EXPECT_DOUBLE_EQ(c->pre_f, sign() * objFactor() * objective(x0));
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(c->pre_c[i], conFactor(i) * cv[i]) << i;
  for (int j = 0; j < 3; ++j) {
    const double t = zc->pre_varScaleShifts != nullptr ? zc->pre_varScaleShifts[j] : 0.0;
    EXPECT_DOUBLE_EQ(c->pre_x[j], (x0[j] - t) / d(j)) << j;
  }
}

TEST_P(AlgorithmSpace, FirstDerivativesAgreeWithDifferences) {
  ZV_context *c = zc.get();
  evalGA(x0);
  const V appGrad(c->app_objGrad, c->app_objGrad + 3), algGrad(c->pre_objGrad, c->pre_objGrad + 3);
  const V appJac(c->app_jac, c->app_jac + c->app_nnzJ), algJac(c->pre_jac, c->pre_jac + c->pre_nnzJ);
  const double h = 1e-6;
  differences(h, [&](bool alg, int j, const V &xp, const V &xm) {
    evalFC(xp);
    const double fp = alg ? c->pre_f : c->app_f;
    const V cp = alg ? V(c->pre_c, c->pre_c + 3) : V(c->app_c, c->app_c + 3);
    evalFC(xm);
    const double fm = alg ? c->pre_f : c->app_f;
    const V cm = alg ? V(c->pre_c, c->pre_c + 3) : V(c->app_c, c->app_c + 3);
    EXPECT_NEAR((alg ? algGrad : appGrad)[j], (fp - fm) / (2 * h), 1e-6);
    // Every Jacobian entry of variable j matches; every other row of the
    // variable (outside the L2-norm row) has a zero difference.
    V fromPattern(3, 0.0);
    const int64_t nnz = alg ? c->pre_nnzJ : c->app_nnzJ;
    for (int64_t k = 0; k < nnz; ++k) {
      const int32_t var = alg ? c->pre_jacIndexVars[k] : c->app_jacIndexVars[k];
      const int32_t row = alg ? c->pre_jacIndexCons[k] : c->app_jacIndexCons[k];
      if (var == j && row != kL2Row) fromPattern[row] += (alg ? algJac : appJac)[k];
    }
    for (int i = 0; i < 3; ++i) {
      if (i == kL2Row) continue;
      EXPECT_NEAR(fromPattern[i], (cp[i] - cm[i]) / (2 * h), 1e-6) << "row " << i;
    }
  });
}

TEST_P(AlgorithmSpace, HessianAgreesWithDifferencesOfTheLagrangianGradient) {
  ZV_context *c = zc.get();
  std::copy(lambda0.begin(), lambda0.end(), c->app_l);
  evalGA(x0);
  c->solveState = EVALH;  // the pending request the Hessian maps answer
  ASSERT_EQ(ZvEvaluateH(c, EVALH, getEvalArrays(c), 0), 1);
  c->solveState = 0;
  const V appH = denseHessian(false), algH = denseHessian(true);
  const double h = 1e-5;
  differences(h, [&](bool alg, int k, const V &xp, const V &xm) {
    evalGA(xp);
    const V gp = lagrangianGradient(alg);
    evalGA(xm);
    const V gm = lagrangianGradient(alg);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR((alg ? algH : appH)[j * 3 + k], (gp[j] - gm[j]) / (2 * h), 1e-6) << "row " << j;
    }
  });
}

// Evaluation errors and stops of the host routine are silent: -502 (also a
// NaN value) leaves the solve running, -504 ends it with -504.
TEST_P(AlgorithmSpace, EvaluationErrorsAndStopsAreSilent) {
  struct Case {
    int code;
    bool nan;
    int result, returnCode;
    bool done;
  };
  for (const Case &k : {Case{0, true, -502, 0, false}, Case{-502, false, -502, 0, false},
                        Case{-504, false, -504, -504, true}}) {
    SCOPED_TRACE(testing::Message() << "code " << k.code << " nan " << k.nan);
    ZV_context *c = zc.get();
    c->returnCode = 0;
    c->solveState = 0;
    host.code = k.code;
    host.nan = k.nan;
    std::copy(x0.begin(), x0.end(), c->app_x);
    zvtest::OutputCapture out(c);
    EXPECT_EQ(evalCode(ZvEvaluateFC(c, getEvalArrays(c), nullptr, 0, 0, 1)), k.result);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(c->returnCode, k.returnCode);
    EXPECT_EQ(c->solveState == SOLVE_STATE_DONE, k.done);
    EXPECT_EQ(c->fcEvalOk, k.result == -502 ? 0 : 1);
  }
}

// With eval_fcga one host call gives values and first derivatives: both
// counters rise by one and the algorithm-space derivatives are those of
// separate requests.
TEST_P(AlgorithmSpace, CombinedRequestGivesTheSeparateResults) {
  ZV_context *c = zc.get();
  evalGA(x0);
  const V grad(c->pre_objGrad, c->pre_objGrad + 3), jac(c->pre_jac, c->pre_jac + c->pre_nnzJ);
  const double f = c->pre_f;
  c->options.eval_fcga = ZV_EVAL_FCGA_YES;  // the buffers are made on first use
  int calls = host.calls;
  // A gradient request before any value request reads the fresh (zero) buffers.
  ASSERT_EQ(evalCode(ZvEvaluateGA(c, getEvalArrays(c), nullptr, nullptr, nullptr, nullptr, 0, 0, 1)), 1);
  EXPECT_EQ(host.calls, calls);
  const int fc = c->nFCEvals, ga = c->nGAEvals;
  ASSERT_EQ(evalCode(evalFCGA(c, getEvalArrays(c), nullptr, 0, 0, 1, 1)), 0);
  EXPECT_EQ(c->nFCEvals - fc, 1);
  EXPECT_EQ(c->nGAEvals - ga, 1);
  EXPECT_EQ(host.calls - calls, 1);
  EXPECT_EQ(c->pre_f, f);
  for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(c->pre_objGrad[j], grad[j]) << j;
  for (int64_t k = 0; k < c->pre_nnzJ; ++k) EXPECT_DOUBLE_EQ(c->pre_jac[k], jac[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(GoalsAndScaling, AlgorithmSpace,
                         ::testing::Values(SpaceCase{0, false}, SpaceCase{1, false}, SpaceCase{0, true},
                                           SpaceCase{1, true}),
                         [](const ::testing::TestParamInfo<SpaceCase> &info) {
                           return std::string(info.param.goal == 1 ? "Maximise" : "Minimise") +
                                  (info.param.scale ? "Scaled" : "Unscaled");
                         });

}  // namespace

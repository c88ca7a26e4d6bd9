// Application-space evaluations over host routines and the model's terms,
// their failure handling, the run limits and the new-point invoker.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "context/model_instance.h"
#include "eval/app_evaluations.h"
#include "eval/run_limits.h"
#include "multistart/ms_time_limit.h"
#include "solve/multi_alg_clock.h"
#include "eval_fixture.h"
#include "linalg/sparse_gauss_newton.h"
#include "linalg/timers.h"
#include "support/model_builders.h"

namespace {

using evaltest::HostScript;
using evaltest::scriptedRoutine;

// Two callbacks share constraint 0:
//   a: f = x0^2 + x1^2 and x0 x1 in c0;
//   b: x0 + x1^2 in c0 and x0 - x1 in c1;
// the model adds x1 + 0.5 to the objective and 3 x0 - 1 to c1.
int routineA(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  // A request without sigma or lambda is read as having zeros, so neither pointer is dereferenced
  // unchecked. The function and gradient cases use neither value.
  const double s = rq->sigma != nullptr ? *rq->sigma : 0.0;
  const double l0 = rq->lambda != nullptr ? rq->lambda[0] : 0.0;
  switch (rq->evalType) {
    case EVALFC:
      *rs->obj = x[0] * x[0] + x[1] * x[1];
      rs->c[0] = x[0] * x[1];
      return 0;
    case EVALGA:  // objective dense, Jacobian (0,0), (0,1)
      rs->objGrad[0] = 2 * x[0];
      rs->objGrad[1] = 2 * x[1];
      rs->jac[0] = x[1];
      rs->jac[1] = x[0];
      return 0;
    case EVALH:
    case EVALH_NO_F:  // (0,0), (0,1), (1,1)
      rs->hess[0] = 2 * s;
      rs->hess[1] = l0;
      rs->hess[2] = 2 * s;
      return 0;
    // The Hessian-vector product, with the same matrix as the Hessian case. For sigma 1, lambda[0]
    // 0.5 and vec (1, 2) it gives (2 + 1, 0.5 + 4) = (3, 4.5).
    default:
      rs->hessVec[0] = 2 * s * rq->vec[0] + l0 * rq->vec[1];
      rs->hessVec[1] = l0 * rq->vec[0] + 2 * s * rq->vec[1];
      return 0;
  }
}

// This routine has no objective part, so it ignores sigma. Its share of constraint 1 is linear,
// which is why only lambda[0] enters the second derivatives.
int routineB(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  const double l0 = rq->lambda != nullptr ? rq->lambda[0] : 0.0;
  switch (rq->evalType) {
    case EVALFC:
      rs->c[0] = x[0] + x[1] * x[1];
      rs->c[1] = x[0] - x[1];
      return 0;
    case EVALGA:  // dense by rows over constraints 0, 1
      rs->jac[0] = 1.0;
      rs->jac[1] = 2 * x[1];
      rs->jac[2] = 1.0;
      rs->jac[3] = -1.0;
      return 0;
    case EVALH:
    case EVALH_NO_F:  // (1,1)
      rs->hess[0] = 2 * l0;
      return 0;
    // The single Hessian entry (1,1) acts on vec[1] alone. For lambda[0] 0.5 and vec (1, 2) the
    // product is (0, 2), which added to routineA's (3, 4.5) gives (3, 6.5).
    default:
      rs->hessVec[0] = 0.0;
      rs->hessVec[1] = 2 * l0 * rq->vec[1];
      return 0;
  }
}

// SetUp builds the model and leaves it ready for direct evaluation calls with exact derivatives.
// Taken together it is f = x0^2 + x1^2 + x1 + 0.5, c0 = x0 x1 + x0 + x1^2 and c1 = 4 x0 - x1 - 1.
// The callbacks overlap in constraint 0 and in Hessian position (1,1), so results come out right
// only if contributions are summed. Tests change the callbacks or the options for their own case.
class TwoCallbackModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 1, 1.0), 0);
    ASSERT_EQ(ZV_add_obj_constant(zc.get(), 0.5), 0);
    ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 1, 0, 3.0), 0);
    ASSERT_EQ(ZV_add_con_constant(zc.get(), 1, -1.0), 0);
    const int consA[] = {0};
    const int consB[] = {0, 1};
    // These index lists fix the order in which routineA writes its values: jac[0] belongs to (0,0)
    // and jac[1] to (0,1), and h1, h2 place its three Hessian values in the upper triangle. Lists
    // and routine must be changed together.
    const int jacCons[] = {0, 0};
    const int jacVars[] = {0, 1};
    const int h1[] = {0, 0, 1};
    const int h2[] = {0, 1, 1};
    const int one[] = {1};
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 1, consA, routineA, &a), 0);
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 0, 2, consB, routineB, &b), 0);
    // The -1 with a null list declares a dense objective gradient. The -2 in the next call
    // declares a Jacobian dense by rows over the callback's constraints, so routineB fills 2 x 2
    // values without index lists.
    ASSERT_EQ(ZV_set_cb_grad(zc.get(), a, -1, nullptr, 2, jacCons, jacVars, routineA), 0);
    ASSERT_EQ(ZV_set_cb_grad(zc.get(), b, 0, nullptr, -2, nullptr, nullptr, routineB), 0);
    ASSERT_EQ(ZV_set_cb_hess(zc.get(), a, 3, h1, h2, routineA), 0);
    ASSERT_EQ(ZV_set_cb_hess(zc.get(), b, 1, one, one, routineB), 0);
    zvtest::finalizeAsSolve(zc.get());
    // With gradopt 1 a callback's derivatives come from its own gradient routine; with 2 they are
    // left to finite differences, as CombinedEvaluation sets for b.
    a->gradopt = b->gradopt = 1;
    zc->model->anyExactGradient = 1;
    zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  }
  double jacAt(int con, int var) const { return valueAt(zc->app_jac, zc->app_nnzJ, zc->app_jacIndexCons, zc->app_jacIndexVars, con, var); }
  double hessAt(int i, int j) const {
    return valueAt(zc->app_hess, zc->app_nnzH, zc->app_hessIndexVars1, zc->app_hessIndexVars2, i, j);
  }
  // Finds a sparse entry by its row and column, so the expectations do not depend on storage
  // order. It returns the first match, so a position that several sources share has to be held as
  // one summed entry.
  static double valueAt(const double *v, int64_t n, const int *rows, const int *cols, int i, int j) {
    for (int64_t p = 0; p < n; ++p) {
      if (rows[p] == i && cols[p] == j) return v[p];
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, hence the value
    // returned after it.
    ADD_FAILURE() << "no entry (" << i << ", " << j << ")";
    return 0.0;
  }
  zvtest::ContextFixture zc;
  EvalCallback *a = nullptr;
  EvalCallback *b = nullptr;
  // Here f = 4.75, c0 = 2.5 and c1 = 7.
  const double x[2] = {1.5, -2.0};
};

TEST_F(TwoCallbackModel, ValuesAndDerivativesOfTheWholeModel) {
  double f = 0.0;
  // The nonzero start values would show up in the results if the evaluation added to the caller's
  // array instead of overwriting it.
  double c[2] = {9.0, 9.0};
  ASSERT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), 0);
  EXPECT_DOUBLE_EQ(f, 6.25 - 2.0 + 0.5);
  EXPECT_DOUBLE_EQ(c[0], -3.0 + 1.5 + 4.0);
  EXPECT_DOUBLE_EQ(c[1], 3.5 + 4.5 - 1.0);
  EXPECT_EQ(zc->nFCEvals, 1);
  EXPECT_EQ(zc->fcEvalOk, 1);

  // The gradient and Hessian evaluations return 1 on success and 0 on failure, whereas
  // callbackForFC returns 0 on success and a negative code otherwise.
  ASSERT_EQ(callbackForGA(zc.get(), x, zc->app_objGrad, zc->app_jac), 1);
  EXPECT_DOUBLE_EQ(zc->app_objGrad[0], 3.0);
  EXPECT_DOUBLE_EQ(zc->app_objGrad[1], -3.0);
  EXPECT_DOUBLE_EQ(jacAt(0, 0), -1.0);
  // Routine a gives x0 = 1.5 and routine b gives 2 x1 = -4 for this shared position. In the next
  // line the model's linear term 3 joins b's 1.
  EXPECT_DOUBLE_EQ(jacAt(0, 1), 1.5 - 4.0);
  EXPECT_DOUBLE_EQ(jacAt(1, 0), 4.0);
  EXPECT_DOUBLE_EQ(jacAt(1, 1), -1.0);

  // The 7.0 belongs to constraint 1, which is linear, so it must not appear in any Hessian entry.
  const double lambda[4] = {0.5, 7.0, 0.0, 0.0};
  ASSERT_EQ(callbackForH(zc.get(), EVALH, x, lambda, zc->app_hess, nullptr), 1);
  EXPECT_DOUBLE_EQ(hessAt(0, 0), 2.0);
  EXPECT_DOUBLE_EQ(hessAt(0, 1), 0.5);
  // The objective contributes 2 and constraint 0 contributes 2 * 0.5 = 1 from routine b. Under
  // EVALH_NO_F below only the 1 remains, because the objective is weighted with 0.
  EXPECT_DOUBLE_EQ(hessAt(1, 1), 3.0);
  ASSERT_EQ(callbackForH(zc.get(), EVALH_NO_F, x, lambda, zc->app_hess, nullptr), 1);
  EXPECT_DOUBLE_EQ(hessAt(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(hessAt(1, 1), 1.0);
  EXPECT_EQ(zc->nHEvals, 2);

  zc->resolvedHessopt = ZV_HESSOPT_PRODUCT;
  // The array goes in as the vector and comes back as the product, so its input values are gone
  // after the call.
  double v[2] = {1.0, 2.0};
  ASSERT_EQ(callbackForH(zc.get(), EVALHV, x, lambda, nullptr, v), 1);
  EXPECT_DOUBLE_EQ(v[0], 2.0 + 0.5 * 2.0);
  EXPECT_DOUBLE_EQ(v[1], 0.5 + 3.0 * 2.0);
  EXPECT_EQ(zc->nHVEvals, 1);
}

// An EVALH request under BFGS counts as a success although no routine is called, so a caller must
// not take the return value 1 as a sign that app_hess was refreshed.
TEST_F(TwoCallbackModel, QuasiNewtonModesEvaluateNoHessian) {
  zc->resolvedHessopt = ZV_HESSOPT_BFGS;
  const double lambda[4] = {};
  EXPECT_EQ(callbackForH(zc.get(), EVALH, x, lambda, zc->app_hess, nullptr), 1);
  EXPECT_EQ(zc->nHEvals, 0);
}

// A host gradient or Hessian routine asking to stop ends the solve with
// -504; other failures are reported and become -502 or -500.
TEST_F(TwoCallbackModel, DerivativeRoutineFailures) {
  struct Case {
    int code;
    int returnCode;
    bool reported;
  };
  const std::vector<Case> cases{{-504, -504, false}, {-502, -502, true}, {-9, -500, true}};
  HostScript failing;
  for (const Case &k : cases) {
    failing.code = k.code;
    // Only b's routines fail while a's still succeed, so one failing callback is enough to fail
    // the whole evaluation.
    b->gradCallback = b->hessCallback = scriptedRoutine;
    b->userParams = &failing;
    zvtest::OutputCapture out(zc.get());
    // An earlier case leaves its code and state 5 in the context, so both are reset before each
    // evaluation that is checked.
    zc->solveState = 0;
    zc->returnCode = 0;
    EXPECT_EQ(callbackForGA(zc.get(), x, zc->app_objGrad, zc->app_jac), 0);
    EXPECT_EQ(zc->returnCode, k.returnCode) << k.code;
    EXPECT_EQ(zc->solveState, 5);
    // The message names the routine's own code.
    const std::string gradText = "ERROR: User routine for grad_callback returned " + std::to_string(k.code) +
                                 ".\n       Could not evaluate first derivatives at the current point.\n";
    EXPECT_EQ(out.text(), k.reported ? gradText : "") << k.code;

    // The gradient's message is dropped here so that the checks below see only what the Hessian
    // evaluation prints.
    out.clear();
    zc->solveState = 0;
    zc->returnCode = 0;
    const double lambda[4] = {};
    EXPECT_EQ(callbackForH(zc.get(), EVALH, x, lambda, zc->app_hess, nullptr), 0);
    EXPECT_EQ(zc->returnCode, k.returnCode) << k.code;
    EXPECT_EQ(zc->solveState, 5);
    EXPECT_EQ(out.text().empty(), !k.reported) << k.code;
    if (k.reported) {
      EXPECT_NE(out.text().find("       No further progress can be made.\n"), std::string::npos);
    }
  }
}

TEST_F(TwoCallbackModel, FunctionRoutineFailures) {
  struct Case {
    int code;
    int debug;
    int returned;
    int returnCode;
    int solveState;
    const char *message;
  };
  // Unlike in a derivative routine, -502 in a function routine does not end the solve: the code
  // goes back to the caller while returnCode and solveState stay 0, and a warning appears only
  // with debug on. The other codes end the solve with state 5.
  const std::vector<Case> cases{
      {-504, 0, -504, -504, 5, ""},
      {-502, 0, -502, 0, 0, ""},
      {-502, 1, -502, 0, 0, "WARNING: Evaluation error occurred in user routine for func_callback.\n"},
      {-3, 0, -500, -500, 5,
       "ERROR: User routine for func_callback returned -3.\n"
       "       Could not evaluate objective or constraints at the current point.\n"},
      // A routine that returns a limit code has failed: the evaluation reached no limit.
      {-402, 0, -500, -500, 5,
       "ERROR: User routine for func_callback returned -500.\n"
       "       Could not evaluate objective or constraints at the current point.\n"},
  };
  HostScript failing;
  b->funcCallback = scriptedRoutine;
  b->userParams = &failing;
  for (const Case &k : cases) {
    failing.code = k.code;
    zc->options.debug = k.debug;
    zc->solveState = 0;
    zc->returnCode = 0;
    zvtest::OutputCapture out(zc.get());
    double f = 0.0;
    double c[2];
    EXPECT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), k.returned) << k.code;
    EXPECT_EQ(zc->returnCode, k.returnCode) << k.code;
    EXPECT_EQ(zc->solveState, k.solveState) << k.code;
    EXPECT_EQ(out.text(), k.message) << k.code;
    // Only -502 clears the flag. The -3 case follows two cases that left it at 0, so the
    // evaluation itself has to set it back to 1.
    EXPECT_EQ(zc->fcEvalOk, k.code == -502 ? 0 : 1);
  }
}

TEST_F(TwoCallbackModel, NonFiniteValueIsAnEvaluationError) {
  HostScript nan;
  // The routine reports success and only its value is bad. The evaluation turns this into -502 but
  // leaves returnCode at 0, just as if the routine had returned that code itself.
  nan.c = {std::nan(""), 0.0};
  b->funcCallback = scriptedRoutine;
  b->userParams = &nan;
  double f = 0.0;
  double c[2];
  EXPECT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), -502);
  EXPECT_EQ(zc->fcEvalOk, 0);
  EXPECT_EQ(zc->returnCode, 0);
}

// The evaluation limit: the third evaluation returns -402 at a feasible
// point, -412 otherwise, though the routines succeeded, with the values of
// the whole model; a solve that runs sub-solves leaves the limit to them.
TEST_F(TwoCallbackModel, EvaluationLimit) {
  struct Case {
    const char *what;
    int feasible;
    int msEnable;
    int msClone;
    int third;
  };
  // The multistart parent has ms_enable set without being a sub-solve, so its third evaluation
  // passes. A sub-solve has both flags set and is held to the limit.
  const std::vector<Case> cases{
      {"feasible", 1, 0, 0, -402},
      {"infeasible", 0, 0, 0, -412},
      {"multistart parent", 1, 1, 0, 0},
      {"multistart sub-solve", 0, 1, 1, -412},
  };
  for (const Case &k : cases) {
    zc->nFCEvals = 0;
    zc->returnCode = 0;
    zc->solveState = 2;
    // The limit applies as soon as the count reaches it: evaluations one and two return 0, and the
    // third, which makes nFCEvals 3, returns the limit code.
    zc->options.maxfevals = 3;
    zc->pointIsFeasible = k.feasible;
    zc->options.ms_enable = k.msEnable;
    zc->isMultistartRun = k.msClone;
    double f = 0.0;
    double c[2];
    EXPECT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), 0) << k.what;
    EXPECT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), 0) << k.what;
    EXPECT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), k.third) << k.what;
    EXPECT_DOUBLE_EQ(f, 6.25 - 2.0 + 0.5) << k.what;
    EXPECT_DOUBLE_EQ(c[1], 3.5 + 4.5 - 1.0) << k.what;
    EXPECT_EQ(zc->returnCode, k.third) << k.what;
    // Reaching the limit sets returnCode but leaves solveState alone, whereas a failed routine
    // moves it to 5.
    EXPECT_EQ(zc->solveState, 2) << k.what;
  }
}

TEST_F(TwoCallbackModel, GradientCountsFollowTheGradientOption) {
  struct Case {
    int gradopt, fcEvals, gaEvals;
  };
  // Both callbacks keep gradopt 1 from SetUp, so the counts follow the context's option alone.
  // With two variables, option 4 adds 2 function evaluations and option 5 adds 4, while option 2
  // adds to neither counter.
  for (const Case &k : std::vector<Case>{{1, 0, 1}, {4, 2, 0}, {5, 4, 0}, {2, 0, 0}}) {
    zc->options.gradopt = k.gradopt;
    zc->nFCEvals = zc->nGAEvals = 0;
    ASSERT_EQ(callbackForGA(zc.get(), x, zc->app_objGrad, zc->app_jac), 1);
    EXPECT_EQ(zc->nFCEvals, k.fcEvals) << k.gradopt;
    EXPECT_EQ(zc->nGAEvals, k.gaEvals) << k.gradopt;
  }
}

// With eval_fcga the function evaluation collects the first derivatives and
// the gradient evaluation calls no gradient routine.
TEST_F(TwoCallbackModel, CombinedEvaluation) {
  HostScript combined;
  combined.obj = {2.0};
  combined.objGrad = {5.0, 6.0};
  combined.jac = {1.0, 1.0};
  a->funcCallback = a->gradCallback = scriptedRoutine;
  a->userParams = &combined;
  b->gradopt = 2;  // its derivatives would come from finite differences
  zc->options.eval_fcga = 1;
  // These buffers hold the first derivatives between the two calls, so they have to exist before
  // the function evaluation: one value per variable, and one per Jacobian entry.
  allocDoubles(zc.get(), &zc->fcgaObjGrad, 2);
  allocDoubles(zc.get(), &zc->fcgaJac, static_cast<uint64_t>(zc->app_nnzJ));
  double f = 0.0;
  double c[2];
  ASSERT_EQ(callbackForFC(zc.get(), 0, x, &f, c, nullptr), 0);
  EXPECT_EQ(combined.types, std::vector<int>{EVALFCGA});
  EXPECT_EQ(zc->nFCEvals, 1);
  // The gradient is counted here, together with the function evaluation that collected it, before
  // callbackForGA has run.
  EXPECT_EQ(zc->nGAEvals, 1);
  ASSERT_EQ(callbackForGA(zc.get(), x, zc->app_objGrad, zc->app_jac), 1);
  EXPECT_EQ(combined.types.size(), 1u);
  EXPECT_DOUBLE_EQ(zc->app_objGrad[0], 5.0);
  EXPECT_DOUBLE_EQ(zc->app_objGrad[1], 7.0);  // with the linear term
  // Routine b's share is absent because its gradopt is 2: with it this entry would be 1 - 4 = -3.
  // The next one holds just the model's linear coefficient 3, not 3 + 1.
  EXPECT_DOUBLE_EQ(jacAt(0, 1), 1.0);
  EXPECT_DOUBLE_EQ(jacAt(1, 0), 3.0);
}

// An allocation failure inside serialised host routines leaves the
// critical section, so the next evaluation can enter it.
TEST_F(TwoCallbackModel, FailureInsideSerialisedRoutinesReleasesTheSection) {
  // Host routines are serialised when concurrent evaluations are off and more than one thread is
  // in use, so both settings are needed to reach the critical section.
  zc->options.concurrent_evals = 0;
  zc->threadsInUse = 2;
  double f = 0.0;
  double c[2];
  {
    const zvtest::OutputCapture quiet(zc.get());
    // With 0 allowed allocations the first one fails. The enclosing block ends the forced failure
    // before the next evaluation.
    const zvtest::ForcedAllocationFailure fail(0);
    EXPECT_THROW(callbackForFC(zc.get(), 1, x, &f, c, nullptr), ZvFatalError);
  }
  zc->solveState = 0;
  EXPECT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), 0);
  EXPECT_DOUBLE_EQ(f, 4.75);
}

TEST(ModelTerms, NormTermsAddToTheirConstraint) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  const int coords[] = {0, 1};
  const int vars[] = {0, 1};
  const double coefs[] = {1.0, 1.0};
  // The norm is taken over (x0 + 0, x1 + 1). At x = (3, 3) that is the length of (3, 4), which is
  // 5.
  const double constants[] = {0.0, 1.0};
  ASSERT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 2, coords, vars, coefs, constants), 0);
  HostScript one;
  one.c = {1.0};
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback_one(zc.get(), 0, scriptedRoutine, &cb), 0);
  cb->userParams = &one;
  zvtest::finalizeAsSolve(zc.get());
  const double x[2] = {3.0, 3.0};
  double f = 0.0;
  double c[1];
  ASSERT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), 0);
  EXPECT_DOUBLE_EQ(c[0], 1.0 + 5.0);
  // With 0 as the second argument the norm term is left out and the constraint holds only the
  // callback's value.
  ASSERT_EQ(callbackForFC(zc.get(), 0, x, &f, c, nullptr), 0);
  EXPECT_DOUBLE_EQ(c[0], 1.0);
}

TEST(LeastSquaresEvaluation, ObjectiveIsHalfTheSquaredResiduals) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  evaltest::addResiduals(zc.get(), 2);
  ASSERT_EQ(ZV_add_rsd_constant(zc.get(), 1, -1.0), 0);
  ASSERT_EQ(ZV_add_rsd_linear_term(zc.get(), 0, 1, 2.0), 0);
  HostScript r;
  r.rsd = {3.0, -4.0};
  r.rsdJac = {1.0, 2.0};
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback_all(zc.get(), scriptedRoutine, &cb), 0);
  cb->userParams = &r;
  // The callback lists its entries as (1,0) and then (0,1), the reverse of the sorted order. Its
  // values 1 and 2 must therefore change places on the way into jac.
  const int rsds[] = {1, 0};
  const int vars[] = {0, 1};
  ASSERT_EQ(ZV_set_cb_rsd_jac(zc.get(), cb, 2, rsds, vars, scriptedRoutine), 0);
  zvtest::finalizeAsSolve(zc.get());
  cb->gradopt = 1;
  zc->model->anyExactGradient = 1;
  const double x[2] = {0.0, 0.5};
  double f = 0.0;
  double res[2];
  // For a least-squares model the constraint argument receives the residuals, each with its
  // constant and linear terms: 3 + 2 * 0.5 = 4 and -4 - 1 = -5, so f = 20.5.
  ASSERT_EQ(callbackForFC(zc.get(), 1, x, &f, res, nullptr), 0);
  EXPECT_DOUBLE_EQ(res[0], 3.0 + 1.0);
  EXPECT_DOUBLE_EQ(res[1], -4.0 - 1.0);
  EXPECT_DOUBLE_EQ(f, 0.5 * (16.0 + 25.0));
  double g[2];
  double jac[2] = {};
  ASSERT_EQ(callbackForGA(zc.get(), x, g, jac), 1);
  // Positions follow (residual, variable) order: (0, 1), the callback's and
  // the linear term's, first, then (1, 0).
  EXPECT_EQ(jac[0], 2.0 + 2.0);
  EXPECT_EQ(jac[1], 1.0);
}

// The Gauss-Newton Hessian J^T J on the structure's pattern, from the
// residual Jacobian of the last evaluation.
TEST(LeastSquaresEvaluation, GaussNewtonHessian) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  evaltest::addResiduals(zc.get(), 3);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback_all(zc.get(), scriptedRoutine, &cb), 0);
  ASSERT_EQ(ZV_set_cb_rsd_jac(zc.get(), cb, -2, nullptr, nullptr, scriptedRoutine), 0);
  zvtest::finalizeAsSolve(zc.get());
  zc->resolvedHessopt = 7;
  const double lambda[5] = {};
  {
    const zvtest::OutputCapture out(zc.get());
    // No structure has been set up yet, so the request fails with -502. The point may be null in
    // these calls because the Hessian is formed from the stored residual Jacobian and not from x.
    EXPECT_EQ(callbackForH(zc.get(), EVALH, nullptr, lambda, zc->app_hess, nullptr), 0);
    EXPECT_EQ(out.text(),
              "ERROR: Could not evaluate Gauss-Newton Hessian at the current point.\n"
              "       No further progress can be made.\n");
    EXPECT_EQ(zc->returnCode, -502);
  }
  ASSERT_EQ(setupGaussNewtonStructure(zc.get(), &zc->gnByProducts), 0);
  const double j[3][2] = {{1.0, 2.0}, {0.0, -1.0}, {3.0, 0.5}};  // J by (residual, variable)
  // Values are placed through the index arrays, so the test does not rely on the order of the
  // entries in rsd_jac.
  for (int64_t p = 0; p < zc->rsd_nnzJ; ++p) zc->rsd_jac[p] = j[zc->rsd_jacIndexRsds[p]][zc->rsd_jacIndexVars[p]];
  ASSERT_EQ(callbackForH(zc.get(), EVALH, nullptr, lambda, zc->app_hess, nullptr), 1);
  EXPECT_EQ(zc->nGNHEvals, 1);
  // The upper triangle of the 2 x 2 matrix, including its diagonal. The expected values are 10 at
  // (0,0), 3.5 at (0,1) and 5.25 at (1,1).
  ASSERT_EQ(zc->app_nnzH, 3);
  for (int64_t p = 0; p < zc->app_nnzH; ++p) {
    const int a = zc->app_hessIndexVars1[p];
    const int b = zc->app_hessIndexVars2[p];
    double jtj = 0.0;
    for (const auto &row : j) jtj += row[a] * row[b];
    EXPECT_DOUBLE_EQ(zc->app_hess[p], jtj) << a << " " << b;
  }
  // With gnByProducts set, the EVALH request still succeeds but forms no matrix, so the counter
  // stays at 1.
  zc->gnByProducts = 1;
  EXPECT_EQ(callbackForH(zc.get(), EVALH, nullptr, lambda, zc->app_hess, nullptr), 1);
  EXPECT_EQ(zc->nGNHEvals, 1);
}

// Stop requests and time limits of the runs that own a sub-solve.
TEST(RunLimits, StopRequestsAndTimeLimits) {
  zvtest::ContextFixture owner;
  zvtest::ContextFixture clone;
  // checkStopLimits receives just the address of this record and finds the owner through it, so
  // the owner pointer has to come first.
  struct Record {
    ZV_context *owner;
  } run{owner.get()};
  struct Case {
    const char *what;
    int32_t ZV_context::*flag;
    bool withRecord;
    int ownerStop;
    double maTimeLimit;
    int feasibleFound;
    int expected;
  };
  const std::vector<Case> cases{
      {"tuner without record", &ZV_context::isTunerRun, false, 0, 1e8, 0, -500},
      {"tuner stopped", &ZV_context::isTunerRun, true, 1, 1e8, 0, -504},
      {"tuner running", &ZV_context::isTunerRun, true, 0, 1e8, 0, 0},
      {"older multistart without record", &ZV_context::isOldMultistartRun, false, 0, 1e8, 0, -500},
      {"multistart needs no record", &ZV_context::isMultistartRun, false, 0, 1e8, 0, 0},
      {"multi-algorithm stopped", &ZV_context::isMultiAlgRun, true, 1, 1e8, 0, -504},
      {"multi-algorithm time up, infeasible", &ZV_context::isMultiAlgRun, true, 0, 0.0, 0, -411},
      {"multi-algorithm time up, feasible", &ZV_context::isMultiAlgRun, true, 0, 0.0, 1, -401},
      {"multi-algorithm in time", &ZV_context::isMultiAlgRun, true, 0, 1e8, 0, 0},
  };
  // The time checks measure from this start, so the timer must run before the loop. A limit of 0.0
  // is then already used up, and 1e8 is out of reach.
  timerStart(owner->timers, TIMER_SLOT_MULTIALG);
  for (const Case &k : cases) {
    // The flags decide which rules apply, so all four are cleared before the one under test is set
    // through its member pointer.
    clone->isTunerRun = clone->isOldMultistartRun = clone->isMultistartRun = clone->isMultiAlgRun = 0;
    clone.get()->*k.flag = 1;
    // A case whose time is up leaves a stop request with the owner. Without this reset the
    // feasible case that follows it would see that request and return -504 instead of -401.
    owner->runStopRequested = k.ownerStop;
    owner->options.ma_maxtime_real = k.maTimeLimit;
    owner->multiAlgFeasibleFound = k.feasibleFound;
    EXPECT_EQ(checkStopLimits(clone.get(), k.withRecord ? &run : nullptr), k.expected) << k.what;
    // The sub-solve that notices the end of the time passes it on through the owner, where others
    // of the same run find it as a stop request.
    if (k.maTimeLimit == 0.0) {
      EXPECT_EQ(owner->runStopRequested, 1) << k.what;
    }
  }
  // A multistart clone times against its run's owner, not the host.
  timerStart(owner->timers, TIMER_SLOT_MULTISTART);
  clone->isMultiAlgRun = 0;
  clone->isMultistartRun = 1;
  owner->runStopRequested = 0;
  owner->options.ms_maxtime_real = 1e8;
  EXPECT_EQ(checkStopLimits(clone.get(), &run), 0);
  owner->options.ms_maxtime_real = 0.0;
  EXPECT_EQ(checkStopLimits(clone.get(), &run), -411);
  EXPECT_EQ(owner->runStopRequested, 1);
  owner->msFeasibleFound = 1;
  // The owner's stop request is still 1 from the call before, yet the result is -401. For a
  // multistart clone the time limit is what gets reported, with feasibility read from the owner's
  // msFeasibleFound.
  EXPECT_EQ(checkStopLimits(clone.get(), &run), -401);
  // With no run flag set the context is not a sub-solve, and a null record is accepted.
  clone->isMultistartRun = 0;
  EXPECT_EQ(checkStopLimits(clone.get(), nullptr), 0);
}

TEST_F(TwoCallbackModel, StopBeforeTheRoutinesAreCalled) {
  HostScript never;
  a->funcCallback = scriptedRoutine;
  a->userParams = &never;
  // A tuner run without a record makes the stop check return -500, as in the first case of
  // RunLimits. The check comes before the routines and the counter, so a is not called and
  // nFCEvals stays 0.
  zc->isTunerRun = 1;
  double f = 0.0;
  double c[2];
  EXPECT_EQ(callbackForFC(zc.get(), 1, x, &f, c, nullptr), -500);
  EXPECT_EQ(zc->returnCode, -500);
  EXPECT_EQ(zc->solveState, 5);
  EXPECT_TRUE(never.types.empty());
  EXPECT_EQ(zc->nFCEvals, 0);
}

// Holds the code the routine returns, and records how often it was called and which pointer it was
// given.
struct NewPoint {
  int code;
  int calls = 0;
  const double *x = nullptr;
};

int newPointRoutine(ZV_context_ptr, const double *x, const double *, void *user) {
  auto *p = static_cast<NewPoint *>(user);
  ++p->calls;
  p->x = x;
  return p->code;
}

TEST(NewPointInvoker, StopsOnNegativeResults) {
  struct Case {
    int code;
    int debug;
    int result;
    int returnCode;
    const char *message;
  };
  // Zero and positive codes let the solve go on with result 1. Negative ones stop it: -504 is kept
  // and is silent unless debug is on, while -2 is reported and becomes -500.
  const std::vector<Case> cases{
      {0, 0, 1, 0, ""},
      {2, 0, 1, 0, ""},
      {-504, 0, 0, -504, ""},
      {-504, 1, 0, -504, "\nEXIT: User routine for newptCallback returned -504.\n"},
      {-2, 0, 0, -500,
       "ERROR: User routine for newptCallback returned -2.\n"
       "       User's newpoint operation failed.\n"},
  };
  zvtest::ContextFixture zc;
  const double x[1] = {4.0};
  EXPECT_EQ(invokeNewptCallback(zc.get(), zc.get(), x, x), 1);  // no routine
  for (const Case &k : cases) {
    // The context is given the address of this local, so every pass registers its own and starts
    // with a call count of 0.
    NewPoint p{k.code};
    ASSERT_EQ(ZV_set_newpt_callback(zc.get(), newPointRoutine, &p), 0);
    zc->options.debug = k.debug;
    zc->returnCode = 0;
    zc->solveState = 0;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(invokeNewptCallback(zc.get(), zc.get(), x, x), k.result) << k.code;
    EXPECT_EQ(p.calls, 1);
    // Compares addresses, not values: the routine has to receive the caller's own array.
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(zc->returnCode, k.returnCode) << k.code;
    EXPECT_EQ(zc->solveState, k.result == 1 ? 0 : 5) << k.code;
    EXPECT_EQ(out.text(), k.message) << k.code;
  }
}

}  // namespace

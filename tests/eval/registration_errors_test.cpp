// Every argument and call-order error of the callback registration calls:
// its code, its message and the full error record of a model-building call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval_fixture.h"
#include "support/call_cases.h"
#include "support/model_builders.h"

namespace {

using evaltest::HostScript;
using evaltest::scriptedRoutine;
using zvtest::CallCase;

const std::string kRange3 = "       The index should be less than 3 and non-negative.\n";
const std::string kRange8 = "       The index should be less than 8 and non-negative.\n";
const std::string kRange2 = "       The index should be less than 2 and non-negative.\n";
const std::string kOnce = "       and should only be called once.\n";

// Three variables, eight constraints, two residuals; cb evaluates the
// objective and constraints 4 and 7, lsq residual 1.
struct Handles {
  EvalCallback *cb = nullptr;
  EvalCallback *lsq = nullptr;
};

std::vector<CallCase> creationCases(Handles &h) {
  static const int bad[] = {-1};
  static const int outOfRange[] = {1, 9};
  static const int twice[] = {2, 5, 2};
  static const int one[] = {0};
  EvalCallback **out = &h.cb;
  return {
      {"nC negative", [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 1, -1, one, scriptedRoutine, out); }, -526,
       "ERROR: The number of elements nC passed to ZV_add_eval_callback() must be non-negative.\n"},
      {"nC above m", [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 1, 9, one, scriptedRoutine, out); }, -526,
       "ERROR: The number of elements nC passed to ZV_add_eval_callback() cannot be greater than 8.\n"},
      {"indexCons NULL", [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 1, 2, nullptr, scriptedRoutine, out); },
       -517, "ERROR: Parameter indexCons passed to ZV_add_eval_callback() is NULL.\n"},
      {"constraint out of range",
       [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 0, 2, outOfRange, scriptedRoutine, out); }, -510,
       "ERROR: Constraint index 9 outside of range.\n" + kRange8},
      {"negative constraint", [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 0, 1, bad, scriptedRoutine, out); },
       -510, "ERROR: Constraint index -1 outside of range.\n" + kRange8},
      {"constraint twice", [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 0, 3, twice, scriptedRoutine, out); },
       -510,
       "ERROR: Constraint index 2 is specified more than once\n"
       "       in the array indexCons passed to ZV_add_eval_callback().\n"},
      {"routine NULL", [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 1, 1, one, nullptr, out); }, -517,
       "ERROR: Function callback pointer funcCallback passed to ZV_add_eval_callback() is NULL.\n"},
      {"handle output NULL", [=](ZV_context *zc) { return ZV_add_eval_callback(zc, 1, 1, one, scriptedRoutine, nullptr); },
       -517, "ERROR: Parameter cb passed to ZV_add_eval_callback() is NULL.\n"},
      {"_one index m", [=](ZV_context *zc) { return ZV_add_eval_callback_one(zc, 8, scriptedRoutine, out); }, -510,
       "ERROR: Index 8 passed to ZV_add_eval_callback_one() outside of range.\n"
       "       The index should be less than 8 and greater than or equal to -1.\n"},
      {"_all after a solve",
       [=](ZV_context *zc) {
         zvtest::finalizeAsSolve(zc);
         return ZV_add_eval_callback_all(zc, scriptedRoutine, out);
       },
       -515,
       "ERROR: ZV_add_eval_callback_all() cannot be called to modify the existing problem\n"
       "       after a solve.\n"},
      {"lsq nR negative", [=](ZV_context *zc) { return ZV_add_lsq_eval_callback(zc, -1, one, scriptedRoutine, out); },
       -526, "ERROR: The number of elements nR passed to ZV_add_lsq_eval_callback() must be non-negative.\n"},
      {"lsq nR above r", [=](ZV_context *zc) { return ZV_add_lsq_eval_callback(zc, 3, one, scriptedRoutine, out); },
       -526, "ERROR: The number of elements nR passed to ZV_add_lsq_eval_callback() cannot be greater than 2.\n"},
      {"lsq indexRsds NULL",
       [=](ZV_context *zc) { return ZV_add_lsq_eval_callback(zc, 1, nullptr, scriptedRoutine, out); }, -517,
       "ERROR: Parameter indexRsds passed to ZV_add_lsq_eval_callback() is NULL.\n"},
      {"lsq residual out of range",
       [=](ZV_context *zc) { return ZV_add_lsq_eval_callback(zc, 2, outOfRange, scriptedRoutine, out); }, -532,
       "ERROR: Residual index 9 outside of range.\n" + kRange2},
      {"lsq residual twice",
       [=](ZV_context *zc) {
         const int rsds[] = {1, 1};
         return ZV_add_lsq_eval_callback(zc, 2, rsds, scriptedRoutine, out);
       },
       -532,
       "ERROR: Residual index 1 is specified more than once\n"
       "       in the array indexRsds passed to ZV_add_lsq_eval_callback().\n"},
      {"lsq routine NULL", [=](ZV_context *zc) { return ZV_add_lsq_eval_callback(zc, 1, one, nullptr, out); }, -517,
       "ERROR: Function callback pointer rsdCallback passed to ZV_add_lsq_eval_callback() is NULL.\n"},
      {"lsq _one out of range", [=](ZV_context *zc) { return ZV_add_lsq_eval_callback_one(zc, 2, scriptedRoutine, out); },
       -532,
       "ERROR: Index 2 passed to ZV_add_lsq_eval_callback_one() outside of range.\n" + kRange2},
      {"lsq after a solve",
       [=](ZV_context *zc) {
         zvtest::finalizeAsSolve(zc);
         return ZV_add_lsq_eval_callback(zc, 1, one, scriptedRoutine, out);
       },
       -515,
       "ERROR: ZV_add_lsq_eval_callback() cannot be called to modify the existing problem\n"
       "       after a solve.\n"},
  };
}

std::vector<CallCase> gradientCases(Handles &h) {
  static const int vars[] = {0, 2};
  static const int varsTwice[] = {1, 0, 1};
  static const int varsOut[] = {0, 3};
  static const int cons47[] = {4, 7, 7};
  static const int jacVars[] = {0, 1, 2};
  auto grad = [&h](int nV, const int *objVars, int64_t nnzJ, const int *jc, const int *jv) {
    return [&h, nV, objVars, nnzJ, jc, jv](ZV_context *zc) {
      return ZV_set_cb_grad(zc, h.cb, nV, objVars, nnzJ, jc, jv, scriptedRoutine);
    };
  };
  auto jacEntry = [&h](int con, int var) {
    return [&h, con, var](ZV_context *zc) {
      const int c[] = {4, con};
      const int v[] = {0, var};
      return ZV_set_cb_grad(zc, h.cb, 0, nullptr, 2, c, v, scriptedRoutine);
    };
  };
  return {
      {"grad NULL handle",
       [](ZV_context *zc) { return ZV_set_cb_grad(zc, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr); }, -517,
       "ERROR: Callback structure cb passed to ZV_set_cb_grad() is NULL.\n"
       "       First call ZV_add_eval_callback() to define a callback structure.\n"},
      {"nV negative", grad(-2, vars, 0, nullptr, nullptr), -526,
       "ERROR: The number of elements nV passed to ZV_set_cb_grad() must be non-negative.\n"},
      {"nV above n", grad(4, vars, 0, nullptr, nullptr), -526,
       "ERROR: The number of elements nV passed to ZV_set_cb_grad() cannot be greater than 3.\n"},
      {"objGradIndexVars NULL", grad(2, nullptr, 0, nullptr, nullptr), -517,
       "ERROR: Parameter objGradIndexVars passed to ZV_set_cb_grad() is NULL.\n"},
      {"objective variable out of range", grad(2, varsOut, 0, nullptr, nullptr), -528,
       "ERROR: Variable index 3 outside of range.\n" + kRange3},
      {"objective variable twice", grad(3, varsTwice, 0, nullptr, nullptr), -528,
       "ERROR: Variable index 1 is specified more than once\n"
       "       in the array objGradIndexVars passed to ZV_add_eval_callback().\n"},
      {"second call with a pattern",
       [&h](ZV_context *zc) {
         EXPECT_EQ(ZV_set_cb_grad(zc, h.cb, -1, nullptr, 0, nullptr, nullptr, scriptedRoutine), 0);
         return ZV_set_cb_grad(zc, h.cb, -1, nullptr, 0, nullptr, nullptr, scriptedRoutine);
       },
       -515, "ERROR: ZV_set_cb_grad() has already been called for this callback structure,\n" + kOnce},
      {"second call with a dense Jacobian",
       [&h](ZV_context *zc) {
         EXPECT_EQ(ZV_set_cb_grad(zc, h.cb, 0, nullptr, 0, nullptr, nullptr, scriptedRoutine), 0);
         return ZV_set_cb_grad(zc, h.cb, 0, nullptr, -2, nullptr, nullptr, scriptedRoutine);
       },
       -515, "ERROR: ZV_set_cb_grad() has already been called for this callback structure,\n" + kOnce},
      {"nnzJ negative", grad(0, nullptr, -1, cons47, jacVars), -526,
       "ERROR: The number of nonzero elements nnzJ passed to ZV_set_cb_grad() must be non-negative.\n"},
      {"jacIndexCons NULL", grad(0, nullptr, 3, nullptr, jacVars), -517,
       "ERROR: Parameter jacIndexCons passed to ZV_set_cb_grad() is NULL, but nnzJ is positive\n"},
      {"jacIndexVars NULL", grad(0, nullptr, 3, cons47, nullptr), -517,
       "ERROR: Parameter jacIndexVars passed to ZV_set_cb_grad() is NULL, but nnzJ is positive\n"},
      {"Jacobian variable out of range", jacEntry(7, 3), -528,
       "ERROR: Variable index 3 for sparse Jacobian element 1 outside of range.\n" + kRange3},
      {"Jacobian constraint out of range", jacEntry(8, 0), -510,
       "ERROR: Constraint index 8 for sparse Jacobian element 1 outside of range.\n" + kRange8},
      {"Jacobian constraint not of the callback", jacEntry(5, 0), -510,
       "ERROR: Constraint index 5 for sparse Jacobian element 1 was not set\n"
       "       as part of the callback through parameter indexCons passed to ZV_add_eval_callback().\n"},
      {"callback of the last solve",
       [&h](ZV_context *zc) {
         zvtest::finalizeAsSolve(zc);
         return ZV_set_cb_grad(zc, h.cb, 0, nullptr, 0, nullptr, nullptr, scriptedRoutine);
       },
       -515,
       "ERROR: ZV_set_cb_grad() cannot be called to modify the existing problem\n"
       "       after a solve.\n"},
  };
}

std::vector<CallCase> hessianCases(Handles &h) {
  static const int v1[] = {0, 1};
  static const int v2[] = {2, 1};
  static const int out[] = {0, 3};
  auto hess = [&h](int64_t nnz, const int *a, const int *b) {
    return [&h, nnz, a, b](ZV_context *zc) { return ZV_set_cb_hess(zc, h.cb, nnz, a, b, scriptedRoutine); };
  };
  return {
      {"hess NULL handle", [](ZV_context *zc) { return ZV_set_cb_hess(zc, nullptr, 0, nullptr, nullptr, nullptr); },
       -517,
       "ERROR: Callback structure cb passed to ZV_set_cb_hess() is NULL.\n"
       "       First call ZV_add_eval_callback() to define a callback structure.\n"},
      {"nnzH negative", hess(-1, v1, v2), -526,
       "ERROR: The number of nonzero elements nnzH passed to ZV_set_cb_hess() must be non-negative.\n"},
      {"hessIndexVars1 NULL", hess(2, nullptr, v2), -517,
       "ERROR: Parameter hessIndexVars1 passed to ZV_set_cb_hess() is NULL, but nnzH is positive.\n"},
      {"hessIndexVars2 NULL", hess(2, v1, nullptr), -517,
       "ERROR: Parameter hessIndexVars2 passed to ZV_set_cb_hess() is NULL, but nnzH is positive.\n"},
      {"first index out of range", hess(2, out, v2), -528,
       "ERROR: Variable index 3 in hessIndexVars1[1] outside of range.\n" + kRange3},
      {"second index out of range", hess(2, v1, out), -528,
       "ERROR: Variable index 3 in hessIndexVars2[1] outside of range.\n" + kRange3},
      {"second call",
       [&h](ZV_context *zc) {
         const int a[] = {0};
         EXPECT_EQ(ZV_set_cb_hess(zc, h.cb, 1, a, a, scriptedRoutine), 0);
         return ZV_set_cb_hess(zc, h.cb, -2, nullptr, nullptr, scriptedRoutine);
       },
       -515, "ERROR: ZV_set_cb_hess() has already been called for this callback structure,\n" + kOnce},
  };
}

std::vector<CallCase> residualJacobianCases(Handles &h) {
  static const int rsds[] = {1, 1};
  static const int vars[] = {0, 2};
  auto rj = [&h](int64_t nnz, const int *r, const int *v) {
    return [&h, nnz, r, v](ZV_context *zc) { return ZV_set_cb_rsd_jac(zc, h.lsq, nnz, r, v, scriptedRoutine); };
  };
  auto entry = [&h](int rsd, int var) {
    return [&h, rsd, var](ZV_context *zc) {
      const int r[] = {1, rsd};
      const int v[] = {0, var};
      return ZV_set_cb_rsd_jac(zc, h.lsq, 2, r, v, scriptedRoutine);
    };
  };
  return {
      {"rsd_jac NULL handle",
       [](ZV_context *zc) { return ZV_set_cb_rsd_jac(zc, nullptr, 0, nullptr, nullptr, nullptr); }, -517,
       "ERROR: Callback structure cb passed to ZV_set_cb_rsd_jac() is NULL.\n"
       "       First call ZV_add_lsq_eval_callback() to define a callback structure.\n"},
      {"rsd nnzJ negative", rj(-4, rsds, vars), -526,
       "ERROR: The number of nonzero Jacobian elements passed to ZV_set_cb_rsd_jac() must be non-negative.\n"},
      {"jacIndexRsds NULL", rj(2, nullptr, vars), -517,
       "ERROR: Parameter jacIndexRsds passed to ZV_set_cb_rsd_jac() is NULL, but nnzJ is positive.\n"},
      {"rsd jacIndexVars NULL", rj(2, rsds, nullptr), -517,
       "ERROR: Parameter jacIndexVars passed to ZV_set_cb_rsd_jac() is NULL, but nnzJ is positive.\n"},
      {"rsd second call",
       [&h](ZV_context *zc) {
         EXPECT_EQ(ZV_set_cb_rsd_jac(zc, h.lsq, -2, nullptr, nullptr, scriptedRoutine), 0);
         return ZV_set_cb_rsd_jac(zc, h.lsq, -3, nullptr, nullptr, scriptedRoutine);
       },
       -515, "ERROR: ZV_set_cb_rsd_jac() has already been called for this callback structure,\n" + kOnce},
      {"rsd Jacobian variable out of range", entry(1, -1), -528,
       "ERROR: Variable index -1 for sparse Jacobian element 1 outside of range.\n" + kRange3},
      {"residual out of range", entry(2, 0), -532,
       "ERROR: Residual index 2 for sparse Jacobian element 1 outside of range.\n" + kRange2},
      {"residual not of the callback", entry(0, 0), -532,
       "ERROR: Residual index 0 for sparse Jacobian element 1 was not set\n"
       "       as part of the callback through parameter indexRsds passed to ZV_add_lsq_eval_callback().\n"},
  };
}

std::vector<CallCase> settingCases(Handles &h) {
  static const int vars[] = {0, 1};
  static const int varsTwice[] = {2, 2};
  static const int varsOut[] = {0, 3};
  static const double steps[] = {1e-6, 1e-7};
  static const double stepsNaN[] = {1e-6, std::nan("")};
  auto rel = [&h](int nV, const int *v, const double *s) {
    return [&h, nV, v, s](ZV_context *zc) { return ZV_set_cb_relstepsizes(zc, h.cb, nV, v, s); };
  };
  return {
      {"gradopt 6", [&h](ZV_context *zc) { return ZV_set_cb_gradopt(zc, h.cb, 6); }, -521,
       "ERROR: Value gradopt=6 passed to ZV_set_cb_gradopt() is invalid.\n"},
      {"gradopt NULL handle", [](ZV_context *zc) { return ZV_set_cb_gradopt(zc, nullptr, 1); }, -517,
       "ERROR: Callback structure cb passed to ZV_set_cb_gradopt() is NULL.\n"},
      {"user params NULL handle", [](ZV_context *zc) { return ZV_set_cb_user_params(zc, nullptr, zc); }, -517,
       "ERROR: Callback structure cb passed to ZV_set_cb_user_params() is NULL.\n"},
      {"step nV negative", rel(-1, vars, steps), -526,
       "ERROR: The number of elements nV passed to ZV_set_cb_relstepsizes() must be non-negative.\n"},
      {"step nV above n", rel(4, vars, steps), -526,
       "ERROR: The number of elements nV passed to ZV_set_cb_relstepsizes() cannot be greater than 3.\n"},
      {"step NULL handle", [=](ZV_context *zc) { return ZV_set_cb_relstepsizes(zc, nullptr, 2, vars, steps); }, -517,
       "ERROR: Callback structure cb passed to ZV_set_cb_relstepsizes() is NULL.\n"},
      {"step indexVars NULL", rel(2, nullptr, steps), -517,
       "ERROR: Parameter indexVars passed to ZV_set_cb_relstepsizes() is NULL.\n"},
      {"step values NULL", rel(2, vars, nullptr), -517,
       "ERROR: Parameter xRelStepSizes passed to ZV_set_cb_relstepsizes() is NULL.\n"},
      {"step variable out of range", rel(2, varsOut, steps), -528,
       "ERROR: Variable index 3 outside of range.\n" + kRange3},
      {"step variable twice", rel(2, varsTwice, steps), -528,
       "ERROR: Variable index 2 is specified more than once\n"
       "       in the array indexVars passed to ZV_set_cb_relstepsizes().\n"},
      {"step not finite", rel(2, vars, stepsNaN), -521,
       "ERROR: Parameter xRelStepSizes[1] corresponding to variable 1.\n"
       "       is undefined.\n"},
      {"single step names the list form", [&h](ZV_context *zc) { return ZV_set_cb_relstepsize(zc, h.cb, 5, 0.1); },
       -528, "ERROR: Variable index 5 outside of range.\n" + kRange3},
      {"del objective NULL handle", [](ZV_context *zc) { return ZV_del_obj_eval_callback(zc, nullptr); }, -517,
       "ERROR: Callback structure cb passed to ZV_del_obj_eval_callback() is NULL.\n"
       "       First call ZV_add_eval_callback() to define a callback structure.\n"},
  };
}

TEST(CallbackRegistrationErrors, EveryCodeAndMessage) {
  Handles h;
  HostScript script;
  std::vector<CallCase> cases;
  for (auto part : {creationCases, gradientCases, hessianCases, residualJacobianCases, settingCases}) {
    for (CallCase &c : part(h)) cases.push_back(std::move(c));
  }
  zvtest::expectBuilderErrors(cases, [&](ZV_context *zc) {
    ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(zc, 8, nullptr), 0);
    evaltest::addResiduals(zc, 2);
    const int cons[] = {4, 7};
    const int rsd[] = {1};
    ASSERT_EQ(ZV_add_eval_callback(zc, 1, 2, cons, scriptedRoutine, &h.cb), 0);
    ASSERT_EQ(ZV_add_lsq_eval_callback(zc, 1, rsd, scriptedRoutine, &h.lsq), 0);
  });
}

// The callback removals on a context of the older interface, which has no
// model of callbacks: refused with the call-order error, never a crash.
TEST(CallbackRegistrationErrors, RemovalsOnAnOlderContextAreRefused) {
  struct Case {
    const char *fn;
    int (*call)(ZV_context *);
  } cases[] = {
      {"ZV_del_eval_callbacks", [](ZV_context *zc) { return ZV_del_eval_callbacks(zc); }},
      {"ZV_del_obj_eval_callback_all", [](ZV_context *zc) { return ZV_del_obj_eval_callback_all(zc); }},
  };
  for (const Case &c : cases) {
    ZV_context *zc = ZVL_new();
    ASSERT_NE(zc, nullptr);
    {
      zvtest::OutputCapture out(zc);
      EXPECT_EQ(c.call(zc), -515) << c.fn;
      EXPECT_EQ(out.text(), std::string("ERROR: ZV_new*() must be called before calling ") + c.fn + "().\n") << c.fn;
      EXPECT_EQ(zc->returnCode, -515) << c.fn;
    }
    ZV_free(&zc);
  }
}

}  // namespace

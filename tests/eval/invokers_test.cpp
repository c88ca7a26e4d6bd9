// The invokers: the request each host routine receives, the fold of their
// codes, and how their values are added.
#include <gtest/gtest.h>

#include <vector>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/invokers.h"
#include "eval_fixture.h"
#include "support/model_builders.h"

namespace {

using evaltest::HostScript;
using evaltest::scriptedRoutine;

class Invokers : public evaltest::EvalModel {
 protected:
  ModelInstance *model() const { return ctx()->model; }
  int evalFC(double *f, std::vector<double> &c) {
    return invokeFuncCallback(ctx(), model(), x, f, c.data(), ctx()->fcgaObjGrad, ctx()->fcgaJac);
  }
  const double x[2] = {1.0, 2.0};
};

// Two callbacks over constraint 0 return the codes of a case and the values
// 1 and 2: the fold ranks a stop over a failure over an evaluation error, a
// failure keeps the first failing routine's own code (a limit code counts as
// -500), and the values are added whatever the codes.
TEST_F(Invokers, CodesFoldAndValuesAreAddedWhateverTheCodes) {
  struct Case {
    int first, second, expected;
  };
  const std::vector<Case> cases{
      {-500, -504, -504}, {-504, -502, -504}, {-502, -500, -500}, {-7, -502, -7},  {-502, -700, -700},
      {-3, -7, -3},       {-402, -7, -500},   {-502, 0, -502},    {3, 0, 0},       {0, 12, 0},
  };
  make(2, 1);
  HostScript a, b;
  a.c = {1.0};
  b.c = {2.0};
  a.obj = {5.0};
  callback(1, {0}, &a);
  callback(0, {0}, &b);
  for (const Case &k : cases) {
    a.code = k.first;
    b.code = k.second;
    double f = 0.0;
    std::vector<double> c{0.5};
    EXPECT_EQ(evalFC(&f, c), k.expected) << k.first << " " << k.second;
    EXPECT_EQ(c[0], 3.5);
    EXPECT_EQ(f, 5.0);
  }
  EXPECT_EQ(a.types.size(), cases.size());
  EXPECT_EQ(b.types.size(), cases.size());
}

// The objective cell is shared by the callbacks of one invocation: a
// callback that computes the objective but writes nothing adds the value
// left by the one before it.
TEST_F(Invokers, ObjectiveCellIsSharedWithinAnInvocation) {
  make(2, 0);
  HostScript a, silent;
  a.obj = {4.0};
  callback(1, {}, &a);
  callback(1, {}, &silent);
  double f = 0.0;
  std::vector<double> c;
  EXPECT_EQ(evalFC(&f, c), 0);
  EXPECT_EQ(f, 8.0);
}

TEST_F(Invokers, MissingRoutineIsAFailureButTheOthersAreCalled) {
  make(2, 1);
  HostScript a, b;
  EvalCallback *missing = callback(0, {0}, &a);
  missing->funcCallback = nullptr;
  callback(0, {0}, &b);
  zvtest::OutputCapture out(ctx());
  for (const auto &[code, expected] : std::vector<std::pair<int, int>>{{0, -500}, {-502, -500}, {-504, -504}}) {
    out.clear();
    b.code = code;
    double f = 0.0;
    std::vector<double> c{0.0};
    EXPECT_EQ(evalFC(&f, c), expected);
    EXPECT_EQ(out.text(), "ERROR: User routine for funcCallback undefined.\n");
  }
  EXPECT_EQ(b.types.size(), 3u);
  EXPECT_TRUE(a.types.empty());
}

// Positions of the callbacks' entries come from the model assembly.
class AssembledInvokers : public Invokers {
 protected:
  // a: objective and constraint 0, Jacobian (0,1); b: constraints 0 and 1,
  // Jacobian (0,1), (1,0); both with a Hessian entry on (0,1).
  void SetUp() override {
    make(2, 2);
    cbA = callback(1, {0}, &a);
    cbB = callback(0, {0, 1}, &b);
    const int jacConA[] = {0};
    const int jacVarA[] = {1};
    const int consB[] = {0, 1};
    const int varsB[] = {1, 0};
    const int pair[] = {0};
    const int pairTo[] = {1};
    ASSERT_EQ(ZV_set_cb_grad(ctx(), cbA, -1, nullptr, 1, jacConA, jacVarA, scriptedRoutine), 0);
    ASSERT_EQ(ZV_set_cb_grad(ctx(), cbB, 0, nullptr, 2, consB, varsB, scriptedRoutine), 0);
    ASSERT_EQ(ZV_set_cb_hess(ctx(), cbA, 1, pair, pairTo, scriptedRoutine), 0);
    ASSERT_EQ(ZV_set_cb_hess(ctx(), cbB, 1, pairTo, pair, scriptedRoutine), 0);
    zvtest::finalizeAsSolve(ctx());
    cbA->gradopt = 1;
    cbB->gradopt = 1;
    a.obj = {7.0};
    a.c = {1.0};
    b.c = {2.0, 3.0};
    a.objGrad = {10.0, 20.0};
    a.jac = {0.5};
    b.jac = {0.25, 4.0};
    a.hess = {1.5};
    b.hess = {2.5};
  }
  // The application Jacobian value of (con, var).
  double jacAt(const std::vector<double> &jac, int con, int var) const {
    for (int64_t p = 0; p < ctx()->app_nnzJ; ++p) {
      if (ctx()->app_jacIndexCons[p] == con && ctx()->app_jacIndexVars[p] == var) return jac[p];
    }
    ADD_FAILURE() << "no Jacobian entry (" << con << ", " << var << ")";
    return 0.0;
  }
  HostScript a, b;
  EvalCallback *cbA = nullptr;
  EvalCallback *cbB = nullptr;
};

TEST_F(AssembledInvokers, SharedEntriesAddUp) {
  double f = 0.0;
  std::vector<double> c(2, 0.0);
  ASSERT_EQ(evalFC(&f, c), 0);
  EXPECT_EQ(f, 7.0);
  EXPECT_EQ(c, (std::vector<double>{3.0, 3.0}));

  ASSERT_EQ(ctx()->app_nnzJ, 2);
  std::vector<double> objGrad(2, 0.0), jac(2, 0.0);
  ASSERT_EQ(invokeGradCallback(ctx(), model(), x, objGrad.data(), jac.data()), 0);
  EXPECT_EQ(objGrad, (std::vector<double>{10.0, 20.0}));
  EXPECT_EQ(jacAt(jac, 0, 1), 0.75);
  EXPECT_EQ(jacAt(jac, 1, 0), 4.0);

  ASSERT_EQ(ctx()->app_nnzH, 1);
  const double lambda[4] = {1.0, 1.0, 0.0, 0.0};
  const double sigma = 1.0;
  std::vector<double> hess(1, 0.0);
  ASSERT_EQ(invokeHessCallback(ctx(), model(), EVALH, x, lambda, &sigma, nullptr, hess.data(), nullptr), 0);
  EXPECT_EQ(hess[0], 4.0);
}

TEST_F(AssembledInvokers, HessianVectorProductsAddOverAllVariables) {
  a.hessVec = {1.0, 2.0};
  b.hessVec = {10.0, 20.0};
  const double lambda[4] = {};
  const double sigma = 1.0;
  const double v[2] = {3.0, 4.0};
  std::vector<double> hv{0.5, 0.5};
  ASSERT_EQ(invokeHessCallback(ctx(), model(), EVALHV, x, lambda, &sigma, v, nullptr, hv.data()), 0);
  EXPECT_EQ(hv, (std::vector<double>{11.5, 22.5}));
}

TEST_F(AssembledInvokers, RemovedObjectivePartIsIgnored) {
  ASSERT_EQ(ZV_del_obj_eval_callback(ctx(), cbA), 0);
  double f = 0.0;
  std::vector<double> c(2, 0.0);
  ASSERT_EQ(evalFC(&f, c), 0);
  EXPECT_EQ(f, 0.0);
  EXPECT_EQ(c, (std::vector<double>{3.0, 3.0}));
  std::vector<double> objGrad(2, 0.0), jac(2, 0.0);
  ASSERT_EQ(invokeGradCallback(ctx(), model(), x, objGrad.data(), jac.data()), 0);
  EXPECT_EQ(objGrad, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(jacAt(jac, 0, 1), 0.75);
  // Hessian requests of that callback drop the objective with a zero weight.
  const double lambda[4] = {};
  const double sigma = 1.0;
  std::vector<double> hess(1, 0.0);
  ASSERT_EQ(invokeHessCallback(ctx(), model(), EVALH, x, lambda, &sigma, nullptr, hess.data(), nullptr), 0);
  EXPECT_EQ(a.types.back(), EVALH_NO_F);
  EXPECT_EQ(a.sigmas.back(), 0.0);
  EXPECT_EQ(b.types.back(), EVALH);
  EXPECT_EQ(b.sigmas.back(), 1.0);
}

// With eval_fcga on, only the callbacks with their own gradient get the
// combined request; their derivatives go to the collection arrays.
TEST_F(AssembledInvokers, CombinedRequestPerCallback) {
  ctx()->options.eval_fcga = 1;
  cbB->gradopt = 2;
  allocDoubles(ctx(), &ctx()->fcgaObjGrad, 2);
  allocDoubles(ctx(), &ctx()->fcgaJac, 2);
  double f = 0.0;
  std::vector<double> c(2, 0.0);
  ASSERT_EQ(evalFC(&f, c), 0);
  EXPECT_EQ(a.types.back(), EVALFCGA);
  EXPECT_TRUE(a.gotDerivatives.back());
  EXPECT_EQ(b.types.back(), EVALFC);
  EXPECT_FALSE(b.gotDerivatives.back());
  EXPECT_EQ(std::vector<double>(ctx()->fcgaObjGrad, ctx()->fcgaObjGrad + 2), (std::vector<double>{10.0, 20.0}));
  std::vector<double> jac(ctx()->fcgaJac, ctx()->fcgaJac + 2);
  EXPECT_EQ(jacAt(jac, 0, 1), 0.5);
  EXPECT_EQ(jacAt(jac, 1, 0), 0.0);
  // The gradient invoker only asks callbacks with their own gradient.
  std::vector<double> objGrad(2, 0.0);
  ASSERT_EQ(invokeGradCallback(ctx(), model(), x, objGrad.data(), jac.data()), 0);
  EXPECT_EQ(b.types.back(), EVALFC);
}

TEST_F(AssembledInvokers, OnlyHessianRequestsReachTheHessianRoutines) {
  const double lambda[4] = {};
  const double sigma = 1.0;
  std::vector<double> hess(1, 0.0);
  EXPECT_EQ(invokeHessCallback(ctx(), model(), EVALGA, x, lambda, &sigma, nullptr, hess.data(), nullptr), -500);
  EXPECT_TRUE(a.types.empty());
  EXPECT_TRUE(b.types.empty());
}

TEST_F(AssembledInvokers, OneCallbackForm) {
  a.code = -502;
  double f = 0.0;
  std::vector<double> c(2, 0.0);
  EXPECT_EQ(invokeFuncCallbackOne(ctx(), cbA, x, &f, c.data()), -502);
  EXPECT_EQ(f, 7.0);
  EXPECT_EQ(c, (std::vector<double>{1.0, 0.0}));
  EXPECT_TRUE(b.types.empty());
}

TEST_F(AssembledInvokers, CloneCopyIsDeep) {
  cbA->bDelEvalObj = 1;
  EvalCallback copy{};
  copyEvalCallback(ctx(), cbA, &copy);
  EXPECT_EQ(copy.bDelEvalObj, 1);
  EXPECT_EQ(copy.funcCallback, cbA->funcCallback);
  EXPECT_EQ(copy.userParams, &a);
  ASSERT_NE(copy.naCJacIndex, cbA->naCJacIndex);
  EXPECT_EQ(copy.naCJacIndex[0], cbA->naCJacIndex[0]);
  ASSERT_NE(copy.objIndexVars, cbA->objIndexVars);
  EXPECT_EQ(std::vector<int>(copy.objIndexVars, copy.objIndexVars + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(copy.varMask, nullptr);
  freeInts(&copy.objIndexVars);
  freeInts(&copy.indexCons);
  freeInt64s(&copy.naCJacIndexMod);
  freeInt64s(&copy.naCJacIndex);
  freeInt64s(&copy.naHessIndex);
}

TEST_F(Invokers, RoutinesOfTheLeastSquaresKind) {
  make(2, 0);
  evaltest::addResiduals(ctx(), 3);
  HostScript a, b;
  a.rsd = {1.0, 2.0};
  b.rsd = {4.0};
  b.code = -502;
  const int rsdA[] = {2, 0};
  EvalCallback *cbA = nullptr;
  EvalCallback *cbB = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback(ctx(), 2, rsdA, scriptedRoutine, &cbA), 0);
  ASSERT_EQ(ZV_add_lsq_eval_callback_one(ctx(), 2, scriptedRoutine, &cbB), 0);
  cbA->userParams = &a;
  cbB->userParams = &b;
  std::vector<double> r(3, 0.0);
  EXPECT_EQ(invokeRsdCallback(ctx(), model(), x, r.data()), -502);
  EXPECT_EQ(r, (std::vector<double>{2.0, 0.0, 5.0}));
  EXPECT_EQ(a.types.back(), EVALR);
}

}  // namespace

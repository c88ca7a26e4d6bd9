// The checks and settings of the solve entry, the update without a solve,
// the JSON report and a restart asked for by an algorithm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "solve_fixture.h"
#include "context/model_instance.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"

namespace solvetest {
namespace {

int valueOnly(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  *result->obj = request->x[0] * request->x[0];
  return 0;
}

TEST(SolveEntry, NeedsAVariable) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  EXPECT_EQ(ZV_solve(zc.get()), -515);
  EXPECT_EQ(capture.text(), "ERROR: ZV_add_var*() must be called before ZV_solve().\n");
  EXPECT_EQ(ZV_solve(nullptr), -516);
}

// Two threads solve one context: the second is refused at once, while the
// first (held inside its first evaluation until then) runs on untouched.
TEST_F(BoxSolve, SecondThreadSolvingTheSameContextIsRefused) {
  const InstalledAlgorithm installed;
  std::vector<double> x0(host.n, 0.5);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  std::promise<void> firstInside, secondDone;
  std::shared_future<void> secondReturned = secondDone.get_future();
  bool signalled = false;
  host.duringFirstEval = [&] {
    signalled = true;
    firstInside.set_value();
    secondReturned.wait();
  };
  int second = 0;
  std::thread other([&] {
    firstInside.get_future().wait();
    second = ZV_solve(ctx());
    secondDone.set_value();
  });
  const int first = ZV_solve(ctx());
  if (!signalled) firstInside.set_value();  // never evaluated: fail below instead of waiting
  other.join();
  EXPECT_EQ(first, 0) << out();
  EXPECT_EQ(second, -515);
  const std::string refusal =
      "ERROR: ZV_solve() cannot be called while a call on the same context is running\n"
      "       in another thread.\n";
  const size_t at = out().find(refusal);
  EXPECT_NE(at, std::string::npos) << out();
  EXPECT_EQ(out().find(refusal, at + 1), std::string::npos);
  EXPECT_EQ(out().find("EXIT: Locally optimal solution found."),
            out().rfind("EXIT: Locally optimal solution found."));
  expectBoxOptimum();
  EXPECT_EQ(ctx()->stickyError, 0);
  EXPECT_TRUE(zvtest::contextMutexIsFree(ctx()));
}

// A free while a solve runs on the context is refused: from another
// thread, and from the solve's own evaluation routine; the solve ends
// untouched and the free succeeds after it.
TEST_F(BoxSolve, FreeDuringASolveIsRefused) {
  const InstalledAlgorithm installed;
  std::vector<double> x0(host.n, 0.5);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  std::promise<void> firstInside, freeDone;
  std::shared_future<void> freeReturned = freeDone.get_future();
  bool signalled = false;
  int fromRoutine = 0;
  ZV_context *handle = ctx();
  host.duringFirstEval = [&] {
    signalled = true;
    ZV_context *own = handle;
    fromRoutine = ZV_free(&own);
    firstInside.set_value();
    freeReturned.wait();
  };
  int fromThread = 0;
  ZV_context *other = ctx();
  std::thread freeing([&] {
    firstInside.get_future().wait();
    fromThread = ZV_free(&other);
    freeDone.set_value();
  });
  const int rc = ZV_solve(ctx());
  if (!signalled) firstInside.set_value();
  freeing.join();
  EXPECT_EQ(fromRoutine, -515);
  EXPECT_EQ(fromThread, -515);
  EXPECT_EQ(other, ctx());  // the refused call keeps the handle
  EXPECT_EQ(rc, 0) << out();
  EXPECT_NE(out().find("ERROR: ZV_free() cannot be called while a call on the same context is running\n"
                       "       in another thread.\n"),
            std::string::npos)
      << out();
  expectBoxOptimum();
  EXPECT_TRUE(zvtest::contextMutexIsFree(ctx()));
}

class EntrySolve : public BoxSolve {
 protected:
  void SetUp() override {
    BoxSolve::SetUp();
    std::vector<double> x0(host.n, 1.0);
    ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "nlp_algorithm", -2), 0);
  }
};

TEST_F(EntrySolve, IllegalHessianOptionBecomesAuto) {
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "hessopt", ZV_HESSOPT_PRODUCT), 0);
  ctx()->options.hessopt = 9;  // beyond what the setter accepts
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_TRUE(has(out(), "WARNING:  Detected an illegal value for a user option.\n"
                         "          Changing 'hessopt' from 9 to auto.\n"));
  EXPECT_EQ(ctx()->resolvedHessopt, ZV_HESSOPT_EXACT);  // every callback has its Hessian routine
}

TEST_F(EntrySolve, InfiniteLookingBoundsAreCountedOnceEach) {
  ASSERT_EQ(ZV_set_var_upbnd(ctx(), 0, 1e20), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_TRUE(has(out(), "WARNING: 1 finite variable bound is >= bndrange in magnitude.\n"
                         "         This bound will be treated as infinite in Zorvan.\n"));
  capture->clear();
  ASSERT_EQ(ZV_set_var_lobnd(ctx(), 1, -1e21), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_TRUE(has(out(), "WARNING: 2 finite variable bounds are >= bndrange in magnitude.\n"
                         "         These bounds will be treated as infinite in Zorvan.\n"
                         "         To impose as finite bounds, increase bndrange user option.\n"));
}

// One variable and an objective callback with its value routine only.
class ValueOnlyCallback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, valueOnly, &cb), 0);
  }
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture{zc.get()};
  EvalCallback *cb = nullptr;
};

TEST_F(ValueOnlyCallback, ExactGradientWithoutItsRoutine) {
  ASSERT_EQ(ZV_set_cb_gradopt(zc.get(), cb, 1), 0);
  EXPECT_EQ(ZV_solve(zc.get()), -521);
  EXPECT_TRUE(has(capture.text(),
                  "ERROR: A callback was added with gradopt=1, but user routine gradCallback is undefined.\n"));
  EXPECT_EQ(ZV_solve(zc.get()), -515);  // sticky
}

TEST_F(ValueOnlyCallback, ExactHessianWithoutItsRoutineSwitchesToBfgs) {
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "hessopt", ZV_HESSOPT_EXACT), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "nlp_algorithm", -2), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  EXPECT_TRUE(has(capture.text(), "WARNING: Hessian option is hessopt=ZV_HESSOPT_EXACT, but not all Hessian\n"
                                  "         callbacks have been set.  Switching to hessopt=ZV_HESSOPT_BFGS.\n"));
  EXPECT_EQ(zc->resolvedHessopt, ZV_HESSOPT_BFGS);
  EXPECT_EQ(zc->model->fdGradientKinds, 1);  // no gradient routine: forward differences
}

TEST(SolveEntryChecks, ResidualsAndConstraintsTogether) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_add_rsds(zc.get(), 1, nullptr), 0);
  EXPECT_EQ(ZV_solve(zc.get()), -507);
  EXPECT_EQ(capture.text(), "ERROR: Both residuals and constraints have been added to the model.\n"
                            "       The current version of Zorvan does not support this.\n");
}

// The small least-squares model, evaluated at the start point only.
void buildResiduals(ZV_context *zc) {
  zvtest::buildSmallLeastSquares(zc);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "nlp_algorithm", -2), 0);
}

const char *const kResidualsAndObjective =
    "ERROR: Both residuals and an objective function have been added to the model.\n"
    "       The current version of Zorvan does not support this.\n";

// The general objective type a solve gives a least-squares model is not an
// objective of the host: the same model solves and updates again.
TEST(SolveEntryChecks, LeastSquaresModelSolvesAgain) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  ASSERT_NO_FATAL_FAILURE(buildResiduals(zc.get()));
  const double x0[] = {3.0, 0.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), x0), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  int type = -3;
  ASSERT_EQ(ZV_get_obj_type(zc.get(), &type), 0);
  EXPECT_EQ(type, 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  ASSERT_EQ(ZV_update(zc.get()), 0) << capture.text();
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  double f = 0.0;
  ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
  EXPECT_DOUBLE_EQ(f, 4.0);  // (2^2 + 2^2) / 2 at the start point
  EXPECT_EQ(capture.text().find("ERROR"), std::string::npos) << capture.text();
}

// An objective the host really adds is refused beside the residuals, before
// the first solve and after a solve alike.
TEST(SolveEntryChecks, ResidualsAndAnObjectiveTogether) {
  using Add = int (*)(ZV_context *);
  const std::pair<const char *, Add> objectives[] = {
      {"linear", [](ZV_context *c) { return ZV_add_obj_linear_term(c, 0, 1.0); }},
      {"quadratic", [](ZV_context *c) { return ZV_add_obj_quadratic_term(c, 0, 1, 1.0); }},
      {"callback", [](ZV_context *c) {
         EvalCallback *cb = nullptr;
         return ZV_add_eval_callback(c, 1, 0, nullptr, valueOnly, &cb);
       }},
  };
  for (const auto &[name, add] : objectives) {
    for (const bool solvedFirst : {false, true}) {
      SCOPED_TRACE(std::string(name) + (solvedFirst ? " after a solve" : ""));
      zvtest::ContextFixture zc;
      ASSERT_NO_FATAL_FAILURE(buildResiduals(zc.get()));
      if (solvedFirst) {
        ASSERT_EQ(ZV_solve(zc.get()), 0);
      }
      ASSERT_EQ(add(zc.get()), 0);
      zvtest::OutputCapture capture(zc.get());
      EXPECT_EQ(ZV_solve(zc.get()), -529);
      EXPECT_EQ(capture.text(), kResidualsAndObjective);
    }
  }
}

// ||x|| <= 1 with a quadratic term added after the norm is refused by the
// solve (the norm is refused at once when the quadratic term came first).
TEST(SolveEntryChecks, QuadraticTermAddedToAnL2NormConstraint) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  zvtest::buildUnitNormConstraint(zc.get());
  ASSERT_EQ(ZV_add_con_quadratic_term(zc.get(), 0, 0, 1, 1.0), 0);
  EXPECT_EQ(ZV_solve(zc.get()), -507);
  EXPECT_NE(capture.text().find("ERROR: Constraint c[0] has L2 norm structure, but also has\n"), std::string::npos)
      << capture.text();
}

// With initpt_strategy left at AUTO, a model without callbacks and without a
// given start point runs the advanced start when the point made for it is
// far from feasible.
TEST(SolveEntryChecks, AutoInitialStrategyRunsTheAdvancedStart) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  const int cons[] = {0, 0}, vars[] = {0, 1};
  const double ones[] = {1.0, 1.0};
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 2, cons, vars, ones), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 0, 100.0), 0);  // x0 + x1 >= 100 from a start near 0
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 2, vars, ones), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "nlp_algorithm", -2), 0);
  // Presolve would substitute x0 out through the row.
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "presolve", 0), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  EXPECT_NE(capture.text().find("Zorvan running advanced initialization strategy specified by initpt_strategy.\n"),
            std::string::npos)
      << capture.text();
}

TEST(SolveEntryChecks, UpdateFillsTheLinearDerivatives) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  const int vars[] = {0, 1};
  const double coefs[] = {3.0, -2.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 2, 0, vars, coefs), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 1, 5.0), 0);
  ASSERT_EQ(ZV_update(zc.get()), 0);
  EXPECT_EQ(zc->modelChangeLevel, -1);
  EXPECT_EQ(zc->updateOnly, 0);
  std::vector<double> grad(2);
  ASSERT_EQ(ZV_get_objgrad_values_all(zc.get(), grad.data()), 0);
  EXPECT_EQ(grad, (std::vector<double>{0.0, 5.0}));
  int nnz = 0;
  ASSERT_EQ(ZV_get_jacobian_nnz_one(zc.get(), 0, &nnz), 0);
  ASSERT_EQ(nnz, 2);
  int idx[2];
  double jac[2];
  ASSERT_EQ(ZV_get_jacobian_values_one(zc.get(), 0, idx, jac), 0);
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(jac[0], 3.0);
  EXPECT_EQ(idx[1], 1);
  EXPECT_EQ(jac[1], -2.0);
}

TEST_F(EntrySolve, JsonReportOfTheSolve) {
  const zvtest::ScratchDir dir;
  const std::string path = dir.path() + "/report.json";
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "out_jsoninfo", 1), 0);
  ASSERT_EQ(ZV_set_char_param_by_name(ctx(), "out_jsonname", path.c_str()), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  std::ifstream in(path);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(has(text.str(), "\"Output\""));
  EXPECT_TRUE(has(text.str(), "\"Value\":\t\"1.400000e+01\""));  // 0 + 1 + 4 + 9
  EXPECT_TRUE(has(text.str(), "\"Status\":\t0"));
  EXPECT_TRUE(has(text.str(), "\"NbVariables\":\t4"));
  // The presolve counters, once each (the box model reduces nothing).
  for (const char *name : {"NbPasses", "NbFixed", "NbSingCon", "NbForcing", "NbSingDoubleton", "NbSingVar",
                           "NbVarBndStrengthening", "NbVarCoeffStrengthening", "NbRedundantCstr", "NbImpliedComp",
                           "NbSimpleSubstitution"}) {
    const std::string key = std::string("\"") + name + "\":";
    const size_t first = text.str().find(key);
    EXPECT_NE(first, std::string::npos) << name;
    EXPECT_EQ(text.str().find(key, first + 1), std::string::npos) << name;
  }
  EXPECT_EQ(ctx()->jsonReport, nullptr);
}

// Asks for one restart, then solves.
int restartRuns = 0;
void restartOnce(ZV_context *zc, int mode) {
  if (restartRuns++ == 0) {
    zc->restartRequested = 1;
    zc->restartKind = 0;
    return;
  }
  projectedGradient(zc, mode);
}

TEST_F(BoxSolve, RestartRunsTheAlgorithmAgain) {
  restartRuns = 0;
  const AlgorithmRoutine previous = installAlgorithm(ALGORITHM_BARRIER, restartOnce);
  std::vector<double> x0(host.n, 0.5);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  EXPECT_EQ(ZV_solve(ctx()), 0) << out();
  installAlgorithm(ALGORITHM_BARRIER, previous);
  EXPECT_EQ(restartRuns, 2);
  double x3 = 0;
  ASSERT_EQ(ZV_get_var_primal_value(ctx(), 3, &x3), 0);
  EXPECT_NEAR(x3, 2.5, 1e-8);
}

// Asks for one perturbed restart (kind 7), recording the saved iterate
// before it and the points the second run starts from.
std::vector<double> savedBefore, savedAfter, restartedFrom;
int restartCountSeen = 0;
void perturbedRestartOnce(ZV_context *zc, int mode) {
  if (restartRuns++ == 0) {
    savedBefore.assign(zc->savedIterate.x, zc->savedIterate.x + zc->app_n);
    zc->restartRequested = 1;
    zc->restartKind = 7;
    return;
  }
  savedAfter.assign(zc->savedIterate.x, zc->savedIterate.x + zc->app_n);
  restartedFrom.assign(zc->app_x, zc->app_x + zc->app_n);
  restartCountSeen = zc->restartCount;
  projectedGradient(zc, mode);
}

TEST_F(BoxSolve, PerturbedRestartMovesThePointAndKeepsTheSavedIterate) {
  restartRuns = 0;
  const AlgorithmRoutine previous = installAlgorithm(ALGORITHM_BARRIER, perturbedRestartOnce);
  std::vector<double> x0(host.n, 0.5);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  EXPECT_EQ(ZV_solve(ctx()), 0) << out();
  installAlgorithm(ALGORITHM_BARRIER, previous);
  ASSERT_EQ(restartRuns, 2);
  EXPECT_EQ(restartCountSeen, 1);
  EXPECT_EQ(savedAfter, savedBefore);
  double moved = 0;
  for (int j = 0; j < host.n; ++j) moved = std::max(moved, std::fabs(restartedFrom[j] - savedBefore[j]));
  EXPECT_GT(moved, 0.0);
  EXPECT_LT(moved, 0.01);  // amplitude 0.002 max(1, ||x||) on the first restart
  double x3 = 0;
  ASSERT_EQ(ZV_get_var_primal_value(ctx(), 3, &x3), 0);
  EXPECT_NEAR(x3, 2.5, 1e-8);
}

// Variables added after a solve: the bound multipliers kept from the last
// solve cover only the variables it had; the new ones start from zero.
TEST_F(BoxSolve, VariablesAddedAfterASolveStartWithZeroBoundMultipliers) {
  InstalledAlgorithm installed;
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  ASSERT_EQ(ZV_add_vars(ctx(), 50, nullptr), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(ctx(), host.n, 1.0), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "nlp_algorithm", -2), 0);  // stop after the start point
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  std::vector<double> lambda(ctx()->app_m + ctx()->app_n, -1.0);
  int status = 0;
  double obj = 0;
  ASSERT_EQ(ZV_get_solution(ctx(), &status, &obj, nullptr, lambda.data()), 0);
  for (int j = host.n; j < ctx()->app_n; ++j) EXPECT_EQ(lambda[ctx()->app_m + j], 0.0) << j;
}

}  // namespace
}  // namespace solvetest

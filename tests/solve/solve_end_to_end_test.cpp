// A continuous solve through ZV_solve with the test-only projected-gradient
// algorithm installed, and the results read back through the getters.
#include <gtest/gtest.h>

#include <vector>

#include "solve_fixture.h"
#include "support/scratch_dir.h"

namespace solvetest {
namespace {

class InstalledBoxSolve : public BoxSolve {
 protected:
  // The base setup runs first because the start point takes its length from `host`.
  void SetUp() override {
    BoxSolve::SetUp();
    std::vector<double> x0(host.n, 0.5);
    ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  }
  // As a member it is constructed before SetUp() and lives until the fixture is destroyed, so it
  // covers each solve of a test.
  InstalledAlgorithm installed;
};

TEST_F(InstalledBoxSolve, SolutionMultipliersErrorsAndCounters) {
  // Default (automatic) tolerances: the violation getters resolve them.
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  // The log names the interior-point algorithm although the installed test algorithm does the
  // work.
  EXPECT_NE(out().find("Zorvan using the Interior-Point/Barrier Direct algorithm."), std::string::npos);
  EXPECT_NE(out().find("EXIT: Locally optimal solution found."), std::string::npos);

  int status = -1;
  double obj = -1;
  std::vector<double> x(4), lambda(4);
  EXPECT_EQ(ZV_get_solution(ctx(), &status, &obj, x.data(), lambda.data()), 0);
  EXPECT_EQ(status, 0);
  // The objective is the sum of (x_j - (j + 1))^2, and the upper bound 2.5 stops the last two
  // variables short of 3 and 4. That leaves 0.5^2 + 1.5^2 = 2.5 as the optimal value.
  const std::vector<double> expect = boxOptimum(host);  // (1, 2, 2.5, 2.5)
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], expect[j], 1e-8) << j;
  EXPECT_NEAR(obj, 2.5, 1e-8);
  double value = 0;
  ASSERT_EQ(ZV_get_obj_value(ctx(), &value), 0);
  EXPECT_DOUBLE_EQ(value, obj);

  // Bound multipliers: grad f + lambda = 0 at the active upper bounds of x2, x3.
  std::vector<double> duals(4, -9);
  ASSERT_EQ(ZV_get_var_dual_values_all(ctx(), duals.data()), 0);
  // The gradient is 2 (x_j - (j + 1)): -1 for x2 and -3 for x3, so the multipliers are 1 and 3.
  // The free variables have zero gradient and zero multiplier.
  const std::vector<double> expectDuals = {0.0, 0.0, 1.0, 3.0};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(duals[j], expectDuals[j], 1e-7) << j;
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(lambda[j], expectDuals[j], 1e-7) << j;

  double primal = 0;
  ASSERT_EQ(ZV_get_var_primal_value(ctx(), 1, &primal), 0);
  EXPECT_NEAR(primal, 2.0, 1e-8);
  // Deliberately out of order: the values must come back in the order of the list, not of the
  // model.
  const int some[] = {3, 0};
  std::vector<double> two(2);
  ASSERT_EQ(ZV_get_var_primal_values(ctx(), 2, some, two.data()), 0);
  EXPECT_NEAR(two[0], 2.5, 1e-8);
  EXPECT_NEAR(two[1], 1.0, 1e-8);

  double feas = -1, opt = -1;
  ASSERT_EQ(ZV_get_abs_feas_error(ctx(), &feas), 0);
  ASSERT_EQ(ZV_get_abs_opt_error(ctx(), &opt), 0);
  EXPECT_EQ(feas, 0.0);
  EXPECT_LT(opt, 1e-9);

  int fc = 0, ga = 0, iters = -1;
  ASSERT_EQ(ZV_get_number_FC_evals(ctx(), &fc), 0);
  ASSERT_EQ(ZV_get_number_GA_evals(ctx(), &ga), 0);
  ASSERT_EQ(ZV_get_number_iters(ctx(), &iters), 0);
  // The solver's counter is compared with the calls the host itself counted, so an evaluation
  // missed or counted twice shows up.
  EXPECT_EQ(fc, host.funcCalls);
  EXPECT_GE(ga, 2);
  EXPECT_GE(iters, 1);

  std::vector<int> bnd(4, 9), integ(4, 9);
  std::vector<double> viols(4, -1);
  ASSERT_EQ(ZV_get_var_viols_all(ctx(), bnd.data(), integ.data(), viols.data()), 0);
  // The bitwise or is zero only if both codes are zero.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(bnd[j] | integ[j], 0) << j;
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(viols[j], 0.0, 1e-12) << j;

  double wall = -1;
  ASSERT_EQ(ZV_get_solve_time_real(ctx(), &wall), 0);
  EXPECT_GE(wall, 0.0);

  // The start point was feasible and is the best feasible iterate recorded
  // (the test algorithm records none of its own).
  double bestErr = -1, bestObj = -1;
  std::vector<double> bestX(4);
  EXPECT_EQ(ZV_get_best_feasible_iterate(ctx(), &bestErr, &bestObj, bestX.data(), nullptr, nullptr), 0);
  EXPECT_EQ(bestErr, 0.0);
  // The objective at the start point, where every variable is 0.5: the squares of 0.5, 1.5, 2.5
  // and 3.5.
  EXPECT_DOUBLE_EQ(bestObj, 0.25 + 2.25 + 6.25 + 12.25);
  EXPECT_EQ(bestX, std::vector<double>(4, 0.5));
}

// The start point is the only feasible iterate on record, so this solution type returns it even
// though the solve went on to a better point.
TEST_F(InstalledBoxSolve, BestFeasibleSolutionTypeReturnsTheRecordedIterate) {
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "soltype", ZV_SOLTYPE_BESTFEAS), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  std::vector<double> x(4);
  ASSERT_EQ(ZV_get_var_primal_values_all(ctx(), x.data()), 0);
  EXPECT_EQ(x, std::vector<double>(4, 0.5));
}

TEST_F(InstalledBoxSolve, SecondSolveStartsFromTheSolution) {
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  // The host's count runs on across both solves, so the second solve's share is the difference
  // from this snapshot.
  const int callsAfterFirst = host.funcCalls;
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  expectBoxOptimum();
  int fc = 0;
  ASSERT_EQ(ZV_get_number_FC_evals(ctx(), &fc), 0);
  EXPECT_EQ(fc, host.funcCalls - callsAfterFirst);  // the counters are per solve
}

// Every solve scales its own presolved problem: a second solve from a new
// start point takes the same steps as the first.
TEST_F(InstalledBoxSolve, SecondSolveFromANewStartPointReachesTheOptimum) {
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  int firstIters = 0;
  ASSERT_EQ(ZV_get_number_iters(ctx(), &firstIters), 0);
  std::vector<double> x0(host.n, 0.5);
  // Setting the start point again replaces the first solution as the start. Only then are the two
  // solves alike and their iteration counts comparable.
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  expectBoxOptimum();
  int iters = 0;
  ASSERT_EQ(ZV_get_number_iters(ctx(), &iters), 0);
  EXPECT_EQ(iters, firstIters);
  double obj = 0.0;
  ASSERT_EQ(ZV_get_obj_value(ctx(), &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 2.5);  // 0 + 0 + 0.25 + 2.25
}

// No test algorithm is installed here, so the built-in one runs. Its iterates approach active
// bounds from inside, hence the wider 1e-6 tolerance.
TEST_F(BoxSolve, BuiltInInteriorPointReachesTheBoxOptimum) {
  std::vector<double> x0(host.n, 0.5);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_NE(out().find("EXIT: Locally optimal solution found."), std::string::npos) << out();
  // An interior point ends within its tolerance of the active bounds.
  std::vector<double> x(4);
  ASSERT_EQ(ZV_get_var_primal_values_all(ctx(), x.data()), 0);
  const std::vector<double> expect = boxOptimum(host);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], expect[j], 1e-6) << j;
  // Bound multipliers: grad f + lambda = 0 at the active upper bounds of x2, x3.
  std::vector<double> duals(4, -9);
  ASSERT_EQ(ZV_get_var_dual_values_all(ctx(), duals.data()), 0);
  const std::vector<double> expectDuals = {0.0, 0.0, 1.0, 3.0};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(duals[j], expectDuals[j], 1e-6) << j;
}

}  // namespace
}  // namespace solvetest

namespace solvetest {
namespace {

struct RunnerCase {
  const char *name;
  const char *option;  // set to `value`; nullptr: x0 made integer
  int value;
  // The words expected between "The" and "is not available" in the error message.
  const char *missing;
};

void PrintTo(const RunnerCase &c, std::ostream *os) { *os << c.name; }

class Runners : public BoxSolve, public ::testing::WithParamInterface<RunnerCase> {};

// Making a variable integer is enough to send the solve to a runner that is absent, which must end
// in -600 and a message instead of a continuous solve.
TEST_P(Runners, RunnerNotInThisBuild) {
  const RunnerCase &c = GetParam();
  if (c.option != nullptr) {
    ASSERT_EQ(ZV_set_int_param_by_name(ctx(), c.option, c.value), 0);
  } else {
    ASSERT_EQ(ZV_set_var_type(ctx(), 0, ZVL_VARTYPE_INTEGER), 0);
  }
  EXPECT_EQ(ZV_solve(ctx()), -600) << out();
  EXPECT_NE(out().find(std::string("ERROR: The ") + c.missing + " is not available in this build of Zorvan.\n"),
            std::string::npos)
      << out();
}

INSTANTIATE_TEST_SUITE_P(Each, Runners,
                         ::testing::Values(RunnerCase{"Integer", nullptr, 0, "mixed-integer solver"}),
                         [](const ::testing::TestParamInfo<RunnerCase> &info) { return std::string(info.param.name); });

int installedMultistart(ZV_context *zc, const SolveCallArgs &) {
  zc->app_x[0] = 42.0;
  zc->solveState = SOLVE_STATE_DONE;
  return -400;
}

TEST_F(BoxSolve, InstalledRunnerTakesTheSolve) {
  // installRunner() takes no context, so the routine is shared by the whole program. The previous
  // one is kept and put back after the solve, or later tests would run this one.
  const RunnerRoutine previous = installRunner(RUNNER_MULTISTART, installedMultistart);
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "ms_enable", 1), 0);
  // The runner's return code reaches the caller unchanged.
  EXPECT_EQ(ZV_solve(ctx()), -400) << out();
  installRunner(RUNNER_MULTISTART, previous);
  double x = 0;
  ASSERT_EQ(ZV_get_var_primal_value(ctx(), 0, &x), 0);
  EXPECT_EQ(x, 42.0);
}

}  // namespace
}  // namespace solvetest

namespace solvetest {
namespace {

// The output level is raised so that the notice about the computed start point is printed. The
// solve must still reach the same optimum as from a given point.
TEST_F(BoxSolve, WithoutAStartPointTheRoadMakesOneInsideTheBox) {
  const InstalledAlgorithm installed;
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "outlev", 2), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_TRUE(has(out(), "No start point provided -- Zorvan computing one.\n"));
  expectBoxOptimum();
}

// Undefined values of the initial-point file are skipped; the solve starts
// from the rest and reaches the optimum.
TEST_F(BoxSolve, UndefinedInitialPointFileValuesAreSkipped) {
  const InstalledAlgorithm installed;
  const zvtest::ScratchDir dir;
  // Three ways to be undefined: not a number, infinite, and 1e400, which is beyond the range of a
  // double. Only x3 has a usable value.
  const std::string file = dir.file("x0.txt", "name value\nx0 nan\nx1 -inf\nx2 1e400\nx3 1\n");
  ASSERT_EQ(ZV_set_char_param_by_name(ctx(), "initptfile", file.c_str()), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_TRUE(has(out(), "WARNING: Initial primal value x[2] is undefined.\n"));
  expectBoxOptimum();
}

}  // namespace
}  // namespace solvetest

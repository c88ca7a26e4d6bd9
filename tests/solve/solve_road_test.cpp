// The road of a solve before and around the algorithm: the nlp_algorithm
// modes that stop early, the early exits at the start point, the bound
// sanity errors, the derivative check, the start-point recovery and the
// solve state between two older-interface solves.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "solve_fixture.h"

namespace solvetest {
namespace {

// The algorithm stays installed as long as the test object lives, and the previous routine is put
// back before the base class's context is destroyed. Solves that get as far as the algorithm
// therefore run the projected-gradient loop from a known start point.
class RoadSolve : public BoxSolve {
 protected:
  void SetUp() override {
    BoxSolve::SetUp();
    ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  }
  void setInt(const char *name, int v) { ASSERT_EQ(ZV_set_int_param_by_name(ctx(), name, v), 0); }
  void setDouble(const char *name, double v) { ASSERT_EQ(ZV_set_double_param_by_name(ctx(), name, v), 0); }
  std::vector<double> solution() {
    std::vector<double> x(host.n);
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed getter is recorded
    // here and the test goes on.
    EXPECT_EQ(ZV_get_var_primal_values_all(ctx(), x.data()), 0);
    return x;
  }
  int fcEvals() {
    // Starts at -1, so that a getter that writes nothing cannot pass for a count of zero.
    int fc = -1;
    EXPECT_EQ(ZV_get_number_FC_evals(ctx(), &fc), 0);
    return fc;
  }

  std::vector<double> x0{0.5, 1.0, 1.5, 2.0};  // f = 0.25 + 1 + 2.25 + 4 = 7.5, inside the box
  InstalledAlgorithm installed;
};

// The point is compared exactly, without a tolerance: presolve and scaling must hand back the
// start values unchanged. The two absent messages show that the solve stopped before the algorithm
// stage.
TEST_F(RoadSolve, InitialPointModeReturnsTheEvaluatedStartPoint) {
  setInt("nlp_algorithm", -2);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_EQ(solution(), x0);
  double obj = 0;
  ASSERT_EQ(ZV_get_obj_value(ctx(), &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 7.5);
  EXPECT_FALSE(has(out(), "Zorvan using the"));
  EXPECT_FALSE(has(out(), "Problem characteristics"));
}

TEST_F(RoadSolve, PresolveOnlyModeEndsAfterPresolve) {
  setInt("nlp_algorithm", -1);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_FALSE(has(out(), "Zorvan using the"));
  EXPECT_EQ(solution(), x0);  // no algorithm moved the point
  int iters = -1;
  ASSERT_EQ(ZV_get_number_iters(ctx(), &iters), 0);
  EXPECT_EQ(iters, 0);
}

// The start has f = 7.5 <= 10 and lies inside the box, so its single evaluation is enough to end
// the solve and the point must come back unmoved.
TEST_F(RoadSolve, ObjectiveStopValueEndsAtAFeasibleStartPoint) {
  setDouble("fstopval", 10.0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_TRUE(has(out(), "EXIT: Satisfactory solution found.\n"));
  EXPECT_TRUE(has(out(), "      The solution estimate is feasible with objective <= 1.000000e+01\n"));
  EXPECT_EQ(fcEvals(), 1);
  EXPECT_EQ(solution(), x0);
}

// The start's 7.5 is above 5, so the algorithm runs. The test loop does not look at the stop value
// itself, which is why the full optimum is expected although its objective, 0.25 + 2.25 = 2.5, is
// below 5.
TEST_F(RoadSolve, ObjectiveStopValueNotReachedLetsTheAlgorithmRun) {
  setDouble("fstopval", 5.0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_FALSE(has(out(), "EXIT: Satisfactory solution found.\n"));
  EXPECT_NEAR(solution()[3], 2.5, 1e-8);
}

// The start point's evaluation uses up the limit of one. The code then tells whether that point is
// feasible: -402 here, -412 in the infeasible case below.
TEST_F(RoadSolve, EvaluationLimitAtTheStartPoint) {
  setInt("maxfevals", 1);
  EXPECT_EQ(ZV_solve(ctx()), -402) << out();
  EXPECT_TRUE(has(out(), "EXIT: Function evaluation limit reached. Current point is feasible.\n"));
  EXPECT_EQ(fcEvals(), 1);
}

TEST_F(RoadSolve, EvaluationLimitAtAnInfeasibleStartPoint) {
  x0 = {5.0, 1.0, 1.0, 1.0};  // x0 above its upper bound 2.5
  // SetUp has already passed the old x0 to the context, so changing the member has no effect until
  // it is set again.
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  setInt("maxfevals", 1);
  EXPECT_EQ(ZV_solve(ctx()), -412) << out();
  EXPECT_TRUE(has(out(), "EXIT: Function evaluation limit reached. Current point is infeasible.\n"));
}

// The limit reached by the start point's own evaluation: the point is
// judged on its completed values (the constant, linear, quadratic and
// L2-norm parts added to what the host returned), which read back.
TEST_F(RoadSolve, EvaluationLimitJudgesTheCompletedStartPoint) {
  // c0 = 1 + x0 + x1 x2 in [2.5, 4]; c1 = ||(x3, 1)|| <= 3; f gains 2 x0.
  ASSERT_EQ(ZV_add_cons(ctx(), 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(ctx(), 0, 2.5), 0);
  ASSERT_EQ(ZV_set_con_upbnd(ctx(), 0, 4.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(ctx(), 1, 3.0), 0);
  ASSERT_EQ(ZV_add_con_constant(ctx(), 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(ctx(), 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(ctx(), 0, 1, 2, 1.0), 0);
  // The norm's first coordinate is 1.0 * x3 + 0.0 and its second is the shift 1.0 alone. Both
  // cases have x3 = 2, which gives sqrt(4 + 1), below the bound of 3.
  const int coords[2] = {0, 1}, vars[1] = {3};
  const double coefs[1] = {1.0}, shifts[2] = {0.0, 1.0};
  ASSERT_EQ(ZV_add_con_L2norm(ctx(), 1, 2, 1, coords, vars, coefs, shifts), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(ctx(), 0, 2.0), 0);
  setInt("maxfevals", 1);
  struct Case {
    std::vector<double> x0;
    int code;
    const char *exitLine;
    double obj, c0, feasError;
  };
  // First case: f = 7.5 + 2 * 0.5 = 8.5 and c0 = 1 + 0.5 + 1 * 1.5 = 3, within [2.5, 4]. Second
  // case: x1 = 2 removes 1 from the box sum, so f = 6.5 + 1 = 7.5, while c0 = 1 + 0.5 + 2 * 1.5 =
  // 4.5 exceeds 4 by 0.5. Judged on the host's values alone, neither the objective nor the
  // violation would come out like this.
  const Case cases[] = {
      {{0.5, 1.0, 1.5, 2.0}, -402, "EXIT: Function evaluation limit reached. Current point is feasible.\n", 8.5, 3.0,
       0.0},
      {{0.5, 2.0, 1.5, 2.0}, -412, "EXIT: Function evaluation limit reached. Current point is infeasible.\n", 7.5, 4.5,
       0.5},
  };
  for (const Case &c : cases) {
    // Both cases run on one context, so this also needs the evaluation limit to count afresh for
    // each solve.
    ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), c.x0.data()), 0);
    // Without the clear, output of the first solve would still be searched in the second case.
    capture->clear();
    EXPECT_EQ(ZV_solve(ctx()), c.code) << out();
    EXPECT_TRUE(has(out(), c.exitLine)) << out();
    double obj = 0, cons[2] = {0, 0}, err = -1;
    ASSERT_EQ(ZV_get_obj_value(ctx(), &obj), 0);
    ASSERT_EQ(ZV_get_con_values_all(ctx(), cons), 0);
    ASSERT_EQ(ZV_get_abs_feas_error(ctx(), &err), 0);
    EXPECT_DOUBLE_EQ(obj, c.obj);
    EXPECT_DOUBLE_EQ(cons[0], c.c0);
    EXPECT_DOUBLE_EQ(cons[1], std::sqrt(5.0));
    EXPECT_DOUBLE_EQ(err, c.feasError);
  }
}

// The host adds 1.0 to the first gradient entry while its objective stays right, so the check
// against the function values has a real mismatch to find.
TEST_F(RoadSolve, DerivativeCheckFailure) {
  host.gradientError = 1.0;
  setInt("derivcheck", 1);
  EXPECT_EQ(ZV_solve(ctx()), -523) << out();
  EXPECT_TRUE(has(out(), "EXIT: Derivative check failed.\n"));
}

// The gradient is correct here. Setting 2 ends the solve even after a check that passes, with -524
// and its own exit line, so callers can tell it from the failure code -523.
TEST_F(RoadSolve, DerivativeCheckThatAlwaysEndsTheSolve) {
  setInt("derivcheck", 1);
  setInt("derivcheck_terminate", 2);
  EXPECT_EQ(ZV_solve(ctx()), -524) << out();
  EXPECT_FALSE(has(out(), "EXIT: Derivative check failed.\n"));
  EXPECT_TRUE(has(out(), "EXIT: Derivative check finished.\n"));
}

TEST_F(RoadSolve, StartPointThatCannotBeEvaluatedFailsAfterTenPerturbedTries) {
  // Far more failures than the solve makes evaluations, so none of the perturbed points can
  // succeed.
  host.failingEvals = 1000;
  EXPECT_EQ(ZV_solve(ctx()), -502) << out();
  EXPECT_TRUE(has(out(), "WARNING: Could not evaluate objective or constraints at the initial point.\n"
                         "         Trying perturbed initial points.\n"));
  EXPECT_TRUE(has(out(), "ERROR: Could not evaluate objective or constraints at the initial point.\n"));
  EXPECT_TRUE(has(out(), "       Please try a different initial point.\n"));
  EXPECT_TRUE(has(out(), "WARNING: Evaluation error in Zorvan presolver.\n"));
  // The first evaluation of the road, the one for presolve, the start
  // point's evaluation of the continuous solve, then ten perturbed points.
  EXPECT_EQ(host.funcCalls, 1 + 1 + 1 + 10);
}

TEST_F(RoadSolve, StartPointRecoveredByAPerturbedTry) {
  // Three failures cover the evaluations made before the perturbed points, as counted in the test
  // above. The first perturbed try is the fourth call and succeeds, after which the algorithm
  // reaches the optimum as usual.
  host.failingEvals = 3;
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_TRUE(has(out(), "         Trying perturbed initial points.\n"));
  EXPECT_NEAR(solution()[0], 1.0, 1e-8);
}

TEST_F(RoadSolve, OlderSolveNeedsARestartAfterASolve) {
  setInt("nlp_algorithm", -2);
  ASSERT_EQ(ZV_solve(ctx()), 0);
  // The model has no constraints, so lambda needs room for the four bound multipliers alone.
  std::vector<double> x(4), lambda(4);
  double obj = 0;
  EXPECT_EQ(ZVL_solve(ctx(), x.data(), lambda.data(), 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            -515);
  int status = 0;
  // The refusal replaces the status that the getter reports, while the point of the finished solve
  // is kept.
  ASSERT_EQ(ZV_get_solution(ctx(), &status, &obj, x.data(), lambda.data()), 0);
  EXPECT_EQ(status, -515);
  EXPECT_EQ(x, x0);  // nothing else changed

  // Differs from x0 so that the result shows which start was used. The mode is still -2, so the
  // older solve evaluates this point and returns it unmoved, with zero multipliers.
  const std::vector<double> restart = {2.0, 2.0, 2.0, 2.0};
  ASSERT_EQ(ZVL_restart(ctx(), restart.data(), nullptr), 0);
  EXPECT_EQ(ZVL_solve(ctx(), x.data(), lambda.data(), 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(x, restart);
  EXPECT_DOUBLE_EQ(obj, 1.0 + 0.0 + 1.0 + 4.0);
  EXPECT_EQ(lambda, std::vector<double>(4, 0.0));
}

// The older entries solve the problem as ZV_solve last assembled it: a model
// never assembled, or changed since, is refused (not sticky) and ZV_solve
// still solves it afterwards.
TEST_F(RoadSolve, OlderSolveRefusesAModelNotAssembledInItsCurrentState) {
  // The text after the function name is shared by both older entries; the checks below put the
  // name in front.
  const std::string refusal =
      " cannot be called for a model built or changed through the ZV_\n"
      "       interface since its last ZV_solve() or ZV_update().\n";
  std::vector<double> x(4), lambda(4);
  double obj = 0;
  auto older = [&](bool mip) {
    return mip ? ZVL_mip_solve(ctx(), x.data(), lambda.data(), 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr)
               : ZVL_solve(ctx(), x.data(), lambda.data(), 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
  };
  // Nothing has been assembled yet, so both entries must refuse. The output is compared whole,
  // hence the clear before each call.
  for (bool mip : {false, true}) {
    capture->clear();
    EXPECT_EQ(older(mip), -515) << mip;
    EXPECT_EQ(out(), std::string("ERROR: ") + (mip ? "ZVL_mip_solve()" : "ZVL_solve()") + refusal) << mip;
  }
  setInt("nlp_algorithm", -2);
  // Succeeds straight after two refusals, which shows that they left no sticky error behind.
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  // A linear objective term added after the solve has no place in the
  // assembled problem until the next ZV_solve.
  ASSERT_EQ(ZV_add_obj_linear_term(ctx(), 0, 1.0), 0);
  // A finished solve alone makes the older entry ask for a restart. Restarting first removes that
  // reason, so the refusal that follows comes from the changed model.
  ASSERT_EQ(ZVL_restart(ctx(), x0.data(), nullptr), 0);
  capture->clear();
  EXPECT_EQ(older(false), -515);
  EXPECT_EQ(out(), "ERROR: ZVL_solve()" + refusal);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  double value = 0;
  ASSERT_EQ(ZV_get_obj_value(ctx(), &value), 0);
  // Mode -2 stays at x0, where the new term adds 0.5: the value is 8, which proves that the term
  // reached the assembled problem.
  EXPECT_DOUBLE_EQ(value, 7.5 + x0[0]);
}

TEST_F(RoadSolve, OlderSolveReportsNullOutputs) {
  setInt("nlp_algorithm", -2);
  ASSERT_EQ(ZV_solve(ctx()), 0);  // the model assembled, as the older solve needs it
  // With the model assembled and the restart done, the null lambda is what remains to be refused.
  ASSERT_EQ(ZVL_restart(ctx(), x0.data(), nullptr), 0);
  double obj = 0;
  std::vector<double> x(4);
  EXPECT_EQ(ZVL_solve(ctx(), x.data(), nullptr, 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -517);
  EXPECT_TRUE(has(out(), "ERROR: ZVL_solve given a null pointer for 'lambda'.\n"));
}

// One bound placed at or near the limit. The two flags choose variable or constraint and lower or
// upper side; a null message marks a case that the solve must accept.
struct BoundCase {
  const char *name;
  bool variable;
  bool lower;
  double value;  // in units of bndrange
  int expected;
  const char *message;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes.
void PrintTo(const BoundCase &c, std::ostream *os) { *os << c.name; }


class BoundSanity : public RoadSolve, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(BoundSanity, BoundsBeyondTheRange) {
  const BoundCase &c = GetParam();
  // Lets the accepted case end with 0 after the start point, without running the algorithm.
  setInt("nlp_algorithm", -2);
  const double range = 1e6;
  setDouble("bndrange", range);
  if (!c.variable) {
    int i = -1;
    ASSERT_EQ(ZV_add_con(ctx(), &i), 0);
    ASSERT_EQ(ZV_add_con_linear_term(ctx(), 0, 0, 1.0), 0);
    ASSERT_EQ(c.lower ? ZV_set_con_lobnd(ctx(), 0, c.value * range) : ZV_set_con_upbnd(ctx(), 0, c.value * range), 0);
  } else {
    // The other side far out, so that the bounds do not cross.
    ASSERT_EQ(ZV_set_var_lobnd(ctx(), 1, c.lower ? c.value * range : -2 * range), 0);
    // With range 1e6 the lower cases give [value, 2e6] and the upper case [-2e6, -1e6], so the
    // tested bound is the one that can be reported.
    ASSERT_EQ(ZV_set_var_upbnd(ctx(), 1, c.lower ? 2 * range : c.value * range), 0);
  }
  EXPECT_EQ(ZV_solve(ctx()), c.expected) << out();
  if (c.message != nullptr) {
    EXPECT_TRUE(has(out(), "ERROR: Infeasible problem specification.\n")) << out();
    EXPECT_TRUE(has(out(), c.message)) << out();
    EXPECT_EQ(ZV_solve(ctx()), -515);  // sticky
  }
}

// The limit itself counts as out of range: 1.0 * 1e6 is refused, while 0.999999 * 1e6 = 999999 is
// accepted. Variables report -514 and constraints -513. The case names also become the test names,
// so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundSanity,
    ::testing::Values(
        BoundCase{"VarLowerAtRange", true, true, 1.0, -514,
                  "       Lower bound on variable x[1]=1.000000e+06, which is >= bndrange.\n"},
        BoundCase{"VarLowerJustBelow", true, true, 0.999999, 0, nullptr},
        BoundCase{"VarUpperAtMinusRange", true, false, -1.0, -514,
                  "       Upper bound on variable x[1]=-1.000000e+06, which is <= -bndrange.\n"},
        BoundCase{"ConUpperAtMinusRange", false, false, -1.0, -513,
                  "       Upper bound on constraint c[0]=-1.000000e+06, which is <= -bndrange.\n"},
        BoundCase{"ConLowerAtRange", false, true, 1.0, -513,
                  "       Lower bound on constraint c[0]=1.000000e+06, which is >= bndrange.\n"}),
    [](const ::testing::TestParamInfo<BoundCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace solvetest

namespace solvetest {
namespace {

// The older interface: a problem loaded with ZVL_init_problem. Its bounds
// are checked before anything is evaluated; evaluations need ZV_ callbacks.
TEST(OlderRoad, LoadedProblemBoundsAndSolveState) {
  ZV_context *zc = ZVL_new();
  ASSERT_NE(zc, nullptr);
  {
    // The capture is attached to the context, so the inner block ends its life before ZVL_free.
    zvtest::OutputCapture capture(zc);
    // The lower bound 1e6 on x[1] is acceptable until bndrange is lowered to the same value
    // further down, so one problem serves both outcomes.
    const double lo[] = {-1.0, 1e6}, up[] = {1.0, 1e7}, x0[] = {0.5, 2e6};
    ASSERT_EQ(ZVL_init_problem(zc, 2, 0, -1, lo, up, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                               nullptr, x0, nullptr),
              0);
    double x[2], lambda[2], obj = -1;
    // The bounds pass with bndrange left alone, so the solve gets as far as the missing callbacks
    // and returns -600.
    EXPECT_EQ(ZVL_solve(zc, x, lambda, 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -600);
    EXPECT_NE(capture.text().find("ERROR: The evaluation of a problem without ZV_ evaluation callbacks"),
              std::string::npos);
    // A further solve is refused until a restart. The restart below succeeds, so the -600 is not
    // sticky, unlike the bound error at the end.
    EXPECT_EQ(ZVL_solve(zc, x, lambda, 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -515);

    ASSERT_EQ(ZVL_restart(zc, x0, nullptr), 0);
    ASSERT_EQ(ZVL_set_double_param_by_name(zc, "bndrange", 1e6), 0);
    // The callbacks are still missing, yet the result is -514 and not -600: the bound check comes
    // first.
    EXPECT_EQ(ZVL_solve(zc, x, lambda, 0, &obj, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -514);
    EXPECT_NE(capture.text().find("       Lower bound on variable x[1]=1.000000e+06, which is >= bndrange.\n"),
              std::string::npos);
    ASSERT_EQ(ZVL_restart(zc, x0, nullptr), -515);  // the bound error is sticky
    // After the failed and refused calls above, none may have left the context locked.
    EXPECT_TRUE(zvtest::contextMutexIsFree(zc));
  }
  ZVL_free(&zc);
}

}  // namespace
}  // namespace solvetest

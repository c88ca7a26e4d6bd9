// The convexity verdict of a solve through the C interface: the problem-type
// line, the check that leads to it, and the exit line it gives an optimum.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "solve_fixture.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace solvetest {
namespace {

// Solves small models through the C interface and judges each solve mainly by the log text that an
// OutputCapture collects. Each solve follows one order: create the context, attach the capture,
// build the model, set the options, then solve. The first test runs a table of models and options
// against the expected problem-type line. The later ones cover an LP, two solves on one context,
// and a box QP whose exit line must follow the verdict.
struct VerdictCase {
  const char *name;
  std::function<void(ZV_context *)> build;
  std::vector<std::pair<const char *, int>> options;
  const char *line;
  bool checked;
};

TEST(ConvexityVerdict, ProblemTypeLineOfASolve) {
  using namespace zvtest;
  // Neither line is a substring of the other, so a search for the plain QP line cannot match a log
  // that says convex QP.
  const char *convexQp = "The problem is identified as a convex QP.\n";
  const char *qp = "The problem is identified as a QP.\n";
  const std::vector<VerdictCase> cases{
      {"HS035", buildHs035, {}, convexQp, true},
      {"HS035, exact Hessian", buildHs035, {{"hessopt", 1}}, convexQp, true},
      {"circle QCQP", buildCircleQcqp, {},
       "The problem is identified as a convex QCQP.\n", true},
      {"bilinear QP", buildBilinearQp, {}, qp, true},
      {"bilinear QP, exact Hessian", buildBilinearQp, {{"hessopt", 1}}, qp, true},
      {"bilinear QP declared convex", buildBilinearQp, {{"convex", 1}}, convexQp,
       false},
      {"HS035 declared not convex", buildHs035, {{"convex", 0}}, qp, false},
      {"HS035 in initial-point mode", buildHs035, {{"nlp_algorithm", -2}}, qp,
       false},
  };
  for (const VerdictCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for each case keeps options such as convex or hessopt from reaching the next
    // one.
    ContextFixture zc;
    OutputCapture out(zc.get());
    c.build(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "debug", 1), 0);
    for (const auto &[name, value] : c.options) ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), name, value), 0);
    // The return code is left untested, since these cases concern only the verdict lines in the
    // log.
    ZV_solve(zc.get());
    EXPECT_TRUE(has(out.text(), c.line)) << out.text();
    // Comparing for equality also fails a case that runs the check although its verdict was
    // declared or its mode skips it.
    EXPECT_EQ(has(out.text(), "Starting convexity check...finished.\n"), c.checked);
  }
}

TEST(ConvexityVerdict, AnLpStaysConvexWhenConvexityIsDeclaredAbsent) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  zvtest::buildSmallLp(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "convex", 0), 0);
  ZV_solve(zc.get());
  EXPECT_TRUE(has(out.text(), "The problem is identified as an LP.\n")) << out.text();
  // The flag stays 1 although the option is 0: for an LP the declaration does not override the
  // problem type.
  EXPECT_EQ(zc->convexFlag, 1);
}

TEST(ConvexityVerdict, ASecondSolveWithTheParallelSolverKeepsTheVerdict) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  zvtest::buildHs035(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "hessopt", 1), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "linsolver", ZV_LINSOLVER_MKLPARDISO), 0);
  for (int solve = 0; solve < 2; ++solve) {
    SCOPED_TRACE(solve);
    // Without this, the line logged by the first solve would satisfy the search after the second.
    out.clear();
    ZV_solve(zc.get());
    EXPECT_TRUE(has(out.text(), "The problem is identified as a convex QP.\n")) << out.text();
    // The first solve recorded the parallel solver for the check of the next.
    EXPECT_EQ(zc->resolvedLinsolver, ZV_LINSOLVER_MKLPARDISO);
  }
}

// min sum_j (x_j - (j + 1))^2 over [0, 2.5]^4 in quadratic and linear terms:
// a convex QP whose optimum the projected-gradient loop finds.
void boxQp(ZV_context *zc) {
  const int n = 4;
  std::vector<int> vars(n);
  std::vector<double> ones(n, 1.0), linear(n), lo(n, 0.0), up(n, 2.5);
  double constant = 0.0;
  for (int j = 0; j < n; ++j) {
    vars[j] = j;
    // Expanding (x_j - (j + 1))^2 gives x_j^2 - 2(j + 1)x_j + (j + 1)^2. For j = 2 the linear
    // coefficient is -6 and the constant grows by 9; over all four terms it reaches 30.
    linear[j] = -2.0 * (j + 1);
    constant += (j + 1.0) * (j + 1.0);
  }
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, lo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, up.data()), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, constant), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, n, vars.data(), linear.data()), 0);
  // Passing the same indices for both factors gives the diagonal terms x_j * x_j, each with
  // coefficient 1.
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, n, vars.data(), vars.data(), ones.data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>(n, 0.5).data()), 0);
}

TEST(ConvexityVerdict, AProvedConvexQpEndsAtAnOptimalSolution) {
  // Declared outside the loop, so it outlives the contexts of both solves.
  InstalledAlgorithm installed;
  for (int convex : {-1, 0}) {
    SCOPED_TRACE(convex);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    boxQp(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "convex", convex), 0);
    ASSERT_EQ(ZV_solve(zc.get()), 0) << out.text();
    double obj = -1.0;
    ASSERT_EQ(ZV_get_obj_value(zc.get(), &obj), 0);
    // The targets 3 and 4 lie above the bound 2.5, so the last two terms leave 0.25 + 2.25 = 2.5.
    EXPECT_NEAR(obj, 2.5, 1e-8);  // at (1, 2, 2.5, 2.5)
    // Both runs reach the same point; only the run with -1 may claim a convex QP and a global
    // optimum, and the run with 0 must report a local one.
    const bool proved = convex == -1;
    EXPECT_EQ(has(out.text(), "The problem is identified as a convex QP.\n"), proved) << out.text();
    EXPECT_EQ(has(out.text(), "EXIT: Optimal solution found.\n"), proved) << out.text();
    EXPECT_EQ(has(out.text(), "EXIT: Locally optimal solution found.\n"), !proved) << out.text();
  }
}

}  // namespace
}  // namespace solvetest

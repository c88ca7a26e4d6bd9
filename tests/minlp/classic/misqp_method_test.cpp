// The MISQP method (mip_method 3) through ZV_solve: on a convex MINLP with
// a known optimum it returns an integral feasible point no better than the
// optimum with its own EXIT text, the host routines never see a fractional
// binary, and the host's time limit and the nested-solve flag are kept; a
// model whose integer optimum is stationary ends as "integer feasible point
// found" (-403); mip_terminate 1 stops at the first integer point (-404).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kOptimum = 6.009759;
constexpr int kBinaries[] = {3, 4, 5};

struct MisqpRun {
  int rc = 0;
  double obj = 0.0;
  double feasError = 1.0;
  std::vector<double> x;
  std::string log;
};

MisqpRun solve(ZV_context *zc, int n) {
  MisqpRun r;
  zvtest::OutputCapture out(zc);
  r.rc = ZV_solve(zc);
  r.log = out.text();
  r.x.assign(static_cast<size_t>(n), 0.0);
  ZV_get_obj_value(zc, &r.obj);
  ZV_get_var_primal_values_all(zc, r.x.data());
  ZV_get_abs_feas_error(zc, &r.feasError);
  return r;
}

bool contains(const std::string &log, const char *text) { return log.find(text) != std::string::npos; }

// Every point the host's routine is asked about, checked for integral y.
int fractionalCalls = 0;
bool countFractionalY(const double *x) {
  for (int j : kBinaries) fractionalCalls += x[j] != std::round(x[j]) ? 1 : 0;
  return false;
}

void loadConvexMinlp(ZV_context *zc) {
  zvtest::buildConvexMinlp6009759(zc, true, countFractionalY);
  ZV_set_int_param(zc, ZV_PARAM_MIP_METHOD, ZV_MIP_METHOD_MISQP);
  ZV_set_int_param(zc, ZV_PARAM_MIP_RELAXABLE, ZV_MIP_RELAXABLE_NONE);
}

TEST(MisqpMethod, ConvexMinlpEndsAtAnIntegralFeasiblePoint) {
  zvtest::ContextFixture zc;
  loadConvexMinlp(zc.get());
  ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTLEVEL, 1);
  // A host limit below the MIP limit stays in force and is kept.
  ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIMEREAL, 500.0);
  ZV_set_double_param(zc.get(), ZV_PARAM_MIP_MAXTIMEREAL, 1000.0);
  fractionalCalls = 0;
  const MisqpRun r = solve(zc.get(), 6);
  EXPECT_TRUE(contains(r.log, "Zorvan using Mixed-Integer Sequential Quadratic Programming (MISQP) method.\n"));
  // The search stalls at the incumbent: the small-step stop keeps its own text.
  EXPECT_EQ(r.rc, -101);
  EXPECT_TRUE(contains(r.log, "EXIT: MISQP converged to a feasible solution estimate; terminate because the\n"));
  for (int j : kBinaries) EXPECT_EQ(r.x[j], std::round(r.x[j])) << "x" << j;
  EXPECT_EQ(fractionalCalls, 0);
  EXPECT_GE(r.obj, kOptimum - 1e-4);
  EXPECT_NEAR(r.obj, kOptimum, 1e-4);
  EXPECT_LT(r.feasError, 1e-6);
  // The report's MISQP lines and the MISQP log under mip_outlevel 1.
  EXPECT_TRUE(contains(r.log, "Final feasibility error (abs / rel) ="));
  EXPECT_TRUE(contains(r.log, "# of iterations                     ="));
  EXPECT_TRUE(contains(r.log, "# of function evaluations           ="));
  EXPECT_TRUE(contains(r.log, "   Iter    fCount    Objective  FeasError   Incumbent  ||Step||  ||StepI||\n"));
  EXPECT_TRUE(contains(r.log, "    6.01e+00   "));
  // The nested solve prints no second problem characteristics block.
  const size_t first = r.log.find("Problem Characteristics");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.log.find("Problem Characteristics", first + 1), std::string::npos);
  double maxtime = 0.0;
  ZV_get_double_param(zc.get(), ZV_PARAM_MAXTIMEREAL, &maxtime);
  EXPECT_EQ(maxtime, 500.0);
  EXPECT_EQ(zc->quietSolve, 0);
}

// The MISQP log between its header and the EXIT line.
std::string misqpLog(const std::string &log) {
  const size_t from = log.find("   Iter    fCount");
  const size_t to = log.find("EXIT:");
  return from == std::string::npos || to == std::string::npos ? std::string() : log.substr(from, to - from);
}

// The integer QP sub-problems run the branch and bound with mip_numthreads
// threads: two runs at a thread count give the same run and log, and one
// and three threads end at the same point.
TEST(MisqpMethod, SameRunForEachThreadCount) {
  auto run = [](int threads) {
    zvtest::ContextFixture zc;
    loadConvexMinlp(zc.get());
    ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTLEVEL, 1);
    ZV_set_int_param(zc.get(), ZV_PARAM_MIP_NUMTHREADS, threads);
    return solve(zc.get(), 6);
  };
  MisqpRun first[2];
  const int threads[2] = {1, 3};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(threads[k]);
    first[k] = run(threads[k]);
    const MisqpRun again = run(threads[k]);
    EXPECT_EQ(again.rc, first[k].rc);
    EXPECT_EQ(again.x, first[k].x);
    EXPECT_EQ(again.obj, first[k].obj);
    EXPECT_FALSE(misqpLog(first[k].log).empty());
    EXPECT_EQ(misqpLog(again.log), misqpLog(first[k].log));
  }
  EXPECT_EQ(first[0].rc, first[1].rc);
  EXPECT_NEAR(first[0].obj, first[1].obj, 1e-6);
}

TEST(MisqpMethod, StopsAtTheFirstIntegerPointUnderMipTerminate) {
  zvtest::ContextFixture zc;
  loadConvexMinlp(zc.get());
  ZV_set_int_param(zc.get(), ZV_PARAM_MIP_TERMINATE, ZV_MIP_TERMINATE_FEASIBLE);
  const MisqpRun r = solve(zc.get(), 6);
  EXPECT_EQ(r.rc, -404);
  EXPECT_TRUE(contains(r.log, "EXIT: Terminating at first integer feasible point.\n"));
  for (int j : kBinaries) EXPECT_EQ(r.x[j], std::round(r.x[j])) << "x" << j;
  EXPECT_LT(r.feasError, 1e-6);
}

// min (y0 - 2)^2 + (y1 - 1)^2 + (x - 0.5)^2  s.t.  y0^2 + y1^2 + x <= 20, y
// integer in [0, 5], x in [0, 3], from y = (4, 4), x = 3: the integer
// optimum (2, 1, 0.5) is a KKT point of the continuous problem, where the
// run finishes with 0 and reports -403.
void loadStationaryMiqp(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{0, 0, 0}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>{5, 5, 3}.data()), 0);
  ASSERT_EQ(ZV_set_var_types_all(zc, std::vector<int>{ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER, 0}.data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{4, 4, 3}.data()), 0);
  const std::vector<int> q{0, 1, 2};
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, q.data(), q.data(), std::vector<double>{1, 1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, q.data(), std::vector<double>{-4, -2, -1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, 5.25), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>{20}.data()), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 1, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 2, 1.0), 0);
  ZV_set_int_param(zc, ZV_PARAM_MIP_METHOD, ZV_MIP_METHOD_MISQP);
}

TEST(MisqpMethod, StationaryIntegerOptimumIsReportedAsIntegerFeasible) {
  zvtest::ContextFixture zc;
  loadStationaryMiqp(zc.get());
  const MisqpRun r = solve(zc.get(), 3);
  EXPECT_EQ(r.rc, -403);
  EXPECT_TRUE(contains(r.log, "EXIT: MISQP algorithm completed. Integer feasible point found.\n"));
  EXPECT_NEAR(r.obj, 0.0, 1e-8);
  EXPECT_EQ(r.x[0], 2.0);
  EXPECT_EQ(r.x[1], 1.0);
  EXPECT_NEAR(r.x[2], 0.5, 1e-6);
  double incumbent = 1.0;
  ASSERT_EQ(ZV_get_mip_incumbent_obj(zc.get(), &incumbent), 0);
  EXPECT_NEAR(incumbent, 0.0, 1e-8);
}

// The active-set step file of a MISQP run has the integer step columns.
TEST(MisqpMethod, DebugStepFileHasTheIntegerColumns) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  loadStationaryMiqp(zc.get());
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", (dir.path() + "/").c_str()), 0);
  ZV_set_int_param(zc.get(), ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM);
  ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 1);
  const MisqpRun r = solve(zc.get(), 3);
  EXPECT_EQ(r.rc, -403);
  std::ifstream in(dir.path("zdbg_stepAS.log"));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("   DeltaC    DeltaI    ||d||     ||dI||   ||dSOC||\n"), std::string::npos) << text.str();
}

// Out of memory anywhere in the run, the nested solve included, ends it
// with -503 and leaves a finished solve with the host's settings back.
TEST(MisqpMethod, OutOfMemoryAnywhereLeavesTheHostSettings) {
  int failures = 0;
  for (long allowed = 0; allowed < 12500; allowed += 211) {
    SCOPED_TRACE(allowed);
    zvtest::ContextFixture zc;
    loadStationaryMiqp(zc.get());
    ZV_set_int_param(zc.get(), ZV_PARAM_MIP_NUMTHREADS, 1);
    ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 0);
    ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIMEREAL, 500.0);
    int rc = 0;
    {
      const zvtest::ForcedAllocationFailure failure(allowed);
      rc = ZV_solve(zc.get());
    }
    if (rc != -503) continue;
    failures += 1;
    EXPECT_EQ(zc->inSolve, 0);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    EXPECT_EQ(zc->mipSolver, nullptr);
    EXPECT_EQ(zc->quietSolve, 0);
    EXPECT_EQ(zc->options.maxtime_real, 500.0);
    EXPECT_EQ(zc->options.nlp_algorithm, ZV_ALG_AUTOMATIC);
    EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
  }
  EXPECT_GT(failures, 10);
}

}  // namespace

// The augmented Lagrangian method seen through the C interface: refusals,
// the debug files, the iteration limit and a host routine that fails.
#include <fstream>
#include <sstream>

#include "auglag/auglag_solve.h"
#include "auglag_fixture.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace altest {
namespace {

// Minimizes x0^2 + x1^2 on the row x0 + x1 = 1. The equal row limits 1.0 and 1.0 make it an
// equality, and by symmetry the optimum is (0.5, 0.5), which the restart test checks.
const SeparableModel kEquality{{0.0, 0.0}, 1.0, 1.0};

// A file that cannot be opened reads as "<missing>", so a failed text search prints that word
// instead of an empty string.
std::string readFile(const std::string &path) {
  std::ifstream in(path);
  if (!in) return "<missing>";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string &path) { return std::ifstream(path).good(); }

TEST_F(AugLagrSolve, RefusedRunsEndWithMinus600) {
  struct Case {
    int goal;
    int outlev;
    const char *stdoutLine;  // printed whatever outlev is
    const char *logLine;     // through the message routine
  };
  const char *const maxLine = "AugLagr: I cannot yet solve maximization.\n";
  const Case cases[] = {
      {1, 0, maxLine, nullptr},
      {1, 2, maxLine, nullptr},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture local;
    zvtest::OutputCapture captured(local.get());
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_OUTLEV, c.outlev), 0);
    buildSeparableModel(local.get(), kEquality);
    ASSERT_EQ(ZV_set_obj_goal(local.get(), c.goal), 0);
    // GoogleTest allows one stdout capture at a time, so it is opened just before the solve and
    // closed right after it, before the next case opens another.
    testing::internal::CaptureStdout();
    const int rc = ZV_solve(local.get());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, -600) << captured.text();
    // Both sides are booleans, so a row with a null stdoutLine would require the line to be
    // absent.
    EXPECT_EQ(printed.find(maxLine) != std::string::npos, c.stdoutLine != nullptr) << printed;
    if (c.logLine != nullptr) {
      EXPECT_NE(captured.text().find(c.logLine), std::string::npos) << captured.text();
    }
  }
}

TEST_F(AugLagrSolve, DebugFilesOfAProjectedGradientRun) {
  ProjectedGradientMode mode;
  zvtest::ScratchDir dir;
  buildSeparableModel(ctx(), kEquality);
  ASSERT_EQ(ZV_set_char_param(ctx(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM), 0);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER_10), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  // Both files are read before the second solve, because their contents and lengths are the
  // yardstick for the append checks below.
  const std::string summary = readFile(dir.path("zdbg_summAL.log"));
  const std::string profile = readFile(dir.path("zdbg_profileAL.log"));
  EXPECT_NE(summary.find(" (Augmented Lagrangian Algorithm)\nSummary information\n\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("       0  --- "), std::string::npos) << summary;
  EXPECT_NE(summary.find(" \t\t\t\t\t\t "), std::string::npos) << summary;  // iteration 0 leaves the sub-solve columns
  EXPECT_NE(summary.find("       1  --- "), std::string::npos) << summary;
  EXPECT_NE(profile.find("Timing information\n---------------------------------------\n"), std::string::npos)
      << profile;
  EXPECT_NE(profile.find("AL subproblem solve time .............. "), std::string::npos) << profile;
  EXPECT_NE(profile.find("KKT solve time ........................ "), std::string::npos) << profile;
  // A missing file would pass this absence check too, but then the searches above in the same
  // string fail.
  EXPECT_EQ(profile.find("Jv mult time"), std::string::npos);

  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_OUTAPPEND, 1), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  const std::string separator = "\n" + std::string(70, '=') + "\n";
  const std::string appended = readFile(dir.path("zdbg_summAL.log"));
  EXPECT_EQ(appended.compare(0, summary.size(), summary), 0);
  // The first match must lie exactly where the old text ended: after 500 old characters the
  // separator starts at index 500. This also shows that the first run wrote no separator of its
  // own.
  EXPECT_EQ(appended.find(separator), summary.size()) << appended;
  EXPECT_EQ(readFile(dir.path("zdbg_profileAL.log")).find(separator), profile.size());
}

TEST_F(AugLagrSolve, NoDebugFilesWithoutOutput) {
  ProjectedGradientMode mode;
  zvtest::ScratchDir dir;
  buildSeparableModel(ctx(), kEquality);
  ASSERT_EQ(ZV_set_char_param(ctx(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  // The debug level is the same as in the test above, so only the output level can account for the
  // missing files.
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM), 0);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_OUTLEV, ZV_OUTLEV_NONE), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0);
  EXPECT_FALSE(exists(dir.path("zdbg_summAL.log")));
  EXPECT_FALSE(exists(dir.path("zdbg_profileAL.log")));
}

// A restart after every outer iteration goes through the dispatch loop's
// perturbed restart; the run then goes on to the optimum.
TEST_F(AugLagrSolve, RestartHandsBackAndResumes) {
  struct Case {
    int debug;
    bool announced;
  };
  for (const Case &c : {Case{ZV_DEBUG_NONE, false}, Case{ZV_DEBUG_PROBLEM, true}}) {
    ProjectedGradientMode mode;
    zvtest::ContextFixture local;
    zvtest::OutputCapture captured(local.get());
    zvtest::ScratchDir dir;
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
    ASSERT_EQ(ZV_set_char_param(local.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER_10), 0);
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_DEBUG, c.debug), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(local.get(), "restarts", 3), 0);
    // With one iteration per start and three restarts, the run is interrupted three times; then
    // the restarts are used up and it continues to convergence.
    ASSERT_EQ(ZV_set_int_param_by_name(local.get(), "restarts_maxit", 1), 0);
    buildSeparableModel(local.get(), kEquality);
    ASSERT_EQ(ZV_solve(local.get()), 0) << captured.text();
    // The output level is the same in both cases, so the message has to follow the debug level
    // alone.
    EXPECT_EQ(captured.text().find("Performing restart 1 of 3...\n") != std::string::npos, c.announced)
        << captured.text();
    // Checked in both cases, which proves that the restarts also happen when nothing is announced.
    EXPECT_EQ(local->restartCount, 3);
    std::vector<double> x(2);
    ASSERT_EQ(ZV_get_var_primal_values_all(local.get(), x.data()), 0);
    EXPECT_NEAR(x[0], 0.5, 1e-5);
    EXPECT_NEAR(x[1], 0.5, 1e-5);
  }
}

// Each outer iteration counts, so the iteration limit ends the run.
TEST_F(AugLagrSolve, IterationLimitCountsOuterIterations) {
  ProjectedGradientMode mode;
  buildSeparableModel(ctx(), kEquality);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_MAXIT, 1), 0);
  const int rc = ZV_solve(ctx());
  // Either code is accepted as the answer to the limit, but 0 is not: a run that converged within
  // its single iteration would fail here.
  EXPECT_TRUE(rc == -400 || rc == -410) << rc << out();
  int iters = 0;
  ASSERT_EQ(ZV_get_number_iters(ctx(), &iters), 0);
  EXPECT_EQ(iters, 1);
}

// Trial points beyond x0 = 3 cannot be evaluated: the step backs off from
// them and the run still reaches the optimum.
TEST_F(AugLagrSolve, TrialsThatCannotBeEvaluatedCountAsNoDecrease) {
  ProjectedGradientMode mode;
  CallbackHost host;
  // Minimizes (x0 - 2)^2 + (x1 - 1)^2 with x0 + x1 <= 2. The free minimum (2, 1) sums to 3, and
  // taking off the excess 1 in equal parts gives the optimum (1.5, 0.5).
  host.model = {{2.0, 1.0}, -1e30, 2.0};
  // The free minimum and the optimum both have x0 below 3, so only trial points that overshoot
  // them can fail.
  host.failAbove = 3.0;
  buildCallbackModel(ctx(), &host);
  const double x0[2] = {0.0, 0.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  // Without this check the test could pass on a run that never tried a point beyond the limit.
  EXPECT_GT(host.failures, 0);
  const std::vector<double> x = solution();
  EXPECT_NEAR(x[0], 1.5, 1e-5);
  EXPECT_NEAR(x[1], 0.5, 1e-5);
}

// Memory running out at any allocation of a run ends the solve with -503;
// the next solve of the context, without the failure, gives the result of a
// solve on a fresh context. The sanitizer run checks that nothing leaks.
int allowedAllocations = 0;
void projectedGradientRun(ZV_context *zc, int) { augLagrSolveMode(zc, AUGLAG_MODE_PROJECTED_GRAD); }
// The routine receives only a context and an int, so the allocation limit reaches it through the
// file-level variable.
void projectedGradientShortOfMemory(ZV_context *zc, int mode) {
  zvtest::ForcedAllocationFailure failing(allowedAllocations);
  projectedGradientRun(zc, mode);
}

// The multipliers are one for the row followed by one for each of the two variables, hence three
// entries.
struct SeparableSolve {
  int rc = 0;
  std::vector<double> x = std::vector<double>(2), lambda = std::vector<double>(3);
};

SeparableSolve solveSeparable(ZV_context *zc) {
  SeparableSolve s;
  s.rc = ZV_solve(zc);
  int status = 0;
  double obj = 0.0;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. The
  // solution is read whatever code the solve returned.
  EXPECT_EQ(ZV_get_solution(zc, &status, &obj, s.x.data(), s.lambda.data()), 0);
  return s;
}

void setUpSeparable(ZV_context *zc) {
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
  buildSeparableModel(zc, kEquality);
}

TEST_F(AugLagrSolve, OutOfMemoryInsideARun) {
  // The routine that was installed before is kept so that it can be put back after the loop.
  const AlgorithmRoutine previous = installAlgorithm(ALGORITHM_AUGLAG, projectedGradientRun);
  zvtest::ContextFixture reference;
  setUpSeparable(reference.get());
  const SeparableSolve fresh = solveSeparable(reference.get());
  ASSERT_EQ(fresh.rc, 0);
  int outOfMemory = 0;
  for (allowedAllocations = 0; allowedAllocations < 12; ++allowedAllocations) {
    zvtest::ContextFixture local;
    zvtest::OutputCapture captured(local.get());
    setUpSeparable(local.get());
    // Installed only after the set-up, so the shortage strikes the algorithm's run and not the
    // building of the model.
    installAlgorithm(ALGORITHM_AUGLAG, projectedGradientShortOfMemory);
    const int rc = ZV_solve(local.get());
    // The normal routine has to be back before the second solve of this context, which must run
    // without the shortage.
    installAlgorithm(ALGORITHM_AUGLAG, projectedGradientRun);
    EXPECT_TRUE(rc == -503 || rc == 0) << allowedAllocations << ": " << rc;
    // Code 0 means that the limit was high enough for the whole run, so there is no failure to
    // recover from.
    if (rc != -503) continue;
    ++outOfMemory;
    const SeparableSolve next = solveSeparable(local.get());
    EXPECT_EQ(next.rc, fresh.rc) << allowedAllocations;
    // Compared exactly, without a tolerance: the repeated solve must do the same arithmetic as on
    // a fresh context, and anything left over from the broken run could show in the last digits.
    EXPECT_EQ(next.x, fresh.x) << allowedAllocations;
    EXPECT_EQ(next.lambda, fresh.lambda) << allowedAllocations;
  }
  installAlgorithm(ALGORITHM_AUGLAG, previous);
  // Guards against a loop in which no limit was small enough to cause a failure.
  EXPECT_GT(outOfMemory, 0);
}

}  // namespace
}  // namespace altest

// How a mixed-integer solve ends when something fails: out of memory at any
// point of the road, trace files that cannot be written, methods and runners
// that are not part of this build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "context/context.h"
#include "minlp/driver/task_factories.h"
#include "search_models.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

int solve_quietly(ZV_context *zc, std::string *output = nullptr) {
  testing::internal::CaptureStdout();
  const int rc = ZV_solve(zc);
  const std::string text = testing::internal::GetCapturedStdout();
  if (output != nullptr) *output = text;
  return rc;
}

// Every allocation of the road may fail: the solve ends with -503, finished,
// out of the solve, the MINLP object released and the mutex free.
TEST(NlpbbFailure, OutOfMemoryAnywhereLeavesAFinishedSolve) {
  int failures = 0;
  for (long allowed = 0; allowed < 400; allowed += 7) {
    SCOPED_TRACE(allowed);
    zvtest::ContextFixture zc;
    zvtest::buildBinaryKnapsack23(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_numthreads", 1), 0);  // one allocation order
    int rc = 0;
    {
      const zvtest::ForcedAllocationFailure failure(allowed);
      rc = solve_quietly(zc.get());
    }
    if (rc != -503) continue;
    failures += 1;
    EXPECT_EQ(zc->inSolve, 0);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    EXPECT_EQ(zc->mipSolver, nullptr);
    EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
  }
  EXPECT_GT(failures, 3);
}

// A trace file that cannot be written costs the trace, not the result.
TEST(NlpbbFailure, UnwritableTraceIsAWarning) {
  const zvtest::ScratchDir dir;
  ASSERT_EQ(mkdir(dir.path("zdbg_mip_gantt_tasks.csv").c_str(), 0700), 0);
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_debug", 1), 0);
  std::string output;
  const int rc = solve_quietly(zc.get(), &output);
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("WARNING: Unable to open file \""), std::string::npos) << output;
  EXPECT_NE(output.find("EXIT: Optimal solution found.\n"), std::string::npos) << output;
  double obj = 0.0;
  ASSERT_EQ(ZV_get_obj_value(zc.get(), &obj), 0);
  EXPECT_NEAR(obj, 21.0, 1e-6);
}

// An error thrown while the machine is built ends the solve with -600 and
// its text, the mutex free.
TEST(NlpbbFailure, MachineErrorEndsTheSolve) {
  zorvan::TaskFactories without_root = zorvan::installed_task_factories();
  without_root.root_task = nullptr;
  const zorvan::TaskFactories saved = zorvan::install_task_factories(without_root);
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  std::string output;
  const int rc = solve_quietly(zc.get(), &output);
  zorvan::install_task_factories(saved);
  EXPECT_EQ(rc, -600);
  EXPECT_NE(output.find("ERROR: The root task of the branch and bound is not available.\n"), std::string::npos)
      << output;
  EXPECT_EQ(zc->inSolve, 0);
  EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

// A linear or quadratic model would be switched to branch and bound.
TEST(NlpbbFailure, MisqpMethodRunsWithoutTheTaskEngine) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackKnapsack(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_method", 3), 0);
  std::string output;
  EXPECT_NE(solve_quietly(zc.get(), &output), -600);
  EXPECT_NE(output.find("Zorvan using Mixed-Integer Sequential Quadratic Programming (MISQP) method.\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("Zorvan using Branch and Bound method"), std::string::npos) << output;
  EXPECT_EQ(zc->inSolve, 0);
  EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
  EXPECT_EQ(zc->mipSolver, nullptr);
}

// tuner 1 hands the integer model to the registry's tuner, whose answer and
// point the solve returns.
TEST(NlpbbFailure, TunerTakesTheRun) {
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "tuner", 1), 0);
  std::string output;
  const int rc = solve_quietly(zc.get(), &output);
  EXPECT_EQ(rc, zc->returnCode);
  EXPECT_NE(output.find("Tuner stopping"), std::string::npos) << output;
  EXPECT_EQ(output.find("Zorvan using Branch and Bound method"), std::string::npos) << output;
  EXPECT_EQ(zc->inSolve, 0);
  EXPECT_EQ(zc->mipSolver, nullptr);
}

}  // namespace

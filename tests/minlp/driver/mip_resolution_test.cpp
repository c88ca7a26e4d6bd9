// The thread choice of the branch and bound, the AUTO resolution of the MIP
// options on a MILP and the final report of the classic engine.
#include <gtest/gtest.h>

#include <omp.h>

#include <string>

#include "context/context.h"
#include "linalg/threads.h"
#include "minlp/driver/mip_auto_options.h"
#include "minlp/driver/mip_final_stats.h"
#include "minlp/driver/nlpbb_driver.h"
#include "support/test_support.h"

namespace {

// Checks how thread counts and AUTO options are resolved and what the classic engine prints at its
// end. The tests share no fixture: each fills its own options or context, calls one function and
// reads back the result, the changed options or the captured standard output. The OpenMP thread
// count is the one setting that outlives its test, so the test that changes it sets it to 1
// afterwards.
TEST(MachineThreadChoice, FollowsTheOptionsAndTheProcessorCount) {
  SolverOptions o{};
  o.mip_numthreads = 0;
  o.ms_enable = 0;
  o.numthreads = -1;
  zorvan::MachineThreads t = zorvan::choose_machine_threads(o, 12);
  EXPECT_EQ(t.workers, 8);
  EXPECT_EQ(t.tasks_per_time_stamp, 8);
  EXPECT_EQ(t.shown, 8);
  o.ms_enable = 1;
  o.ms_numthreads = 4;
  t = zorvan::choose_machine_threads(o, 12);
  EXPECT_EQ(t.workers, 1);
  EXPECT_EQ(t.tasks_per_time_stamp, 1);
  EXPECT_EQ(t.sub_solve_ms_threads, 4);
  EXPECT_EQ(t.shown, 4);
  o.mip_numthreads = 3;
  t = zorvan::choose_machine_threads(o, 12);
  EXPECT_EQ(t.workers, 3);
  EXPECT_EQ(t.tasks_per_time_stamp, 3);
}

TEST(MachineThreadChoice, TreeRunTeamOfTwelveProcessorsIsEight) {
  zvtest::ContextFixture zc;
  zc->integerModel = 1;
  zc->options.mip_method = 1;
  zc->options.numthreads = -1;
  zc->options.mip_numthreads = 0;
  // Cleared so that the call below, which receives this flag, finds the set-up still to be done.
  zc->threadSetupDone = 0;
  initThreadingWithProcessors(zc.get(), &zc->threadSetupDone, 12);
  EXPECT_EQ(omp_get_max_threads(), 8);
  // The OpenMP setting outlives the context; without this line later tests in the process would
  // start with teams of eight.
  omp_set_num_threads(1);
}

TEST(MipAutoOptions, AllAutoOnAMilp) {
  zvtest::ContextFixture zc;
  zc->pre_isLinear = 1;
  zc->app_m = 4;
  // The capture has to start before the call, because the messages about changed options go to
  // standard output.
  testing::internal::CaptureStdout();
  MINLPresolveAutoOptions(zc.get(), 1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  const SolverOptions &o = zc->options;
  EXPECT_EQ(o.mip_method, 1);
  EXPECT_EQ(o.mip_root_lpalg, 3);
  EXPECT_EQ(o.mip_root_nlpalg, 1);
  // This option is resolved to 1 like the others, but without a message.
  EXPECT_EQ(out.find("mip_root_nlpalg"), std::string::npos);
  EXPECT_EQ(o.mip_node_lpalg, 2);
  EXPECT_EQ(o.mip_branchrule, 2);
  EXPECT_EQ(o.mip_selectrule, 2);
  EXPECT_EQ(o.mip_mir, 2);
  EXPECT_EQ(o.mip_clique, 0);
  EXPECT_EQ(o.mip_zerohalf, 0);
  EXPECT_EQ(o.mip_liftproject, 0);
  EXPECT_EQ(o.mip_knapsack, 2);
  EXPECT_EQ(o.mip_gomory, 1);
  EXPECT_EQ(o.mip_cut_flowcover, 2);
  EXPECT_EQ(o.mip_cut_probing, 1);
  EXPECT_EQ(o.mip_rounding, 3);
  EXPECT_EQ(o.mip_heuristic_strategy, 1);
  EXPECT_EQ(o.mip_heuristic_feaspump, 0);
  EXPECT_EQ(o.mip_heuristic_mpec, 0);
  EXPECT_EQ(o.mip_heuristic_misqp, 0);
  EXPECT_EQ(o.mip_heuristic_diving, 0);
  EXPECT_EQ(o.mip_heuristic_lns, 0);
  EXPECT_EQ(o.mip_heuristic_localsearch, 1);
  EXPECT_EQ(o.mip_pseudoinit, 1);
  // Zero is kept here; the machine's constructor picks the interval from the number of variables.
  EXPECT_EQ(o.mip_outinterval, 0);
  EXPECT_EQ(zc->gomoryRequest, 1);
  EXPECT_EQ(zc->liftProjectRequest, 0);
  // Five times the cut factor for each of the four constraints, cut down to an integer: a factor
  // of 1 would give 20.
  EXPECT_EQ(zc->mipGlobalCutLimit, static_cast<int>(5.0 * o.mip_cutfactor * 4));
  EXPECT_NE(out.find("The problem is identified as a MILP.\n"), std::string::npos);
  EXPECT_NE(out.find("Zorvan changing mip_method from AUTO to 1.\n"), std::string::npos);
}

TEST(MipAutoOptions, HugeCutFactorClampsTheGlobalCutLimit) {
  zvtest::ContextFixture zc;
  zc->app_m = 1000;
  zc->options.mip_cutfactor = 1e300;
  testing::internal::CaptureStdout();
  MINLPresolveAutoOptions(zc.get(), 0, 0);
  testing::internal::GetCapturedStdout();
  // The product 5 * 1e300 * 1000 is finite as a double but far beyond int, where a plain cast
  // would be undefined, so the limit stops at the largest int.
  EXPECT_EQ(zc->mipGlobalCutLimit, 2147483647);
}

TEST(MipFinalStats, AllNodesExploredTextDependsOnTheMethod) {
  // The return code is the same for both methods, so the difference in the text can only come from
  // mip_method. The line with the infinite value is checked for method 4 alone.
  for (const int method : {3, 4}) {
    zvtest::ContextFixture zc;
    zc->options.mip_method = method;
    testing::internal::CaptureStdout();
    printFinalStats(zc.get(), -413, nullptr, nullptr, nullptr, 0.0);
    const std::string out = testing::internal::GetCapturedStdout();
    const char *text = method == 3 ? "EXIT: MISQP algorithm completed. No integer feasible point found.\n"
                                   : "EXIT: All nodes have been explored. No integer feasible point found.\n";
    EXPECT_NE(out.find(text), std::string::npos) << out;
    if (method != 3) {
      EXPECT_NE(out.find("=   Infinity\n"), std::string::npos) << out;
    }
  }
}

}  // namespace

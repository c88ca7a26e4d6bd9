// Restarts, the switch into the feasibility problem and the restart without
// cone identification, through the C interface.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "interior/state/barrier_state.h"
#include "interior_solve_helpers.h"
#include "support/model_builders.h"
#include "support/restart_models.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::setInt;

bool holds(const std::string &log, const std::string &part) { return log.find(part) != std::string::npos; }

int switchCount(ZV_context *zc) { return zc->barrierState != nullptr ? zc->barrierState->switchCount : 0; }

TEST(RestartSolve, Hs071RestartsOnItsBudgetAndStillSolves) {
  for (int restarts : {3, 0}) {
    ContextFixture zc;
    zvtest::buildHs071(zc.get());
    setInt(zc.get(), "restarts", restarts);
    setInt(zc.get(), "restarts_maxit", 1);
    setInt(zc.get(), "debug", 1);
    ZV_SOLVE_OR_SKIP(out, zc.get(), 4, 2);
    EXPECT_EQ(out.rc, 0) << out.log;
    EXPECT_NEAR(out.f, 17.0140173, 1e-6);
    EXPECT_EQ(holds(out.log, "Performing restart 3 of 3...\n"), restarts == 3) << out.log;
    EXPECT_EQ(holds(out.log, "Performing restart"), restarts > 0) << out.log;
  }
}

TEST(RestartSolve, InfeasibleRingRestartsThenSwitchesAndStaysInfeasible) {
  for (const char *rule : {"never", "aggressive"}) {
    ContextFixture zc;
    zvtest::buildInfeasibleRing(zc.get());
    setInt(zc.get(), "restarts", 2);
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "bar_switchrule", rule), 0);
    ZV_SOLVE_OR_SKIP(out, zc.get(), 2, 2);
    EXPECT_TRUE(out.rc <= -200 && out.rc >= -202) << out.rc << out.log;
    EXPECT_GT(out.absFeas, 1e-4);
    EXPECT_LE(zc->barrierState->restartCount, 2);
    if (std::string(rule) == "aggressive") {
      EXPECT_GE(switchCount(zc.get()), 1);
    } else {
      EXPECT_EQ(switchCount(zc.get()), 0);
    }
  }
}

TEST(RestartSolve, TrappedStartSolvedWithTheAggressiveSwitch) {
  ContextFixture zc;
  zvtest::buildTrappedStart(zc.get());
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "bar_switchrule", "aggressive"), 0);
  ZV_SOLVE_OR_SKIP(out, zc.get(), 3, 2);
  EXPECT_EQ(out.rc, 0) << out.log;
  EXPECT_NEAR(out.f, 1.0, 1e-6);
  EXPECT_NEAR(out.x[0], 1.0, 1e-5);
  EXPECT_NEAR(out.x[1], 0.0, 1e-5);
  EXPECT_NEAR(out.x[2], 0.5, 1e-5);
  // Whether it went through the feasibility problem, it came back from it.
  EXPECT_EQ(zc->barrierState->switchMode, 0);
}

TEST(RestartSolve, ConeRunRestartsWithoutConeIdentification) {
  for (int blocks : {1, 2}) {
    ContextFixture zc;
    zvtest::buildConeRestart(zc.get(), blocks);
    setInt(zc.get(), "bar_maxrefactor", 0);
    setInt(zc.get(), "bar_murule", 6);  // the quality rule's direct step is rejected: CG is asked for
    ZV_SOLVE_OR_SKIP(out, zc.get(), 3 * blocks, blocks);
    EXPECT_TRUE(holds(out.log, "WARNING: CG invoked when conic_enable=yes.\n"
                               "         Restarting (without cone identification).\n"))
        << out.log;
    EXPECT_EQ(out.rc, 0) << out.log;
    // The optimum lies on the norm boundary, where the stop at optimality
    // error 1e-6 leaves the objective a few 1e-5 short (relative).
    EXPECT_NEAR(out.f, -10.0 * blocks, 1e-3 * blocks);
  }
}

}  // namespace

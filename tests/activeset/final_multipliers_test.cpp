// The end-of-iteration multiplier repairs with the termination test's code
// set by hand: least-squares multipliers from a rebuilt working set at the
// HS035 optimum, which repairs run for which codes and problems, the
// stationary start and the restoration of the saved iterate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "activeset/active_set_termination.h"
#include "activeset/final_multipliers.h"
#include "activeset/step_bench.h"
#include "solve/iterates.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using steptest::V;

const V kHs035Optimum{4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0};

// The code of each test is set by hand: the termination test leaves it.
class FinalMultipliers : public testing::Test {
 protected:
  void SetUp() override { saved_ = installActiveSetTermination([](ZV_context *, int) {}); }
  void TearDown() override { installActiveSetTermination(saved_); }

 private:
  ActiveSetTerminationTest saved_ = nullptr;
};

TEST_F(FinalMultipliers, GradientUpdateGivesFirstOrderMultipliersAtTheOptimum) {
  zvtest::ContextFixture zc;
  const zvtest::KnownModel known = zvtest::buildHs035(zc.get());
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), known.x.data()), 0);
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    // The working set the LP would give: the constraint's row only.
    as.wsRow[0] = 1;
    std::fill(as.wsVar, as.wsVar + 3, 0);
    std::fill(ctx->pre_l, ctx->pre_l + 4, 0.0);
    ctx->returnCode = -101;
    as.stepAccepted = 1;
    computeFinalMultipliers(ctx);
    EXPECT_EQ(ctx->solveState, SOLVE_STATE_DONE);
    EXPECT_EQ(as.gradUpdateAllowed, 0);
    EXPECT_EQ(as.finalLpAllowed, 0);
    EXPECT_NEAR(ctx->pre_l[0], known.lambda[0], 1e-10);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(ctx->pre_l[1 + j], 0.0);
    // grad f + lambda grad c = 0 with grad c = (1, 1, 2).
    const V a{1.0, 1.0, 2.0};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(as.gradient[j] + ctx->pre_l[0] * a[j], 0.0, 1e-10) << j;
  });
}

TEST_F(FinalMultipliers, RepairsRunOnlyForTheirCodesAndProblems) {
  struct Case {
    const char *name;
    bool lp;
    int32_t code;
    int crossoverIters;  // -1: no crossover
    int gradUpdateLeft, finalLpLeft;
  };
  const Case cases[] = {
      {"-101: both repairs", false, -101, -1, 0, 0},
      {"-103: the final LP only", false, -103, -1, 1, 0},
      {"-400: neither", false, -400, -1, 1, 1},
      {"an LP: neither", true, -101, -1, 1, 1},
      {"crossover after one iteration: no final LP", false, -103, 1, 1, 1},
      {"crossover after two iterations: the final LP", false, -103, 2, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildHs035(zc.get());
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
      // An LP goes to the active-set method only as a crossover; the
      // classification stands in for it here.
      const int32_t linear = ctx->pre_isLinear;
      if (c.lp) ctx->pre_isLinear = 1;
      std::fill(as.wsRow, as.wsRow + as.rows.nRows, 0);
      std::fill(as.wsVar, as.wsVar + ctx->pre_n, 0);
      ctx->returnCode = c.code;
      as.stepAccepted = 1;
      if (c.crossoverIters >= 0) {
        ctx->crossoverMode = 1;
        as.crossoverIters = c.crossoverIters;
        as.crossoverFailed = 1;  // the crossover exit has run already
      }
      computeFinalMultipliers(ctx);
      ctx->crossoverMode = 0;
      ctx->pre_isLinear = linear;
      EXPECT_EQ(as.gradUpdateAllowed, c.gradUpdateLeft);
      EXPECT_EQ(as.finalLpAllowed, c.finalLpLeft);
      EXPECT_EQ(ctx->returnCode, c.code);
      EXPECT_EQ(ctx->solveState, SOLVE_STATE_DONE);
    });
  }
}

TEST_F(FinalMultipliers, StationaryStartBooksOneZeroStep) {
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    as.stationaryStart = 1;
    as.stepAccepted = 0;
    as.stepNorm = 3.0;
    const int32_t iterations = as.iterationCount;
    ctx->returnCode = 0;
    computeFinalMultipliers(ctx);
    EXPECT_EQ(ctx->solveState, SOLVE_STATE_DONE);
    EXPECT_EQ(as.stepAccepted, 1);
    EXPECT_EQ(as.stepNorm, 0.0);
    EXPECT_EQ(as.iterationCount, iterations + 1);
    // Once the step is booked nothing more is counted.
    computeFinalMultipliers(ctx);
    EXPECT_EQ(as.iterationCount, iterations + 1);
  });
}

TEST_F(FinalMultipliers, ErrorWithoutAcceptedStepRestoresTheSavedIterate) {
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  const V start{0.5, 0.25, 1.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), start.data()), 0);
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    saveIterate(ctx, ctx->app_x, ctx->app_l, ctx->app_c, ctx->app_objGrad, ctx->app_jac, 0.0, 0.0, ctx->app_f);
    const double f = as.fCurrent;
    std::fill(as.x, as.x + 3, 2.0);
    as.savedObjective = 0.0;
    as.stepAccepted = 0;
    ctx->returnCode = -400;
    computeFinalMultipliers(ctx);
    EXPECT_EQ(ctx->returnCode, -400);
    EXPECT_EQ(ctx->solveState, SOLVE_STATE_DONE);
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(as.x[j], start[j]);
    EXPECT_DOUBLE_EQ(as.savedObjective, f);
  });
}

}  // namespace

// The termination test's limit cases on HS035: a step of exactly machine
// epsilon is no tiny step, a shorter one (or a tiny trust radius) is; the
// iteration limit; -102 turns into -100 close to optimality only.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "activeset/active_set_termination.h"
#include "activeset/step_bench.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using steptest::V;

constexpr double kEps = 2.220446049250313e-16;

struct Case {
  const char *name;
  double stepNorm, trustRadius, multiplierScale;
  bool atMaxit;
  int code;
};

TEST(ActiveSetTermination, LimitCasesAtAFeasiblePoint) {
  const double lambda = 2.0 / 9.0;  // HS035's multiplier
  const Case cases[] = {
      {"step of eps", kEps, 1.0, 0.0, false, 0},
      {"step below eps", 0.99 * kEps, 1.0, 0.0, false, -102},
      {"tiny trust radius", 1.0, 0.99 * kEps, 0.0, false, -102},
      {"iteration limit", 1.0, 1.0, 0.0, true, -400},
      {"near optimal", 0.0, 1.0, 1.0 + 2e-5, false, -100},
      {"not near optimal", 0.0, 1.0, 1.0 + 1e-2, false, -102},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    const zvtest::KnownModel known = zvtest::buildHs035(zc.get());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), known.x.data()), 0);
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
      ActiveSetLoop &L = as.loop;
      std::copy(ctx->pre_c, ctx->pre_c + ctx->pre_m, L.cAccepted);
      L.trialCount = 1;
      as.stepAccepted = 0;  // the errors and feasibility stand as they are
      as.currentFeasible = 1;
      as.stepNorm = c.stepNorm;
      as.trustRadius = c.trustRadius;
      if (c.atMaxit) as.iterationCount = ctx->resolvedMaxit;
      std::fill(ctx->pre_l, ctx->pre_l + 4, 0.0);
      ctx->pre_l[0] = c.multiplierScale * lambda;
      activeSetCheckTermination(ctx, 1);
      EXPECT_EQ(ctx->returnCode, c.code) << "optError " << as.optError;
      EXPECT_EQ(ctx->solveState == SOLVE_STATE_DONE, c.code < 0);
      ctx->solveState = SOLVE_STATE_DONE;
    });
  }
}

}  // namespace

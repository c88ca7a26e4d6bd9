// Routines of the barrier iteration on HS071's barrier state: the start of
// a subproblem, the multiplier safeguard, and the slack shift that takes
// the convex initial point without a line search.
#include "interior/barrier_subproblem.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "interior/derivatives/barrier_objective.h"
#include "interior/barrier_script.h"
#include "interior/barrier_solve.h"
#include "support/barrier_slot.h"
#include "support/barrier_state_fixture.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

TEST(BarrierSubproblem, MonotoneRuleWidensTheTrustRadius) {
  struct Case {
    int rule;
    double radius;
    double expected;
  };
  const Case cases[] = {{ZV_BAR_MURULE_MONOTONE, 0.1, 1.0},
                        {ZV_BAR_MURULE_MONOTONE, 2.0, 10.0},
                        {ZV_BAR_MURULE_MONOTONE, DBL_MAX / 2, DBL_MAX / 2},
                        {ZV_BAR_MURULE_ADAPTIVE, 2.0, 2.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.radius);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
      z->resolvedBarMurule = c.rule;
      bs->trustRadius = c.radius;
      bs->radiusFlag = 1;
      bs->stepCount = bs->acceptedCount = 4;
      beginBarrierSubproblem(z);
      EXPECT_EQ(bs->trustRadius, c.expected);
      EXPECT_EQ(bs->radiusFlag, c.rule == ZV_BAR_MURULE_MONOTONE ? 0 : 1);
      EXPECT_EQ(bs->stepCount + bs->acceptedCount, 0);
      EXPECT_EQ(bs->stepKind, BAR_STEP_KIND_DIRECT);
    });
  }
}

// Multipliers stay within 1e20; under the direct algorithm a slack's
// multiplier is raised to a floor that tiny products need and capped where
// the product would pass 1e16.
TEST(BarrierSubproblem, SafeguardKeepsSlackMultipliersInRange) {
  struct Case {
    double s, z, direct, cg;
  };
  const Case cases[] = {
      {1e-20, 1e30, 1e20, 1e20},      // clamped
      {2.0, 1e-30, 1.5e-16, 1e-30},   // raised to 3e-16 / s
      {1.0, 0.5, 0.5, 0.5},           // kept
      {1e-4, 1e22, 1e20, 1e20},       // clamped, and 1e16 / s is no lower
      {1e6, 1e12, 1e10, 1e12},        // capped at 1e16 / s
  };
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    ASSERT_GT(bs->numBoundRows, 0);
    const int32_t slack = boundSlackBegin(bs), row = boundRowBegin(bs);
    std::vector<double> x(bs->x, bs->x + bs->numPrimal), lambda(bs->numDual, 0.0);
    for (int alg : {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG}) {
      z->resolvedAlgorithm = alg;
      for (const Case &c : cases) {
        SCOPED_TRACE(c.s);
        x[slack] = c.s;
        lambda[row] = c.z;
        lambda[0] = -1e25;  // an equality row: clamped only
        safeguardMultipliers(z, x.data(), lambda.data());
        EXPECT_DOUBLE_EQ(lambda[row], alg == ZV_ALG_BAR_DIRECT ? c.direct : c.cg);
        EXPECT_EQ(lambda[0], -1e20);
      }
    }
    z->resolvedAlgorithm = ZV_ALG_BAR_DIRECT;
  });
}

// The convex initial point: the direct step's point is shifted into the
// interior and taken without a line search.
TEST(BarrierSubproblem, ConvexInitialPointTakesTheShiftedSlacks) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  zvtest::BarrierScript script;
  double smallestSlack = 0.0;
  EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_BAR_INITPT, ZV_BAR_INITPT_CONVEX}},
                                       [&](ZV_context *z, BarrierState *bs) {
                                         smallestSlack = minSlack(z, bs->x + bs->numVars);
                                       }),
            0);
  EXPECT_TRUE(zvtest::containsRun(script.states, {11, 10, 12, 16, 3}));
  EXPECT_EQ(script.searches, 0);
  EXPECT_GT(smallestSlack, 0.0);
}

}  // namespace

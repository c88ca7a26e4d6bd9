// Penalised constraints on HS071 and on a model without equalities, the
// starting values of the relaxation variables, and the penalty update on
// runs set up by hand after a real barrier start.
#include "interior/feasibility/constraint_penalty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <vector>

#include "interior/barrier_init.h"
#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::IntSettings;

constexpr int kPenaltyAll = 2;
constexpr int kPenaltyEqualities = 3;

// Starts a barrier run on HS071 with bar_penaltycons = p and then runs `body`.
void onHs071(int p, const std::function<void(ZV_context *)> &body) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  int initRc = 1;
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_PENCONS, p}},
                                       [&](ZV_context *z) {
                                         initRc = barrierInit(z);
                                         if (initRc == 0) body(z);
                                       }),
            0);
  EXPECT_EQ(initRc, 0);
}

TEST(ConstraintPenalty, AllConstraintsOfHs071) {
  onHs071(kPenaltyAll, [](ZV_context *zc) {
    const BarrierState *bs = zc->barrierState;
    EXPECT_EQ(bs->numPenaltyVars, 3);
    EXPECT_EQ(bs->penaltyActive, 1);
    EXPECT_EQ(bs->numVars, 7);
    EXPECT_EQ(bs->numBoundRows, 11);
    for (int j = 4; j < 7; ++j) EXPECT_DOUBLE_EQ(bs->x[j], 0.1);
    EXPECT_DOUBLE_EQ(barrierPenaltyError(zc, bs->x), 0.1);
  });
}

// bar_relaxcons eqs: one relaxation variable per equality, starting at 0
// inside its small symmetric bounds, with a lower and an upper bound row.
TEST(ConstraintPenalty, RelaxedEqualityOfHs071) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  int initRc = 1;
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_RELAXCONS, ZV_BAR_RELAXCONS_EQS}},
                                       [&](ZV_context *z) { initRc = barrierInit(z); }),
            0);
  ASSERT_EQ(initRc, 0);
  const BarrierState *bs = zc->barrierState;
  EXPECT_EQ(bs->numRelaxedEq, 1);
  EXPECT_EQ(bs->numVars, 5);
  EXPECT_EQ(bs->numBoundRows, 10);
  EXPECT_EQ(bs->x[4], 0.0);
  EXPECT_GT(bs->eqRelaxBound, 0.0);
  EXPECT_EQ(bs->xLoBarrier[4], -bs->eqRelaxBound);
  EXPECT_EQ(bs->xUpBarrier[4], bs->eqRelaxBound);
}

TEST(ConstraintPenalty, EqualitiesWithoutEqualitiesChangeNothing) {
  auto dims = [](int p) {
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    int initRc = 1;
    EXPECT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_PENCONS, p}},
                                         [&](ZV_context *z) { initRc = barrierInit(z); }),
              0);
    EXPECT_EQ(initRc, 0);
    const BarrierState *bs = zc->barrierState;
    EXPECT_EQ(bs->penaltyActive, 0);
    return std::vector<int64_t>{bs->numVars, bs->numPrimal, bs->numDual, bs->numBoundRows, bs->jacNnz};
  };
  EXPECT_EQ(dims(kPenaltyEqualities), dims(0));
}

TEST(ConstraintPenalty, EqualityPairFromItsViolation) {
  onHs071(kPenaltyEqualities, [](ZV_context *zc) {
    BarrierState *bs = zc->barrierState;
    ASSERT_EQ(bs->numPenaltyVars, 2);
    for (double d : {2.0, -2.0}) {
      zc->pre_c[1] = 40.0 + d;
      initPenaltyVars(zc, 1, bs->x, 0.1);
      const double pos = d > 0 ? 2.1 : 0.1, neg = d > 0 ? 0.1 : 2.1;
      EXPECT_NEAR(bs->x[4], pos, 1e-15) << d;
      EXPECT_NEAR(bs->x[5], neg, 1e-15) << d;
    }
  });
}

// Relaxation values from given constraint values: every penalised row holds
// exactly (slack - relaxation = violation for the inequality, positive minus
// negative part = violation for the equality) with positive values; from a
// slack that is already large enough, the slack stays.
TEST(ConstraintPenalty, RelaxationFromConstraintValues) {
  onHs071(kPenaltyAll, [](ZV_context *zc) {
    BarrierState *bs = zc->barrierState;
    ASSERT_EQ(bs->numPenaltyCons, 2);
    const int32_t slack = bs->numVars + zc->barrierState->conRow[0] - bs->numEqRows;
    const std::vector<double> lo{25.0, 40.0}, up{1e30, 40.0};
    for (double violation : {-3.0, 0.0, 2.0}) {
      const std::vector<double> c{25.0 + violation, 40.0 + violation};
      EXPECT_DOUBLE_EQ(initPenaltyVarsFromCons(zc, 1, c.data(), lo.data(), up.data(), bs->x, 0.1), 0.04);
      EXPECT_NEAR(bs->x[slack] - bs->x[4], violation, 1e-12) << violation;
      EXPECT_NEAR(bs->x[5] - bs->x[6], violation, 1e-12) << violation;
      for (int32_t j : {slack, 4, 5, 6}) EXPECT_GT(bs->x[j], 0.0) << violation;
    }
    const std::vector<double> c{24.0, 40.0};
    bs->x[slack] = 3.0;
    initPenaltyVarsFromCons(zc, 0, c.data(), lo.data(), up.data(), bs->x, 0.1);
    EXPECT_EQ(bs->x[slack], 3.0);
    EXPECT_DOUBLE_EQ(bs->x[4], 4.0);
    const std::vector<double> above{27.0, 40.0};
    bs->x[slack] = 1.0;  // below the violation: the relaxation takes its floor
    initPenaltyVarsFromCons(zc, 0, above.data(), lo.data(), up.data(), bs->x, 0.1);
    EXPECT_DOUBLE_EQ(bs->x[4], 1e-8);
    EXPECT_DOUBLE_EQ(bs->x[slack], 2.0 + 1e-8);
  });
}

struct UpdateCase {
  const char *name;
  double target;
  double weight;
  double scale;
  bool feasible;
  int iters;
  std::vector<double> weights;  // after each update
  std::vector<double> scales;
};

TEST(ConstraintPenalty, UpdateOfWeightAndScale) {
  const double T = 1e6;
  const std::vector<UpdateCase> cases{
      {"stalled infeasible run", T, 10.0, 1.0, false, 10,
       {100, 1e3, 1e4, 1e5, 1e6, 1e6, 1e6}, {1, 1, 1, 1, 0.1, 0.01, 1e-3}},
      {"weight far above the target", T, 1e8, 0.5, false, 1, {T}, {T / (1e8 / 0.5)}},
      {"tiny scale above the target", T, 1e8, 1e-30, false, 1, {T}, {1e-30}},
      {"feasible with a small scale", 1.0, 5.0, 1e-7, true, 10, {5.0}, {5e-6}},
  };
  for (const UpdateCase &c : cases) {
    SCOPED_TRACE(c.name);
    onHs071(kPenaltyAll, [&](ZV_context *zc) {
      BarrierState *bs = zc->barrierState;
      bs->penaltyTarget = c.target;
      bs->muStep = 1e-12;
      bs->isFeasible = c.feasible ? 1 : 0;
      zc->nIters = zc->itersSinceRestart = c.iters;
      std::fill(bs->relaxSumHistory, bs->relaxSumHistory + 100, 0.0);
      double W = c.weight, s = c.scale;
      for (size_t k = 0; k < c.weights.size(); ++k) {
        updateConsPenalty(zc, bs->x, &W, &s);
        EXPECT_DOUBLE_EQ(W, c.weights[k]) << k;
        EXPECT_DOUBLE_EQ(s, c.scales[k]) << k;
      }
    });
  }
}

// Once the weight has its target and the scale is at most DBL_EPSILON the
// run solves the feasibility problem under the monotone rule; leaving that
// state puts the saved barrier parameter back.
TEST(ConstraintPenalty, PenaltyAtItsTarget) {
  onHs071(kPenaltyAll, [](ZV_context *zc) {
    BarrierState *bs = zc->barrierState;
    zc->nIters = zc->itersSinceRestart = 1;
    bs->mu = 0.25;
    double W = bs->penaltyTarget, s = DBL_EPSILON;
    updateConsPenalty(zc, bs->x, &W, &s);
    EXPECT_EQ(bs->switchMode, 1);
    EXPECT_EQ(zc->resolvedBarMurule, ZV_BAR_MURULE_MONOTONE);
    EXPECT_EQ(bs->feasPhaseIters, 1);
    bs->mu = 1e-3;
    s = 1.0;
    updateConsPenalty(zc, bs->x, &W, &s);
    EXPECT_EQ(bs->switchMode, 0);
    EXPECT_EQ(bs->feasPhaseIters, 0);
    EXPECT_DOUBLE_EQ(bs->mu, 0.25);
  });
}

}  // namespace

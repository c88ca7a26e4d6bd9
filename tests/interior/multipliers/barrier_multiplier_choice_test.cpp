// The choice among the iteration, fresh and previous multipliers on barrier
// states laid out in real solves.
#include "interior/multipliers/barrier_multiplier_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using Vec = std::vector<double>;

// Builds the model, solves it, and calls body from within the barrier slot, once the barrier state
// has been laid out and seeded. A failed ASSERT in body leaves only that lambda, so the solve
// still finishes and its return code is checked against 0 afterwards.
void onLaidOutState(const std::function<void(ZV_context *)> &build, const std::function<void(ZV_context *)> &body) {
  ContextFixture zc;
  build(zc.get());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), {}, [&](ZV_context *z) {
    zvtest::layOutBarrier(z);
    zvtest::seedBarrierValues(z);
    BarrierState *bs = z->barrierState;
    bs->mu = 0.01;
    // The variable entries are -0.8, -0.5, -0.2 and so on, and the slack entries are -mu, so mu
    // has to be set first.
    for (int32_t k = 0; k < bs->numPrimal; ++k) bs->objGrad[k] = k < bs->numVars ? 0.3 * k - 0.8 : -bs->mu;
    body(z);
  });
  EXPECT_EQ(rc, 0);
}

struct Outputs {
  Vec lambda, lagGrad;
  // lambda has room for one multiplier per presolved row and one per variable. lagGrad keeps at
  // least one entry, so data() points at real storage even without variables.
  explicit Outputs(const ZV_context *z)
      : lambda(static_cast<size_t>(z->pre_m) + z->pre_n), lagGrad(static_cast<size_t>(std::max(z->pre_n, 1))) {}
};

TEST(BarrierMultiplierChoice, UnconstrainedErrorIsLargestGradientEntry) {
  onLaidOutState(
      [](ZV_context *zc) {
        ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
        ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<int>{0, 1}.data(),
                                              std::vector<double>{1.0, 1.0}.data()),
                  0);
      },
      [](ZV_context *z) {
        BarrierState *bs = z->barrierState;
        ASSERT_EQ(bs->numDual, 0);
        // Without multipliers the Lagrangian gradient is the objective gradient itself, so the
        // error is max(|0.25|, |-3|) = 3 and nothing is left for complementarity.
        bs->objGrad[0] = 0.25;
        bs->objGrad[1] = -3.0;
        Outputs o(z);
        const MultiplierChoice c = chooseBarrierMultipliers(z, z->pre_objGrad, o.lambda.data(), o.lagGrad.data());
        EXPECT_EQ(c.kind, MULT_KIND_ITERATION);
        EXPECT_EQ(c.optErr, 3.0);
        EXPECT_EQ(c.statErr, 3.0);
        EXPECT_EQ(c.compErr, 0.0);
        EXPECT_EQ(o.lagGrad[1], -3.0);
      });
}

// With the AUG factors missing both candidates are the current multipliers.
TEST(BarrierMultiplierChoice, TiesGoToFreshPreviousMustBeStrictlyBetter) {
  onLaidOutState(zvtest::buildBarrierExample, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    bs->augFactored = 0;
    bs->cgSingleStep = 0;
    bs->directStepOk = 0;
    z->nIters = 3;
    struct Case { double current, previous; int32_t kind; };
    for (const Case &c : {Case{0.5, 0.5, MULT_KIND_FRESH}, Case{1e3, 0.0, MULT_KIND_PREVIOUS},
                          Case{0.0, 1e3, MULT_KIND_FRESH}}) {
      // Both vectors are refilled for each case because the choice overwrites lambdaKept.
      std::fill(bs->lambda, bs->lambda + bs->numDual, c.current);
      std::fill(bs->lambdaKept, bs->lambdaKept + bs->numDual, c.previous);
      Outputs o(z);
      const MultiplierChoice got = chooseBarrierMultipliers(z, z->pre_objGrad, o.lambda.data(), o.lagGrad.data());
      EXPECT_EQ(got.kind, c.kind) << c.current << " " << c.previous;
      EXPECT_EQ(got.optErr, std::max(got.statErr, got.compErr));
      // The winner is stored in lambdaKept and so becomes the previous candidate of the next call.
      // In the second case the current value 1e3 loses and lambdaKept stays 0.
      const double kept = got.kind == MULT_KIND_PREVIOUS ? c.previous : c.current;
      for (int32_t i = 0; i < bs->numDual; ++i) EXPECT_EQ(bs->lambdaKept[i], kept) << i;
    }
  });
}

}  // namespace

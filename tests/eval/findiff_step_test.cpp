// Step sizes of the finite differences: defaults, options, per-callback
// steps and the bound handling of forward steps.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "eval/findiff_step.h"
#include "findiff_fixture.h"

namespace {

// Runs fdStepSize on a model with one variable and compares the signed step it returns. A table of
// cases drives the parameterised test: bounds, the honorbnds value and an optional step for the
// callback go into the model before finish(), and the relative step option is written into the
// context afterwards. The rows give steps that grow with |x| once it exceeds 1, and forward steps
// that turn round at a bound. A separate test takes a box too narrow for the default step on
// either side.
constexpr double kForward = 1.4901161193847656e-8;
constexpr double kCentral = 6.055527206397526e-6;
// A marker for the table; the test turns it into -1e30 for a lower bound and 1e30 for an upper
// one.
constexpr double kNone = DBL_MAX;  // no bound

struct StepCase {
  const char *name;
  double x, lo, up;
  int honor;       // honorbnds value of the variable
  int forward;     // 1 forward, 0 central
  // Direction 2 of a central difference gives the same step with the opposite sign.
  int direction;
  // 0.0 selects the default step. The sign counts: -1e-3 asks for a step downwards.
  double option;   // findiff_relstepsize
  // Kept apart from cbStep so that a step explicitly set to 0.0 can be tested; it falls back to
  // the option.
  bool setCbStep;  // a per-callback relative step is set for the variable
  double cbStep;
  double expected;
};

class StepSize : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepSize, IsAsComputed) {
  const StepCase &c = GetParam();
  fdtest::SmoothModel m;
  m.build(1, ZV_GRADOPT_FORWARD, false);
  ZV_context *zc = m.ctx();
  m.bound(0, c.lo == kNone ? -1e30 : c.lo, c.up == kNone ? 1e30 : c.up);
  ASSERT_EQ(ZV_set_var_honorbnds(zc, 1, std::vector<int>{0}.data(), &c.honor), 0);
  if (c.setCbStep) {
    const int j = 0;
    ASSERT_EQ(ZV_set_cb_relstepsizes(zc, m.cb, 1, &j, &c.cbStep), 0);
  }
  m.finish();
  // Written straight into the options, so the value reaches fdStepSize without passing through a
  // parameter setter.
  zc->options.findiff_relstepsize = c.option;
  const double h = fdStepSize(zc, m.cb, 0, &c.x, c.direction, c.forward);
  // The comparison is exact, so even a change in rounding fails a case.
  EXPECT_EQ(h, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepSize,
    ::testing::Values(
        StepCase{"forward default", 0.5, kNone, kNone, 0, 1, 1, 0.0, false, 0.0, kForward},
        StepCase{"forward scaled by |x|", -4.0, kNone, kNone, 0, 1, 1, 0.0, false, 0.0, 4.0 * kForward},
        StepCase{"central default", 0.5, kNone, kNone, 0, 0, 1, 0.0, false, 0.0, kCentral},
        StepCase{"central second direction", 0.5, kNone, kNone, 0, 0, 2, 0.0, false, 0.0, -kCentral},
        StepCase{"option", 0.5, kNone, kNone, 0, 1, 1, 1e-3, false, 0.0, 1e-3},
        StepCase{"option scaled", 10.0, kNone, kNone, 0, 0, 2, 1e-3, false, 0.0, -1e-2},
        StepCase{"callback step overrides the option", 0.5, kNone, kNone, 0, 1, 1, 1e-3, true, 1e-4, 1e-4},
        StepCase{"zero callback step falls back to the option", 0.5, kNone, kNone, 0, 1, 1, 1e-3, true, 0.0, 1e-3},
        StepCase{"always: upper bound only turns the step", 0.5, kNone, 0.5, 1, 1, 1, 0.0, false, 0.0, -kForward},
        StepCase{"always: both bounds, room below", 0.5, 0.0, 0.5, 1, 1, 1, 0.0, false, 0.0, -kForward},
        StepCase{"always: lower bound only turns a negative step", 0.5, 0.5, kNone, 1, 1, 1, -1e-3, false, 0.0, 1e-3},
        StepCase{"always: inside the bounds", 0.5, 0.0, 1.0, 1, 1, 1, 0.0, false, 0.0, kForward},
        StepCase{"always: equal bounds are left alone", 0.5, 0.5, 0.5, 1, 1, 1, 0.0, false, 0.0, kForward},
        StepCase{"always: central steps ignore bounds", 0.5, kNone, 0.5, 1, 0, 1, 0.0, false, 0.0, kCentral},
        StepCase{"no: the step may leave the bounds", 0.5, kNone, 0.5, 0, 1, 1, 0.0, false, 0.0, kForward},
        StepCase{"initpt: the step may leave the bounds", 0.5, kNone, 0.5, 2, 1, 1, 0.0, false, 0.0, kForward}));

TEST(StepSizeBounds, NarrowBoxHalvesTheStepUntilOneSideFits) {
  fdtest::SmoothModel m;
  m.build(1, ZV_GRADOPT_FORWARD, false);
  ZV_context *zc = m.ctx();
  const double x = 0.5;
  // The default step of about 1.49e-8 fits on neither side of x. Halving it three times leaves
  // 1.86e-9, still too long; the fourth halving gives 9.3e-10, which fits.
  const double lo = x - 1e-9;
  const double up = x + 1e-9;
  m.bound(0, lo, up);
  const int always = ZV_HONORBNDS_ALWAYS;
  ASSERT_EQ(ZV_set_var_honorbnds_all(zc, &always), 0);
  m.finish();
  const double h = fdStepSize(zc, m.cb, 0, &x, 1, 1);
  EXPECT_NE(h, 0.0);
  // The small margin allows for rounding in lo and up, which are not exactly 1e-9 away from x.
  EXPECT_LE(std::fabs(h), 1e-9 * (1 + 1e-6));
  EXPECT_GE(x + h, lo);
  EXPECT_LE(x + h, up);
}

}  // namespace

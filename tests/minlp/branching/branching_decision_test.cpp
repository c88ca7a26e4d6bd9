// Branching decisions applied to a small context: the checks of a variable
// decision in their order, the lists and GUB sides, and the texts.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "context/alloc.h"
#include "minlp/branching/branching_decision_gub.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/context_rows.h"
#include "support/test_support.h"

namespace {

using minlptest::expect_error;
using zorvan::BranchingDecisionGub;
using zorvan::BranchingDecisionVariable;
using zorvan::BranchingDecisionVariables;

// Builds a fresh context of four variables, applies decisions to it and reads the bounds back to
// see what was changed and what was left alone. A single decision is expected to pass all its
// checks before it sets a bound, whereas a list or GUB decision applies its elements one by one
// and keeps the earlier ones when a later one fails. The helpers set up the bounds and the tight
// copies, which must exist before a test adjusts or frees them.
constexpr int kVariables = 4;

// Four variables, bounds [0, 5] except variable 1 in [1, 3].
void build_bounds(ZV_context *zc) {
  minlptest::add_variables(zc, kVariables);
  // Variable 1 starts inside [0, 5], so a case can step outside its bounds on either side with
  // small integers.
  const double lo[kVariables] = {0.0, 1.0, 0.0, 0.0}, up[kVariables] = {5.0, 3.0, 5.0, 5.0};
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, lo), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, up), 0);
}

// The context keeps tight copies of the bounds beside them; tight gives
// variable 1's, none drops the copies.
void set_tight_bounds(ZV_context *zc, const std::optional<std::pair<double, double>> &tight) {
  ASSERT_NE(zc->app_xLoTight, nullptr);
  ASSERT_NE(zc->app_xUpTight, nullptr);
  if (!tight) {
    freeDoubles(&zc->app_xLoTight);
    freeDoubles(&zc->app_xUpTight);
    return;
  }
  zc->app_xLoTight[1] = tight->first;
  zc->app_xUpTight[1] = tight->second;
}

// Uses EXPECT because the fatal ASSERT macros need a function that returns void.
std::pair<double, double> bounds_of(ZV_context *zc, int j) {
  std::pair<double, double> b;
  EXPECT_EQ(ZV_get_var_lobnd(zc, j, &b.first), 0);
  EXPECT_EQ(ZV_get_var_upbnd(zc, j, &b.second), 0);
  return b;
}

TEST(VariableDecision, ChecksInOrderAndChangesNothingWhenOneFails) {
  struct Case {
    std::int64_t variable;
    double lo, up;
    std::optional<std::pair<double, double>> tight;  // variable 1's tight bounds, or none kept
    bool out_of_range;
    std::string message;
  };
  // The rows follow the order of the checks, and some break several at once to prove it. Lower
  // bound 0.5 is also below the current 1, yet the integrality message must win; [1, 3] with tight
  // bounds [2, 3] repeats the plain bounds, yet the tight-bound message must win over the
  // useless-decision one.
  const std::vector<Case> cases = {
      {kVariables, 0, 1, {}, true, "Variable index '4' out of range [04]."},
      {-1, 0, 1, {}, true, "Variable index '-1' out of range [04]."},
      {1, 2.00000002, 3, {}, false, "New lower bound '2.000000' of variable '1' is not an integer."},
      {1, 0.5, 3, {}, false, "New lower bound '0.500000' of variable '1' is not an integer."},
      {1, 1, 2.5, {}, false, "New upper bound '2.500000' of variable '1' is not an integer."},
      {1, 0, 2, {}, false,
       "New lower bound '0.000000' of variable '1' is strictly lesser than current xLoBnd 1.000000."},
      {1, 1, 3, {{2, 3}}, false,
       "New lower bound '1.000000' of variable '1' is strictly lesser than current xLoTight 2.000000."},
      {1, 1, 4, {}, false,
       "New upper bound '4.000000' of variable '1' is strictly greater than current xUpBnd 3.000000."},
      {1, 1, 3, {{1, 2}}, false,
       "New upper bound '3.000000' of variable '1' is strictly greater than current xUpTight 2.000000."},
      {1, 1, 3, {}, false,
       "Useless branching decision on variable '1'. Bnds '[1.000000, 3.000000]'. New bounds '[1.000000, "
       "3.000000]'."},
      {1, 1, 3, {{1, 3}}, false,
       "Useless branching decision on variable '1'. Bnds '[1.000000, 3.000000]'. Tight '[1.000000, 3.000000]'. New "
       "bounds '[1.000000, 3.000000]'."},
  };
  // Each row needs its own context, since a row without tight bounds frees the copies a later row
  // sets.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    zvtest::ContextFixture zc;
    build_bounds(zc.get());
    set_tight_bounds(zc.get(), c.tight);
    const BranchingDecisionVariable decision(c.variable, 1.5, c.lo, c.up, 0.0);
    // std::out_of_range derives from std::logic_error, so the table marks the index failures to
    // have them checked as the narrower type.
    if (c.out_of_range) {
      expect_error<std::out_of_range>([&] { decision.apply(zc.get()); }, c.message);
    } else {
      expect_error<std::logic_error>([&] { decision.apply(zc.get()); }, c.message);
    }
    EXPECT_EQ(bounds_of(zc.get(), 1), std::make_pair(1.0, 3.0));
  }
}

TEST(VariableDecision, SetsBothBoundsOrNamesTheFailingSetter) {
  zvtest::ContextFixture zc;
  build_bounds(zc.get());
  // Being 1e-9 off an integer is accepted and stored unrounded, while the 2e-8 of the table above
  // is refused.
  BranchingDecisionVariable(1, 1.5, 2.000000001, 3.0, 0.0).apply(zc.get());  // within the integer tolerance
  EXPECT_EQ(bounds_of(zc.get(), 1), std::make_pair(2.000000001, 3.0));
  set_tight_bounds(zc.get(), {{2.0, 3.0}});
  BranchingDecisionVariable(1, 2.5, 3.0, 3.0, 1.0).apply(zc.get());
  EXPECT_EQ(bounds_of(zc.get(), 1), std::make_pair(3.0, 3.0));

  zvtest::OutputCapture out(zc.get());
  ASSERT_NE(ZV_add_cons(zc.get(), -1, nullptr), 0);  // the context's error is sticky
  // The decision is valid for variable 0 in [0, 5], so it passes the checks and fails at the first
  // setter, the lower bound.
  expect_error<std::runtime_error>([&] { BranchingDecisionVariable(0, 0.5, 1.0, 5.0, 0.0).apply(zc.get()); },
                                   "Failed to apply variable branching decision (ZV_set_var_lobnd)");
}

TEST(DecisionLists, ApplyInOrderAndStopAtTheFirstFailure) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  build_bounds(zc.get());
  // Empty lists must apply without throwing.
  BranchingDecisionVariables({}, 0.0).apply(zc.get());
  BranchingDecisionGub({}, 0.0).apply(zc.get());
  BranchingDecisionVariables({{0, 0.5, 1.0, 5.0, 0.0}, {2, 4.5, 0.0, 4.0, 0.0}}, 0.0).apply(zc.get());
  EXPECT_EQ(bounds_of(zc.get(), 0), std::make_pair(1.0, 5.0));
  EXPECT_EQ(bounds_of(zc.get(), 2), std::make_pair(0.0, 4.0));

  // The valid element comes first, so its bounds show that a failure does not roll back what was
  // already applied.
  const BranchingDecisionVariables failing({{3, 0.5, 1.0, 5.0, 0.0}, {kVariables, 0.5, 0.0, 1.0, 0.0}}, 0.0);
  EXPECT_THROW(failing.apply(zc.get()), std::out_of_range);
  EXPECT_EQ(bounds_of(zc.get(), 3), std::make_pair(1.0, 5.0));  // the first element stays applied

  // A GUB side sets the upper bound of its variables to 0, here even for variable 0, whose lower
  // bound was raised to 1 above.
  BranchingDecisionGub({0, 2}, 0.0).apply(zc.get());
  EXPECT_EQ(bounds_of(zc.get(), 0).second, 0.0);
  EXPECT_EQ(bounds_of(zc.get(), 2).second, 0.0);
}

TEST(DecisionLists, GubStopsAtTheFirstRefusedIndex) {
  // Index 4 is just past the end. 2^32 would become 0, a valid index, if cut to 32 bits, so it
  // must be refused at full width.
  for (std::int64_t bad : {std::int64_t{kVariables}, std::int64_t{1} << 32}) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    build_bounds(zc.get());
    expect_error<std::runtime_error>([&] { BranchingDecisionGub({3, bad, 2}, 0.0).apply(zc.get()); },
                                     "Failed to apply GUB branching decision (ZV_set_var_upbnd)");
    // Variable 3 stands before the bad index and is fixed at 0; variable 2 stands after it and
    // keeps 5.
    EXPECT_EQ(zc->app_xUpBnds[3], 0.0);
    EXPECT_EQ(zc->app_xUpBnds[2], 5.0);
  }
}

TEST(DecisionText, StreamFormatsAndPriority) {
  EXPECT_EQ(BranchingDecisionVariable(3, 0.4, 0.0, 0.0, 1.0).to_string(), "(3,0,0)");
  // Numbers print in the default stream format, so 2.5e10 becomes 2.5e+10 and -1.0 loses its
  // decimals.
  EXPECT_EQ(BranchingDecisionVariable(12, 0.4, -1.0, 2.5e10, 1.0).to_string(), "(12,-1,2.5e+10)");
  EXPECT_EQ(BranchingDecisionVariables({{3, 0.5, 1.0, 1.0, 0.0}, {7, 0.5, 0.0, 0.0, 0.0}}, 0.0).to_string(),
            "((3,1,1)(7,0,0))");
  EXPECT_EQ(BranchingDecisionVariables({}, 0.0).to_string(), "()");
  // The GUB text does not show its members, so a filled decision prints the same as an empty list.
  EXPECT_EQ(BranchingDecisionGub({1, 2}, 0.0).to_string(), "()");
  EXPECT_EQ(BranchingDecisionGub({}, 0.25).priority_, 0.25);
}

}  // namespace

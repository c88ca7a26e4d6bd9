/*
 * Sets branching priorities, integer strategies and start values on a small mixed-integer model,
 * then reads the context's own arrays and counters to see what was stored. The fixture gives its
 * tests one continuous, one integer and one binary variable and captures output from the start, so
 * a message check compares everything printed so far. Input that does not fit a variable's type is
 * skipped with return code 0, while invalid arguments go through a table of expected codes and
 * messages.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/call_cases.h"
#include "support/test_support.h"

namespace {

// Variables 0 continuous, 1 integer, 2 binary.
class MipAttributes : public ::testing::Test {
 protected:
  MipAttributes() {
    // EXPECT is used because the ASSERT macros return from the enclosing function and cannot be
    // used in a constructor.
    EXPECT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
    const int types[3] = {ZVL_VARTYPE_CONTINUOUS, ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_BINARY};
    EXPECT_EQ(ZV_set_var_types_all(zc.get(), types), 0);
  }
  // Must stay ahead of out, which is built from zc.get() and is destroyed before the context.
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out{zc.get()};
};

TEST_F(MipAttributes, PrioritiesOnlyForIntegerVariablesAndPositive) {
  struct Case {
    int var;
    int priority;
    int stored;
    int count;  // mipPrioritiesSet afterwards
  };
  // The rows share one context, so the count carries over: {1, 5} raises it to 1, {1, 0} clears
  // the stored priority but leaves the count at 1, and {2, 2} brings it to 2.
  const Case cases[] = {{0, 5, 0, 0}, {1, -3, 0, 0}, {1, 5, 5, 1}, {1, 0, 0, 1}, {2, 2, 2, 2}};
  for (const Case &c : cases) {
    EXPECT_EQ(ZV_set_mip_branching_priority(zc.get(), c.var, c.priority), 0);
    EXPECT_EQ(zc->app_xPriorities[c.var], c.stored) << c.var << " " << c.priority;
    EXPECT_EQ(zc->mipPrioritiesSet, c.count) << c.var << " " << c.priority;
  }
  EXPECT_EQ(out.text(), "");
  // The array form skips the continuous variable too, so slot 0 stays 0.
  const int all[3] = {9, 9, 9};
  ASSERT_EQ(ZV_set_mip_branching_priorities_all(zc.get(), all), 0);
  EXPECT_EQ(std::vector<int>(zc->app_xPriorities, zc->app_xPriorities + 3), (std::vector<int>{0, 9, 9}));
}

TEST_F(MipAttributes, StrategiesSkipContinuousVariables) {
  const int idx[3] = {0, 1, 2};
  // The 7 is stored unchanged and raises neither counter.
  const int strategies[3] = {1, 7, ZV_MIP_INTVAR_STRATEGY_MPEC};
  EXPECT_EQ(ZV_set_mip_intvar_strategies(zc.get(), 3, idx, strategies), 0);
  EXPECT_EQ(out.text(),
            "WARNING: Variable index 0 passed to ZV_set_mip_intvar_strategies() does not\n"
            "         correspond to an integer variable, ignoring.\n");
  EXPECT_EQ(std::vector<int>(zc->app_xIntvarStrategies, zc->app_xIntvarStrategies + 3),
            (std::vector<int>{-1, 7, 2}));
  EXPECT_EQ(zc->mipRelaxCount, 0);
  EXPECT_EQ(zc->mipMpecCount, 1);
  // RELAX raises its counter to 1, and replacing it with NONE does not lower it again.
  ASSERT_EQ(ZV_set_mip_intvar_strategy(zc.get(), 1, ZV_MIP_INTVAR_STRATEGY_RELAX), 0);
  ASSERT_EQ(ZV_set_mip_intvar_strategy(zc.get(), 1, ZV_MIP_INTVAR_STRATEGY_NONE), 0);
  EXPECT_EQ(zc->mipRelaxCount, 1);  // replaced values still count
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  EXPECT_EQ(zc->app_xIntvarStrategies[3], -1);
  EXPECT_EQ(zc->stickyError, 0);
}

TEST_F(MipAttributes, MipStartIsKeptApartFromTheStartPoint) {
  // An infinite value is only warned about: the call returns 0 and the slot keeps 0.0.
  EXPECT_EQ(ZV_set_mip_var_primal_init_value(zc.get(), 2, std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(out.text(),
            "WARNING: Initial primal value x[2] is undefined.\n"
            "         Skip initializing this variable.\n");
  EXPECT_EQ(zc->app_xMipStart[2], 0.0);
  const double start[3] = {0.5, 3, 1};
  ASSERT_EQ(ZV_set_mip_var_primal_init_values_all(zc.get(), start), 0);
  EXPECT_EQ(std::vector<double>(zc->app_xMipStart, zc->app_xMipStart + 3), (std::vector<double>{0.5, 3, 1}));
  // A complete MIP start does not count as a start point: the flag stays 1 and x[1] stays 0.0
  // although its MIP start is 3.
  EXPECT_EQ(zc->primalInitMissing, 1);
  EXPECT_EQ(zc->app_x[1], 0.0);
}

TEST_F(MipAttributes, SetterErrors) {
  const int idx[2] = {1, 2};
  // The all form reports under the name of the indexed setter, without the _all suffix.
  const std::vector<zvtest::CallCase> cases = {
      {"index -1", [](ZV_context *c) { return ZV_set_mip_branching_priority(c, -1, 1); }, -528,
       "ERROR: Variable index -1 outside of range.\n"
       "       The index should be less than 3 and non-negative.\n"},
      {"negative count", [&](ZV_context *c) { return ZV_set_mip_intvar_strategies(c, -1, idx, idx); }, -526,
       "ERROR: The number of variables passed to ZV_set_mip_intvar_strategies() must be non-negative.\n"},
      {"NULL strategies", [&](ZV_context *c) { return ZV_set_mip_intvar_strategies(c, 2, idx, nullptr); }, -517,
       "ERROR: Parameter xStrategies passed to ZV_set_mip_intvar_strategies() is NULL.\n"},
      {"NULL priorities, all form", [](ZV_context *c) { return ZV_set_mip_branching_priorities_all(c, nullptr); },
       -517, "ERROR: Parameter xPriorities passed to ZV_set_mip_branching_priorities() is NULL.\n"},
      {"NULL start", [&](ZV_context *c) { return ZV_set_mip_var_primal_init_values(c, 2, idx, nullptr); }, -517,
       "ERROR: Parameter xInitVals passed to ZV_set_mip_var_primal_init_values() is NULL.\n"},
  };
  // Three variables are needed for the limit of 3 quoted in the index message.
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) { ASSERT_EQ(ZV_add_vars(c, 3, nullptr), 0); });
}

}  // namespace

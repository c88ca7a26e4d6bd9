// The marks of continuous variables that the mixed-integer search sets on
// its sub-problem contexts.
#include <gtest/gtest.h>

#include <vector>

#include "context/subproblem_state.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

TEST(ContinuousVarFlag, MarksOnlyContinuousVariablesInRange) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
  const int types[3] = {ZVL_VARTYPE_CONTINUOUS, ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_CONTINUOUS};
  ASSERT_EQ(ZV_set_var_types_all(zc.get(), types), 0);
  setContinuousVarFlag(zc.get(), -1, 1);
  setContinuousVarFlag(zc.get(), 3, 1);
  EXPECT_EQ(zc->app_xContinuousFlags, nullptr);  // out of range: nothing made
  setContinuousVarFlag(zc.get(), 2, 5);
  ASSERT_NE(zc->app_xContinuousFlags, nullptr);
  setContinuousVarFlag(zc.get(), 1, 1);  // integer: left alone
  setContinuousVarFlag(zc.get(), 0, 1);
  EXPECT_EQ(std::vector<int32_t>(zc->app_xContinuousFlags, zc->app_xContinuousFlags + 3),
            (std::vector<int32_t>{1, 0, 1}));
  setContinuousVarFlag(zc.get(), 0, 0);
  EXPECT_EQ(zc->app_xContinuousFlags[0], 0);
}

}  // namespace

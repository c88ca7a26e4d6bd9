/*
 * Checks which variables count as linear and which must keep their bounds, by pointing context
 * fields at small local arrays and editing these between calls. The fixture's destructor clears
 * those pointers before the context member is destroyed, because the arrays are gone once the test
 * body returns. A test that attaches another array must add it there.
 */
#include <gtest/gtest.h>

#include "solve/var_predicates.h"
#include "support/test_support.h"

namespace {

// Attaches the given arrays to a context for one test and detaches them again.
class VarPredicates : public ::testing::Test {
 protected:
  ~VarPredicates() override {
    zc->app_xLinear = nullptr;
    zc->app_xLinearComputed = nullptr;
    zc->app_xHonorBnds = nullptr;
    zc->app_ccIndexList1 = zc->app_ccIndexList2 = nullptr;
    zc->pre_ccIndexList1 = zc->pre_ccIndexList2 = nullptr;
    zc->app_xPresolveMap = nullptr;
  }
  zvtest::ContextFixture zc;
};

TEST_F(VarPredicates, LinearVariables) {
  EXPECT_EQ(hasLinearVars(zc.get()), 0);  // no variables
  zc->app_n = 4;
  EXPECT_EQ(hasLinearVars(zc.get()), 0);  // no marks
  int32_t declared[] = {0, 2, 0, 0};      // only the value 1 declares a variable linear
  zc->app_xLinear = declared;
  EXPECT_EQ(hasLinearVars(zc.get()), 0);
  declared[3] = 1;
  EXPECT_EQ(hasLinearVars(zc.get()), 1);
  int32_t computed[] = {0, 0, 5, 0};
  zc->app_xLinearComputed = computed;
  // Variable 2 is linear through its computed mark, where 5 counts as well as 1, and variable 3
  // through its declaration. Variable 1 is not, since its declared value is 2.
  const int expected[] = {0, 0, 1, 1};
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(isLinearVar(zc.get(), j), expected[j]) << j;
  EXPECT_EQ(isLinearVar(zc.get(), 4), 0);
  EXPECT_EQ(isLinearVar(zc.get(), -1), 0);
  zc->app_xLinear = nullptr;
  EXPECT_EQ(hasLinearVars(zc.get()), 1);
  zc->app_n = 0;
  EXPECT_EQ(hasLinearVars(zc.get()), 0);
}

TEST_F(VarPredicates, HonouredBounds) {
  zc->app_n = 5;
  EXPECT_EQ(honorsVarBounds(zc.get(), 0, 1), 0);
  int32_t honor[] = {0, 1, 2, -1, 0};
  zc->app_xHonorBnds = honor;
  // A mark of 1 holds in both calls, 2 only when the last argument is nonzero, and -1 in neither.
  const int outside[] = {0, 1, 0, 0, 0}, inside[] = {0, 1, 1, 0, 0};
  for (int32_t j = 0; j < 5; ++j) {
    EXPECT_EQ(honorsVarBounds(zc.get(), j, 0), outside[j]) << j;
    EXPECT_EQ(honorsVarBounds(zc.get(), j, 3), inside[j]) << j;
  }

  // Complementarity pairs count only for an MPEC model: application pair
  // (0, 3); presolved pair (1, 2) reached through the variable map.
  int32_t appFirst[] = {0}, appSecond[] = {3}, preFirst[] = {1}, preSecond[] = {2};
  // Variable 4 maps to presolved 1 and variable 2 to presolved 2, so both belong to the presolved
  // pair; variable 1 has no presolved index and counts through its own mark.
  int32_t map[] = {0, -1, 2, 3, 1};
  zc->app_ncc = 1;
  zc->app_ccIndexList1 = appFirst;
  zc->app_ccIndexList2 = appSecond;
  zc->pre_ncc = 1;
  zc->pre_ccIndexList1 = preFirst;
  zc->pre_ccIndexList2 = preSecond;
  zc->app_xPresolveMap = map;
  EXPECT_EQ(honorsVarBounds(zc.get(), 0, 0), 0);
  zc->pre_isMpec = 1;
  const int mpec[] = {1, 1, 1, 1, 1};
  for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(honorsVarBounds(zc.get(), j, 0), mpec[j]) << j;
  honor[4] = 0;
  map[4] = -1;
  EXPECT_EQ(honorsVarBounds(zc.get(), 4, 0), 0);
  EXPECT_EQ(honorsVarBounds(zc.get(), 5, 1), 0);
}

}  // namespace

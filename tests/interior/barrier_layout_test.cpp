// Layout of the barrier problem on presolved problems of real solves.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "interior/barrier_state.h"
#include "linsys/linsys_data.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierSlotRoutine;
using zvtest::ContextFixture;

// min x0 + x1 + x2  s.t.  x0 + x1 + x2 = 1,  x0 + x1 <= 2,  x0 >= 0,  x2 <= 5:
// one equality row of 3 entries, one inequality row of 2, two finite bounds.
void buildExample(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 0, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 2, 5.0), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 2.0), 0);
  const std::vector<int> cons{0, 0, 0, 1, 1}, vars{0, 1, 2, 0, 1};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 5, cons.data(), vars.data(), std::vector<double>(5, 1.0).data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, std::vector<int>{0, 1, 2}.data(), std::vector<double>(3, 1.0).data()), 0);
}

void solveWithLayout(ZV_context *zc) {
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_PRESOLVE, 0), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0), 0);
  BarrierSlotRoutine slot(zvtest::layOutBarrier);
  ZV_solve(zc);
}

TEST(BarrierLayout, ExampleProblemDimensionsAndJacobianOrder) {
  ContextFixture zc;
  buildExample(zc.get());
  solveWithLayout(zc.get());
  const BarrierState *bs = zc->barrierState;
  ASSERT_NE(bs, nullptr);
  EXPECT_EQ(bs->numVars, 3);
  EXPECT_EQ(bs->numSlacks, 3);
  EXPECT_EQ(bs->numPrimal, 6);
  EXPECT_EQ(bs->numDual, 4);
  EXPECT_EQ(bs->numConRows, 2);
  EXPECT_EQ(bs->jacNnz, 10);
}

}  // namespace

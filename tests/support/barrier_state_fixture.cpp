/*
 * Lends a test the barrier state from inside a running solve, where barrierInit has just filled
 * it.
 */
#include "support/barrier_state_fixture.h"

#include <gtest/gtest.h>

#include "interior/barrier_init.h"
#include "support/barrier_slot.h"

namespace zvtest {

void onBarrierState(ZV_context *zc, const std::function<void(ZV_context *, BarrierState *)> &body) {
  // Starts nonzero so that a solve that never enters the slot fails the final assertion.
  int initRc = 1;
  ASSERT_EQ(solveInBarrierSlot(zc, {}, [&](ZV_context *z) {
              initRc = barrierInit(z);
              if (initRc == 0) body(z, z->barrierState);
            }),
            0);
  ASSERT_EQ(initRc, 0);
}

}  // namespace zvtest

// A barrier state of a real solve for unit tests of the barrier loop's rules.
#pragma once

#include <functional>

#include "context/context.h"
#include "interior/state/barrier_state.h"

namespace zvtest {

// Solves the model zc holds through the interior-point slot and runs `body`
// on the barrier state after barrierInit; fails the test when either fails.
void onBarrierState(ZV_context *zc, const std::function<void(ZV_context *, BarrierState *)> &body);

}  // namespace zvtest

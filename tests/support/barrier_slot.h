// Runs a test routine in the interior-point slot, so that a test reaches the
// presolved, scaled problem of a real solve.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "context/context.h"
#include "support/algorithm_slot.h"

namespace zvtest {

// While the object lives, every interior-point run calls `body` and then
// finishes the solve with code 0 unless body finished it.
class BarrierSlotRoutine : public AlgorithmSlotRoutine {
 public:
  explicit BarrierSlotRoutine(std::function<void(ZV_context *)> body)
      : AlgorithmSlotRoutine(ALGORITHM_BARRIER, std::move(body)) {}
};

// min x0 + x1 + x2  s.t.  x0 + x1 + x2 = 1,  x0 + x1 <= 2,  x0 >= 0,  x2 <= 5:
// one equality row of 3 entries, one inequality row of 2, two finite bounds.
void buildBarrierExample(ZV_context *zc);

// min x0 x1 + x2^2 s.t. x0 + x1 + x2 <= 4, x2 >= 0: an off-diagonal Hessian
// entry, two variables without a diagonal, not known to be convex.
void buildIndefiniteQp(ZV_context *zc);

// Solves through the interior-point slot with layOutBarrier, presolve off,
// the direct algorithm, output off, after `options` set the rest.
void solveWithLayout(ZV_context *zc, const std::function<void(ZV_context *)> &options = nullptr);

using IntSettings = std::vector<std::pair<int, int>>;

// Solves with `body` in the interior-point slot, presolve and output off and
// the direct algorithm, then the integer options of `settings`; returns the
// solve's code.
int solveInBarrierSlot(ZV_context *zc, const IntSettings &settings, const std::function<void(ZV_context *)> &body);

// Seeded iterate values: Jacobian entries (the bound rows' variable entries
// +1 and -1), slacks with their -s entries, slack terms s/λ, Hessian values
// and a Hessian shift of 1/8.
void seedBarrierValues(ZV_context *zc);

// The layout of a first barrier run: sizes, forms, storage, arrays, patterns
// and the linear systems with their set-up.
void layOutBarrier(ZV_context *zc);
// The same, with the storage of the systems but without their set-up (for
// back ends this build does not have).
void layOutBarrierStorage(ZV_context *zc);

}  // namespace zvtest

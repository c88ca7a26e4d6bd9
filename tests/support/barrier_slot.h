// Runs a test routine in the interior-point slot, so that a test reaches the
// presolved, scaled problem of a real solve.
#pragma once

#include <functional>

#include "context/context.h"

namespace zvtest {

// While the object lives, every interior-point run calls `body` and then
// finishes the solve with code 0 unless body finished it.
class BarrierSlotRoutine {
 public:
  explicit BarrierSlotRoutine(std::function<void(ZV_context *)> body);
  ~BarrierSlotRoutine();
  BarrierSlotRoutine(const BarrierSlotRoutine &) = delete;
  BarrierSlotRoutine &operator=(const BarrierSlotRoutine &) = delete;
};

// The layout of a first barrier run: sizes, forms, storage, arrays, patterns
// and the linear systems.
void layOutBarrier(ZV_context *zc);

}  // namespace zvtest

// Runs a test routine in the active-set slot, so that a test reaches the
// presolved, scaled problem of a real solve.
#pragma once

#include <functional>

#include "context/context.h"

namespace zvtest {

// While the object lives, every active-set run calls `body` and then
// finishes the solve with code 0 unless body finished it.
class ActiveSetSlotRoutine {
 public:
  explicit ActiveSetSlotRoutine(std::function<void(ZV_context *)> body);
  ~ActiveSetSlotRoutine();
  ActiveSetSlotRoutine(const ActiveSetSlotRoutine &) = delete;
  ActiveSetSlotRoutine &operator=(const ActiveSetSlotRoutine &) = delete;
};

}  // namespace zvtest

// Runs a test routine in an algorithm slot of the registry, so that a test
// reaches the presolved, scaled problem of a real solve.
#pragma once

#include <functional>

#include "context/context.h"
#include "solve/algorithm_registry.h"

namespace zvtest {

// While the object lives, every run of the slot's algorithm calls `body` and
// then finishes the solve with code 0 unless body finished it.
class AlgorithmSlotRoutine {
 public:
  AlgorithmSlotRoutine(AlgorithmSlot slot, std::function<void(ZV_context *)> body);
  ~AlgorithmSlotRoutine();
  AlgorithmSlotRoutine(const AlgorithmSlotRoutine &) = delete;
  AlgorithmSlotRoutine &operator=(const AlgorithmSlotRoutine &) = delete;

 private:
  AlgorithmSlot slot_;
  AlgorithmRoutine previous_;
};

}  // namespace zvtest

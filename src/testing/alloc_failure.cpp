/*
 * Counts down one atomic allowance shared by all threads; negative means off.
 */
#include "testing/alloc_failure.h"

#include <atomic>

namespace {
std::atomic<int64_t> allowedAllocations{-1};
}

void armAllocationFailure(int64_t allowed) { allowedAllocations.store(allowed); }

void disarmAllocationFailure() { allowedAllocations.store(-1); }

bool allocationShouldFail() {
  int64_t left = allowedAllocations.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) return true;
    // A failed exchange reloads left, so the loop tests again for zero.
    if (allowedAllocations.compare_exchange_weak(left, left - 1)) return false;
  }
  return false;
}

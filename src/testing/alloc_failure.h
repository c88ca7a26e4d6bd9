// Test hook: makes the typed allocators fail on demand, so that the
// out-of-memory path of any call can be exercised. Off unless a test arms it.
#pragma once

#include <cstdint>

// After `allowed` more successful allocations, every further allocation fails
// until disarmAllocationFailure(). A negative count disarms.
void armAllocationFailure(int64_t allowed);
void disarmAllocationFailure();

// Called by the allocators: true when this allocation is to fail.
bool allocationShouldFail();

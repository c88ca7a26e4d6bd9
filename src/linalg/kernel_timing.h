// The measurements of the dense kernels: slot 8 with blasCallCount for the
// BLAS layer, slot 9 with lapackCallCount for the dense factorisations.
#pragma once

#include "linalg/timers.h"

struct BlasTiming : KernelTiming {
  explicit BlasTiming(ZV_context *zc) : KernelTiming(zc, TIMER_SLOT_BLAS, &ZV_context::blasCallCount) {}
};

struct LapackTiming : KernelTiming {
  explicit LapackTiming(ZV_context *zc)
      : KernelTiming(zc, TIMER_SLOT_LAPACK, &ZV_context::lapackCallCount) {}
};

// Debug timing of the dense kernels: while the option debug is 1, a timed
// call counts itself and adds its wall time to one slot of the context's
// TimerBlock (slot 8 with blasCallCount for the BLAS layer, slot 9 with
// lapackCallCount for the dense factorisations).
//
// A slot holds one start time, so calls made inside an active OpenMP
// parallel region are neither timed nor counted: concurrent callers on one
// context would otherwise overwrite each other's start and race on the total.
#pragma once

#include <cstdint>

#include "context/context.h"

constexpr int TIMER_SLOT_BLAS = 8;
constexpr int TIMER_SLOT_LAPACK = 9;

class KernelTiming {
 public:
  KernelTiming(ZV_context *zc, int slot, int32_t ZV_context::*counter);
  ~KernelTiming() { finish(); }
  KernelTiming(const KernelTiming &) = delete;
  KernelTiming &operator=(const KernelTiming &) = delete;
  // Adds the elapsed time now; later calls and the destructor do nothing.
  void finish();
  // Drops the measurement without adding its time (argument errors).
  void cancel() { zc_ = nullptr; }

 private:
  ZV_context *zc_ = nullptr;
  int slot_;
};

// The BLAS layer's measurement: slot 8, blasCallCount.
struct BlasTiming : KernelTiming {
  explicit BlasTiming(ZV_context *zc)
      : KernelTiming(zc, TIMER_SLOT_BLAS, &ZV_context::blasCallCount) {}
};

// The dense factorisations' measurement: slot 9, lapackCallCount.
struct LapackTiming : KernelTiming {
  explicit LapackTiming(ZV_context *zc)
      : KernelTiming(zc, TIMER_SLOT_LAPACK, &ZV_context::lapackCallCount) {}
};

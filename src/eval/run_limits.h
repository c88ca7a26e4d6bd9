// Run-limit tests of every objective-and-constraint evaluation: stop
// requests and time limits of the runs that own a sub-solve, the evaluation
// limit maxfevals and the finiteness of the values.
#pragma once

#include "context/context.h"

// Wall slot of the owner's TimerBlock that times a multi-algorithm run.
constexpr int TIMER_SLOT_MULTIALG = 33;

// The context that owns a sub-solve: the first member of its run record.
inline ZV_context *runOwner(const void *runControl) { return *static_cast<ZV_context *const *>(runControl); }

// The owner's stop flag, read and raised by the sub-solves of its run from
// several threads.
inline bool runStopRequestedOf(const ZV_context *owner) {
  return __atomic_load_n(&owner->runStopRequested, __ATOMIC_ACQUIRE) != 0;
}
inline void requestRunStop(ZV_context *owner) { __atomic_store_n(&owner->runStopRequested, 1, __ATOMIC_RELEASE); }

// A clone of a tuner, multistart or multi-algorithm run: its owner's stop
// request and time limit are tested before each of its evaluations.
bool isRunClone(const ZV_context *zc);

// 0 to go on, else the code that ends the evaluation: -500 for a run clone
// without its run record, -504 when the owner asked its sub-solves to stop,
// or the owner's time-limit code (-401 / -411).
int checkStopLimits(ZV_context *zc, const void *runControl);
// -402 (feasible point) or -412 once numFCEvals reached maxfevals where the
// limit applies to this context; otherwise `code`.
int checkMaxFevals(ZV_context *zc, int code);
// -502 when `code` is not negative and f or a value (constraint, or residual
// of a least-squares model) is not finite; otherwise `code`.
int checkFiniteFC(ZV_context *zc, const double *f, const double *values, int code);
// Time limit of the multi-algorithm run owned by `parent`: 0, or -401 / -411
// after setting parent->runStopRequested.
int multiAlgTimeLimit(ZV_context *parent);
// The code of a multi-algorithm run at its time limit: -401 once a slot
// found a feasible point, else -411.
int multiAlgTimeLimitCode(const ZV_context *parent);

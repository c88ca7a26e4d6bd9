// The one exception guard of the Clp binding: every entry that calls into Clp
// runs its body here, so that no exception leaves the binding.
#pragma once

#include <new>

#include "context/fatal_error.h"

// Results of a guarded call that ended in an exception.
constexpr int kClpNoMemory = -99;
constexpr int kClpException = -100;

// Runs body and returns its result; an out-of-memory exception (including the
// system's own out-of-memory failure raised from a message callback) gives
// onNoMemory, any other exception onOther.
template <class R, class F>
R clpGuarded(R onNoMemory, R onOther, F &&body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    return onNoMemory;
  } catch (const ZvFatalError &e) {
    return e.code == -503 ? onNoMemory : onOther;
  } catch (...) {
    return onOther;
  }
}

// The guard of the loads and the solves: -99 or -100 on an exception.
template <class F>
int clpGuardedCode(F &&body) noexcept {
  return clpGuarded(kClpNoMemory, kClpException, static_cast<F &&>(body));
}

// The guard of an entry without a result: an exception leaves the model as
// Clp left it.
template <class F>
void clpGuardedVoid(F &&body) noexcept {
  clpGuarded(0, 0, [&body] {
    body();
    return 0;
  });
}

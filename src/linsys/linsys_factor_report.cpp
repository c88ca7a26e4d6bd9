/*
 * Maps the raw back-end status of a barrier-system factorisation to the verdict callers act on,
 * and marks a failed AUG system in the barrier state and return code.
 */
#include "linsys/linsys_factor_report.h"

#include "interior/state/barrier_state.h"
#include "linsys/linsys_backend_calls.h"
#include "output/message.h"

namespace {

constexpr int32_t kFatalLinsolver = -522;

}  // namespace

LinsysFactorStatus factorVerdict(int64_t status) {
  // Tested before the sign, so the stop at the limit is not taken for a failure.
  if (status == kMa57StoppedAtLimit) return LINSYS_FACTOR_STOPPED_AT_LIMIT;
  return status < 0 ? LINSYS_FACTOR_FAILED : LINSYS_FACTOR_USABLE;
}

LinsysFactorStatus reportAugFailure(ZV_context *zc, const char *name, int64_t status) {
  zc->barrierState->augFactored = 0;
  logMessage(zc, "ERROR: Factorization of the %s linear system failed with status %lld.\n", name,
             static_cast<long long>(status));
  zc->returnCode = kFatalLinsolver;
  return LINSYS_FACTOR_FAILED;
}

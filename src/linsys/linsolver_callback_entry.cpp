// The host linear-solver callback is not part of this build: the first call
// ends the solve with -600.
#include "linsys/linsolver_callback_entry.h"

#include "context/fatal_error.h"
#include "output/message.h"

namespace {

constexpr int32_t kNotBuiltCode = -600;

}  // namespace

int invokeLinsolverCallback(ZV_context *zc, int32_t, int32_t, int32_t, int32_t, int32_t *, int64_t *, double *,
                            double *, int32_t *, double *) {
  logMessage(zc, "ERROR: The linear-solver callback is not available in this build of Zorvan.\n");
  zc->returnCode = kNotBuiltCode;
  zc->solveState = SOLVE_STATE_DONE;
  throw ZvFatalError{kNotBuiltCode};
}

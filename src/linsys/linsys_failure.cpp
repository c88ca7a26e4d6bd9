// Unrecoverable linear-solver failures: an MKL PARDISO error value, or a
// host linear-solver callback that failed.
#include "linsys/linsys_failure.h"

#include "context/fatal_error.h"
#include "output/message.h"

namespace {

constexpr int32_t kOutOfMemory = -503;
constexpr int32_t kFatalLinsolver = -522;
// MKL PARDISO error values.
constexpr int32_t kPardisoNoMemory = -2;
constexpr int32_t kPardisoZeroPivot = -4;
constexpr int32_t kPardisoSingularDiagonal = -7;
constexpr int32_t kPardisoOutOfCoreMemory = -9;
constexpr int32_t kPardisoGenericFailure = -11;

[[noreturn]] void endSolve(ZV_context *zc, int32_t code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  throw ZvFatalError{code};
}

}  // namespace

void pardisoErrorCheck(ZV_context *zc, int32_t error) {
  if (error >= 0 || error == kPardisoZeroPivot || error == kPardisoSingularDiagonal) return;
  if (error == kPardisoNoMemory || error == kPardisoOutOfCoreMemory) {
    logMessage(zc, "ERROR: MKL PARDISO linear solver ran out of memory.\n");
    endSolve(zc, kOutOfMemory);
  }
  if (error == kPardisoGenericFailure) {
    logMessage(zc, "ERROR: Fatal failure from MKL PARDISO routine.\n");
  } else {
    logMessage(zc, "ERROR: Fatal failure from MKL PARDISO routine. (%d)\n", error);
  }
  endSolve(zc, kFatalLinsolver);
}

void linsolverCallbackFatal(ZV_context *zc, int32_t linsysID, int32_t /*callbackResult*/) {
  logMessage(zc, "ERROR: Fatal failure from linear solver callback routine (linsysID=%d).\n", linsysID);
  endSolve(zc, kFatalLinsolver);
}

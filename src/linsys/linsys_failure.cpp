// Unrecoverable linear-solver failures: an MKL PARDISO error value, or a
// host linear-solver callback that failed.
#include "linsys/linsys_failure.h"

#include "context/fatal_error.h"
#include "output/message.h"
#include "platform/mkl/mkl_pardiso.h"

namespace {

constexpr int32_t kOutOfMemory = -503;
constexpr int32_t kFatalLinsolver = -522;
// MKL PARDISO error values beyond those of the solver's header.
constexpr int32_t kPardisoSingularDiagonal = -7;
constexpr int32_t kPardisoOutOfCoreMemory = -9;

[[noreturn]] void endSolve(ZV_context *zc, int32_t code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  throw ZvFatalError{code};
}

}  // namespace

void pardisoErrorCheck(ZV_context *zc, int32_t error) {
  if (error >= 0 || error == PARDISO_ERROR_ZERO_PIVOT || error == kPardisoSingularDiagonal) return;
  if (error == PARDISO_ERROR_MEMORY || error == kPardisoOutOfCoreMemory) {
    logMessage(zc, "ERROR: MKL PARDISO linear solver ran out of memory.\n");
    endSolve(zc, kOutOfMemory);
  }
  if (error == PARDISO_ERROR_OTHER) {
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

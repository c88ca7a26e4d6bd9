// Release of the MKL PARDISO handle of a barrier system: phase -1 frees
// everything the solver holds behind the handle.
#include "linsys/pardiso_release.h"

#include "linsys/linsys_failure.h"
#include "platform/mkl/mkl_pardiso.h"

namespace {

int32_t runReleasePhase(LinsysData *sys) {
  const int64_t maxfct = 1, mnum = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, n = 0, nrhs = 1, msglvl = 0;
  int64_t error = 0;
  sys->pardisoPhase = PARDISO_PHASE_RELEASE;
  pardiso_64(sys->pardisoPt, &maxfct, &mnum, &mtype, &sys->pardisoPhase, &n, nullptr, nullptr, nullptr, nullptr,
             &nrhs, sys->pardisoIparm, &msglvl, nullptr, nullptr, &error);
  return static_cast<int32_t>(error);
}

}  // namespace

void releasePardisoHandle(ZV_context *zc, LinsysData *sys) {
  if (sys == nullptr || sys->pardisoInitialised == 0) return;
  const int32_t error = runReleasePhase(sys);
  sys->pardisoInitialised = 0;
  pardisoErrorCheck(zc, error);
}

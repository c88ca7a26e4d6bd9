// Release of the MKL PARDISO handle of a barrier system. MKL PARDISO is not
// part of this build: no factorisation data can be held behind the handle,
// so the release clears it and reports success.
#include "linsys/pardiso_release.h"

#include <algorithm>
#include <iterator>

#include "linsys/linsys_failure.h"

namespace {

constexpr int64_t kPhaseRelease = -1;

int32_t runReleasePhase(LinsysData *sys) {
  sys->pardisoPhase = kPhaseRelease;
  std::fill(std::begin(sys->pardisoPt), std::end(sys->pardisoPt), nullptr);
  return 0;
}

}  // namespace

void releasePardisoHandle(ZV_context *zc, LinsysData *sys) {
  if (sys == nullptr || sys->pardisoInitialised == 0) return;
  const int32_t error = runReleasePhase(sys);
  sys->pardisoInitialised = 0;
  pardisoErrorCheck(zc, error);
}

// Controls of the back-end calls of the active-set systems: quiet MA27 and
// MA57 with the pivot tolerance of the options, and the PARDISO settings of
// a real symmetric indefinite matrix (out of core for the KKT system only).
#include <algorithm>

#include "activeset/systems/active_set_systems.h"
#include "zorvan_params.h"

namespace {

constexpr double kMinPivotTol = 2.220446049250313e-16;
constexpr int32_t kMa27AugSystem = 3, kMa27KktSystem = 4;
constexpr int32_t kPardisoThreadLimit = 8;

void ma27Controls(ActiveSetSystem &s, double pivotTol) {
  ma27Defaults(s.ma27Icntl, s.ma27Cntl);
  s.ma27Icntl[0] = s.ma27Icntl[1] = 0;
  s.ma27Cntl[0] = pivotTol;
}

void ma57Controls(ActiveSetSystem &s, double pivotTol) {
  ma57Defaults(s.ma57Cntl, s.ma57Icntl);
  s.ma57Icntl[0] = s.ma57Icntl[1] = -1;
  s.ma57Icntl[5] = 2;
  s.ma57Icntl[7] = 1;
  s.ma57Icntl[14] = 0;
  s.ma57Icntl[15] = 0;
  s.ma57Cntl[0] = pivotTol;
}

void pardisoControls(const ZV_context *zc, ActiveSetSystem &s, int64_t outOfCore) {
  std::fill(s.pt, s.pt + PARDISO_HANDLE_WORDS, nullptr);
  std::fill(s.iparm, s.iparm + PARDISO_IPARM_SIZE, 0);
  s.pardisoLive = 0;
  s.iparm[0] = 1;
  s.iparm[1] = 2;
  s.iparm[9] = 12;
  s.iparm[10] = 0;
  s.iparm[12] = 1;
  s.iparm[20] = 3;
  s.iparm[23] = zc->options.linsolver_numthreads > kPardisoThreadLimit ? 1 : 0;
  s.iparm[24] = 1;
  s.iparm[59] = outOfCore;
}

}  // namespace

void setActiveSetSystemControls(ZV_context *zc, ActiveSetState *as) {
  as->aug.systemId = kMa27AugSystem;
  as->kkt.systemId = kMa27KktSystem;
  const double pivotTol = zc->options.linsolver_pivottol;
  switch (as->asBackEnd) {
    case ZV_LINSOLVER_MA57:
      as->asPivotTol = pivotTol;
      ma57Controls(as->aug, pivotTol);
      ma57Controls(as->kkt, pivotTol);
      break;
    case ZV_LINSOLVER_MKLPARDISO:
      for (ActiveSetSystem *s : {&as->aug, &as->kkt}) releaseActiveSetPardiso(*s);
      pardisoControls(zc, as->aug, 0);
      pardisoControls(zc, as->kkt, zc->options.linsolver_ooc);
      break;
    default:
      as->asPivotTol = std::max(pivotTol, kMinPivotTol);
      ma27Controls(as->aug, as->asPivotTol);
      ma27Controls(as->kkt, as->asPivotTol);
      break;
  }
}

// Probe of the KKT matrix's inertia with the exact Hessian and a small
// shift: 1 too many negative eigenvalues, 0 not, -1 the Hessian evaluation
// failed.
#include "interior/derivatives/barrier_hessian.h"
#include "interior/direct/barrier_inertia.h"
#include "interior/state/barrier_state.h"
#include "interior/cg/trust_radius.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_factor.h"
#include "zorvan.h"

namespace {

constexpr double kProbeShift = 1e-5;
constexpr int32_t kSolveStateHessian = 3;

}  // namespace

int probeHessianInertia(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->hessShift = kProbeShift;
  zc->solveState = kSolveStateHessian;
  if (barrierEvalHessian(zc, EVALH, bs->x, bs->lambda, bs->slackDiag) != 0) return -1;
  bs->negEig = 0;
  const int32_t expected = expectedNegativeEigenvalues(zc);
  bs->kktHoldsAug = 0;
  barrierKKTform(zc, 1);
  barrierKKTfactor(zc, expected);
  return bs->negEig > expected ? 1 : 0;
}

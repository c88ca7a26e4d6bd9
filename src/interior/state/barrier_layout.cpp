// The barrier problem laid out for a run, in the order the later steps rely
// on: counts before forms, forms before storage, storage before arrays,
// bounds before the Jacobian pattern, the pattern before the systems.
#include "interior/state/barrier_layout.h"

#include "interior/state/barrier_arrays.h"
#include "interior/state/barrier_bounds.h"
#include "interior/state/barrier_dimensions.h"
#include "interior/derivatives/barrier_hessian_pattern.h"
#include "interior/derivatives/barrier_jacobian.h"
#include "interior/state/barrier_state.h"
#include "interior/direct/form3_elimination.h"
#include "linsys/linsys_alloc.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_forms.h"
#include "linsys/linsys_setup.h"
#include "zorvan.h"

namespace {

bool direct(const ZV_context *zc) { return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT; }

// Sizes of the limited-memory KKT update: (2 lmsize)^2 and 2 lmsize x (numPrimal + numDual).
void limitedMemorySizes(const ZV_context *zc, int64_t *a, int64_t *b) {
  *a = *b = 1;
  if (!direct(zc)) return;
  const BarrierState *bs = zc->barrierState;
  const int64_t pairs = 2 * int64_t{zc->options.lmsize};
  *a = pairs * pairs;
  *b = pairs * (int64_t{bs->numPrimal} + bs->numDual);
}

}  // namespace

void sizeBarrierProblem(ZV_context *zc, int32_t restartKind) {
  BarrierState *bs = ensureBarrierState(zc);
  ensureLinsysData(zc);
  chooseLinsysBackEnds(zc);
  setBarrierDimensions(zc);
  chooseLinsysForms(zc, restartKind);
  chooseLinsysStorage(zc);
  countBarrierHessian(zc);
  bs->filterCapacity = filterCapacityFor(zc);
  int64_t a = 1, b = 1;
  limitedMemorySizes(zc, &a, &b);
  allocBarrierArrays(zc, a, b);
}

int buildBarrierPatterns(ZV_context *zc) {
  const LinsysData *sys = zc->linsysData;
  setupBarrierBounds(zc);
  buildBarrierJacobian(zc);
  if (sys[LINSYS_AUG].form == 3 || sys[LINSYS_KKT].form == 3) {
    const int rc = buildForm3Elimination(zc);
    if (rc != 0) return rc;
  }
  if (direct(zc)) buildBarrierHessianPattern(zc);
  return 0;
}

void setUpLinearSystems(ZV_context *zc) {
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) return;
  if (zc->barrierState->linsysShared == 0) {
    allocaug(zc);
    augLinsolverSetup(zc);
  }
  if (direct(zc)) {
    barrierKKTalloc(zc);
    barrierKKTlinsolverSetup(zc);
  }
}

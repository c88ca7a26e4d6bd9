#include "solve/solve_release.h"

#include "context/alloc.h"
#include "interior/barrier_state.h"
#include "interior/cone_undo.h"
#include "linsys/linsys_alloc.h"
#include "lp/clp_handle.h"
#include "options/debug_options.h"
#include "output/csv_stats.h"
#include "output/json_report.h"
#include "output/message.h"
#include "solve/option_consistency_steps.h"

void freeLinearSolvers(ZV_context *zc) {
  releaseLinearSystems(zc);
  const BarrierState *bs = zc->barrierState;
  if (bs == nullptr) return;
  if (bs->cones.numCones > 0 || bs->cones.coneStart != nullptr) undoConeIdentification(zc);
  if (bs->cones.numReformulated > 0 || bs->cones.reformStart != nullptr) undoConeReformulation(zc);
}

void freeActiveSetWork(ZV_context *zc) {
  clpcDeleteModel(zc->lpClpHandle);
  zc->lpClpHandle = nullptr;
  clpcDeleteModel(zc->lp2ClpHandle);
  zc->lp2ClpHandle = nullptr;
}

void releaseAlgorithmWork(ZV_context *zc) {
  freeQuasiNewtonMemory(zc);
  freeLinearSolvers(zc);
  freeActiveSetWork(zc);
}

// The files are closed here whatever the solve mode: the context is going.
void freeSolveWork(ZV_context *zc) {
  releaseAlgorithmWork(zc);
  destroyLinearSystems(zc);
  freeBarrierState(zc);
  jsonReportRelease(zc);
  releaseDebugOptions(zc);
  freeDoubles(&zc->app_x0);
  freeDoubles(&zc->savedBoundMultipliers);
  closeCsvFile(zc);
  closeLogFile(zc);
}

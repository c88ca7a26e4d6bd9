#include "solve/solve_release.h"

#include "activeset/active_set_state.h"
#include "auglag/auglag_state.h"
#include "context/alloc.h"
#include "interior/barrier_state.h"
#include "linsys/linsys_alloc.h"
#include "lp/clp_handle.h"
#include "options/debug_options.h"
#include "output/csv_stats.h"
#include "output/json_report.h"
#include "output/message.h"
#include "solve/option_consistency_steps.h"

void freeLinearSolvers(ZV_context *zc) { releaseLinearSystems(zc); }

void freeActiveSetWork(ZV_context *zc) {
  clpcDeleteModel(zc->lpClpHandle);
  zc->lpClpHandle = nullptr;
  clpcDeleteModel(zc->lp2ClpHandle);
  zc->lp2ClpHandle = nullptr;
  freeActiveSetState(zc);
}

void releaseAlgorithmWork(ZV_context *zc) {
  freeQuasiNewtonMemory(zc);
  freeLinearSolvers(zc);
  freeActiveSetWork(zc);
  augLagrFreeState(zc);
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

#include "solve/solve_release.h"

#include "activeset/active_set_state.h"
#include "auglag/auglag_state.h"
#include "context/alloc.h"
#include "eval/linsolver_invoker.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_undo.h"
#include "interior/feasibility/feas_switch.h"
#include "linsys/linsys_alloc.h"
#include "linsys/cg_precond.h"
#include "linsys/linsys_data.h"
#include "lp/clp_handle.h"
#include "options/debug_options.h"
#include "output/barrier_debug_files.h"
#include "output/csv_stats.h"
#include "output/json_report.h"
#include "output/message.h"
#include "platform/lpengine/cplex_library.h"
#include "platform/lpengine/xpress_library.h"
#include "solve/option_consistency_steps.h"

namespace {

// Task 4 lets the host release what it keeps for system 0, and for system 1
// when the direct algorithm kept a separate KKT system on the callback; once
// per set-up of the systems.
void freeHostLinearSolvers(ZV_context *zc) {
  LinsysData *sys = zc->linsysData;
  if (zc->linsolverCallback == nullptr || sys == nullptr || zc->barrierState == nullptr) return;
  LinsysData &aug = sys[LINSYS_AUG], &kkt = sys[LINSYS_KKT];
  const bool augOnHost = aug.backEnd == kLinsysCallback && aug.hostSystemOpen != 0;
  const bool kktOnHost = kkt.backEnd == kLinsysCallback && kkt.hostSystemOpen != 0;
  if (!augOnHost && !kktOnHost) return;
  invokeLinsolverCallback(zc, LINSYS_AUG, LINSOLVER_TASK_FREE, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
  if (zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT && zc->barrierState->linsysShared == 0 && kktOnHost) {
    invokeLinsolverCallback(zc, LINSYS_KKT, LINSOLVER_TASK_FREE, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr);
  }
  aug.hostSystemOpen = kkt.hostSystemOpen = 0;
}

// With the Cholesky preconditioner of the interior-point CG, its arrays go
// unless the preconditioner is marked as kept (factored for the next run).
void freeCgPreconditioner(const ZV_context *zc, BarrierState *bs) {
  const bool barrierRun = zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT || zc->resolvedAlgorithm == ZV_ALG_BAR_CG;
  if (zc->options.cg_precond != ZV_CG_PRECOND_CHOL || !barrierRun || bs->cgPrecond == nullptr) return;
  if (bs->precondFactored == 0) cgPrecondFree(bs->cgPrecond);
}

}  // namespace

void freeLinearSolvers(ZV_context *zc) {
  releaseLinearSystems(zc);
  freeHostLinearSolvers(zc);
  BarrierState *bs = zc->barrierState;
  if (bs == nullptr) return;
  freeCgPreconditioner(zc, bs);
  if (bs->cones.numCones > 0 || bs->cones.coneStart != nullptr) undoConeIdentification(zc);
  if (bs->cones.numReformulated > 0 || bs->cones.reformStart != nullptr) undoConeReformulation(zc);
}

void freeActiveSetWork(ZV_context *zc) {
  clpcDeleteModel(zc->lpClpHandle);
  zc->lpClpHandle = nullptr;
  clpcDeleteModel(zc->lp2ClpHandle);
  zc->lp2ClpHandle = nullptr;
  freeCplexProblems(zc);
  freeXpressProblems(zc);
  freeActiveSetState(zc);
}

void releaseAlgorithmWork(ZV_context *zc) {
  releaseFeasSwitchWork(zc);
  freeQuasiNewtonMemory(zc);
  freeLinearSolvers(zc);
  freeActiveSetWork(zc);
  augLagrFreeState(zc);
}

// The files are closed here whatever the solve mode: the context is going.
void freeSolveWork(ZV_context *zc) {
  releaseAlgorithmWork(zc);
  destroyLinearSystems(zc);
  finishBarrierDebugFiles(zc);
  freeBarrierState(zc);
  jsonReportRelease(zc);
  releaseDebugOptions(zc);
  freeDoubles(&zc->app_x0);
  freeDoubles(&zc->savedBoundMultipliers);
  closeCsvFile(zc);
  closeLogFile(zc);
}

// Start of a barrier run (the first run of a solve or a restart): layout,
// penalties, scalars, the initial point with its checks, the first
// derivatives and the CG preconditioner set-up.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/cg_precond.h"

// Restart kinds of a barrier run.
enum BarrierRestartKind : int32_t {
  RESTART_FIRST_RUN = 1,
  RESTART_MAIN_PROBLEM = 2,
  RESTART_SWITCHED_PROBLEM = 3,
  RESTART_INTO_FEAS_PROBLEM = 4,
  RESTART_FROM_FEAS_PROBLEM = 5,
  RESTART_CONE_REBUILD = 8,
};

// 0 success; -1 failure (returnCode set, solveState 5 unless the failure
// came from the first derivatives); or the code of a failing cone step.
int barrierInit(ZV_context *zc);
// The barrier's per-solve members (restart request and kind, restart,
// switch and refinement counts) at the start of a solve.
void resetBarrierForSolve(ZV_context *zc);
// Per-run reset of the scalars, flags and counters of the barrier block.
void resetBarrierState(ZV_context *zc);
// mu, muStep, muPrev and muPow of the start of a run.
void initialMu(ZV_context *zc);
// Closes the restart request that started this run.
void clearRestartRequest(ZV_context *zc);
// Column counts and starts of the rows the CG preconditioner keeps exactly
// (equality and fixed rows) over the barrier variables.
void countEqJacColumns(ZV_context *zc);
// Record of the CG preconditioner (zero-filled) when the run uses it.
void allocCgPrecondArrays(ZV_context *zc);
// The barrier data the CG preconditioner reads, at the current iterate.
CgPrecondInput barrierCgPrecondInput(const ZV_context *zc);
// Switch rule towards the feasibility problem (switchEnabled, targets, level).
void chooseSwitchRule(ZV_context *zc);
// Weight and scale of the constraint penalty and the complementarity penalty.
void setPenaltyParameters(ZV_context *zc);

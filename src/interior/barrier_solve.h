// One barrier (interior-point) run on the presolved, scaled problem: the
// iteration state machine from barrierInit to barrierFinish. On return
// solveState is 5 and returnCode holds the run's code (0 with
// terminationFlag set: success), unless a restart is pending.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/barrier_iteration_routines.h"

// States of the iteration (stepState); 8, 13 and 14 are not used.
enum BarrierStepState : int32_t {
  BAR_STATE_FACTOR_AUG = 1,
  BAR_STATE_MULTIPLIERS = 2,
  BAR_STATE_TERMINATION = 3,
  BAR_STATE_CG_NORMAL = 4,
  BAR_STATE_CG_HESS_NORMAL = 5,
  BAR_STATE_CG_TANGENTIAL = 6,
  BAR_STATE_CG_COMPOSE = 7,
  BAR_STATE_LINE_SEARCH = 9,
  BAR_STATE_SLACK_SHIFT = 10,
  BAR_STATE_DIRECT_STEP = 11,
  BAR_STATE_BOOKKEEPING = 12,
  BAR_STATE_REJECTED = 15,
  BAR_STATE_ACCEPTED = 16,
  BAR_STATE_DIRECT_NORMS = 17,
  BAR_STATE_END_ITERATION = 18,
};

// Results of a step (stepResult).
enum BarrierStepResult : int32_t {
  BAR_STEP_ACCEPTED = 1,
  BAR_STEP_REJECTED = 2,
  BAR_STEP_ERROR = 3,
  BAR_STEP_MU_RESET = 4,
  BAR_STEP_RESTORED = 5,
};

// Kinds of a step (stepKind, lastStepType).
enum BarrierStepKind : int32_t {
  BAR_STEP_KIND_CG = 1,
  BAR_STEP_KIND_DIRECT = 2,
  BAR_STEP_KIND_CG_ALT_NORMAL = 3,
};

// The run with the real routines, in the shape of the algorithm registry.
void barrierSolveRun(ZV_context *zc, int mode);
// The run with the given routines.
void barrierSolveWith(ZV_context *zc, const BarrierIterationRoutines &routines);

// Leaves the run: the saved iterate back in the application arrays, the
// presolved x and multipliers from the run, solveState 5.
void barrierFinish(ZV_context *zc);

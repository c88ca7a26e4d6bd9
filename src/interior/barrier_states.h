// The states of the barrier iteration, one routine each. A state routine
// does its work, sets the next stepState and says whether the run finishes.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/barrier_iteration_routines.h"
#include "interior/state/barrier_state.h"

struct BarrierRun {
  ZV_context *zc;
  BarrierState *bs;
  const BarrierIterationRoutines &routines;
};

enum StateOutcome { STATE_CONTINUE, STATE_FINISH };

// The iter_10 log level prints every kLogEvery-th iteration.
constexpr int kOutlevIter10 = 2;
constexpr int32_t kLogEvery = 10;
// Regularisation count that forces regularised factorisations.
constexpr int32_t kForcedRegularisation = 3;

StateOutcome factorAugState(BarrierRun &run);
StateOutcome multiplierState(BarrierRun &run);
StateOutcome terminationState(BarrierRun &run);
StateOutcome endIterationState(BarrierRun &run);
StateOutcome directStepState(BarrierRun &run);
StateOutcome directNormsState(BarrierRun &run);
StateOutcome lineSearchState(BarrierRun &run);
StateOutcome bookkeepingState(BarrierRun &run);
StateOutcome rejectedState(BarrierRun &run);
StateOutcome acceptedState(BarrierRun &run);
StateOutcome slackShiftState(BarrierRun &run);

// The new step of an iteration: per-iteration counters cleared, then the
// direct step (after the Hessian when the last step was accepted) or the CG step.
StateOutcome beginNewStep(BarrierRun &run);
// The restart without cone identification that a rejected or failed step
// on cones asks for the first time, else the stop with -102 or -202.
void stepImpossibleOnCones(BarrierRun &run, bool restartAllowed);

// The iteration log line of the current iteration.
void printBarrierLogLine(ZV_context *zc, double stepNorm, int32_t cgCount);

bool directAlgorithm(const ZV_context *zc);
// A multiplier (or multiplier step) norm counts as huge from 1e16, or, with
// `relative`, from 1e8 max(1, gradNorm0).
bool hugeMultiplierNorm(const BarrierState *bs, double norm, bool relative);
double norm2(ZV_context *zc, int64_t n, const double *v);

/*
 * Sends each solve request to a routine chosen at the moment of the call from two slot tables, one
 * for algorithms and one for runners. An installed routine comes first, then the built-in one,
 * then the not-available answer. The tables belong to the process, so installing a routine affects
 * every context. Algorithms report through the context alone, while runners also return a code.
 * The exported C entry at the end validates and locks the context before it chooses between the
 * reformulation, the continuous solve and the mixed-integer runner.
 */
#include "solve/algorithm_registry.h"

#include <atomic>

#include "activeset/active_set_solve.h"
#include "auglag/auglag_solve.h"
#include "auglag/lbfgsb_solve.h"
#include "context/call_checks.h"
#include "interior/barrier_solve.h"
#include "interior/state/barrier_state.h"
#include "context/api_guard.h"
#include "minlp/driver/intvar_strategy.h"
#include "minlp/driver/mip_solve_road.h"
#include "linalg/timers.h"
#include "multistart/ms_solve.h"
#include "output/message.h"
#include "solve/multi_alg.h"
#include "solve/solve_road.h"
#include "tuner/tuner_run.h"
#include "zorvan.h"

namespace {

constexpr int kNotBuiltCode = -600;

// Static storage starts out as null, so every slot begins with no routine installed.
std::atomic<AlgorithmRoutine> algorithms[ALGORITHM_SLOT_COUNT];
// The routines built into the library, used while a slot has none installed.
const AlgorithmRoutine builtinAlgorithms[ALGORITHM_SLOT_COUNT] = {barrierSolveRun, activeSetRun, augLagrSolveMode,
                                                                         lbfgsbSolveRun};
std::atomic<RunnerRoutine> runners[RUNNER_SLOT_COUNT];
// Indexed by RunnerSlot, so the order must follow the enum, as it must in the other slot tables.
const RunnerRoutine builtinRunners[RUNNER_SLOT_COUNT] = {zorvan::mip_solve_run, tunerSolveRun, multiAlgSolveRun,
                                                             multistartSolveRun};

const char *const algorithmNames[ALGORITHM_SLOT_COUNT] = {
    "interior-point algorithm", "active-set algorithm", "augmented Lagrangian algorithm",
    "bound-constrained quasi-Newton solver"};
const char *const runnerNames[RUNNER_SLOT_COUNT] = {"mixed-integer solver", "tuner", "multi-algorithm mode",
                                                    "multistart"};

// The code goes into the context as well as the return value, because runAlgorithm returns nothing
// and its callers can learn of the failure only there.
int notBuilt(ZV_context *zc, const char *what) {
  logMessage(zc, "ERROR: The %s is not available in this build of Zorvan.\n", what);
  zc->returnCode = kNotBuiltCode;
  zc->solveState = SOLVE_STATE_DONE;
  return kNotBuiltCode;
}

void runAlgorithm(ZV_context *zc, AlgorithmSlot slot, int mode) {
  // The slot is loaded once into a local, so the null test and the call use the same pointer even
  // if another thread installs a routine in between.
  if (AlgorithmRoutine routine = algorithms[slot].load()) {
    routine(zc, mode);
  } else if (builtinAlgorithms[slot] != nullptr) {
    builtinAlgorithms[slot](zc, mode);
  } else {
    notBuilt(zc, algorithmNames[slot]);
  }
}

int runRunner(ZV_context *zc, RunnerSlot slot, const SolveCallArgs &args) {
  if (RunnerRoutine routine = runners[slot].load()) return routine(zc, args);
  if (builtinRunners[slot] != nullptr) return builtinRunners[slot](zc, args);
  return notBuilt(zc, runnerNames[slot]);
}

}  // namespace

int reportAlgorithmNotAvailable(ZV_context *zc, AlgorithmSlot slot) { return notBuilt(zc, algorithmNames[slot]); }

// Returns null when the built-in routine was in use; installing the returned value again restores
// the earlier state either way.
AlgorithmRoutine installAlgorithm(AlgorithmSlot slot, AlgorithmRoutine routine) {
  return algorithms[slot].exchange(routine);
}

RunnerRoutine installRunner(RunnerSlot slot, RunnerRoutine routine) { return runners[slot].exchange(routine); }

void barrierSolve(ZV_context *zc) { runAlgorithm(zc, ALGORITHM_BARRIER, 0); }
void activeSetSolve(ZV_context *zc) { runAlgorithm(zc, ALGORITHM_ACTIVE_SET, 0); }
void augLagrSolve(ZV_context *zc, int mode) { runAlgorithm(zc, ALGORITHM_AUGLAG, mode); }
void lbfgsbSolve(ZV_context *zc) { runAlgorithm(zc, ALGORITHM_LBFGSB, 0); }

int tunerSolve(ZV_context *zc, const SolveCallArgs &args) { return runRunner(zc, RUNNER_TUNER, args); }
int multiAlgSolve(ZV_context *zc, const SolveCallArgs &args) { return runRunner(zc, RUNNER_MULTI_ALG, args); }
// Has no call arguments to pass on, so the runner gets null pointers and an evalStatus of 0.
int ZV_ms_solve(ZV_context *zc) { return runRunner(zc, RUNNER_MULTISTART, SolveCallArgs{}); }
int mipSolve(ZV_context *zc, const SolveCallArgs &args) { return runRunner(zc, RUNNER_MIP, args); }

int mipSolveEntry(ZV_context *zc, const SolveCallArgs &args) {
  // Tested before integerModel, so a requested strategy takes precedence even over the continuous
  // solve.
  if (MINLPcheckIntvarStrategy(zc) == 1) return runIntvarStrategy(zc, args);
  if (zc->integerModel == 0) {
    zc->integerSolve = 0;
    return solveLoadedProblem(zc, args, false);
  }
  return mipSolve(zc, args);
}

int barrierSlackCount(const ZV_context *zc) { return zc->barrierState != nullptr ? zc->barrierState->numSlacks : 0; }
// Hands out the state's own array without copying it, so the pointer must not outlive the
// interior-point state.
const double *barrierIterate(const ZV_context *zc) {
  return zc->barrierState != nullptr ? zc->barrierState->x : nullptr;
}

extern "C" ZV_API int ZVL_mip_solve(ZV_context_ptr zc, double *x, double *lambda, int evalStatus, double *obj,
                                    double *c, double *objGrad, double *jac, double *hess, double *hessVector,
                                    void *userParams) {
  // The pointer check has to come first, as everything after it reads the context.
  if (checkContextPointer(zc, 0, "ZVL_mip_solve") != 0) return -516;
  if (zc->stickyError == 1 || zc->problemLoaded == 0) {
    zc->returnCode = -515;
    return -515;
  }
  // The context is held also while a reformulated clone is solved, so that
  // no other call changes it under the reformulation.
  const ContextLock lock(zc, ContextLock::Busy::Refuse);
  if (!lock.held()) return refuseLock(lock, zc, "ZVL_mip_solve");
  // Checked only once the lock is held, so that the answer still applies when the solve starts.
  if (refuseStaleModel(zc, "ZVL_mip_solve")) return -515;
  const SolveCallArgs args{x, lambda, evalStatus, obj, c, objGrad, jac, hess, hessVector, userParams};
  // mipSolveEntry repeats the strategy test and clears integerSolve before the continuous solve.
  if (zc->integerModel == 0) return mipSolveEntry(zc, args);
  if (MINLPcheckIntvarStrategy(zc) == 1) return runIntvarStrategy(zc, args);
  // The totals are zeroed only when the solve is in its ready state; a call made in another state
  // leaves the accumulated times alone.
  if (zc->timers != nullptr && zc->solveState == SOLVE_STATE_READY) {
    zc->timers->wallTotal[23] = 0.0f;
    zc->timers->cpuTotal[2] = 0.0f;
    timerStart(zc->timers, 23);
    cpuTimerStart(zc->timers, 2);
  }
  return mipSolve(zc, args);
}

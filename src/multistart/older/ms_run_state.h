// The older OpenMP multistart: one clone of the model per thread, solved
// from many generated start points; the best result is installed in the
// context, the best feasible points go to the point repository and the
// start-point filter may skip points that lead to known solutions.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "context/context.h"
#include "multistart/older/ms_filter.h"
#include "multistart/older/ms_repository.h"
#include "solve/sub_solve_run.h"
#include "tuner/tuner_best_solve.h"

constexpr int kMsRunning = 1;
// Values of ms_terminate and the internal setting that ends a run early.
constexpr int32_t kMsTerminateOptimal = 1;
constexpr int32_t kMsTerminateFeasible = 2;
constexpr int32_t kMsTerminateAny = 3;
constexpr int32_t kMsTerminateRule = 4;
constexpr int32_t kMsEndAfterTwoSolves = 1;
constexpr int32_t kMsTwoSolves = 2;
constexpr int kMsStoppedByHost = -504;
constexpr int kMsInternalError = -600;
constexpr int kMsOutOfMemory = -503;

// One run.
struct MsRunState {
  int32_t state = kMsRunning;
  int32_t solves = 0;  // number of solves of the run
  int32_t startedSolves = 0;
  int32_t completedSolves = 0;
  int32_t feasibleSolves = 0;
  std::vector<double> initialPoint;
  int32_t optimalFound = 0;
  int32_t feasibleFound = 0;
  int32_t ruleFired = 0;
  KeptResult best;
  int32_t bestStatus = -203;
  int32_t bestSolveNumber = 0;  // tie-break of equal objectives
  // Counts summed over the clone solves.
  SubSolveTotals totals;
  int32_t failuresAtStop = 0;
  int32_t maxFailures = 0;
  float startEvalTime = 0.0f;
  std::unique_ptr<MsRepository> repository;
  std::unique_ptr<MsFilter> filter;
  // Filter tests hold it shared; recording into the filter, storing in the
  // repository and retraining hold it exclusively.
  std::shared_mutex filterLock;
  // The loop stop flag and the first failure of a worker.
  SubSolveRunFlags flags;
  // Per-solve logs still written in this run.
  std::atomic<int> solveLogs{0};
  // Next solve number in deterministic mode.
  int32_t nextSolveNumber = 2;
};

// What one thread owns.
struct MsThread {
  int32_t thread = 0;
  // The clone's output sink and run control.
  SubSolveLog log{};
  ZV_context *clone = nullptr;
  // The start point and then the solve's results; the multipliers have room
  // for the residuals of a least-squares model.
  SubSolveArrays arrays;
  int32_t solveNumber = 0;
  int32_t failures = 0;  // consecutive failed start-point evaluations
  int32_t solvesDone = 0;
  int32_t ownRandom = 0;
  int32_t *random = nullptr;  // the generator state this thread draws from
  int32_t filterRandom = 0;   // the state of the filter's classifier draws
};

// The run: the result installed in zc, solveState 5; zc's return code.
int parallelMultiStart(ZV_context *zc);

// The run state of zc's run (number of solves fixed before), with its
// repository and filter; msFreeRunState releases it.
std::unique_ptr<MsRunState> msInitRunState(ZV_context *zc);
void msFreeRunState(std::unique_ptr<MsRunState> *run);

// The per-thread bodies: in a parallel region (dynamic schedule), and the
// same on the calling thread alone.
void multiStartParLoop(ZV_context *zc, MsRunState *run);
void msSerialLoop(ZV_context *zc, MsRunState *run);
// Solve index i on the thread's clone.
void multiStartOnePass(ZV_context *zc, MsRunState *run, MsThread *t, int32_t i);
// A start point into x from the thread's generator state and consecutive
// failure count; the host's start-point routine sees it as solve
// solveNumber in deterministic mode, else as completed solves + 1.
void msGenerateStartPoint(ZV_context *zc, MsRunState *run, int32_t *random, int32_t failures, int32_t solveNumber,
                          double *x);
// 1 when the run is over (the result then installed in zc), else 0.
int msFinish(ZV_context *zc, MsRunState *run);

// Output routine of the clones (sink: SubSolveLog); returns 0.
int msSubSolveOutput(const char *text, void *sink);

// Runs body; what it throws is handed back instead (for critical sections,
// which nothing may leave by an exception).
template <typename Body>
std::exception_ptr msCaptured(Body body) noexcept {
  try {
    body();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Records the first failure of a worker and stops the run.
void msFail(ZV_context *zc, MsRunState *run, int code);

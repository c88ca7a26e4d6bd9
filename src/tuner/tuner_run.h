// The tuner run: one parallel region whose threads each solve combinations
// of the option sets on a clone of their own (kind 4), shared out one at a
// time, with the best solve kept and installed in the parent.
#pragma once

#include "context/context.h"
#include "solve/algorithm_registry.h"
#include "solve/sub_solve_run.h"
#include "tuner/tuner_best_solve.h"

// Code of a run whose clone cannot be made.
constexpr int kTunerNoClone = -600;

// The state the threads of a run share: the best record, the loop stop
// flag (no further combination starts once it is set) and the first failure.
struct TunerRun {
  TunerBestSolve *best = nullptr;
  SubSolveRunFlags flags;
};

// A thread's clone of the parent with its sink and scratch arrays.
struct TunerWorker {
  SubSolveLog log{};
  ZV_context *clone = nullptr;
  int64_t solvesRun = 0;
  SubSolveArrays arrays;
};

// Makes the worker's clone with the parent's model and options; false when
// it cannot be made. Never throws.
bool tunerMakeWorker(ZV_context *parent, TunerWorker *w);
void tunerReleaseWorker(TunerWorker *w);
// Records the first failure of a worker and stops the loop.
void tunerFail(TunerRun *run, int code);
// Combination c on the worker's clone unless the loop has stopped; nothing
// thrown leaves it.
void tunerOnePass(ZV_context *parent, int64_t c, TunerRun *run, TunerWorker *w);

// The built-in runner of option tuner 1: the final code, with solveState 5.
int tunerSolveRun(ZV_context *parent, const SolveCallArgs &args);

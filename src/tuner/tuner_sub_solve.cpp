// One tuner solve on a thread's clone: the combination's options, the start
// data from the parent, the solve, the summed counts, the row, the record
// and the stop decision. Shared state is touched only in the critical
// sections "tunercount", "tunerprint" and "tunersol"; a result that arrives
// after the run's stop is neither printed nor recorded.
#include <algorithm>
#include <cstdio>

#include "context/clone.h"
#include "context/fatal_error.h"
#include "eval/run_limits.h"
#include "solve/solve_release.h"
#include "tuner/tuner_option_sets.h"
#include "tuner/tuner_reports.h"
#include "tuner/tuner_run.h"
#include "zorvan.h"

namespace {

constexpr int kTerminateOptimal = 1, kTerminateFeasible = 2, kTerminateAny = 3;

bool loopStopped(const TunerRun *run) { return run->flags.stopped(); }

void stopRun(ZV_context *parent, TunerRun *run) {
  requestRunStop(parent);
  parent->solveState = SOLVE_STATE_DONE;
  run->flags.setStop();
}

// The stop decision after a solve, under "tunersol".
bool stopAfterSolve(const ZV_context *parent, const TunerBestSolve &best) {
  const int terminate = parent->options.tuner_terminate;
  return (terminate == kTerminateOptimal && best.optimalFound != 0) ||
         (terminate == kTerminateFeasible && best.feasibleFound != 0) || terminate == kTerminateAny ||
         best.completedSolves >= best.combinationCount || tunerTimeReached(parent);
}

void runCombination(ZV_context *parent, int64_t c, TunerRun *run, TunerWorker *w) {
  ZV_context *clone = w->clone;
  int algorithm = 0;
  if (tunerApplyCombination(parent, clone, c, &algorithm) == 1) return;
  TunerBestSolve *best = run->best;
  tunerOpenSolveLog(parent, clone, c, best, &w->log);
  if (w->solvesRun > 0) restoreCloneStart(parent, clone);
  if (loopStopped(run)) return;
  double objective = 0.0;
  const int rc = solveClone(clone, &w->log, &w->arrays, &objective);
#pragma omp critical(tunercount)
  {
    addCloneCounts(clone, &best->totals);
    best->solvesRun += 1;
  }
  w->solvesRun += 1;
  // A solve that ends after the run's stop counts only for the decision
  // below; the parent's flag is never cleared while the workers run.
  SubSolveResult r{};
  if (!runStopRequestedOf(parent)) {
    r = readCloneResult(clone, rc, objective, &w->arrays);
#pragma omp critical(tunerprint)
    {
      try {
        tunerPrintRow(parent, *best, clone, c, r);
      } catch (...) {
        tunerFail(run, kTunerNoClone);
      }
    }
  }
#pragma omp critical(tunersol)
  {
    try {
      if (!loopStopped(run)) {
        if (!runStopRequestedOf(parent)) tunerRecordSolve(parent, clone, c, algorithm, r, best);
        if (stopAfterSolve(parent, *best)) stopRun(parent, run);
      }
    } catch (const ZvFatalError &e) {
      tunerFail(run, e.code);
    } catch (...) {
      tunerFail(run, kTunerNoClone);
    }
  }
}

void closeSolveLog(TunerWorker *w) {
  if (w->log.log == nullptr) return;
  std::fclose(w->log.log);
  w->log.log = nullptr;
}

}  // namespace

int tunerSubSolveOutput(const char *text, void *sink) {
  const auto *log = static_cast<const SubSolveLog *>(sink);
  const SolverOptions &p = log->parent->options;
  if (p.tuner_outsub == 0 || log->log == nullptr || p.outlev == 0) return 0;
  std::fputs(text, log->log);
  std::fflush(log->log);
  return 0;
}

void tunerFail(TunerRun *run, int code) { run->flags.fail(code); }

bool tunerMakeWorker(ZV_context *parent, TunerWorker *w) {
  w->log = SubSolveLog{parent, nullptr};
  try {
    // The sink is the clone's user record too: the final report finds the
    // run's owner through it.
    w->clone = cloneSolverInstance(parent, tunerSubSolveOutput, &w->log, &w->log, CLONE_TUNER);
    if (w->clone == nullptr) return false;
    copyModelAndParams(parent, w->clone, parent->integerModel != 0 ? 1 : 0, 0, 0);
    sizeSubSolveArrays(parent, &w->arrays);
    std::copy(parent->app_x, parent->app_x + parent->app_n, w->arrays.x.begin());
  } catch (...) {
    tunerReleaseWorker(w);
    return false;
  }
  return true;
}

void tunerReleaseWorker(TunerWorker *w) {
  closeSolveLog(w);
  if (w->clone != nullptr) ZV_free(&w->clone);
  w->clone = nullptr;
}

void tunerOnePass(ZV_context *parent, int64_t c, TunerRun *run, TunerWorker *w) {
  if (loopStopped(run)) return;
  try {
    runCombination(parent, c, run, w);
  } catch (const ZvFatalError &e) {
    tunerFail(run, e.code);
  } catch (...) {
    tunerFail(run, kTunerNoClone);
  }
  try {
    closeSolveLog(w);
    freeSolveWork(w->clone);
  } catch (...) {
    tunerFail(run, kTunerNoClone);
  }
}

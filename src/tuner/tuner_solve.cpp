// The tuner run: the option sets and the run's record, a pre-check of the
// stop rules (a time limit already reached ends the run at once), one
// parallel region over the combinations (handed out one at a time) and the
// final stop decision. Ends with the best solve installed, -525 when the
// combination count overflows, -600 when a clone cannot be made, or the
// fatal code a worker recorded, raised again after the region.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "context/fatal_error.h"
#include "context/scoped_value.h"
#include "options/tuner_file.h"
#include "output/message.h"
#include "tuner/tuner_option_sets.h"
#include "tuner/tuner_reports.h"
#include "tuner/tuner_run.h"

namespace {

// The combinations one at a time, in order, to whichever thread is free (a
// dynamic schedule with chunk 1) until they are all handed out or the loop
// stops: a stopped run does not walk the rest of a long list.
void shareCombinations(ZV_context *parent, TunerRun *run, std::atomic<int64_t> *next, TunerWorker *w) {
  const int64_t count = run->best->combinationCount;
  while (!run->flags.stopped()) {
    const int64_t c = next->fetch_add(1);
    if (c >= count) break;
    tunerOnePass(parent, c, run, w);
  }
}

// The body of the parallel region: heads by thread 0, a clone per thread,
// then the combinations.
void tunerParallelBody(ZV_context *parent, TunerRun *run, std::atomic<int64_t> *next) {
  if (omp_get_thread_num() == 0) {
    try {
      tunerPrintHeads(parent, *run->best, omp_get_num_threads());
    } catch (...) {
      tunerFail(run, kTunerNoClone);
    }
  }
#pragma omp barrier
  TunerWorker w;
  if (!tunerMakeWorker(parent, &w)) tunerFail(run, kTunerNoClone);
  // Every clone exists (or the run has failed) before a combination starts,
  // so a run that ends with -600 solves nothing.
#pragma omp barrier
  shareCombinations(parent, run, next, &w);
#pragma omp barrier
  tunerReleaseWorker(&w);
}

void runParallel(ZV_context *parent, TunerRun *run) {
  const int threads = std::max(parent->threadsInUse, 1);
  std::atomic<int64_t> next{0};
#pragma omp parallel num_threads(threads)
  tunerParallelBody(parent, run, &next);
}

}  // namespace

int tunerSolveRun(ZV_context *parent, const SolveCallArgs &) {
  std::unique_ptr<TunerBestSolve> best;
  const bool built = tunerBuildOptionSets(parent, &best) == 0;
  if (built) {
    const ScopedValue<TunerBestSolve *> running(parent->tunerBestSolve, best.get());
    parent->runStopRequested = 0;
    setTunerFeasibleFound(parent->tunerOptionSets, 0);
    if (tunerFinish(parent, best.get()) == 0) {
      tunerOpenSummaryFiles(parent, best.get());
      TunerRun run;
      run.best = best.get();
      runParallel(parent, &run);
      best->state = kTunerWorkersDone;
      const int failure = run.flags.failure.load();
      if (failure == kTunerNoClone) {
        parent->returnCode = kTunerNoClone;
      } else if (failure != 0) {
        parent->solveState = SOLVE_STATE_DONE;
        throw ZvFatalError{failure};
      } else {
        tunerFinish(parent, best.get());
      }
    }
  }
  best.reset();
  parent->solveState = SOLVE_STATE_DONE;
  return parent->returnCode;
}

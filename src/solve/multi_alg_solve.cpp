// The multi-algorithm run: slots 1 to 4 in order on one clone with one
// thread, otherwise shared dynamically by the threads of one parallel
// region, each thread on its own clone. Ends with the kept result in the
// parent, -600 when a clone cannot be made, or the fatal code a worker
// recorded, raised again after the region.
#include <omp.h>

#include <algorithm>

#include "context/fatal_error.h"
#include "output/message.h"
#include "solve/multi_alg.h"

namespace {

constexpr int kDebugExecution = 2;

void printHeader(ZV_context *parent, int threads) {
  if (threads <= 1) {
    logMessage(parent, "\nZorvan running multiple algorithms with 1 thread.\n\n");
  } else {
    logMessage(parent, "\nZorvan running multiple algorithms in parallel with %i threads.\n\n", threads);
  }
  logMessage(parent, "   Alg      Status    Objective      FeasError   OptError   Real Time\n");
  logMessage(parent, "--------  --------- --------------  ----------  ---------- ----------\n");
}

void runSerial(ZV_context *parent, MultiAlgRun *run) {
  printHeader(parent, 1);
  MultiAlgWorker w;
  if (!multiAlgMakeWorker(parent, run, &w)) {
    multiAlgFail(parent, run, kMultiAlgNoClone);
    return;
  }
  for (int slot = 0; slot < kMultiAlgSlots; ++slot) multiAlgOnePass(parent, slot, run, &w);
  multiAlgReleaseWorker(&w);
}

// The body of the parallel region: header by thread 0, a clone per thread,
// then the slots one at a time to whichever thread is free.
void multiAlgParallelBody(ZV_context *parent, MultiAlgRun *run) {
  if (omp_get_thread_num() == 0) {
    try {
      printHeader(parent, omp_get_num_threads());
    } catch (...) {
      multiAlgFail(parent, run, kMultiAlgNoClone);
    }
  }
#pragma omp barrier
  MultiAlgWorker w;
  if (!multiAlgMakeWorker(parent, run, &w)) multiAlgFail(parent, run, kMultiAlgNoClone);
  // Every clone exists (or the run has failed) before a slot starts.
#pragma omp barrier
#pragma omp for schedule(dynamic, 1)
  for (int slot = 0; slot < kMultiAlgSlots; ++slot) multiAlgOnePass(parent, slot, run, &w);
  multiAlgReleaseWorker(&w);
}

void runParallel(ZV_context *parent, MultiAlgRun *run, int threads) {
#pragma omp parallel num_threads(threads)
  multiAlgParallelBody(parent, run);
}

}  // namespace

int multiAlgSolveRun(ZV_context *parent, const SolveCallArgs &) {
  if (parent->options.debug == kDebugExecution) logMessage(parent, "--- Debug: MA, entered multiAlgSolve\n");
  MultiAlgRun run;
  multiAlgInitRecord(parent, &run.record);
  run.slotLogs.store(parent->options.ma_outsub != 0 ? 1 : 0);
  parent->runStopRequested = 0;
  parent->multiAlgFeasibleFound = 0;
  if (multiAlgFinish(parent, &run.record) == 0) {
    const int threads = std::min(parent->threadsInUse, kMultiAlgSlots);
    if (threads <= 1) {
      runSerial(parent, &run);
    } else {
      runParallel(parent, &run, threads);
    }
    if (run.slotLogs.load() == 0) parent->options.ma_outsub = 0;
    const int failure = run.flags.failure.load();
    if (failure == kMultiAlgNoClone) {
      parent->returnCode = kMultiAlgNoClone;
    } else if (failure != 0) {
      parent->solveState = SOLVE_STATE_DONE;
      throw ZvFatalError{failure};
    } else {
      multiAlgFinish(parent, &run.record);
    }
  }
  parent->solveState = SOLVE_STATE_DONE;
  return parent->returnCode;
}

// One slot of a multi-algorithm run on a thread's clone: the slot's log, the
// clone's options and limits, its start data from the parent, the solve, the
// table row, the best-result rule and the stop rule. Shared state is touched
// only in the named critical sections; nothing thrown leaves a slot.
#include <algorithm>
#include <cstdio>

#include "context/clone.h"
#include "context/fatal_error.h"
#include "eval/run_limits.h"
#include "output/message.h"
#include "solve/multi_alg.h"
#include "solve/solve_release.h"
#include "zorvan.h"

namespace {

bool stopped(const MultiAlgRun *run) { return run->flags.stopped(); }

void openSlotLog(ZV_context *parent, int slot, MultiAlgRun *run, MultiAlgWorker *w) {
  MultiAlgOutput &out = w->output;
  out.log = nullptr;
  if (run->slotLogs.load() == 0 || parent->options.outlev <= 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "zorvan_ma_%d.log", slot + 1);
  out.log = openOutdirFile(w->clone, name, 1, 0);
  if (out.log != nullptr) return;
  if (run->slotLogs.exchange(0) == 1) logMessage(parent, "*** Could not open 'zorvan_ma.log' for output.\n");
}

void setCloneOptions(ZV_context *parent, int slot, ZV_context *clone) {
  prepareCloneOptions(parent, clone, multiAlgTimeLimitOf(parent) - multiAlgElapsed(parent),
                      parent->options.ma_sub_maxtime);
  clone->options.nlp_algorithm = slot + 1;
}

MultiAlgResult solveSlot(MultiAlgRun *run, MultiAlgWorker *w) {
  ZV_context *clone = w->clone;
  double objective = 0.0;
  const int rc = solveClone(clone, &w->output, &w->arrays, &objective);
#pragma omp critical(macount)
  addCloneCounts(clone, &run->record.totals);
  w->slotsFinished += 1;
  return readCloneResult(clone, rc, objective, &w->arrays);
}

void printRow(ZV_context *parent, int slot, const MultiAlgResult &r) {
  logMessage(parent, "%8u  %8d  %14.6e %11.3e %11.3e %10.3f\n", static_cast<unsigned>(slot + 1), r.rc, r.objective,
             r.absFeasError, r.absOptError, r.seconds);
}

void stopRun(ZV_context *parent, MultiAlgRun *run) {
  requestRunStop(parent);
  run->flags.setStop();
}

void runSlot(ZV_context *parent, int slot, MultiAlgRun *run, MultiAlgWorker *w) {
  ZV_context *clone = w->clone;
  openSlotLog(parent, slot, run, w);
  setCloneOptions(parent, slot, clone);
  if (parent->options.outlev > 1 && run->slotLogs.load() != 0 && w->output.log != nullptr) {
    logMessage(clone, "\n");
    logMessage(clone, "Solving with algorithm %d <multi algorithms>.\n\n", slot + 1);
  }
  if (w->slotsFinished > 0) restoreCloneStart(parent, clone);
  if (stopped(run)) return;
  const MultiAlgResult r = solveSlot(run, w);
  // The row is printed with the result kept or compared, so the table shows
  // exactly the slots that took part in the run.
#pragma omp critical(masol)
  {
    try {
      if (!stopped(run)) {
        if (!runStopRequestedOf(parent)) printRow(parent, slot, r);
        multiAlgRecordResult(parent, r, &run->record);
        if (multiAlgStopReason(parent, run->record) != nullptr) stopRun(parent, run);
      }
    } catch (...) {
      multiAlgFail(parent, run, kMultiAlgNoClone);
    }
  }
}

void closeSlotLog(MultiAlgWorker *w) {
  if (w->output.log == nullptr) return;
  std::fclose(w->output.log);
  w->output.log = nullptr;
}

}  // namespace

void multiAlgFail(ZV_context *parent, MultiAlgRun *run, int code) {
  run->flags.fail(code);
  requestRunStop(parent);
}

int multiAlgPuts(const char *text, void *output) {
  const auto *out = static_cast<const MultiAlgOutput *>(output);
  if (out->log == nullptr || out->slotLogs->load() == 0) return 0;
  std::fputs(text, out->log);
  std::fflush(out->log);
  return 0;
}

bool multiAlgMakeWorker(ZV_context *parent, MultiAlgRun *run, MultiAlgWorker *w) {
  w->output = MultiAlgOutput{parent, nullptr, &run->slotLogs};
  try {
    // The output record is the clone's user pointer too: the final report
    // finds the run's owner through it.
    w->clone = cloneSolverInstance(parent, multiAlgPuts, &w->output, &w->output, CLONE_MULTI_ALG);
    if (w->clone == nullptr) return false;
    copyModelAndParams(parent, w->clone, 0, 0, 0);
    sizeSubSolveArrays(parent, &w->arrays);
  } catch (...) {
    multiAlgReleaseWorker(w);
    return false;
  }
  return true;
}

void multiAlgReleaseWorker(MultiAlgWorker *w) {
  closeSlotLog(w);
  if (w->clone != nullptr) ZV_free(&w->clone);
  w->clone = nullptr;
}

int multiAlgOnePass(ZV_context *parent, int slot, MultiAlgRun *run, MultiAlgWorker *w) {
  if (stopped(run)) return 0;
  try {
    runSlot(parent, slot, run, w);
  } catch (const ZvFatalError &e) {
    multiAlgFail(parent, run, e.code);
  } catch (...) {
    multiAlgFail(parent, run, kMultiAlgNoClone);
  }
  try {
    closeSlotLog(w);
    freeSolveWork(w->clone);
  } catch (...) {
    multiAlgFail(parent, run, kMultiAlgNoClone);
  }
  return 0;
}

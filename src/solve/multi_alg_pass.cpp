// One slot of a multi-algorithm run on a thread's clone: the slot's log, the
// clone's options and limits, its start data from the parent, the solve, the
// table row, the best-result rule and the stop rule. Shared state is touched
// only in the named critical sections; nothing thrown leaves a slot.
#include <algorithm>
#include <cstdio>

#include "context/array_copy.h"
#include "context/clone.h"
#include "context/fatal_error.h"
#include "eval/run_limits.h"
#include "options/param_copy.h"
#include "output/message.h"
#include "solve/multi_alg.h"
#include "solve/solve_release.h"
#include "zorvan.h"

namespace {

constexpr int kSolveTimeSlot = 0;

bool stopped(const MultiAlgRun *run) { return run->stop.load(std::memory_order_acquire) != 0; }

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
  ZVL_reset_params_to_defaults(clone);
  copyParams(parent, clone);
  const SolverOptions &p = parent->options;
  SolverOptions &o = clone->options;
  o.linsolver_numthreads = p.linsolver_numthreads;
  o.concurrent_evals = p.concurrent_evals;
  const double left = multiAlgTimeLimitOf(parent) - multiAlgElapsed(parent);
  o.maxtime_real = std::max(0.0, std::min(p.maxtime_real, left));
  o.maxtime = std::max(0.0, std::min(p.ma_sub_maxtime, left));
  o.ms_enable = 0;
  o.datacheck = 0;
  o.derivcheck = 0;
  o.out_csvinfo = 0;
  o.nlp_algorithm = slot + 1;
}

// The parent's start point, multipliers and their flags, again.
void copyStartData(const ZV_context *parent, ZV_context *clone) {
  const MultiAlgSizes s = multiAlgSizes(parent);
  std::copy(parent->app_x, parent->app_x + s.n, clone->app_x);
  if (parent->app_xInitGiven != nullptr && clone->app_xInitGiven != nullptr) {
    std::copy(parent->app_xInitGiven, parent->app_xInitGiven + s.n, clone->app_xInitGiven);
  }
  std::copy(parent->app_l, parent->app_l + s.nLambda, clone->app_l);
  copyArray(clone, &clone->savedBoundMultipliers, parent->savedBoundMultipliers, s.n, int64_t{s.n} + 1);
  clone->primalInitMissing = parent->primalInitMissing;
  clone->dualInitMissing = parent->dualInitMissing;
}

MultiAlgResult solveSlot(MultiAlgRun *run, MultiAlgWorker *w) {
  ZV_context *clone = w->clone;
  clone->runControl = &w->output;
  const int rc = ZV_solve(clone);
  int status = rc;
  double objective = 0.0;
  ZV_get_solution(clone, &status, &objective, w->x.data(), w->lambda.data());
  MultiAlgRecord &rec = run->record;
#pragma omp critical(macount)
  multiAlgAddCounts(&rec, clone);
  w->slotsFinished += 1;
  const double *values = clone->leastSquares != 0 ? clone->rsd_r : clone->app_c;
  if (values != nullptr) std::copy(values, values + w->c.size(), w->c.begin());
  ZVL_get_objgrad_values(clone, w->grad.data());
  MultiAlgResult r{};
  r.rc = rc;
  r.objective = objective;
  r.x = w->x.data();
  r.lambda = w->lambda.data();
  r.c = w->c.data();
  r.grad = w->grad.data();
  r.absFeasError = ZVL_get_abs_feas_error(clone);
  r.feasErrorScale = clone->feasErrorScale;
  r.absOptError = ZVL_get_abs_opt_error(clone);
  r.relOptError = ZVL_get_rel_opt_error(clone);
  r.feasTol = std::min(clone->resolvedFeastol * clone->feasErrorScale, clone->resolvedFeastolAbs);
  r.seconds = clone->timers != nullptr ? clone->timers->wallTotal[kSolveTimeSlot] : 0.0;
  return r;
}

void printRow(ZV_context *parent, int slot, const MultiAlgResult &r) {
  logMessage(parent, "%8u  %8d  %14.6e %11.3e %11.3e %10.3f\n", static_cast<unsigned>(slot + 1), r.rc, r.objective,
             r.absFeasError, r.absOptError, r.seconds);
}

void stopRun(ZV_context *parent, MultiAlgRun *run) {
  requestRunStop(parent);
  run->stop.store(1, std::memory_order_release);
}

void runSlot(ZV_context *parent, int slot, MultiAlgRun *run, MultiAlgWorker *w) {
  ZV_context *clone = w->clone;
  openSlotLog(parent, slot, run, w);
  setCloneOptions(parent, slot, clone);
  if (parent->options.outlev > 1 && run->slotLogs.load() != 0 && w->output.log != nullptr) {
    logMessage(clone, "\n");
    logMessage(clone, "Solving with algorithm %d <multi algorithms>.\n\n", slot + 1);
  }
  if (w->slotsFinished > 0) copyStartData(parent, clone);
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
  int none = 0;
  run->failure.compare_exchange_strong(none, code);
  stopRun(parent, run);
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
    const MultiAlgSizes s = multiAlgSizes(parent);
    w->x.assign(static_cast<size_t>(s.n), 0.0);
    w->lambda.assign(static_cast<size_t>(s.nLambda), 0.0);
    w->c.assign(static_cast<size_t>(s.nC), 0.0);
    w->grad.assign(static_cast<size_t>(s.n), 0.0);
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

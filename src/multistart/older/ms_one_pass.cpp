// One solve of the older multistart on a thread's clone: its start point
// (generated, evaluated on the clone and offered to the filter), the clone's
// options, log and start values, the solve, the totals, the table row, the
// best-result rule, the repository, the host's process routine and the stop
// decision. Shared state is written only in the named critical sections and,
// for the filter and the repository, under the run's exclusive lock.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "eval/host_step.h"
#include "eval/run_limits.h"
#include "linalg/timers.h"
#include "multistart/ms_time_limit.h"
#include "multistart/older/ms_run_state.h"
#include "options/param_copy.h"
#include "output/file_utils.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "solve/solve_release.h"
#include "zorvan.h"

namespace {

// Carries pass i of the start loop from its index to a recorded outcome, with multiStartOnePass as
// the entry that turns exceptions into a failure code of the run. Pass 0 and passes given a
// quadratic strategy keep the point already in the thread's arrays, while the others loop in
// chooseStart until a point is accepted or the run stops. Each solve works on the thread's own
// clone, and results meet in recordSolve, which one thread executes at a time. stopLoop signals
// the end, and a solve that finishes after the stop flag is set is not recorded.
constexpr int kDebugExecution = 2;
constexpr int kNcvxAuto = -1;
constexpr int32_t kQuadraticStarts = 4;
constexpr double kUnseenThreshold = 0.2;
constexpr int kLimitHigh = -400;
constexpr int kLimitLow = -409;
constexpr int kHostFailure = -500;
constexpr const char *kDefaultLog = "zorvan_ms.log";
constexpr const char *kDefaultJson = "zorvan_ms.json";

bool loopStopped(const MsRunState *run) { return run->flags.stopped(); }

// The run sets solveState 5 once its threads have ended.
void stopLoop(ZV_context *zc, MsRunState *run) {
  // Two signals are raised: the request on zc and the flag of this run. chooseStart tests both
  // before it generates another point.
  requestRunStop(zc);
  run->flags.setStop();
}

// The QCQP start strategy of index i, 0 for a generated point.
int32_t quadraticStrategy(const ZV_context *zc, int32_t i) {
  const bool quadratic = zc->pre_isQuadratic != 0 || zc->pre_isQcqp != 0;
  if (!quadratic || zc->integerModel != 0 || zc->convexFlag == 1) return 0;
  const int32_t init = zc->options.ncvx_qcqp_init;
  // In automatic mode passes 1 to 4 try strategies 1 to 4 and pass 0 keeps the given start. An
  // explicit setting such as 3 applies to pass 0 only, and later passes then use generated points.
  if (init == kNcvxAuto && i >= 1 && i <= kQuadraticStarts) return i;
  if (init > 0 && i == 0) return init;
  return 0;
}

// The multistart's time limit as a code: 0 while time is left.
int timeLimitCode(ZV_context *zc) { return msCheckTimeLimit(zc); }

// Objective and constraint values of the thread's point, on its clone.
int evaluateStart(ZV_context *zc, MsRunState *run, MsThread *t, double *f) {
  int rc = timeLimitCode(zc);
  if (rc != 0) return rc;
  const TimeValue start = wallClockNow();
  EvalArrays a{};
  a.x = t->arrays.x.data();
  a.lambda = t->arrays.lambda.data();
  a.obj = f;
  a.c = t->arrays.c.data();
  rc = ZvEvaluateAppFC(t->clone, a, &t->log, 0);
  const float seconds = elapsedBetween(start, wallClockNow());
#pragma omp atomic
  // Threads evaluate their starts at the same time and add to one total, so the addition must be
  // atomic.
  run->startEvalTime += seconds;
  // The evaluation itself may use up the remaining time, so the limit is checked again and its
  // code takes precedence over the evaluation's.
  const int late = timeLimitCode(zc);
  return late != 0 ? late : rc;
}

// A new start point into t->x, with its solve number in deterministic mode.
void generate(ZV_context *zc, MsRunState *run, MsThread *t) {
  // An exception may not leave an OpenMP critical block, so it is captured inside and raised again
  // once the block has been left.
  std::exception_ptr failure;
  if (zc->options.ms_deterministic != 1) {
    // The local mode reads the best point, which "mssol" writes.
#pragma omp critical(mssol)
    failure = msCaptured([&] { msGenerateStartPoint(zc, run, t->random, t->failures, t->solveNumber, t->arrays.x.data()); });
  } else {
#pragma omp critical(msstartpt)
    failure = msCaptured([&] {
      // The number is taken in the same critical section that draws from the shared seed, so
      // number and point always belong together, whichever thread arrives first.
      t->solveNumber = run->nextSolveNumber++;
      msGenerateStartPoint(zc, run, &zc->msSeed, t->failures, t->solveNumber, t->arrays.x.data());
    });
  }
  if (failure) std::rethrow_exception(failure);
}

// Steps to a start point the solve may use; false when the pass ends
// without a solve.
bool chooseStart(ZV_context *zc, MsRunState *run, MsThread *t, bool *haveValues, double *f) {
  const SolverOptions &o = zc->options;
  for (;;) {
    if (loopStopped(run) || runStopRequestedOf(zc)) return false;
    generate(zc, run, t);
    const int rc = evaluateStart(zc, run, t, f);
    if (runStopRequestedOf(zc)) return false;
    bool skip = false;
    if (rc < 0) {
      // Counts failures in a row: a later successful evaluation resets it, and a point that only
      // the filter rejects does not add to it.
      t->failures += 1;
      if (o.debug == kDebugExecution)
        logMessage(zc, "--- Debug:   eval FC error, have failed %d consecutive times\n", t->failures);
      if (o.ms_initpt_cluster > 0) {
        std::shared_lock<std::shared_mutex> lock(run->filterLock);
        // The answer is not needed, as the point is skipped anyway, but the call still counts
        // towards the filter's period and can record a rejection that shrinks the radius.
        msFilterRejects(zc, run->filter.get(), t->arrays.x.data(), nullptr, DBL_MAX, &t->filterRandom);
      }
      skip = true;
    } else {
      t->failures = 0;
      if (o.ms_initpt_cluster > 0) {
        std::shared_lock<std::shared_mutex> lock(run->filterLock);
        skip = msFilterRejects(zc, run->filter.get(), t->arrays.x.data(), t->arrays.c.data(), *f, &t->filterRandom) != 0;
      }
    }
    *haveValues = rc >= 0;
    // failuresAtStop is what the end decision compares with maxFailures, so it is stored before
    // the stop is signalled.
    if (t->failures >= run->maxFailures) {
#pragma omp critical(mssol)
      run->failuresAtStop = t->failures;
      stopLoop(zc, run);
      return false;
    }
    // In deterministic mode the first point is used even if it failed or was rejected, since its
    // solve number has already been taken. haveValues tells the caller whether f and c are valid.
    if (!skip || o.ms_deterministic == 1) return true;
  }
}

void openSolveLog(ZV_context *zc, MsRunState *run, MsThread *t) {
  t->log.log = nullptr;
  if (zc->options.ms_outsub <= 0 || zc->options.outlev <= 0 || run->solveLogs.load() == 0) return;
  const char *base = zc->options.outname != nullptr ? zc->options.outname : kDefaultLog;
  char *name = nullptr;
  addFileNameSuffix(t->clone, base, t->solveNumber, &name);
  t->log.log = openOutdirFile(t->clone, name, 1, 0);
  // The exchange lets just one thread report the failure and turns logs off for later passes of
  // the run. The name is freed only afterwards because the message prints it.
  if (t->log.log == nullptr && run->solveLogs.exchange(0) == 1)
    logMessage(zc, "*** Could not open '%s' for output.\n", name);
  freeChars(&name);
}

void closeSolveLog(MsThread *t) {
  if (t->log.log == nullptr) return;
  std::fclose(t->log.log);
  t->log.log = nullptr;
}

void setCloneOptions(ZV_context *zc, MsThread *t, int32_t strategy) {
  ZV_context *clone = t->clone;
  const SolverOptions &p = zc->options;
  // The clone gets the time left under the tighter of the two limits: with limits of 100 and 60
  // and 45 elapsed, 15 remain.
  prepareCloneOptions(zc, clone, std::min(p.maxtime, p.ms_maxtime_real) - msElapsed(zc), p.ms_sub_maxtime);
  clone->options.ms_maxsolves = 0;
  if (strategy > 0) clone->options.ncvx_qcqp_init = strategy;
  if (p.out_jsoninfo == 1 && p.ms_outsub > 0) {
    char *name = nullptr;
    addFileNameSuffix(clone, p.out_jsonname != nullptr ? p.out_jsonname : kDefaultJson, t->solveNumber, &name);
    ZV_set_char_param(clone, ZV_PARAM_OUT_JSONNAME, name);
    freeChars(&name);
  }
}

// Start values of the clone; a failing setter's code, else 0.
int setStartValues(ZV_context *zc, MsThread *t) {
  ZV_context *clone = t->clone;
  int rc = ZV_set_var_primal_init_values_all(clone, t->arrays.x.data());
  if (rc >= 0 && zc->dualInitMissing == 0) {
    if (zc->app_m > 0) rc = ZV_set_con_dual_init_values_all(clone, zc->app_l);
    // app_l holds the app_m constraint multipliers first and the variable multipliers after them,
    // hence the offset.
    if (rc >= 0) rc = ZV_set_var_dual_init_values_all(clone, zc->app_l + zc->app_m);
  }
  if (rc < 0) return rc;
  // Solve 1 takes over the parent's record of which start values were given. Later solves mark
  // their duals as missing, even where the parent's multipliers were copied above.
  if (t->solveNumber == 1) {
    clone->primalInitMissing = zc->primalInitMissing;
    clone->dualInitMissing = zc->dualInitMissing;
    if (zc->app_xInitGiven != nullptr && clone->app_xInitGiven != nullptr)
      std::copy(zc->app_xInitGiven, zc->app_xInitGiven + zc->app_n, clone->app_xInitGiven);
  } else {
    clone->dualInitMissing = 1;
  }
  return 0;
}

SubSolveResult solveOnClone(ZV_context *zc, MsRunState *run, MsThread *t, bool haveValues, double f) {
  ZV_context *clone = t->clone;
  int32_t slot = -1;
  bool retrain = false;
  MsFilter *flt = run->filter.get();
  if (zc->options.ms_initpt_cluster > 0 || zc->options.ms_terminate == kMsTerminateRule) {
    // The start is recorded before the solve, so other threads can already compare candidates with
    // it while the solve runs. The lock ends with this block and is not held during the solve.
    std::unique_lock<std::shared_mutex> lock(run->filterLock);
    slot = msRecordStartPoint(zc, flt, t->arrays.x.data(), haveValues ? t->arrays.c.data() : nullptr,
                              haveValues ? f : DBL_MAX);
    // Decided under the lock, where startsRecorded still reflects this thread's own record. With
    // an interval of 10 the threads recording starts 10, 20 and so on retrain, each after its own
    // solve.
    retrain = slot >= 0 && flt->startsRecorded % flt->retrainInterval == 0;
  }
  double objective = 0.0;
  const int rc = solveClone(clone, &t->log, &t->arrays, &objective);
  const SubSolveResult out = readCloneResult(clone, rc, objective, &t->arrays);
#pragma omp critical(mscount)
  addCloneCounts(clone, &run->totals);
  // Uses the slot reserved before the solve, not the newest one, as other threads may have
  // recorded starts in the meantime.
  if (slot >= 0) {
    std::unique_lock<std::shared_mutex> lock(run->filterLock);
    msRecordLocalSolution(zc, flt, slot, out.objective, out.absFeasError);
  }
  // The thread whose recording reached the interval retrains, excluding all
  // filter use meanwhile; no thread waits on another.
  if (retrain && (zc->options.ms_initpt_cluster == 2 || zc->options.ms_initpt_cluster == 3)) {
    std::unique_lock<std::shared_mutex> lock(run->filterLock);
    msTrainClassifiers(zc, flt);
  }
  t->solvesDone += 1;
  return out;
}

// A limit code counts as feasible only while the run is not stopping.
bool feasibleStatus(int s, bool stopRequested) {
  // Codes from -409 to -400 are judged by the stop request alone and do not reach
  // feasibleSubSolveCode.
  if (s >= kLimitLow && s <= kLimitHigh) return !stopRequested;
  return feasibleSubSolveCode(s);
}

// Whether the solve becomes the best (equal objectives: the lower solve
// number, so that the best does not depend on the order solves end in).
bool replacesBest(const ZV_context *zc, const MsRunState &run, bool feasible, const SubSolveResult &s,
                  int32_t number) {
  // recordSolve raises completedSolves before asking, so 1 means that this is the first recorded
  // solve. It becomes the best even if infeasible, which gives the later comparisons something to
  // compare with.
  if (run.completedSolves == 1) return true;
  const double best = run.best.objective;
  // feasibleFound still describes the earlier solves here, because recordSolve updates it after
  // this test. Once a feasible result is known, an infeasible one can no longer replace it,
  // however good its objective.
  if (run.feasibleFound != 0) {
    if (!feasible) return false;
    if (s.objective == best) return number < run.bestSolveNumber;
    if (zc->objGoal == 0) return s.objective < best;
    if (zc->objGoal == 1) return s.objective > best;
    return false;
  }
  // Until something feasible is found, a feasible result wins outright and otherwise the smaller
  // violation does: 0.01 replaces 0.5.
  return feasible || s.absFeasError < run.best.absFeasError;
}

int processCallback(ZV_context *zc, MsThread *t) {
  if (zc->msProcessCallback == nullptr) return 0;
  const int rc = runHostStep(serializeHostRoutines(zc), [&] {
    return zc->msProcessCallback(t->clone, t->arrays.x.data(), t->arrays.lambda.data(), zc->msProcessUserParams);
  });
  // The host's stop code is passed on unchanged, any other negative value becomes -500, and
  // positive values count as success. A return of -7 therefore ends the run with -500.
  if (rc == kMsStoppedByHost) {
    logMessage(zc, "\nEXIT: User routine for ms_process_callback returned %d.\n", rc);
    return kMsStoppedByHost;
  }
  if (rc < 0) {
    logMessage(zc, "\nERROR: User routine for ms_process_callback returned %d.\n", rc);
    logMessage(zc, "       User's operation apparently failed.\n");
    return kHostFailure;
  }
  return 0;
}

bool stopAfter(ZV_context *zc, const MsRunState &run, int callback) {
  const int32_t terminate = zc->options.ms_terminate;
  if (zc->oldMultistartFlag == kMsEndAfterTwoSolves && run.completedSolves >= kMsTwoSolves) return true;
  // Runs after the solve has been counted, so ms_terminate "any" stops at the first recorded
  // solve. A negative callback code stops the run under each setting.
  return (terminate == kMsTerminateOptimal && run.optimalFound != 0) ||
         (terminate == kMsTerminateFeasible && run.feasibleFound != 0) || terminate == kMsTerminateAny ||
         run.completedSolves >= run.solves || msTimeReached(zc) || callback < 0 ||
         (terminate == kMsTerminateRule && run.ruleFired != 0);
}

// The recording of a solve under "mssol".
void recordSolve(ZV_context *zc, MsRunState *run, MsThread *t, const SubSolveResult &s) {
  // Another thread may have ended the run while this one waited for the critical section; its
  // result must then stay as decided.
  if (loopStopped(run)) return;
  run->completedSolves += 1;
  const bool feasible = feasibleStatus(s.rc, runStopRequestedOf(zc));
  if (feasible) {
    run->feasibleSolves += 1;
    const MsPoint p{s.x,          s.lambda,       s.rc,           run->completedSolves, s.objective,
                    s.absFeasError, s.relFeasError, s.absOptError, s.relOptError};
    // filterLock is taken here while "mssol" is held. Code that holds filterLock must not enter
    // "mssol", or two threads could wait for each other.
    std::unique_lock<std::shared_mutex> lock(run->filterLock);
    msRepositoryStore(run->repository.get(), zc, p);
  }
  const bool replace = replacesBest(zc, *run, feasible, s, t->solveNumber);
  if (zc->options.debug == kDebugExecution) {
    logMessage(zc, replace ? "--- Debug:   multistart making this the new best solution\n"
                           : "--- Debug:   multistart ignoring solution because it's no better\n");
  }
  if (replace) {
    keepResult(s, &run->best);
    run->bestStatus = s.rc;
    run->bestSolveNumber = t->solveNumber;
  }
  if (feasible) {
    run->feasibleFound = 1;
    // Stored atomically because the flag is also read outside "mssol"; the end decision loads it
    // to choose between two time limit codes.
    __atomic_store_n(&zc->msFeasibleFound, 1, __ATOMIC_RELEASE);
  }
  if (s.rc == 0) run->optimalFound = 1;
  const int callback = processCallback(zc, t);
  // Once fired, the rule stays fired and is not evaluated again.
  if (zc->options.ms_terminate == kMsTerminateRule && run->ruleFired == 0) {
    std::shared_lock<std::shared_mutex> lock(run->filterLock);
    run->ruleFired = msUnseenSolutionRule(zc, run->filter.get(), run->completedSolves, kUnseenThreshold);
  }
  if (stopAfter(zc, *run, callback)) {
    // Without a host failure callback is 0, so an ordinary stop leaves returnCode at 0 and the end
    // decision takes its code from the best result.
    zc->returnCode = callback;
    stopLoop(zc, run);
  }
}

void printRowText(ZV_context *zc, const MsThread *t, const SubSolveResult &s) {
  if (zc->integerModel != 0) {
    logMessage(zc, "%8u  %8u  %6d  %14.6e %11.3e %10.3f\n", static_cast<unsigned>(t->solveNumber),
               static_cast<unsigned>(t->thread), s.rc, s.objective, s.absFeasError, s.seconds);
  } else {
    logMessage(zc, "%8u  %8u  %6d  %14.6e %11.3e %11.3e %10.3f\n", static_cast<unsigned>(t->solveNumber),
               static_cast<unsigned>(t->thread), s.rc, s.objective, s.absFeasError, s.absOptError, s.seconds);
  }
}

void runPass(ZV_context *zc, MsRunState *run, MsThread *t, int32_t i) {
  // Outside deterministic mode the number follows from the pass index. In deterministic mode only
  // pass 0 is numbered here, and generated points get their number in generate.
  if (zc->options.ms_deterministic != 1 || i == 0) t->solveNumber = i + 1;
  const int32_t strategy = quadraticStrategy(zc, i);
  bool haveValues = false;
  double f = DBL_MAX;
  if (loopStopped(run)) return;
  // A false answer means the run is stopping, so the pass ends before a log is opened or a solve
  // is counted as started.
  if (i != 0 && strategy == 0 && !chooseStart(zc, run, t, &haveValues, &f)) return;
  openSolveLog(zc, run, t);
  setCloneOptions(zc, t, strategy);
#pragma omp atomic
  run->startedSolves += 1;
  if (zc->options.outlev > 1 && zc->options.ms_outsub > 0 && t->log.log != nullptr) {
    logMessage(t->clone, "\n");
    logMessage(t->clone, "Solving from new start point (number %d of %d) <multistart>.\n\n", t->solveNumber,
               run->solves);
  }
  const int set = setStartValues(zc, t);
  // A failing setter ends the whole run, not just this pass: the code is kept in returnCode and
  // stickyError is set before the stop is signalled.
  if (set < 0) {
#pragma omp critical(mssol)
    {
      zc->stickyError = 1;
      zc->returnCode = set;
    }
    stopLoop(zc, run);
    return;
  }
  const SubSolveResult s = solveOnClone(zc, run, t, haveValues, f);
  if (t->clone->stickyError != 0) {
#pragma omp critical(mssol)
    zc->returnCode = s.rc;
    stopLoop(zc, run);
  }
  if (!runStopRequestedOf(zc)) {
    // A row that cannot be written is left out.
#pragma omp critical(msprint)
    msCaptured([&] { printRowText(zc, t, s); });
  }
  std::exception_ptr failure;
#pragma omp critical(mssol)
  // Captured for the same reason as in generate: the exception must be out of the critical section
  // before it travels on to multiStartOnePass.
  failure = msCaptured([&] { recordSolve(zc, run, t, s); });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void multiStartOnePass(ZV_context *zc, MsRunState *run, MsThread *t, int32_t i) {
  // An exception must not leave a thread's share of a parallel loop, so each kind is turned into a
  // code through msFail.
  try {
    runPass(zc, run, t, i);
  } catch (const ZvFatalError &e) {
    msFail(zc, run, e.code);
  } catch (const std::bad_alloc &) {
    msFail(zc, run, kMsOutOfMemory);
  } catch (...) {
    msFail(zc, run, kMsInternalError);
  }
  // A separate try, so that the log is closed and the clone's work memory released even after a
  // failed pass, and an error during this cleanup is reported too.
  try {
    closeSolveLog(t);
    freeSolveWork(t->clone);
  } catch (...) {
    msFail(zc, run, kMsInternalError);
  }
}

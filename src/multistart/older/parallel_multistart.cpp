// The run of the older multistart: the number of solves, the run state with
// its repository and filter, the plan printed, the host's first start point,
// then the solves on one thread or in one parallel region (a clone per
// thread, solve indices handed out one at a time), and the final decision.
// Ends with the best result installed in the context (solveState 5), -600
// when a clone cannot be made, or the fatal code a worker recorded, raised
// again after the region.
#include <omp.h>

#include <algorithm>
#include <vector>

#include "context/clone.h"
#include "context/fatal_error.h"
#include "eval/host_step.h"
#include "eval/run_limits.h"
#include "multistart/older/ms_run_state.h"
#include "output/message.h"

namespace {

constexpr int kDebugExecution = 2;
constexpr int32_t kSubproblemSolves = 8;
constexpr int32_t kSolvesPerVariable = 10;
constexpr int32_t kMostAutomaticSolves = 100;
constexpr int32_t kAutomaticBelow = 99;
constexpr int32_t kMipMethodMisqp = 3;

bool isSubproblemClone(const ZV_context *zc) {
  return zc->cloneKind == CLONE_NODE_SUBPROBLEM || zc->cloneKind == CLONE_NODE_SUBPROBLEM_B ||
         zc->cloneKind == CLONE_NODE_SUBPROBLEM_C;
}

int32_t numberOfSolves(const ZV_context *zc) {
  if (zc->options.ms_maxsolves > 0) return zc->options.ms_maxsolves;
  if (isSubproblemClone(zc)) return kSubproblemSolves;
  const int64_t tenN = int64_t{kSolvesPerVariable} * zc->app_n;
  return tenN < kAutomaticBelow ? static_cast<int32_t>(tenN) : kMostAutomaticSolves;
}

void printPlan(ZV_context *zc, int32_t solves) {
  const SolverOptions &o = zc->options;
  int32_t within = 0;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    const double lo = zc->app_xLoBnds[j];
    const double up = zc->app_xUpBnds[j];
    if (lo > -o.bndrange && up < o.bndrange && up - lo <= o.ms_startptrange) ++within;
  }
  logMessage(zc, "\nMultistart will generate %d start points as follows:\n", solves);
  logMessage(zc, "  %5d variables will vary within their upper and lower bounds\n", within);
  logMessage(zc, "  %5d variables will vary over a range of %g\n", zc->app_n - within,
             std::min(o.ms_maxbndrange, o.ms_startptrange));
}

// The host's start-point routine on the context's start point (index 1).
void adjustInitialPoint(ZV_context *zc, MsRunState *run) {
  if (zc->msInitptCallback == nullptr) return;
  std::vector<double> x(zc->app_x, zc->app_x + zc->app_n);
  std::vector<double> lambda(zc->app_l, zc->app_l + zc->app_n + zc->app_m);
  const int rc = zc->msInitptCallback(zc, 1, x.data(), lambda.data(), zc->msInitptUserParams);
  if (rc >= 0) run->initialPoint = x;
}

void printHeader(ZV_context *zc, int threads) {
  if (threads <= 1) {
    logMessage(zc, "\nZorvan multistart will run with 1 thread.\n\n");
  } else {
    logMessage(zc, "\nZorvan parallel multistart will run with %i threads.\n\n", threads);
  }
  if (zc->integerModel != 0) {
    logMessage(zc, " Solve #  ThreadID  Status     Objective     FeasError   Real Time \n");
    logMessage(zc, "--------  --------  ------  --------------  ----------  ----------\n");
  } else {
    logMessage(zc, " Solve #  ThreadID  Status     Objective     FeasError   OptError   Real Time \n");
    logMessage(zc, "--------  --------  ------  --------------  ----------  ---------- ----------\n");
  }
}

// The thread's generator states, log, clone and work arrays; false when the
// clone cannot be made. Never throws.
bool makeThread(ZV_context *zc, int32_t thread, int threads, MsThread *t) {
  t->thread = thread;
  t->ownRandom = zc->msSeed + thread;
  t->random = threads == 1 || zc->options.ms_deterministic == 1 ? &zc->msSeed : &t->ownRandom;
  t->filterRandom = zc->msSeed + thread;
  t->log = SubSolveLog{zc, nullptr};
  try {
    // The log record is the clone's user pointer too: the final report finds
    // the run's owner through it.
    t->clone = cloneSolverInstance(zc, msSubSolveOutput, &t->log, &t->log, CLONE_OLD_MULTISTART);
    if (t->clone == nullptr) return false;
    const int integrality = zc->integerModel != 0 && zc->options.mip_method == kMipMethodMisqp ? 1 : 0;
    copyModelAndParams(zc, t->clone, integrality, 0, 0);
    const SubSolveSizes s = subSolveSizes(zc);
    sizeSubSolveArrays(zc, &t->arrays);
    std::copy(zc->app_x, zc->app_x + s.n, t->arrays.x.begin());
    t->arrays.lambda.resize(static_cast<size_t>(s.n) + std::max(zc->app_m, s.nC), 0.0);
  } catch (...) {
    return false;
  }
  return true;
}

void releaseThread(MsThread *t) {
  if (t->log.log != nullptr) std::fclose(t->log.log);
  t->log.log = nullptr;
  if (t->clone != nullptr) ZV_free(&t->clone);
  t->clone = nullptr;
}

}  // namespace

void msSerialLoop(ZV_context *zc, MsRunState *run) {
  printHeader(zc, 1);
  MsThread t;
  if (!makeThread(zc, 0, 1, &t)) {
    releaseThread(&t);
    msFail(zc, run, kMsInternalError);
    return;
  }
  for (int32_t i = 0; i < run->solves; ++i) multiStartOnePass(zc, run, &t, i);
  releaseThread(&t);
}

void multiStartParLoop(ZV_context *zc, MsRunState *run) {
  const int threads = omp_get_num_threads();
  if (omp_get_thread_num() == 0) {
    try {
      printHeader(zc, threads);
    } catch (...) {
      msFail(zc, run, kMsInternalError);
    }
  }
#pragma omp barrier
  MsThread t;
  if (!makeThread(zc, omp_get_thread_num(), threads, &t)) msFail(zc, run, kMsInternalError);
  // Every clone exists (or the run has failed) before a solve starts.
#pragma omp barrier
#pragma omp for schedule(dynamic, 1)
  for (int32_t i = 0; i < run->solves; ++i) {
    if (t.clone != nullptr) multiStartOnePass(zc, run, &t, i);
  }
  releaseThread(&t);
}

int parallelMultiStart(ZV_context *zc) {
  SolverOptions &o = zc->options;
  if (o.debug == kDebugExecution) logMessage(zc, "--- Debug: MS, entered parallelMultiStart\n");
  zc->runStopRequested = 0;
  zc->msFeasibleFound = 0;
  const int32_t solves = numberOfSolves(zc);
  o.ms_maxsolves = solves;
  if (o.ms_initpt_cluster > 0 && o.ms_num_to_save == 0) o.ms_num_to_save = solves;
  std::unique_ptr<MsRunState> run = msInitRunState(zc);
  if (o.outlev > 1) printPlan(zc, solves);
  adjustInitialPoint(zc, run.get());
  if (msFinish(zc, run.get()) == 0) {
    const int threads = std::max(o.ms_numthreads > 0 ? o.ms_numthreads : zc->threadsInUse, 1);
    if (threads == 1) {
      msSerialLoop(zc, run.get());
    } else {
#pragma omp parallel num_threads(threads)
      multiStartParLoop(zc, run.get());
    }
    if (run->solveLogs.load() == 0) o.ms_outsub = 0;
    const int failure = run->flags.failure.load();
    if (failure == kMsInternalError) {
      zc->returnCode = kMsInternalError;
    } else if (failure != 0) {
      zc->solveState = SOLVE_STATE_DONE;
      throw ZvFatalError{failure};
    } else {
      msFinish(zc, run.get());
    }
  }
  msFreeRunState(&run);
  zc->solveState = SOLVE_STATE_DONE;
  return zc->returnCode;
}

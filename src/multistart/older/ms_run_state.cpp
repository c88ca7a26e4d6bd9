// The run state of the older multistart, the clones' output routine and
// the failure record of a worker.
#include "multistart/older/ms_run_state.h"

#include <algorithm>

#include "eval/run_limits.h"

namespace {

// Prepares what the solves of a run share, passes clone output to a log file and turns a worker's
// failure into a stop of the run. The number of solves is set first because the failure limit and
// the filter use it, and the repository is built before the filter, which receives a raw pointer
// to it.
constexpr int32_t kFewestFailures = 3;
constexpr double kFailureShare = 0.2;  // of the solves
constexpr int32_t kWriteFile = 1;

}  // namespace

std::unique_ptr<MsRunState> msInitRunState(ZV_context *zc) {
  auto run = std::make_unique<MsRunState>();
  const SolverOptions &o = zc->options;
  run->solves = o.ms_maxsolves;
  const int32_t n = zc->app_n;
  run->initialPoint.assign(zc->app_x, zc->app_x + n);
  initKeptResult(zc, &run->best);
  // The share is truncated, with 3 as the floor: 10 solves give 2, raised to 3, while 48 give 9.
  run->maxFailures = std::max(kFewestFailures, static_cast<int32_t>(kFailureShare * run->solves));
  const SubSolveSizes sizes = subSolveSizes(zc);
  run->repository = msRepositoryCreate(zc, o.ms_num_to_save, kWriteFile, zc->objGoal, n, sizes.nC, o.ms_savetol);
  run->filter = msFilterCreate(zc, run->repository.get(), run->solves);
  run->solveLogs.store(o.ms_outsub > 0 ? 1 : 0);
  return run;
}

void msFreeRunState(std::unique_ptr<MsRunState> *run) { run->reset(); }

int msSubSolveOutput(const char *text, void *sink) {
  const auto *log = static_cast<const SubSolveLog *>(sink);
  const SolverOptions &p = log->parent->options;
  // Dropped text also returns 0, the same result as written text.
  if (log->log == nullptr || p.ms_outsub == 0 || p.outlev == 0) return 0;
  std::fputs(text, log->log);
  std::fflush(log->log);
  return 0;
}

void msFail(ZV_context *zc, MsRunState *run, int code) {
  requestRunStop(zc);
  run->flags.fail(code);
}

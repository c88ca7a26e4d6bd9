// The end decision of the older multistart and the installation of its
// result. Outcomes: 1 (over: the reason printed at outlev 2 and above, the
// best result installed with the run's code) or 0 (the run goes on).
#include "context/model_instance.h"
#include "eval/run_limits.h"
#include "multistart/ms_time_limit.h"
#include "multistart/older/ms_run_state.h"
#include "output/message.h"

namespace {

constexpr int kMessageOutlev = 2;

struct Ending {
  bool over;
  const char *message;  // NULL: none
  int code;
};

Ending ending(ZV_context *zc, const MsRunState &run) {
  const int best = run.bestStatus;
  const int32_t terminate = zc->options.ms_terminate;
  const int32_t completed = run.completedSolves;
  if (zc->oldMultistartFlag == kMsEndAfterTwoSolves && completed >= kMsTwoSolves) return {true, nullptr, best};
  if (run.failuresAtStop >= run.maxFailures)
    return {true, "Multistart stopping, too many evaluation errors.\n", best};
  if (terminate == kMsTerminateAny && completed > 0)
    return {true, "Multistart stopping after first completed solve.\n", best};
  if (terminate == kMsTerminateOptimal && run.optimalFound != 0)
    return {true, "Multistart stopping, found local optimal solution.\n", best};
  if (terminate == kMsTerminateFeasible && run.feasibleFound != 0)
    return {true, "Multistart stopping, found feasible solution estimate.\n", best};
  if (completed >= run.solves) return {true, "Multistart stopping, reached ms_maxsolves limit.\n", best};
  if (terminate == kMsTerminateRule && run.ruleFired != 0)
    return {true, "Multistart stopping, estimated low probability of finding unobserved solution.\n", best};
  if (msTimeReached(zc)) {
    const int code = best == 0 ? 0 : (__atomic_load_n(&zc->msFeasibleFound, __ATOMIC_ACQUIRE) != 0 ? -401 : -411);
    return {true, "Multistart stopping, reached time limit.\n", code};
  }
  if (zc->returnCode == kMsStoppedByHost) return {true, "Multistart stopping, user callback termination.\n", kMsStoppedByHost};
  // A host routine that failed (-500) ends the run with its code.
  if (zc->returnCode < 0) return {true, nullptr, zc->returnCode};
  return {false, nullptr, 0};
}

bool hasEvalCallbacks(const ZV_context *zc) { return zc->model != nullptr && zc->model->nCallbacks > 0; }

}  // namespace

int msFinish(ZV_context *zc, MsRunState *run) {
  const Ending e = ending(zc, *run);
  if (!e.over) return 0;
  if (e.message != nullptr && zc->options.outlev >= kMessageOutlev) logMessage(zc, "%s", e.message);
  run->bestStatus = e.code;
  zc->returnCode = e.code;
  if (run->completedSolves == 0) {
    keepStartPoint(zc);
    return 1;
  }
  installKeptPoint(zc, run->best);
  // One start-point evaluation per started solve.
  if (hasEvalCallbacks(zc)) run->totals.fcEvals += run->startedSolves;
  run->totals.evalTime += run->startEvalTime;
  installTotals(zc, run->totals);
  return 1;
}

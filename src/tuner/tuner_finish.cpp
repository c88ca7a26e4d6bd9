// The end of a tuner run: the stop rules in their order (tuner_terminate 3,
// 1, 2, every solve done, the time limit, where a best solve that is not
// optimal gets -401 or -411) and the installation of the best solve, its
// MIP results and the counts summed over all solves in the parent.
#include "options/tuner_file.h"
#include "output/message.h"
#include "tuner/tuner_best_solve.h"
#include "tuner/tuner_reports.h"

namespace {

constexpr int kTerminateOptimal = 1, kTerminateFeasible = 2, kTerminateAny = 3;
constexpr int kTimeLimitFeasible = -401;
constexpr int kTimeLimitInfeasible = -411;
constexpr const char *kTimeLimitReason = "Tuner stopping, reached time limit.\n";

void installBest(ZV_context *parent, const TunerBestSolve &best) {
  parent->returnCode = best.status;
  if (best.completedSolves == 0) {
    keepStartPoint(parent);
  } else {
    installKeptPoint(parent, best.kept);
  }
  if (best.solvesRun > 0) installTotals(parent, best.totals);
  if (!tunerIntegerModel(parent) || best.completedSolves == 0) return;
  parent->mipRelaxBound = best.relaxationBound;
  parent->mipAbsGap = best.absGap;
  parent->mipRelGap = best.relGap;
  parent->mipNumNodes = best.nodeCount;
  parent->mipNumSolves = best.subSolveCount;
}

}  // namespace

const char *tunerStopReason(const ZV_context *parent, const TunerBestSolve &best) {
  const int terminate = parent->options.tuner_terminate;
  if (terminate == kTerminateAny && best.completedSolves > 0) return "Tuner stopping after first completed solve.\n";
  if (terminate == kTerminateOptimal && best.optimalFound != 0) {
    return "Tuner stopping, found local optimal solution.\n";
  }
  if (terminate == kTerminateFeasible && best.feasibleFound != 0) {
    return "Tuner stopping, found feasible solution estimate.\n";
  }
  const bool reached = tunerTimeReached(parent);
  if (best.completedSolves >= best.combinationCount || (best.state == kTunerWorkersDone && !reached)) {
    return "Tuner stopping, all solves have completed.\n";
  }
  return reached ? kTimeLimitReason : nullptr;
}

int tunerFinish(ZV_context *parent, TunerBestSolve *best) {
  const char *reason = tunerStopReason(parent, *best);
  if (reason == nullptr) return 0;
  if (reason == kTimeLimitReason && best->status != 0) {
    best->status = tunerFeasibleFound(parent->tunerOptionSets) ? kTimeLimitFeasible : kTimeLimitInfeasible;
  }
  if (parent->options.outlev > 1) logMessage(parent, "%s", reason);
  installBest(parent, *best);
  tunerPrintFinalReport(parent, *best);
  return 1;
}

#include "presolve/presolve_driver.h"

#include <algorithm>

#include "context/alloc.h"
#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/classify.h"
#include "presolve/presolve_release.h"
#include "presolve/presolved_arrays.h"
#include "presolve/presolved_setup.h"

namespace {

constexpr int32_t kDebugExecution = 2;

// Without reductions nothing an earlier presolve deduced may stay: its data
// (operation stack, records, error record), the presolved linear terms and
// the deduced bounds describe another presolved problem.
void dropEarlierPresolve(ZV_context *zc) {
  freePresolveData(zc, zc->presolveData);
  zc->presolveData = nullptr;
  freePresolveLinearTerms(&zc->presolveLinearTerms);
  for (double **p : {&zc->app_xLoPresolve, &zc->app_xUpPresolve, &zc->app_cLoPresolve, &zc->app_cUpPresolve}) {
    freeDoubles(p);
  }
}

int closePresolve(ZV_context *zc) {
  buildPresolvedHessianStructure(zc);
  if (zc->leastSquares != 0) buildPresolvedResidualJacobian(zc);
  presolved::fresh(zc, &zc->pre_xBoundKind, zc->pre_n);
  presolved::fresh(zc, &zc->conType, zc->pre_m);
  classifyPresolvedProblem(zc);
  if (zc->options.scale != 0) presolved::fresh(zc, &zc->scaleFactors, static_cast<int64_t>(zc->pre_m) + 1);
  zc->presolveStale = 0;
  zc->presolveDone = 1;
  const float seconds = timerAccumulate(zc->timers, TIMER_SLOT_PRESOLVE);
  if (zc->options.presolve_dbg >= 1) logMessage(zc, "Presolve time: %f seconds\n", static_cast<double>(seconds));
  return 1;
}

}  // namespace

void removeFreeConstraints(ZV_context *zc) {
  if (zc->app_cBoundKind == nullptr) return;
  int32_t removed = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cBoundKind[i] != 0) continue;
    if (zc->options.presolve_dbg >= 2) {
      const char *name = zc->app_cNames != nullptr ? zc->app_cNames[i] : nullptr;
      if (name != nullptr) {
        logMessage(zc, "  -> Removing free constraint %.15s\n", name);
      } else {
        logMessage(zc, "  -> Removing free constraint c%d\n", i);
      }
    }
    zc->app_cPresolveRemoved[i] = 1;
    --zc->pre_m;
    ++removed;
  }
  if (removed > 0 && zc->options.presolve_dbg >= 1) logMessage(zc, "Removed %d free constraints.\n", removed);
}

int presolveAnalyze(ZV_context *zc) {
  if (zc->options.debug == kDebugExecution && zc->options.presolve_dbg >= 2) {
    logMessage(zc, "--- Debug: entered presolveAnalyze\n");
  }
  const int32_t addedCons = std::max(0, zc->app_m - zc->lastSolveM);
  const int32_t addedVars = std::max(0, zc->app_n - zc->lastSolveN);
  if (zc->presolveDone == 1 && zc->presolveStale == 0) return 1;
  timerStart(zc->timers, TIMER_SLOT_PRESOLVE);
  initPresolvedProblem(zc, addedCons, addedVars);
  removeFreeConstraints(zc);
  dropEarlierPresolve(zc);
  setPresolvedStructure(zc, zc->app_cLoBnds, zc->app_cUpBnds);
  return closePresolve(zc);
}

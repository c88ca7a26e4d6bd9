// Dual fixing: a linear variable that no live row keeps from moving in the
// direction its objective favours is fixed at the bound in that direction.
// Outcomes: 0, or -300/-301 when that bound is infinite and the objective
// improves without limit along the variable.
#include <algorithm>
#include <cmath>

#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_activity.h"
#include "solve/var_predicates.h"

namespace {

constexpr int kTimerSlotDualFix = 62;

struct Locks {
  int32_t down = 0, up = 0;
  bool both() const { return down > 0 && up > 0; }
};

// The objective's lock (s: the coefficient in the minimising sense), then
// one per finite side of a live row that the variable's move would push
// against, stopping once both directions are locked.
Locks countLocks(const ZV_context *zc, const PresolveData *pd, int32_t j, double s) {
  const double range = zc->options.bndrange;
  Locks locks;
  locks.down = s < 0 ? 1 : 0;
  locks.up = s > 0 ? 1 : 0;
  const CompressedMatrix *c = pd->colMatrix;
  for (int64_t p = c->lines[j].start; p < c->lines[j].end && !locks.both(); ++p) {
    const int32_t i = c->minor[p];
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    const double a = c->values[p];
    const bool upperFinite = zc->app_cUpPresolve[i] < range, lowerFinite = zc->app_cLoPresolve[i] > -range;
    if (a < 0) {
      locks.down += upperFinite ? 1 : 0;
      locks.up += lowerFinite ? 1 : 0;
    } else if (a > 0) {
      locks.down += lowerFinite ? 1 : 0;
      locks.up += upperFinite ? 1 : 0;
    }
  }
  return locks;
}

}  // namespace

int dualFixVariables(ZV_context *zc, PresolveData *pd) {
  const bool verbose = zc->options.presolve_dbg >= 2;
  timerStart(zc->timers, kTimerSlotDualFix);
  if (verbose) logMessage(zc, "Entering dualFixVariables\n");
  const double range = zc->options.bndrange;
  int rc = 0;
  for (int32_t j = 0; j < zc->app_n && rc == 0; ++j) {
    if (zc->app_xPresolveRemoved[j] != 0 || isLinearVar(zc, j) == 0 || complementarityPaired(zc, j)) continue;
    const double c = pd->objCoefs[j];
    const Locks locks = countLocks(zc, pd, j, zc->objGoal == 0 ? c : -c);
    if (locks.both()) continue;
    const bool unboundedIfFree = c != 0.0 || std::isnan(c);
    if (locks.down == 0) {
      const double v = std::max(zc->app_xLoTight[j], zc->app_xLoPresolve[j]);
      if (v > -range) {
        if (verbose) logMessage(zc, "  -> Dual fixing %s to lower bound %g\n", varLabel(zc, j).text, v);
        fixVariableBounds(zc, pd, j, v);
        ++pd->dualFixedVars;
      } else if (unboundedIfFree) {
        rc = reportUnboundedVar(zc, pd, j);
      }
      continue;
    }
    const double v = std::min(zc->app_xUpTight[j], zc->app_xUpPresolve[j]);
    if (v < range) {
      if (verbose) logMessage(zc, "  -> Dual fixing %s to upper bound %g\n", varLabel(zc, j).text, v);
      zc->app_xLoPresolve[j] = zc->app_xUpPresolve[j] = zc->app_xLoTight[j] = zc->app_xUpTight[j] = v;
      // Its rows are not queued again, but their cached activities are stale.
      staleColumnActivities(zc, pd, j, true);
      staleColumnActivities(zc, pd, j, false);
      ++pd->dualFixedVars;
    } else if (unboundedIfFree) {
      rc = reportUnboundedVar(zc, pd, j);
    }
  }
  timerAccumulate(zc->timers, kTimerSlotDualFix);
  return rc;
}

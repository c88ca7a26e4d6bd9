// The working bounds of a presolve: set up from the model, a warm start's
// node bounds taken in, the tight bounds merged, and the unboundedness test
// of a model without constraints.
#include <algorithm>

#include "context/alloc.h"
#include "output/message.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_driver.h"
#include "presolve/problem/presolved_arrays.h"
#include "solve/var_predicates.h"

namespace {

// lo and up of the constraints from `first` on: the sides minus the
// constraint constants (infinite sides stay infinite).
void fillConstraintSides(ZV_context *zc, int32_t first) {
  const double range = zc->options.bndrange;
  for (int32_t i = first; i < zc->app_m; ++i) {
    const double c = zc->app_cConstants != nullptr ? zc->app_cConstants[i] : 0.0;
    const double lo = zc->app_cLoBnds[i], up = zc->app_cUpBnds[i];
    zc->app_cLoPresolve[i] = lo > -range ? lo - c : lo;
    zc->app_cUpPresolve[i] = up < range ? up - c : up;
  }
}

bool unboundedDirection(const ZV_context *zc, int32_t j, double c) {
  const double range = zc->options.bndrange;
  const bool freeBelow = zc->app_xLoPresolve[j] <= -range, freeAbove = zc->app_xUpPresolve[j] >= range;
  if (zc->objGoal == 0) return (c > 0 && freeBelow) || (c < 0 && freeAbove);
  if (zc->objGoal == 1) return (c > 0 && freeAbove) || (c < 0 && freeBelow);
  return false;
}

}  // namespace

void initPresolveBounds(ZV_context *zc) {
  const int32_t n = zc->app_n, m = zc->app_m;
  const bool warm = zc->presolveWarmStart != 0 && zc->app_xLoPresolve != nullptr && zc->app_xUpPresolve != nullptr &&
                    zc->app_cLoPresolve != nullptr && zc->app_cUpPresolve != nullptr;
  if (warm) {
    // Only the constraints added since the last solve are new; a copied
    // context has no bound-use marks yet.
    if (zc->app_xLoUsed == nullptr) presolved::fresh(zc, &zc->app_xLoUsed, n);
    if (zc->app_xUpUsed == nullptr) presolved::fresh(zc, &zc->app_xUpUsed, n);
    const int32_t first = std::min(std::max(zc->lastSolveM, 0), m);
    if (first == m) return;
    presolved::regrow(zc, &zc->app_cLoPresolve, m, first);
    presolved::regrow(zc, &zc->app_cUpPresolve, m, first);
    fillConstraintSides(zc, first);
    return;
  }
  presolved::copyOf(zc, &zc->app_xLoPresolve, zc->app_xLoBnds, n, n);
  presolved::copyOf(zc, &zc->app_xUpPresolve, zc->app_xUpBnds, n, n);
  presolved::fresh(zc, &zc->app_cLoPresolve, m);
  presolved::fresh(zc, &zc->app_cUpPresolve, m);
  fillConstraintSides(zc, 0);
  presolved::fresh(zc, &zc->app_xLoUsed, n);
  presolved::fresh(zc, &zc->app_xUpUsed, n);
}

int reapplyPresolveBounds(ZV_context *zc) {
  for (int32_t j = 0; j < zc->app_n; ++j) {
    double &lo = zc->app_xLoPresolve[j], &up = zc->app_xUpPresolve[j];
    lo = std::max(zc->app_xLoBnds[j], lo);
    zc->app_xLoTight[j] = std::max(lo, zc->app_xLoTight[j]);
    up = std::min(zc->app_xUpBnds[j], up);
    zc->app_xUpTight[j] = std::min(up, zc->app_xUpTight[j]);
    if (lo > up) return reportInfeasibleVarBounds(zc, zc->presolveData, j, lo, up);
  }
  return 0;
}

void mergeTightBounds(ZV_context *zc) {
  for (int32_t j = 0; j < zc->app_n; ++j) {
    zc->app_xLoTight[j] = std::max(zc->app_xLoTight[j], zc->app_xLoPresolve[j]);
    zc->app_xUpTight[j] = std::min(zc->app_xUpTight[j], zc->app_xUpPresolve[j]);
  }
}

int checkUnbounded(ZV_context *zc, PresolveData *pd) {
  if (zc->options.presolve_dbg >= 2) logMessage(zc, "Entering checkUnbounded...\n");
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (isLinearVar(zc, j) == 0 || complementarityPaired(zc, j)) continue;
    if (unboundedDirection(zc, j, pd->objCoefs[j])) return reportUnboundedVar(zc, pd, j);
  }
  return 0;
}

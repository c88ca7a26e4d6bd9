// computeScaleFactors: the factors of the presolved problem, computed once
// per solve, and the scaling report.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "context/alloc.h"
#include "output/message.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

// About 4.4e-16. Magnitudes below it are treated as zero, and host factors below it as not given.
constexpr double kTiny = 0x1p-51;

// ZV_SCALE_USER_INTERNAL satisfies both predicates: internal factors are computed first, then host
// factors replace them where given.
bool internalScaling(int32_t scale) { return scale == ZV_SCALE_USER_INTERNAL || scale == ZV_SCALE_INTERNAL; }
bool userScaling(int32_t scale) { return scale == ZV_SCALE_USER_INTERNAL || scale == ZV_SCALE_USER_NONE; }

// Only downscaling: 100 / (largest magnitude), within [floor, 1].
double downscale(double largest, double floor) {
  // Also keeps an all-zero row or gradient from dividing by zero; it stays unscaled.
  if (largest < kTiny) return 1.0;
  // A largest entry of 50 gives 1, 5000 gives 0.02. For 1e8 the quotient is 1e-6, which the
  // constraint floor lifts to 1e-4 and the objective floor leaves alone.
  return std::max(floor, std::min(1.0, 100.0 / largest));
}

// Uses factors first as a running maximum per row, then turns each maximum into a factor in place.
// The entries must therefore be zero on entry; a start of 1 would hide smaller maxima.
void internalConstraintFactors(double *factors, int32_t m, int64_t nnzJ, const double *jac, const int32_t *jacCons) {
  for (int64_t k = 0; k < nnzJ; ++k) {
    const int32_t i = jacCons[k];
    // Entries whose row lies outside the m constraints are skipped, which also keeps the write in
    // range.
    if (i >= 0 && i < m) factors[i] = std::max(factors[i], std::fabs(jac[k]));
  }
  for (int32_t i = 0; i < m; ++i) factors[i] = downscale(factors[i], 1e-4);
}

double internalObjectiveFactor(int32_t n, const double *objGrad) {
  double largest = 0.0;
  // A null gradient skips the loop, so the objective factor becomes 1.
  for (int32_t j = 0; objGrad != nullptr && j < n; ++j) largest = std::max(largest, std::fabs(objGrad[j]));
  return downscale(largest, 1e-8);
}

bool wantsInternalVarFactors(const ZV_context *zc) {
  const int32_t scale = zc->options.scale;
  // Has to be read before internalVariableFactors allocates these same arrays. Under
  // ZV_SCALE_INTERNAL their presence does not matter.
  const bool hostFactorsAbsent = zc->pre_varScaleFactors == nullptr && zc->pre_varScaleShifts == nullptr;
  return (scale == ZV_SCALE_INTERNAL || (scale == ZV_SCALE_USER_INTERNAL && hostFactorsAbsent)) &&
         zc->options.scale_vars == ZV_SCALE_VARS_BNDS && zc->resolvedHessopt != ZV_HESSOPT_PRODUCT;
}

// Bound-based factors of the (still unscaled) presolved bounds, no shifts;
// returns the number of variables scaled.
int32_t internalVariableFactors(ZV_context *zc, int32_t n) {
  // Asks for at least one element even when n is 0.
  allocDoubles(zc, &zc->pre_varScaleFactors, static_cast<uint64_t>(std::max(n, 1)));
  allocDoubles(zc, &zc->pre_varScaleShifts, static_cast<uint64_t>(std::max(n, 1)));
  int32_t scaled = 0;
  for (int32_t j = 0; j < n; ++j) {
    const double lo = zc->pre_xLoBnds[j], up = zc->pre_xUpBnds[j];
    double d = 1.0;
    bool bySize = true;
    // Picks a magnitude only if the whole range is far from zero or wholly close to it. Bounds
    // [2000, 5000] give 2000 and [-9000, -4000] give 4000; [-10, 5000] matches no case and keeps
    // 1.
    if (lo > 1000.0) {
      d = lo;
    } else if (up < -1000.0) {
      d = -up;
    } else if (std::fabs(lo) < 0.001 && std::fabs(up) < 0.001) {
      d = std::max(std::fabs(lo), std::fabs(up));
    } else {
      bySize = false;
    }
    if (bySize) ++scaled;
    // The clamp caps large bounds at 1e6. In the near-zero case d is below 0.001, so the factor
    // there is always 0.001.
    zc->pre_varScaleFactors[j] = std::min(1e6, std::max(0.001, d));
    zc->pre_varScaleShifts[j] = 0.0;
  }
  return scaled;
}

// Application index behind each presolved row (twin rows name their
// constraint), -1 for a row without one.
void rowOwners(const ZV_context *zc, int32_t *owner) {
  // owner needs room for pre_m entries.
  std::fill(owner, owner + zc->pre_m, -1);
  for (int32_t i = 0; i < zc->app_m; ++i) {
    // Without a presolve index map, constraint i is taken to be row i.
    const int32_t r = zc->app_cPresolveIndex != nullptr ? zc->app_cPresolveIndex[i] : i;
    // Constraints with no valid presolved row own nothing.
    if (r < 0 || r >= zc->pre_m) continue;
    owner[r] = i;
    const int32_t twin = zc->pre_cCompanionRow != nullptr ? zc->pre_cCompanionRow[r] : -1;
    if (twin >= 0 && twin < zc->pre_m) owner[twin] = i;
  }
}

void printConstraintFactors(ZV_context *zc, const double *factors, int32_t m) {
  logMessage(zc, "Constraints scaling:\n");
  int32_t *owner = nullptr;
  allocInts(zc, &owner, static_cast<uint64_t>(std::max(zc->pre_m, 1)));
  rowOwners(zc, owner);
  bool any = false;
  for (int32_t r = 0; r < m; ++r) {
    if (factors[r] == 1.0) continue;
    any = true;
    // The owner map covers pre_m rows, so a row beyond that is not looked up.
    const int32_t i = r < zc->pre_m ? owner[r] : -1;
    const char *name = i >= 0 && zc->app_cNames != nullptr ? zc->app_cNames[i] : nullptr;
    if (name != nullptr) {
      logMessage(zc, "  ->%.15s: %g\n", name, factors[r]);
    } else {
      char fallback[24];
      std::snprintf(fallback, sizeof fallback, "c%d", i);
      logMessage(zc, "  ->%s: %g\n", fallback, factors[r]);
    }
  }
  freeInts(&owner);
  if (!any) logMessage(zc, "  ->No constraint scaling.\n");
}

void printScalingReport(ZV_context *zc, const double *factors, int32_t m, int32_t scaledVars) {
  const int32_t level = zc->options.presolve_dbg;
  if (level >= 2) printConstraintFactors(zc, factors, m);
  if (level >= 1) {
    // The count covers the m constraint rows; the objective factor sits behind them at factors[m]
    // and is printed on its own.
    const auto scaledCons = std::count_if(factors, factors + m, [](double s) { return !(s == 1.0); });
    logMessage(zc, "Scaling: %d scaled constraints, objective scaling: %g\n", static_cast<int>(scaledCons),
               factors[m]);
  }
  if (level >= 2 && scaledVars == 0) logMessage(zc, "  ->No variable scaling.\n");
  if (level >= 1 && scaledVars > 0) logMessage(zc, "Zorvan applying internal scaling to %d variables.\n", scaledVars);
}

}  // namespace

// factors must hold m + 1 entries, the last for the objective. Later steps override earlier ones,
// so their order sets the precedence: internal, then host, then the Gauss-Newton rule.
void computeScaleFactors(ZV_context *zc, double *factors, int32_t m, int64_t nnzJ, const double *jac,
                         const int32_t *jacCons, double objScaleFactor, int32_t n, const double *objGrad,
                         const double *userConFactors) {
  const int32_t scale = zc->options.scale;
  // Leaves factors unwritten and prints no report.
  if (scale == ZV_SCALE_NEVER) return;
  // With host factors alone, 1 is the value for rows the host left out. The internal modes need 0
  // as the start of the row maxima.
  std::fill(factors, factors + m + 1, scale == ZV_SCALE_USER_NONE ? 1.0 : 0.0);
  if (internalScaling(scale)) internalConstraintFactors(factors, m, nnzJ, jac, jacCons);
  if (userScaling(scale) && userConFactors != nullptr) {
    for (int32_t i = 0; i < m; ++i) {
      // A zero or negative host factor leaves the internal factor, or 1, in place.
      if (userConFactors[i] >= kTiny) factors[i] = userConFactors[i];
    }
  }
  if (internalScaling(scale)) factors[m] = internalObjectiveFactor(n, objGrad);
  if (userScaling(scale) && zc->objScalingSet == 1 && objScaleFactor >= kTiny) factors[m] = objScaleFactor;
  // Comes last so that neither an internal nor a host objective factor survives in Gauss-Newton
  // mode.
  if (zc->resolvedHessopt == HESSOPT_GAUSS_NEWTON) factors[m] = 1.0;
  const int32_t scaledVars = wantsInternalVarFactors(zc) ? internalVariableFactors(zc, n) : 0;
  printScalingReport(zc, factors, m, scaledVars);
}

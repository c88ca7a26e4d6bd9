// Start of a barrier subproblem (counters, step kind, penalty floor, trust
// radius) and the multiplier safeguard of accepted steps.
#include "interior/barrier_subproblem.h"

#include <algorithm>
#include <cfloat>

#include "interior/derivatives/barrier_objective.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "zorvan.h"

namespace {

// Two entry points work on the shared BarrierState. One resets its counters, step kind and radius
// when a subproblem begins; the other rewrites a multiplier vector in place. That second one
// clamps all rows to a fixed bound first, and only under the direct algorithm goes on to pair the
// inequality and bound rows with their slacks in x.
constexpr double kPenaltyFloorAltFactor = 100.0;
constexpr double kRadiusGrowth = 5.0;
constexpr double kMultiplierBound = 1e20;
constexpr double kSlackProductCap = 1e16;
constexpr double kSlackProductFloor = 3e-16;
constexpr double kMultiplierFloor = 1e-20;

// z within [floor, cap] relative to its slack s.
double safeguardSlackMultiplier(double s, double z) {
  // A capped multiplier no smaller than its slack is returned at once; a smaller one is also
  // raised to a floor. For s = 100 and z = 1e18 the cap gives 1e14; for s = 10 and z = 0 the floor
  // gives 3e-17.
  const double c = std::min(std::max(1.0, kSlackProductCap / s), z);
  if (s <= c) return c;
  return std::max(c, std::min(1.0, std::max(kMultiplierFloor, kSlackProductFloor / s)));
}

}  // namespace

void beginBarrierSubproblem(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->stepCount = bs->acceptedCount = 0;
  bs->stepKind = directAlgorithm(zc) ? BAR_STEP_KIND_DIRECT : BAR_STEP_KIND_CG;
  bs->penaltyFloorAlt = kPenaltyFloorAltFactor * norm2(zc, bs->numDual, bs->conResid);
  if (zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE || (bs->globStall != 0 && bs->globStallCount > 1)) {
    const double wider = kRadiusGrowth * bs->trustRadius;
    // An overflowing product leaves the radius as it was. Otherwise 2 becomes 10, while 0.1
    // becomes 1 because 0.5 is under the minimum.
    if (wider < DBL_MAX) bs->trustRadius = std::max(1.0, wider);
    bs->radiusFlag = 0;
  }
}

void safeguardMultipliers(ZV_context *zc, const double *x, double *lambda) {
  BarrierState *bs = zc->barrierState;
  for (int32_t i = 0; i < bs->numDual; ++i) lambda[i] = std::clamp(lambda[i], -kMultiplierBound, kMultiplierBound);
  if (!directAlgorithm(zc)) return;
  for (int32_t i = 0; i < bs->numIneqRows; ++i) {
    double &z = lambda[bs->numEqRows + i];
    z = safeguardSlackMultiplier(x[ineqSlackBegin(bs) + i], z);
  }
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    double &z = lambda[boundRowBegin(bs) + k];
    z = safeguardSlackMultiplier(x[boundSlackBegin(bs) + k], z);
  }
}

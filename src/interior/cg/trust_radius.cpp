// Trust-radius updates of the barrier method after an accepted or rejected step.
#include "interior/cg/trust_radius.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "interior/barrier_solve.h"

namespace {

constexpr double kVerySuccessful = 0.9;
constexpr double kSuccessful = 0.3;
constexpr double kVeryGrowth = 7.0;
constexpr double kGrowth = 2.0;
constexpr double kDirectGrowth = 2.0;
constexpr double kShrink = 0.5;
constexpr int32_t kPlainShrinks = 6;

// The radius never shrinks here. A target equal to the current radius counts as no growth and sets
// the flag to 1.
void growTo(double target, double *radius, int32_t *radiusFlag) {
  if (target > *radius) {
    *radius = target;
    *radiusFlag = 0;
  } else {
    *radiusFlag = 1;
  }
}

}  // namespace

void updateTrustRadiusAccepted(double rho, double *radius, int32_t *radiusFlag, int32_t directStepOk, double sNorm) {
  // Unlike growTo, this branch may also lower the radius, and it leaves radiusFlag untouched, as
  // does a ratio below kSuccessful.
  if (directStepOk != 0) {
    *radius = kDirectGrowth * sNorm;
  } else if (rho >= kVerySuccessful) {
    growTo(kVeryGrowth * sNorm, radius, radiusFlag);
  } else if (rho >= kSuccessful) {
    growTo(kGrowth * sNorm, radius, radiusFlag);
  }
  *radius = std::min(*radius, DBL_MAX);
}

void updateTrustRadiusRejected(double *radius, int32_t *radiusFlag, int32_t stepKind, int32_t rejectCount,
                               double radiusUsed, double sNorm) {
  if (stepKind == BAR_STEP_KIND_CG || stepKind == BAR_STEP_KIND_CG_ALT_NORMAL) {
    // The shorter of the two lengths is used because a step well inside the radius could stay
    // admissible if only the radius were halved.
    const double base = std::min(radiusUsed, sNorm);
    // Counts up to 6 give one halving, 7 gives 7 - 5 = 2 and 8 gives 3, so the eighth rejection
    // multiplies the base by 0.125.
    const int32_t halvings = rejectCount <= kPlainShrinks ? 1 : rejectCount - (kPlainShrinks - 1);
    *radius = std::pow(kShrink, halvings) * base;
  }
  *radiusFlag = 0;
}

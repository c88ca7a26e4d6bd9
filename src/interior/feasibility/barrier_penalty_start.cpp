// Penalty set-up of a barrier run: whether the run may switch to the
// feasibility problem, with which target the constraint penalty grows, and
// the starting weight and scale of the penalties.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "interior/barrier_init.h"
#include "interior/state/barrier_state.h"
#include "zorvan.h"

namespace {

constexpr double kSwitchTarget = 1.0;
constexpr double kPlainTarget = 1e6;
constexpr double kPlainTargetBnb = 1000.0;
constexpr int32_t kSwitchOff = 1000000;
constexpr double kWeightCap = 1e10;
constexpr double kGradientFactor = 5.0;
constexpr double kCompPenaltyStart = 10.0;
constexpr double kProxWeight = 1000.0;
constexpr double kSwitchedScale = 1e-8;

double largestGradientEntry(const ZV_context *zc) {
  double g = 0.0;
  for (int32_t j = 0; j < zc->pre_n; ++j) g = std::max(g, std::fabs(zc->pre_objGrad[j]));
  return g;
}

}  // namespace

void chooseSwitchRule(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t rule = zc->resolvedBarSwitchrule;
  if (rule == ZV_BAR_SWITCHRULE_MODERATE || rule == ZV_BAR_SWITCHRULE_AGGRESSIVE) {
    bs->switchEnabled = 1;
    bs->penaltyTarget = bs->penaltyTargetBnb = kSwitchTarget;
    const bool convex = zc->convexFlag == 1 || zc->options.convex == ZV_CONVEX_YES;
    // A convex or linearly constrained model under the direct algorithm gets level 3 whichever of
    // the two rules was chosen.
    const bool easy = (convex || zc->pre_isLinearlyConstrained != 0) && zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT;
    bs->switchLevel = easy ? 3 : rule == ZV_BAR_SWITCHRULE_MODERATE ? 2 : 1;
  } else {
    bs->switchEnabled = 0;
    bs->penaltyTarget = kPlainTarget;
    bs->penaltyTargetBnb = kPlainTargetBnb;
    bs->switchLevel = kSwitchOff;
  }
}

// Must run after chooseSwitchRule, since it reads switchEnabled and penaltyTarget.
void setPenaltyParameters(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const double initMpec = zc->options.bar_initpi_mpec;
  const bool firstRun = bs->restartKind == RESTART_FIRST_RUN;
  bs->penaltyWeight = bs->switchEnabled != 0 ? 1.0 : 10.0;
  bs->penaltyScale = 1.0;
  // A start value given by the user is taken as it is: the return skips both the gradient estimate
  // and the final maximum that could raise it.
  if (initMpec > 0.0 && firstRun) {
    bs->compPenalty = initMpec;
    return;
  }
  if (firstRun) bs->compPenalty = kCompPenaltyStart;
  const double T = bs->penaltyTarget;
  double v = bs->penaltyWeight;
  if (zc->pre_ncc > 0 || bs->penaltyActive != 0) {
    // Scales the weight to the objective: a start of 10 and a largest gradient entry of 40 give 5
    // * 40 = 200.
    v = std::min(kWeightCap, std::max(bs->penaltyWeight, kGradientFactor * largestGradientEntry(zc)));
  }
  if (bs->restartKind == RESTART_INTO_FEAS_PROBLEM && bs->switchEnabled != 0) {
    v = T;
    if (bs->switchMode != 0) {
      bs->penaltyScale = DBL_EPSILON;
      if (zc->options.bar_switchobj != ZV_BAR_SWITCHOBJ_NONE) v = kProxWeight;
    } else {
      // Here v equals T, so the test below leaves this scale alone.
      bs->penaltyScale = kSwitchedScale;
    }
  }
  if (zc->pre_ncc > 0 || v <= T) {
    bs->penaltyWeight = v;
  } else {
    // The weight stops at the target and the rest goes into the scale, which keeps their ratio: T
    // = 1 and v = 200 give weight 1 and scale 0.005. With complementarity pairs the weight may
    // pass the target instead.
    bs->penaltyWeight = T;
    bs->penaltyScale = std::max(DBL_EPSILON, T / v);
    v = T;
  }
  // On a restart compPenalty still holds the value of the run before, and the maximum keeps it
  // from falling.
  bs->compPenalty = std::max(bs->compPenalty, v);
}

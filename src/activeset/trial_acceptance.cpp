// Acceptance of the trial point: it becomes the iterate, the penalty
// counters are brought up to date and a second-order correction joins the
// step.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_loop_helpers.h"
#include "linalg/blas.h"

namespace {

constexpr double kLargePenaltyFactor = 100.0;
constexpr double kMultiplierSlack = 1e-8;

}  // namespace

void acceptTrialPoint(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n;
  std::copy(as.xTrial, as.xTrial + n, as.x);
  std::copy(as.rowValuesTrial, as.rowValuesTrial + as.rows.nRows, as.rowValues);
  as.fCurrent = as.savedObjective = as.fTrial;
  as.infeasCurrent = as.infeasTrial;
  as.xNorm = blasDnrm2(zc, n, as.x, 1);
  const double nu = zc->penaltyParam;
  int32_t largeCount = as.largePenaltyCount;
  if (nu > as.penaltyAtStart) {  // raised in this iteration
    as.penaltyRaiseFlag = 0;
    largeCount = 0;
  }
  as.penaltyRaiseCount = 0;
  const bool large = nu > kLargePenaltyFactor * (as.maxMultiplier + kMultiplierSlack) &&
                     as.penaltyDecreases < as.maxPenaltyDecreases;
  as.largePenaltyCount = large ? largeCount + 1 : 0;
  if (as.stepKind == 3) {
    for (int32_t j = 0; j < n; ++j) as.step[j] += as.socStep[j];
    as.stepNorm = blasDnrm2(zc, n, as.step, 1);
    as.stepNormInf = n > 0 ? std::fabs(as.step[blasIdamax(zc, n, as.step, 1)]) : 0.0;
  }
  as.lastStepType = as.sqpIteration != 0 ? 2 : 1;
  as.stepAccepted = 1;
  as.trialPending = 0;
  as.misqpRestartMark = 0;
  as.restarted = 0;
}

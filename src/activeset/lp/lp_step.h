// The LP step of an active-set iteration: the LP solve with penalty
// steering (raise nu by 10 while the step does not reduce the linearised
// infeasibility enough, with one feasibility LP measuring what is
// achievable), the parametric search over the LP radius, and the penalty
// update between iterations.
#pragma once

#include <cstdint>

#include "context/context.h"

// Steering outcomes (steeringOutcome).
enum SteeringOutcome : int32_t {
  STEERING_NONE = 0,
  STEERING_FIRST_FEASIBLE = 1,
  STEERING_FEASIBILITY_FEASIBLE = 2,
  STEERING_FIRST_IS_BEST = 3,
  STEERING_FEASIBILITY_INFEASIBLE = 4,
  STEERING_LIMIT = 5,
};

// 0 to go on, 1 to stop the solve (time limit: -401 or -411; a Hessian
// product failure of the parametric series).
int computeLpStep(ZV_context *zc);
// Starts the parametric series after the first LP of an iteration, from
// modelAtZero, linModelAtLp and quadModelAtLp of its step.
void updateLpTrustRadius(ZV_context *zc);
// The penalty update after a trial step; 1 when nu changed.
int updatePenaltyParameter(ZV_context *zc, int pointFeasible);

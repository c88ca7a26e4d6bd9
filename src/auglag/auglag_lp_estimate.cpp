// The LP multiplier estimate. No cloned LP context is built yet: the
// built-in answer is -1 (no clone) with lambda unchanged.
#include "auglag/auglag_lp_estimate.h"

#include <atomic>

namespace {

constexpr int kNoClone = -1;

std::atomic<LpMultiplierEstimateRoutine> installed{nullptr};

}  // namespace

int lpMultiplierEstimate(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm, int maxit) {
  if (LpMultiplierEstimateRoutine routine = installed.load()) return routine(zc, x, lambda, lpAlgorithm, maxit);
  return kNoClone;
}

LpMultiplierEstimateRoutine installLpMultiplierEstimate(LpMultiplierEstimateRoutine routine) {
  return installed.exchange(routine);
}

// Modes and the iteration limit of a projected-CG run, from the options, the
// resolved algorithm and the barrier flags.
#pragma once

#include <algorithm>
#include <cstdint>

#include "context/context.h"
#include "linsys/projected_cg.h"
#include "zorvan_params.h"

// Preconditioned mode: cg_precond chol, barrier class, no feasibility switch.
inline bool cgPreconditioned(const ZV_context *zc, const CgProblem &prob,
                             const CgBarrierFlags &flags) {
  return prob.barrierClass && prob.precond != nullptr &&
         zc->options.cg_precond == ZV_CG_PRECOND_CHOL && !flags.switchMode;
}

// The barrier's initial-point mode: its phase flag under bar_initpt convex.
inline bool cgInitialPointMode(const ZV_context *zc, const CgProblem &prob,
                               const CgBarrierFlags &flags) {
  return prob.barrierClass && flags.initialPointPhase &&
         zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX;
}

// Largest iteration number that may finish without the limit status.
inline int64_t cgIterationLimit(const ZV_context *zc, const CgProblem &prob) {
  constexpr int64_t kConvexLimit = 10, kGeneralLimit = 100;
  const int64_t nullDim = int64_t{prob.n} - prob.m;
  const bool direct = zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT;
  const int32_t maxit = zc->options.cg_maxit;
  if (maxit <= 0) {
    if (!direct) return 2 * nullDim;
    return std::min(nullDim, zc->convexFlag == 1 ? kConvexLimit : kGeneralLimit);
  }
  return std::min(direct ? nullDim : 2 * nullDim, int64_t{maxit} - 1);
}

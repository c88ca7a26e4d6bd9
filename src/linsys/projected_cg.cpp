// Projected CG run: truncated CG on the projected residuals, ending on
// convergence (2), non-positive curvature (3), the trust-region boundary
// (4), the iteration limit (5), growth of r.g (6), the time limit (8) or a
// negligible start residual (1); a single-step barrier run returns with 0.
#include <algorithm>
#include <cmath>

#include "linalg/blas.h"
#include "linalg/sparse_products.h"
#include "linalg/timers.h"
#include "linsys/cg_settings.h"
#include "linsys/projected_cg.h"
#include "output/message.h"

namespace {

constexpr double kRhoTooLarge = 1e20;
constexpr double kRhoUnusable = 1e100;
constexpr double kRhoNegligible = 1e-10;
constexpr double kRhoIllConditioned = -1e-8;
constexpr double kPivotTolLimit = 0.5;
constexpr double kInitialPointTolFloor = 1e-10;
constexpr double kInitialPointTolFactor = 1e-6;

// x := x + tau d with ||x + tau d||^2 = deltaSq, tau >= 0.
void stepToBoundary(ZV_context *zc, int32_t n, double deltaSq, const double *d, double *x) {
  const double a = blasDdot(zc, n, d, 1, d, 1);
  const double b = blasDdot(zc, n, x, 1, d, 1);
  const double e = blasDdot(zc, n, x, 1, x, 1);
  double disc = (deltaSq - e) * a + b * b;
  if (disc < 0.0) {
    if (zc->options.debug == 1) logMessage(zc, "ERROR: negative square root!\n");
    disc = 0.0;
  }
  const double tau = a > 0.0 ? (std::sqrt(disc) - b) / a : 0.0;
  blasDaxpy(zc, n, d, 1, x, 1, tau);
}

double wallTimeLimit(const ZV_context *zc) {
  return std::min(zc->options.maxtime, zc->options.maxtime_real);
}

double elapsedSeconds(const ZV_context *zc) {
  return zc->timers != nullptr ? timerElapsed(zc->timers, 0) : 0.0;
}

// Start of a new run: x = x1 = 0, the projected start residual and its
// stopping tolerance. Returns false when the run ends here (status 1).
bool startRun(ZV_context *zc, const CgProblem &prob, const CgBarrierFlags &flags,
              const double *c, const double *y0, double *x, double *x1, int32_t *status,
              double *stopTol, int32_t *iterations, double *y, int32_t *illConditioned,
              CgRunState *state, const CgWork &w, int *result) {
  const int32_t n = prob.n;
  const bool precond = cgPreconditioned(zc, prob, flags);
  const bool initialPoint = cgInitialPointMode(zc, prob, flags);
  *iterations = 0;
  *status = CG_STATUS_EARLY;
  std::fill(x, x + n, 0.0);
  std::fill(x1, x1 + n, 0.0);
  for (int32_t j = 0; j < n; ++j) w.r[j] = -c[j];
  if (prob.barrierClass && !initialPoint && !precond && prob.m > 0) {
    cooMatTransVec(zc, 0, n, prob.m, prob.nnz, prob.values, prob.rows, prob.cols, y0, w.tmp);
    blasDaxpy(zc, n, w.tmp, 1, w.r, 1, 1.0);
  }
  *result = cgProjectResidual(zc, prob, flags, w.r, w.g, y, illConditioned, state, w);
  if (*result != 0) return false;
  std::copy(w.g, w.g + n, w.d);
  const double rho = blasDdot(zc, n, w.r, 1, w.g, 1);
  state->rho = state->rhoPrev = rho;

  if (rho < 0.0) {
    state->projectionTrouble = 1;
    if (rho < kRhoIllConditioned && prob.pivotTol <= kPivotTolLimit) *illConditioned = 1;
  }
  if (rho >= kRhoTooLarge) state->projectionTrouble = 1;
  if (rho >= kRhoUnusable) *illConditioned = 1;
  if (rho < 0.0 || rho >= kRhoUnusable || std::sqrt(rho) < kRhoNegligible) {
    *status = CG_STATUS_ZERO;
    return false;
  }
  *stopTol = initialPoint ? std::max(kInitialPointTolFloor, kInitialPointTolFactor * std::sqrt(rho))
                          : zc->options.cg_stoptol * std::sqrt(rho);
  return true;
}

// The multipliers of the slack rows after a preconditioned projection.
void rebuildSlackMultipliers(const CgPrecond &p, const CgWork &w, double *y) {
  for (int32_t j = 0; j < p.numSlackRows; ++j) {
    const int32_t pos = p.slackPos[j];
    const double s = p.slackValue[j];
    y[p.slackBarrierRow[j]] = w.g[pos] * s / (s * s) - w.r[pos];
  }
}

}  // namespace

int projectedCg(ZV_context *zc, const CgProblem &prob, const CgBarrierFlags &flags,
                double deltaSq, const double *c, const double *y0, double *x, double *x1,
                int32_t *status, double *stopTol, int32_t *iterations, double *y,
                int32_t *illConditioned, CgRunState *state, const CgWork &w) {
  const int32_t n = prob.n;
  const bool precond = cgPreconditioned(zc, prob, flags);
  const bool initialPoint = cgInitialPointMode(zc, prob, flags);
  const int64_t limit = cgIterationLimit(zc, prob);
  const bool singleStep = prob.barrierClass && flags.singleStep &&
                          zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT;

  // A resumed run was interrupted after the step of its last iteration and
  // carries on with that iteration's residual update.
  bool resumed = *status == CG_STATUS_RESUME;
  if (resumed) {
    *status = CG_STATUS_EARLY;
  } else {
    int result = 0;
    if (!startRun(zc, prob, flags, c, y0, x, x1, status, stopTol, iterations, y, illConditioned,
                  state, w, &result))
      return result;
  }

  int result = 0;
  for (;;) {
    double alpha = 0.0;
    if (resumed) {
      resumed = false;
      alpha = state->rho / blasDdot(zc, n, w.d, 1, w.hd, 1);
    } else {
      ++*iterations;
      if (prob.hessian.apply(prob.hessian.user, w.d, w.hd) != 0) return 1;
      const double kappa = blasDdot(zc, n, w.d, 1, w.hd, 1);
      if (kappa <= 0.0) {
        // In the initial-point mode the run stops at the current x.
        if (!initialPoint) stepToBoundary(zc, n, deltaSq, w.d, x);
        *status = CG_STATUS_NEG_CURV;
        break;
      }
      alpha = state->rho / kappa;
      for (int32_t j = 0; j < n; ++j) w.t[j] = x[j] + alpha * w.d[j];
      if (blasDdot(zc, n, w.t, 1, w.t, 1) >= deltaSq) {
        stepToBoundary(zc, n, deltaSq, w.d, x);
        *status = CG_STATUS_TRUST_REGION;
        break;
      }
      std::copy(w.t, w.t + n, x);
      if (*iterations == 1) std::copy(x, x + n, x1);
      if (singleStep) return 0;
    }
    blasDaxpy(zc, n, w.hd, 1, w.r, 1, -alpha);

    result = cgProjectResidual(zc, prob, flags, w.r, w.g, y, illConditioned, state, w);
    if (result != 0) return result;
    if (!initialPoint) {
      if (precond)
        rebuildSlackMultipliers(*prob.precond, w, y);
      else
        std::copy(w.g, w.g + n, w.r);
    }

    double rhoNew = blasDdot(zc, n, w.r, 1, w.g, 1);
    if (rhoNew < 0.0) {
      state->projectionTrouble = 1;
      state->rho = 0.0;
      rhoNew = 0.0;
    } else {
      state->rho = rhoNew;
      if (rhoNew >= kRhoTooLarge) {
        state->projectionTrouble = 1;
        std::copy(x1, x1 + n, x);
        *status = CG_STATUS_ILL_COND;
        break;
      }
    }
    if (*stopTol >= std::sqrt(rhoNew)) {
      *status = CG_STATUS_EXACT;
      break;
    }
    if (*iterations > limit) {
      *status = CG_STATUS_MAX_ITER;
      if (*iterations > int64_t{n} - prob.m) state->projectionTrouble = 1;
      break;
    }
    if (elapsedSeconds(zc) >= wallTimeLimit(zc)) {
      *status = CG_STATUS_MAX_TIME;
      result = -1;
      break;
    }
    const double beta = state->rho / state->rhoPrev;
    state->rhoPrev = state->rho;
    for (int32_t j = 0; j < n; ++j) w.d[j] = w.g[j] + beta * w.d[j];
    if (!precond) state->rho = blasDdot(zc, n, w.g, 1, w.d, 1);
  }
  if (*iterations == 1) std::copy(x, x + n, x1);
  return result;
}

// Step lengths to the boundary of the barrier iterate: per slack and
// multiplier ratio tests, the cone kernels, and the honoured-bound cut of the
// primal step. Outcomes are the three step lengths; nothing fails.
#include "interior/linesearch/barrier_steplength.h"

#include <algorithm>

#include "interior/state/barrier_state.h"
#include "interior/cones/cone_steplength.h"

namespace {

constexpr double kTauFloor = 0.995;

// Largest beta <= current keeping x_j + beta dx_j inside [lo, up] by the
// fraction tau; bounds at or beyond range count as infinite.
double boundCut(double beta, double tau, double xj, double dxj, double lo, double up, double range) {
  if (dxj < 0.0 && lo > -range) return std::min(beta, -tau * (xj - lo) / dxj);
  if (dxj > 0.0 && up < range) return std::min(beta, tau * (up - xj) / dxj);
  return beta;
}

}  // namespace

// Inequality slacks precede the cone block and bound slacks follow it. With numVars = 10,
// numIneqRows = 4 and coneDim = 3, slack 3 is at 13 and slack 4 at 17; i already includes the
// inequality count.
int32_t slackPosition(const ZV_context *zc, int32_t i) {
  const BarrierState *bs = zc->barrierState;
  return i < bs->numIneqRows ? bs->numVars + i : bs->numVars + bs->cones.coneDim + i;
}

// Bound rows come after the cone, reformulation and fixed rows. With 2 equalities, 4 inequalities,
// coneDim 3, one reformulation row and one fixed row, slack 4 has multiplier 11.
int32_t slackMultiplierIndex(const ZV_context *zc, int32_t i) {
  const BarrierState *bs = zc->barrierState;
  if (i < bs->numIneqRows) return bs->numEqRows + i;
  return bs->numEqRows + bs->cones.coneDim + bs->cones.reformRows + bs->numFixed + i;
}

void zeroFixedHonoured(ZV_context *zc, double *d) {
  const BarrierState *bs = zc->barrierState;
  for (int32_t k = 0; k < bs->numFixed; ++k) {
    const int32_t j = bs->fixedVar[k];
    // The honour flags are read only for presolved variables, and a null array means no step entry
    // is changed.
    if (j < zc->pre_n && bs->varHonorBounds && bs->varHonorBounds[j] == 1) d[j] = 0.0;
  }
}

double fractionToBoundary(const ZV_context *zc, double mu) {
  const BarrierState *bs = zc->barrierState;
  const double kktError = std::max(bs->feasErr, bs->optErr);
  // Tau approaches 1 as mu and the KKT error fall, which permits nearly full steps close to the
  // solution. For mu = 0.001 and error 0.002 it is 0.998; for mu = 0.1 the floor 0.995 holds.
  return std::max(kTauFloor, std::min(1.0 - mu, 1.0 - kktError));
}

// Collects separate primal and dual limits from slacks and cones, then a bound cut beta on the
// primal side. alphaP includes beta, alphaD does not, and alpha is the smallest of all three, for
// callers that use one common length. None exceeds 1.
void barrierStepLength(ZV_context *zc, double tau, const double *x, const double *dx, const double *lambda,
                       const double *dlambda, double *alpha, double *alphaP, double *alphaD, double *perSlackP,
                       double *perSlackD) {
  BarrierState *bs = zc->barrierState;
  const int32_t numSlacks = bs->numSlacks;
  double aP = 1.0, aD = 1.0, beta = 1.0;
  // The per-slack arrays are optional. They start at 1 and receive only the slack and multiplier
  // ratios, not the cone or bound cuts.
  if (perSlackP) std::fill(perSlackP, perSlackP + numSlacks, 1.0);
  if (perSlackD) std::fill(perSlackD, perSlackD + numSlacks, 1.0);
  for (int32_t i = 0; i < numSlacks; ++i) {
    const int32_t p = slackPosition(zc, i);
    if (dx[p] < 0.0) {
      const double a = -tau / dx[p];
      aP = std::min(aP, a);
      if (perSlackP) perSlackP[i] = std::min(1.0, a);
    }
    const int32_t q = slackMultiplierIndex(zc, i);
    if (dlambda[q] < 0.0) {
      // A multiplier of 0.5 with step -2 and tau = 0.995 limits the dual length to 0.24875.
      const double b = -tau * lambda[q] / dlambda[q];
      aD = std::min(aD, b);
      if (perSlackD) perSlackD[i] = std::min(1.0, b);
    }
  }
  if (bs->cones.numCones > 0) {
    // The cone block follows the inequality entries in both vectors, but behind numVars in x and
    // behind numEqRows in lambda.
    const int32_t xs = bs->numVars + bs->numIneqRows, ls = bs->numEqRows + bs->numIneqRows;
    double cP = 1.0, cD = 1.0;
    SOConeMaxSteplength(zc, x + xs, dx + xs, &cP);
    SOConeMaxSteplength(zc, lambda + ls, dlambda + ls, &cD);
    SOConeSteplengthCenterCut(zc, x + xs, dx + xs, &cP, lambda + ls, dlambda + ls, &cD);
    aP = std::min(aP, cP);
    aD = std::min(aD, cD);
  }
  const double range = zc->options.bndrange;
  // In feasible mode the bounds of all presolved variables cut the step, otherwise only those
  // flagged as honoured.
  const bool feasible = bs->feasModeAllowed && bs->feasMode;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    if (!(feasible || (bs->varHonorBounds && bs->varHonorBounds[j] == 1))) continue;
    beta = boundCut(beta, tau, x[j], dx[j], bs->xLoBarrier[j], bs->xUpBarrier[j], range);
  }
  if (bs->penaltyActive)
    for (int32_t j = zc->pre_n; j < bs->penaltyVarsEnd; ++j)
      beta = boundCut(beta, tau, x[j], dx[j], bs->xLoBarrier[j], bs->xUpBarrier[j], range);
  *alphaP = std::min(aP, beta);
  *alphaD = aD;
  *alpha = std::min(std::min(aP, aD), beta);
}

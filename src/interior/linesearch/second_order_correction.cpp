// Second-order correction of the barrier line search. A direct step solves
// the KKT system again with the trial residual; a CG step takes the
// minimum-norm step back onto the linearised constraints. The corrected
// step is cut to the boundary and gives the next trial point, unless it is
// more than twice as long as the step or its factorisation failed (socFailed).
#include "interior/linesearch/second_order_correction.h"

#include <algorithm>
#include <cmath>

#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/linesearch/line_search_trial.h"
#include "linalg/blas.h"
#include "linalg/qr_least_squares.h"
#include "linalg/sparse_products.h"
#include "linalg/work_array.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "linsys/linsys_solve.h"
#include "zorvan.h"

namespace {

constexpr double kTangentShare = 0.1;
// 0.8 squared as the double it rounds to.
constexpr double kRadiusShare = 0.6400000000000001;
constexpr double kMaxLengthRatio = 2.0;
// The least-norm correction takes the AUG factors as they are.
constexpr int32_t kAugMaxRefine = 0;

double norm2(ZV_context *zc, int32_t n, const double *v) {
  return n > 0 && v != nullptr ? blasDnrm2(zc, n, v, 1) : 0.0;
}

// K [secondStep; -dualStepSecond] = -[objGrad + H d - J^T lambdaLS; conResidTrial].
void directCorrection(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  double *rhs = bs->kktVectors[0];
  for (int32_t i = 0; i < np; ++i) rhs[i] = bs->objGrad[i] + bs->hessProduct[i];
  if (nd > 0) {
    WorkArray<double> jtLambda(zc, np);
    cooMatTransVec(zc, 0, np, nd, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, bs->lambdaLS, jtLambda.data());
    for (int32_t i = 0; i < np; ++i) rhs[i] -= jtLambda[i];
    std::copy(bs->conResidTrial, bs->conResidTrial + nd, rhs + np);
  }
  for (int64_t i = 0; i < int64_t{np} + nd; ++i) rhs[i] = -rhs[i];
  barrierKKTsolve(zc, bs->secondStep, bs->dualStepSecond, rhs, bs->kktVectors[1], bs->kktVectors[2],
                  bs->kktVectors[3], 0, 0);
}

// secondStep = -(minimum-norm s with J s = conResidTrial). False when the
// AUG matrix had to be factored in the shared storage and that failed (its
// code -522 is set; augFactored stays clear).
bool cgCorrection(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  if (bs->dualStepOk != 0 && bs->linsysShared != 0 && bs->kktHoldsAug == 0) {
    bs->kktHoldsAug = 1;
    barrierKKTform(zc, 1);
    if (barrierKKTfactor(zc, zc->linsysData[LINSYS_KKT].dim + 1) != LINSYS_FACTOR_USABLE) return false;
    bs->augFactored = 1;
  }
  WorkArray<double> workPrimal(zc, np);
  std::fill(workPrimal.data(), workPrimal.data() + np, 0.0);
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    qrMinNormSolve(zc, np, nd, bs->qrRank, bs->qrJacobian, bs->qrSquare, np, bs->qrInts[1], bs->conResidTrial,
                   bs->secondStep);
  } else {
    WorkArray<double> dual(zc, nd);
    solveaug(zc, bs->secondStep, dual.data(), workPrimal.data(), bs->conResidTrial, bs->kktVectors[0],
             bs->kktVectors[1], bs->kktVectors[2], bs->kktVectors[3], kAugMaxRefine);
  }
  for (int32_t i = 0; i < np; ++i) bs->secondStep[i] = -bs->secondStep[i];
  return true;
}

// Largest fraction (at most 1) keeping every slack at least 1 - tau of its value.
double cgSlackFraction(const ZV_context *zc, double tau) {
  const BarrierState *bs = zc->barrierState;
  double frac = 1.0;
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const double d = bs->secondStep[slackPosition(zc, i)];
    if (d < -tau) frac = std::min(frac, -tau / d);
  }
  return frac;
}

}  // namespace

void decideSecondOrderCorrection(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->socWanted = 0;
  if (bs->numDual <= 0 || zc->pre_isLinearlyConstrained != 0 || bs->evalDefined == 0) return;
  if (zc->options.soc == ZV_SOC_YES) {
    bs->socWanted = 1;
  } else if (zc->options.soc == ZV_SOC_MAYBE) {
    const BarrierMeasures &m = bs->measures;
    if (bs->directStepOk != 0) {
      bs->socWanted = m.aredMerit < 0 && bs->fBar >= bs->fBarTrial;
    } else {
      const double normal = std::sqrt(m.normalStepNormSq);
      bs->socWanted = kTangentShare * norm2(zc, bs->numPrimal, bs->tangentStep) >= normal ||
                      (bs->numPrimal <= bs->numDual && kRadiusShare * bs->trustRadius >= normal);
    }
  }
}

void secondOrderCorrection(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  const bool direct = bs->directStepOk != 0;
  bs->socFailed = 0;
  if (direct) {
    directCorrection(zc);
  } else if (!cgCorrection(zc)) {
    bs->socFailed = 1;
    return;
  }
  if (norm2(zc, np, bs->secondStep) > kMaxLengthRatio * norm2(zc, np, bs->stepDir)) {
    bs->socFailed = 1;
    return;
  }
  for (int32_t i = 0; i < np; ++i) bs->secondStep[i] += bs->stepDir[i];
  zeroFixedHonoured(zc, bs->secondStep);
  const double tau = bs->fracToBoundary;
  if (direct) {
    for (int32_t i = 0; i < nd; ++i) bs->dualStepSecond[i] += bs->dualStep[i];
    double alpha = 0.0;
    barrierStepLength(zc, tau, bs->x, bs->secondStep, bs->lambda, bs->dualStepSecond, &alpha, &bs->socStepFrac,
                      &bs->socDualFrac, nullptr, nullptr);
  } else {
    bs->socStepFrac = cgSlackFraction(zc, tau);
  }
  for (int32_t i = 0; i < np; ++i) bs->secondStep[i] *= bs->socStepFrac;
  std::copy(bs->x, bs->x + np, bs->xTrial);
  buildTrialPoint(zc, 1, bs->numVars, np, bs->secondStep, bs->xTrial);
  if (direct) {
    for (int32_t i = 0; i < nd; ++i) {
      bs->dualStepSecond[i] *= bs->socDualFrac;
      bs->lambdaLS[i] = bs->lambda[i] + bs->dualStepSecond[i];
    }
  } else if (bs->dualStepOk != 0) {
    bs->socDualFrac = 1.0;
    std::copy(bs->dualStep, bs->dualStep + nd, bs->dualStepSecond);
  }
  bs->trialInBounds = 1;
  if (trialBoundTestApplies(zc)) {
    runTrialBoundTest(zc);
    if (bs->trialInBounds == 0) bs->socFailed = 1;
  }
}

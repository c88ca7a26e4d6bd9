// Corrector right-hand side: per slack the complementarity target of the
// rule (pure centering, damped or full Mehrotra term, or the Gondzio push of
// products outside [0.1 mu_t, 10 mu_t] back into the band), the same per
// cone in Nesterov-Todd scaled form, and for quadratically constrained
// models the residuals at the Gondzio trial point.
#include "interior/direct/corrector_rhs.h"

#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_hessian.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/cones/cone_block.h"
#include "interior/cones/cone_kernels.h"
#include "interior/cones/cone_loop.h"
#include "linalg/sparse_products.h"
#include "context/scratch_array.h"
#include "zorvan.h"

namespace {

constexpr double kBandLow = 0.1;    // products below kBandLow mu_t are raised
constexpr double kBandHigh = 10.0;  // products above kBandHigh mu_t are lowered

bool gondzioRule(int32_t rule) {
  return rule == ZV_BAR_MURULE_PROBING || rule == ZV_BAR_MURULE_QUALITY || rule == ZV_BAR_MURULE_QUALITYFC;
}

// Trial step length of a Gondzio corrector from the last step length a.
double trialLength(const ZV_context *zc, double a) {
  return zc->pre_isQcqp ? std::min(1.0, 1.4 * a + 0.2) : std::min(1.0, 1.5 * a + 0.3);
}

double bandTarget(double v, double muT, int32_t *stop) {
  if (v <= kBandLow * muT) {
    *stop = 0;
    return kBandLow * muT - v;
  }
  if (v >= kBandHigh * muT) {
    *stop = 0;
    return kBandHigh * muT - v;
  }
  return 0.0;
}

struct ConeRhsInput {
  double muT, alphaP, alphaD;  // target and the step lengths of the last step
  double aP, aD;               // trial step lengths of a Gondzio corrector
  bool gondzio, products;
  int32_t rule;
};

// Cone block of rhs in Nesterov-Todd scaled form: the Jordan product of the
// scaled predictor (or trial point) parts, turned into the Mehrotra or
// Gondzio target by v^-1 and the scaling, or the centering target mu_t x^-1.
void coneRhs(ZV_context *zc, const ConeRhsInput &in, const double *x, const double *lambda, const double *dx,
             const double *dlambda, double *rhs, int32_t *stop) {
  const BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  const int32_t n = cd.coneDim, numCones = cd.numCones;
  const int32_t primal = bs->numVars + bs->numIneqRows, dual = bs->numEqRows + bs->numIneqRows;
  const double *xc = x + primal, *zc0 = lambda + dual, *dxc = dx + primal, *dzc = dlambda + dual;
  double *rc = rhs + primal;
  Scratch<double> p1(zc, n), p2(zc, n), work(zc, n), tau(zc, numCones), det1(zc, numCones), det2(zc, numCones);
  std::fill(rc, rc + n, 0.0);
  if (in.products) {
    if (in.gondzio) {
      for (int32_t i = 0; i < n; ++i) work[i] = xc[i] + in.aP * dxc[i];
      SOConeMultiplyToP(zc, work.get(), p1.get());
      for (int32_t i = 0; i < n; ++i) work[i] = zc0[i] + in.aD * dzc[i];
      SOConeMultiplyToPInv(zc, work.get(), p2.get());
      SOConeDet(zc, p1.get(), det1.get());
      SOConeDet(zc, p2.get(), det2.get());
    } else {
      SOConeMultiplyToP(zc, dxc, p1.get());
      SOConeMultiplyToPInv(zc, dzc, p2.get());
    }
    SOConeProduct(zc, p1.get(), p2.get(), rc);
  }
  const int32_t rule = in.rule;
  if (in.products) {
    for (int32_t k = 0; k < numCones; ++k) {
      // Scaled complementarity of the cone at the trial point (a trial on
      // the cone's boundary counts as 0, below the band).
      const double m = in.gondzio ? std::sqrt(std::max(0.0, det1[k] * det2[k])) : 0.0;
      if (!in.gondzio) {
        tau[k] = in.muT;
      } else if (m <= kBandLow * in.muT) {
        tau[k] = kBandLow * in.muT;
        *stop = 0;
      } else if (m >= kBandHigh * in.muT) {
        tau[k] = kBandHigh * in.muT;
        *stop = 0;
      } else {
        const ConeBlock b = coneBlock(cd, k);
        std::fill(rc + b.start, rc + b.start + b.size, 0.0);
      }
    }
  }
  switch (rule) {
    case ZV_BAR_MURULE_MONOTONE:
    case ZV_BAR_MURULE_DAMPMPC:
    case ZV_BAR_MURULE_FULLMPC: {
      const double factor = rule == ZV_BAR_MURULE_FULLMPC ? -1.0 : -in.alphaP * in.alphaD;
      SOConeMultiplyToP(zc, xc, work.get());
      SOConeInv(zc, work.get(), p1.get());             // v^-1 of the scaled point v
      SOConeProduct(zc, p1.get(), rc, p2.get());       // v^-1 o products
      SOConeMultiplyToP(zc, p2.get(), rc);
      SOConeInv(zc, xc, p1.get());
      coneParallelLoop(cd, [&](int32_t k) {
        const ConeBlock b = coneBlock(cd, k);
        for (int32_t i = b.start; i < b.start + b.size; ++i) rc[i] = factor * rc[i] + tau[k] * p1[i];
      });
      break;
    }
    case ZV_BAR_MURULE_PROBING:
    case ZV_BAR_MURULE_QUALITY:
    case ZV_BAR_MURULE_QUALITYFC:
      SOConeInv(zc, xc, p1.get());
      for (int32_t i = 0; i < n; ++i) rc[i] = in.muT * p1[i];
      break;
    default:  // adaptive: the products as computed
      break;
  }
}

// Residuals at the trial point x + aP dx, lambda + aD dlambda replace the
// variable and row parts of rhs; rhs is kept when an evaluation fails.
void quadraticCorrection(ZV_context *zc, double aP, double aD, const double *x, const double *lambda,
                         const double *dx, const double *dlambda, double *rhs) {
  BarrierState *bs = zc->barrierState;
  const int32_t nv = bs->numVars, np = bs->numPrimal, nd = bs->numDual;
  Scratch<double> step(zc, np), trial(zc, np), resid(zc, nd), lambdaT(zc, nd), h(zc, np), jt(zc, np);
  for (int32_t i = 0; i < np; ++i) step[i] = aP * dx[i];
  std::copy(x, x + np, trial.get());
  buildTrialPoint(zc, 0, nv, np, step.get(), trial.get());
  const double savedObj = bs->objEvalValue, savedF = zc->pre_f;
  double fBar = 0.0;
  const int failed = formfc(zc, trial.get(), &fBar, resid.get());
  bs->objEvalValue = savedObj;
  zc->pre_f = savedF;
  if (failed) return;
  for (int32_t i = 0; i < nd; ++i) lambdaT[i] = lambda[i] + aD * dlambda[i];
  if (barrierHessVecProduct(zc, x, lambda, step.get(), h.get()) != 0) return;
  cooMatTransVec(zc, 0, np, nd, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, lambdaT.get(), jt.get());
  for (int32_t j = 0; j < nv; ++j) rhs[j] = -(bs->objGrad[j] + h[j] - jt[j]);
  for (int32_t i = 0; i < nd; ++i) rhs[np + i] = -resid[i];
}

}  // namespace

void rhs2ndsystem(ZV_context *zc, double muT, double alphaP, double alphaD, int32_t callIndex, int32_t forced,
                  int32_t numVars, int32_t /*numConRows*/, int32_t numPrimal, int32_t numDual, int32_t numSlacks,
                  int32_t /*numFixed*/, int32_t /*numEqRows*/, const double *x, const double *lambda,
                  const double *dx, const double *dlambda, double *rhs, int32_t rule, int32_t *stop) {
  const bool g = callIndex >= 2 || forced;
  *stop = g && !gondzioRule(rule) ? 1 : 0;
  std::fill(rhs, rhs + numVars, 0.0);
  const bool mpc = rule == ZV_BAR_MURULE_DAMPMPC || rule == ZV_BAR_MURULE_FULLMPC || forced;
  const double aP = g ? trialLength(zc, alphaP) : 1.0, aD = g ? trialLength(zc, alphaD) : 1.0;
  for (int32_t i = 0; i < numSlacks; ++i) {
    const int32_t p = slackPosition(zc, i), q = slackMultiplierIndex(zc, i);
    double v = 0.0;  // no products without a Mehrotra term
    if (mpc) {
      v = g ? (lambda[q] + aD * dlambda[q]) * x[p] * (1.0 + aP * dx[p]) : dlambda[q] * x[p] * dx[p];
    }
    rhs[p] = v;
    switch (rule) {
      case ZV_BAR_MURULE_MONOTONE:
      case ZV_BAR_MURULE_DAMPMPC:
        rhs[p] = g ? bandTarget(v, muT, stop) : muT - alphaP * alphaD * v;
        break;
      case ZV_BAR_MURULE_FULLMPC:
        rhs[p] = g ? bandTarget(v, muT, stop) : muT - v;
        break;
      case ZV_BAR_MURULE_PROBING:
      case ZV_BAR_MURULE_QUALITY:
      case ZV_BAR_MURULE_QUALITYFC:
        rhs[p] = muT;
        break;
      default:  // adaptive: the products as computed
        break;
    }
  }
  if (zc->barrierState->cones.numCones > 0) {
    const ConeRhsInput in{muT, alphaP, alphaD, aP, aD, g, mpc, rule};
    coneRhs(zc, in, x, lambda, dx, dlambda, rhs, stop);
  }
  std::fill(rhs + numPrimal, rhs + numPrimal + numDual, 0.0);
  if (g && zc->pre_isQcqp && !forced && *stop == 0) quadraticCorrection(zc, aP, aD, x, lambda, dx, dlambda, rhs);
}

// One restart period of the primal-dual LP method in the scaled space of
// pdlp_convert.h: adaptive-step trials, step-weighted averages, the choice of
// the restart candidate by normalised gap, and the restart tests. Outcome: 0
// with the candidate as restart point, or kPdlpStepFailure with the
// candidate of the accepted iterations (the entry point when none was)
// handed back.
#include "auglag/pdlp_iterate.h"

#include <algorithm>
#include <cmath>

#include "auglag/pdlp_convert.h"
#include "auglag/pdlp_gap.h"
#include "auglag/pdlp_products.h"
#include "auglag/pdlp_step_size.h"
#include "context/scratch_array.h"
#include "linalg/blas.h"
#include "linalg/timers.h"
#include "options/option_resolve.h"
#include "presolve/problem/classify.h"

namespace {

constexpr int kMaxTrials = 100;
constexpr double kRestartGapFraction = 0.9;
constexpr int32_t kMinPeriodLength = 100;
constexpr double kPeriodLengthFraction = 0.5;
constexpr int kSolveWallTimer = 0;

// Work vectors of one period, zero-filled at entry.
struct PeriodWork {
  PeriodWork(ZV_context *zc, int32_t nX, int32_t m, int32_t nm)
      : xs(zc, nX), ys(zc, nm), xt(zc, nX), yt(zc, nm), dx(zc, nX), dy(zc, m), gx(zc, nX), xbar(zc, nX),
        gbar(zc, m), adx(zc, m), axt(zc, m), lo(zc, nX), up(zc, nX), sumX(zc, nX), sumY(zc, nm), sumGx(zc, nX),
        sumGy(zc, m), sumAx(zc, m), candX(zc, nX), candY(zc, nm), candGx(zc, nX), candGy(zc, m),
        entryGrad(zc, nX), entryResid(zc, m), entryAx(zc, m) {}
  Scratch<double> xs, ys, xt, yt, dx, dy, gx, xbar, gbar, adx, axt, lo, up;
  Scratch<double> sumX, sumY, sumGx, sumGy, sumAx;
  Scratch<double> candX, candY, candGx, candGy;
  Scratch<double> entryGrad, entryResid, entryAx;
};

// Scaled bounds of the primal entries: infinite variable bounds at
// -+bndrange, slack entries [0, bndrange] or [0, (u - l) d_row] for a ranged
// row, unused positions [0, 0].
void scaledBounds(const ZV_context *zc, const PdlpState *st, const PdlpLp &lp, double *lo, double *up) {
  const double range = zc->options.bndrange;
  for (int32_t j = 0; j < lp.n; ++j) {
    lo[j] = (lp.xLower[j] > -range ? lp.xLower[j] : -range) * st->colScaleInv[j];
    up[j] = (lp.xUpper[j] < range ? lp.xUpper[j] : range) * st->colScaleInv[j];
  }
  for (int32_t k = 0; k < st->nSlack; ++k) {
    const int32_t i = st->slackRow[k];
    lo[lp.n + k] = 0.0;
    up[lp.n + k] = lp.conType[i] == BOUND_RANGE ? (lp.cUpper[i] - lp.cLower[i]) * st->slackRowScale[k] : range;
  }
  for (int32_t k = lp.n + st->nSlack; k < st->pointLen; ++k) lo[k] = up[k] = 0.0;
}

// Bound multipliers from the primal gradient: -g_j limited to the sign of a
// finite bound within feastol of the variable (the upper bound wins).
void boundMultipliers(const ZV_context *zc, const PdlpLp &lp, const double *xs, const double *lo,
                      const double *up, const double *gx, double *ys) {
  const double range = zc->options.bndrange, tol = effectiveFeastol(zc);
  for (int32_t j = 0; j < lp.n; ++j) {
    double z = 0.0;
    if (lp.xLower[j] > -range && std::fabs(xs[j] - lo[j]) <= tol) z = std::min(0.0, -gx[j]);
    if (lp.xUpper[j] < range && std::fabs(xs[j] - up[j]) <= tol) z = std::max(0.0, -gx[j]);
    ys[lp.m + j] = z;
  }
}

void copyVector(ZV_context *zc, int32_t n, const double *from, double *to) { blasDcopy(zc, n, from, 1, to, 1); }

// to = sum / total.
void averageOf(ZV_context *zc, int32_t n, const double *sum, double total, double *to) {
  copyVector(zc, n, sum, to);
  blasDscal(zc, n, to, 1, 1.0 / total);
}

double timeLimit(const ZV_context *zc) { return std::min(zc->options.maxtime, zc->options.maxtime_real); }

bool outOfTime(const ZV_context *zc) {
  return zc->timers != nullptr && timerElapsed(zc->timers, kSolveWallTimer) >= timeLimit(zc);
}

// The candidate as restart point, with the products kept in st made its
// own: the averages when it is the average, else those of the current
// iterate (already in st).
void handBackCandidate(ZV_context *zc, PdlpState *st, PeriodWork &w, double stepTotal, const PdlpPeriod &period) {
  if (st->isAvrg == 1) {
    copyVector(zc, st->pointLen, w.candGx.get(), st->primalGrad);
    copyVector(zc, st->m, w.candGy.get(), st->dualResid);
    averageOf(zc, st->m, w.sumAx.get(), stepTotal, st->axCache);
  }
  pdlpUnscalePoint(st, w.candX.get(), period.newPoint);
  pdlpUnscaleMult(st, w.candY.get(), period.newMult);
}

}  // namespace

int lpPrimalDualIterate(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const PdlpPeriod &period) {
  const int32_t nX = st->pointLen, m = st->m, nm = st->multLen;
  PeriodWork w(zc, nX, m, nm);
  scaledBounds(zc, st, lp, w.lo.get(), w.up.get());
  pdlpScalePoint(st, period.point, w.xs.get());
  pdlpScaleMultZeroFree(st, lp, period.mult, w.ys.get());

  const double omega = st->pweight;
  double dx2 = 0.0, dy2 = 0.0;
  pdlpScaledDisplacement(st, period.step, period.multStep, &dx2, &dy2);
  const double r = pdlpWeightedNorm(omega, dx2, dy2);
  auto gapAt = [&](const double *x, const double *y, int given, double *gx, double *gy) {
    return pdlpNormalizedGap(zc, st, lp, x, y, w.lo.get(), w.up.get(), given, r, gx, gy, period.errorSum);
  };

  const int32_t entryTotal = *period.subIterTotal;
  double mu0 = 0.0;
  if (entryTotal == 0) {
    mu0 = gapAt(w.xs.get(), w.ys.get(), 0, st->primalGrad, st->dualResid);
    pdlpMultiply(zc, st, lp, w.xs.get(), st->axCache);
  } else {
    mu0 = gapAt(w.xs.get(), w.ys.get(), 1, st->primalGrad, st->dualResid);
  }
  copyVector(zc, nX, st->primalGrad, w.entryGrad.get());
  copyVector(zc, m, st->dualResid, w.entryResid.get());
  copyVector(zc, m, st->axCache, w.entryAx.get());

  const auto periodLength =
      static_cast<int32_t>(std::max(static_cast<double>(kMinPeriodLength), kPeriodLengthFraction * entryTotal));
  double stepTotal = 0.0;
  int32_t k = entryTotal;
  for (;;) {
    copyVector(zc, nX, st->primalGrad, w.gx.get());
    double eta = st->nu, etaNext = eta;
    const int64_t iterationCount = static_cast<int64_t>(k) + 1;
    for (int trial = 1;; ++trial) {
      const double primalStep = eta / omega, dualStep = eta * omega;
      for (int32_t j = 0; j < nX; ++j) {
        w.xt[j] = std::min(std::max(w.xs[j] - primalStep * w.gx[j], w.lo[j]), w.up[j]);
        w.dx[j] = w.xt[j] - w.xs[j];
      }
      pdlpExtrapolatedResidual(zc, st, lp, w.dx.get(), w.xt.get(), w.xbar.get(), w.gbar.get(), w.adx.get(),
                               w.axt.get());
      copyVector(zc, nm, w.ys.get(), w.yt.get());
      // The coupling D = dy . (d_row A dx), plus the slack columns of the
      // ranged rows; those of the one-sided rows stay out.
      double coupling = 0.0;
      for (int32_t i = 0; i < m; ++i) {
        w.yt[i] = pdlpProjectRow(lp.conType[i], w.ys[i] + dualStep * w.gbar[i]);
        w.dy[i] = w.yt[i] - w.ys[i];
        coupling += w.dy[i] * st->rowScale[i] * w.adx[i];
      }
      for (int32_t q = 0; q < st->nSlack; ++q) {
        const int32_t i = st->slackRow[q];
        if (lp.conType[i] == BOUND_RANGE) coupling += w.dy[i] * st->slackSign[q] * w.dx[st->n + q];
      }
      const double halfNorm = 0.5 * omega * blasDdot(zc, nX, w.dx.get(), 1, w.dx.get(), 1) +
                              0.5 * blasDdot(zc, m, w.dy.get(), 1, w.dy.get(), 1) / omega;
      const double limit = pdlpStepLimit(halfNorm, coupling);
      const bool accepted = limit - eta > 0.0;
      etaNext = pdlpNextStepSize(limit, eta, iterationCount, accepted);
      if (trial >= kMaxTrials) {
        *period.subIterTotal = k;
        if (k > entryTotal) {
          handBackCandidate(zc, st, w, stepTotal, period);
        } else {
          // Nothing accepted: the entry point goes back with its products.
          copyVector(zc, nX, w.entryGrad.get(), st->primalGrad);
          copyVector(zc, m, w.entryResid.get(), st->dualResid);
          copyVector(zc, m, w.entryAx.get(), st->axCache);
          copyVector(zc, nX, period.point, period.newPoint);
          copyVector(zc, nm, period.mult, period.newMult);
        }
        return kPdlpStepFailure;
      }
      if (accepted) break;
      eta = etaNext;
    }

    copyVector(zc, m, w.gbar.get(), st->dualResid);
    copyVector(zc, nX, w.xt.get(), w.xs.get());
    copyVector(zc, nm, w.yt.get(), w.ys.get());
    copyVector(zc, m, w.axt.get(), st->axCache);
    stepTotal += etaNext;
    blasDaxpy(zc, nX, w.xs.get(), 1, w.sumX.get(), 1, etaNext);
    blasDaxpy(zc, nm, w.ys.get(), 1, w.sumY.get(), 1, etaNext);
    blasDaxpy(zc, nX, st->primalGrad, 1, w.sumGx.get(), 1, etaNext);
    blasDaxpy(zc, m, st->dualResid, 1, w.sumGy.get(), 1, etaNext);
    blasDaxpy(zc, m, st->axCache, 1, w.sumAx.get(), 1, etaNext);
    averageOf(zc, nX, w.sumX.get(), stepTotal, w.candX.get());
    averageOf(zc, nm, w.sumY.get(), stepTotal, w.candY.get());
    averageOf(zc, nX, w.sumGx.get(), stepTotal, w.candGx.get());
    averageOf(zc, m, w.sumGy.get(), stepTotal, w.candGy.get());
    const double muAvg = gapAt(w.candX.get(), w.candY.get(), 1, w.candGx.get(), w.candGy.get());

    pdlpPrimalGradient(zc, st, lp, w.ys.get(), st->primalGrad);
    boundMultipliers(zc, lp, w.xs.get(), w.lo.get(), w.up.get(), st->primalGrad, w.ys.get());
    const double muCur = gapAt(w.xs.get(), w.ys.get(), 1, st->primalGrad, st->dualResid);

    if (muAvg > muCur) {
      st->isAvrg = 0;
      st->optGap = muCur;
      copyVector(zc, nX, w.xs.get(), w.candX.get());
      copyVector(zc, nm, w.ys.get(), w.candY.get());
    } else {
      st->isAvrg = 1;
      st->optGap = muAvg;
    }
    if (st->optGap <= kRestartGapFraction * mu0 || k + 1 - entryTotal >= periodLength ||
        k + 1 >= period.iterationLimit || outOfTime(zc)) {
      break;
    }
    st->nu = etaNext;
    ++k;
  }

  *period.subIterTotal = k + 1;
  handBackCandidate(zc, st, w, stepTotal, period);
  return 0;
}

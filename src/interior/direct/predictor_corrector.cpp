// Predictor-corrector steps of the direct method: Mehrotra target, damped or
// full Mehrotra corrector and Gondzio correctors solved with the predictor's
// factors. A corrector is combined only while the step lengths hold up.
#include "interior/direct/predictor_corrector.h"

#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/direct/corrector_rhs.h"
#include "interior/direct/direct_step_table.h"
#include "interior/barrier_parameter/mu_rules.h"
#include "linsys/linsys_solve.h"
#include "zorvan.h"

namespace {

constexpr double kTinyAverage = 1e-15;
constexpr double kLongAffineStep = 0.8;   // affine steps this long keep mu from rising
constexpr double kPoorCentrality = 0.01;  // centrality that asks for more correctors
constexpr int32_t kManyCorrectors = 5;
constexpr double kImproved = 1.01;   // a corrector must lengthen the step by 1 %
constexpr double kKeepPrimal = 0.1;  // and keep a tenth of the primal length
constexpr double kKeepStep = 0.9;    // or nine tenths of the step
// On a quadratically constrained model, a later corrector is refused when it makes the primal or
// dual norm more than 100 times the previous one.
constexpr double kGrowth = 100.0;
constexpr double kSmallTarget = 1e-3;  // targets below it follow the step history
constexpr int32_t kHistoryIters = 25;
constexpr int32_t kKindIters = 9;    // growth of the step that spoils a QCQP corrector

bool mehrotraRule(int32_t r) {
  return r == ZV_BAR_MURULE_PROBING || r == ZV_BAR_MURULE_DAMPMPC || r == ZV_BAR_MURULE_FULLMPC;
}
bool qualityRule(int32_t r) { return r == ZV_BAR_MURULE_QUALITY || r == ZV_BAR_MURULE_QUALITYFC; }

double norm(const double *v, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

// Raises the corrector limit to at least five, within a set maximum.
int32_t manyCorrectors(const ZV_context *zc, int32_t limit) {
  limit = std::max(limit, kManyCorrectors);
  const int32_t raw = zc->options.bar_maxcorrectors;
  return raw >= 0 ? std::max(1, std::min(raw, limit)) : limit;
}

// Expects the right-hand side in kktVectors[0]. The solution overwrites the previous corrector in
// directPrimal[3] and directRow[1], so that one must be added to the step before the next solve.
void solveCorrector(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  barrierKKTsolve(zc, bs->directPrimal[3], bs->directRow[1], bs->kktVectors[0], bs->kktVectors[1],
                  bs->kktVectors[2], bs->kktVectors[3], 0, 0);
}

// A first corrector that cut the step by more than a tenth under a warm
// start: the pure centering step for mu_avg goes to the centering search in
// retry mode instead, bounded above by the Mehrotra target.
void centeringRetry(ZV_context *zc, PredictorCorrector *pc, int32_t *nc, double aP, double aD) {
  BarrierState *bs = zc->barrierState;
  pc->sigmaHi = bs->muTarget;
  pc->retry = true;
  int32_t stop = 0;
  // The QUALITY rule makes every slack entry of the right-hand side the plain target muAvg, with
  // no second-order products. stepDir still holds the predictor here, because the rejected sum
  // lived only in the caller's copies.
  rhs2ndsystem(zc, pc->muAvg, aP, aD, *nc, pc->forced, bs->numVars, bs->numConRows, bs->numPrimal, bs->numDual,
               bs->numSlacks, bs->numFixed, bs->numEqRows, bs->x, bs->lambda, bs->stepDir, bs->dualStep,
               bs->kktVectors[0], ZV_BAR_MURULE_QUALITY, &stop);
  solveCorrector(zc);
  // Takes back the count of the rejected corrector, whose solution was just overwritten.
  --*nc;
}

}  // namespace

// Chooses between a regular predictor-corrector step (pcActive = 1, with the complementarity sum,
// average and centrality stored in pc), a forced corrector run, and neither.
void decidePredictorCorrector(ZV_context *zc, int reuse, PredictorCorrector *pc) {
  BarrierState *bs = zc->barrierState;
  const int32_t rule = zc->resolvedBarMurule;
  // Relies on the rules from PROBING to QUALITYFC having consecutive values.
  const bool possible = rule >= ZV_BAR_MURULE_PROBING && rule <= ZV_BAR_MURULE_QUALITYFC && bs->globStall == 0;
  bs->pcActive = 0;
  if (possible && !reuse && bs->watchdogState == 0 && bs->numSlacks + bs->cones.coneDim > 0) {
    bs->pcActive = 1;
    double min = 0.0, max = 0.0;
    pc->sum = complementarityStats(zc, bs->x, bs->lambda, 1, &min, &max, &pc->muAvg);
    // xi is the smallest product over the average: 1 when all are equal, and 0.001 for a minimum
    // of 1e-5 at an average of 1e-2. A vanishing average leaves xi untouched, which avoids
    // dividing by almost zero.
    if (pc->muAvg >= kTinyAverage) pc->xi = min / pc->muAvg;
    return;
  }
  const bool rawAsks = zc->options.bar_murule == ZV_BAR_MURULE_MONOTONE || (!reuse && bs->globStall);
  if (rawAsks && zc->resolvedBarMaxcorrectors > 0 && bs->shortStepRun > 2) {
    pc->forced = 1;
    // Restarting the run means that short steps must pile up again before the next forced
    // corrector.
    bs->shortStepRun = 0;
  }
}

// Expects the predictor in stepDir and dualStep. Each pass solves for a corrector, adds it to the
// copies d and dl, measures the step lengths and copies the sum back only on acceptance. The
// quality rules instead leave their one corrector uncombined for the centering search.
void runCorrectors(ZV_context *zc, PredictorCorrector *pc) {
  BarrierState *bs = zc->barrierState;
  const int32_t rule = zc->resolvedBarMurule, np = bs->numPrimal, nd = bs->numDual;
  const bool forced = pc->forced != 0;
  // The first solve of these rules is the pure centering part and is not counted as a corrector:
  // starting at -1, it brings nc to 0.
  int32_t nc = (rule == ZV_BAR_MURULE_PROBING || qualityRule(rule)) ? -1 : 0;
  int32_t limit = std::max(1, zc->resolvedBarMaxcorrectors);
  double aP = 1.0, aD = 1.0, muT = bs->mu;
  if (mehrotraRule(rule) && !forced) {
    muMehrotraRule(zc, pc->sum, bs->x, bs->lambda, bs->stepDir, bs->dualStep, &bs->muTarget, bs->muPrev,
                   bs->kktVectors[1], &aP, &aD);
    muT = bs->muTarget;
    // After a long primal affine step bs->muTarget may not exceed muPrev. If the products are also
    // badly spread and the user set no corrector maximum, up to five correctors are allowed.
    if (aP > kLongAffineStep && bs->muTarget > bs->muPrev) {
      bs->muTarget = bs->muPrev;
      if (pc->xi < kPoorCentrality && zc->options.bar_maxcorrectors < 0) limit = std::max(limit, kManyCorrectors);
    } else if (bs->muTarget < kSmallTarget && zc->nIters > kHistoryIters &&
               (bs->itersKind2 > kKindIters || bs->itersKind3 > kKindIters)) {
      muTargetFromStepHistory(zc);
      muT = bs->muTarget;
    }
    if (bs->shortStepRun > 2) {
      limit = manyCorrectors(zc, limit);
      bs->shortStepRun = 0;
    }
    bs->fracToBoundary = fractionToBoundary(zc, muT);
  } else if (qualityRule(rule) && !forced) {
    muT = pc->muAvg;
  } else if (forced) {
    limit = manyCorrectors(zc, limit);
    double a = 1.0;
    // The forced path has no Mehrotra rule to supply aP and aD, so the predictor's lengths are
    // measured here, with the full fraction 1.0.
    barrierStepLength(zc, 1.0, bs->x, bs->stepDir, bs->lambda, bs->dualStep, &a, &aP, &aD, nullptr, nullptr);
    bs->stepFrac = a;
    muT = bs->mu;
  }
  double aAff = std::min(aP, aD);
  double *d = bs->stepWork[0], *dl = bs->directRow[2];
  // The trial sums stay apart from stepDir and dualStep, which must keep the last accepted step:
  // it enters the next right-hand side and remains if the corrector is refused.
  std::copy(bs->stepDir, bs->stepDir + np, d);
  std::copy(bs->dualStep, bs->dualStep + nd, dl);
  double nd0 = norm(d, np), ndl0 = norm(dl, nd);
  for (int32_t call = 1;; ++call) {
    int32_t stop = 0;
    // Under DAMPMPC and FULLMPC call 1 builds the Mehrotra term and later calls the band
    // corrector; a forced run counts as a later call from the start.
    rhs2ndsystem(zc, muT, aP, aD, call, pc->forced, bs->numVars, bs->numConRows, np, nd, bs->numSlacks,
                 bs->numFixed, bs->numEqRows, bs->x, bs->lambda, bs->stepDir, bs->dualStep, bs->kktVectors[0], rule,
                 &stop);
    // The products already lie in the band, so the accepted step stands and no solve is spent.
    if (stop) break;
    solveCorrector(zc);
    ++nc;
    if (!mehrotraRule(rule) && !forced) break;
    directTableCorrector(zc, nc, muT, aP, aD);
    for (int32_t i = 0; i < np; ++i) d[i] += bs->directPrimal[3][i];
    for (int32_t i = 0; i < nd; ++i) dl[i] += bs->directRow[1][i];
    const double p0 = aP, d0 = aD, a0 = aAff, prevD = nd0, prevDl = ndl0;
    nd0 = norm(d, np);
    ndl0 = norm(dl, nd);
    zeroFixedHonoured(zc, d);
    double a = 1.0;
    barrierStepLength(zc, 1.0, bs->x, d, bs->lambda, dl, &a, &aP, &aD, nullptr, nullptr);
    aAff = a;
    // For a0 = 0.5 and p0 = 0.6, improved needs a >= 0.505, okA needs a >= 0.45 and okP needs aP
    // >= 0.06.
    const bool improved = a >= kImproved * a0, okP = aP >= kKeepPrimal * p0, okA = a >= kKeepStep * a0;
    const bool grow = nd0 > kGrowth * prevD || ndl0 > kGrowth * prevDl;
    bool accepted, goOn;
    if (nc <= 1) {
      if (zc->options.strat_warm_start == ZV_STRAT_WARM_START_YES && !okA) {
        // The lengths of the refused sum are replaced by the predictor's, which belong to the step
        // still in stepDir.
        aP = p0;
        aD = d0;
        aAff = a0;
        centeringRetry(zc, pc, &nc, aP, aD);
        break;
      }
      // Outside the warm-start case the first corrector is taken even if it shortens the step; a
      // collapse of the primal length only stops further ones.
      accepted = true;
      goOn = okP;
    } else {
      // A later corrector may cost up to a tenth of the step and still be accepted, but another
      // follows only after a gain of at least 1 %.
      accepted = okP && (improved || okA) && !(zc->pre_isQcqp && grow);
      goOn = accepted && improved;
    }
    if (!accepted) {
      --nc;
      break;
    }
    std::copy(d, d + np, bs->stepDir);
    std::copy(dl, dl + nd, bs->dualStep);
    if (nc >= limit || rule == ZV_BAR_MURULE_PROBING || !goOn) break;
  }
  pc->count = nc;
}

// Settles mu for the step and then everything derived from it. mu has to come first, since muPow,
// fracToBoundary and the barrier function value are computed from the new value.
void muAfterPredictorCorrector(ZV_context *zc, bool tried) {
  BarrierState *bs = zc->barrierState;
  if (tried)
    bs->mu = bs->muTarget;
  else
    muAdaptiveRule(zc, bs->x, bs->lambda, &bs->mu, bs->muPrev);
  bs->muStep = bs->mu;
  // A mu of 1e-5 gives muPow = 0.01.
  bs->muPow = std::pow(bs->mu, 0.4);
  bs->fracToBoundary = fractionToBoundary(zc, bs->mu);
  updatefg(zc, bs->objEvalValue, bs->mu, bs->x);
  bs->stepCount = 0;
  bs->acceptedCount = 0;
}

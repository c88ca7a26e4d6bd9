// Weak Wolfe line search for unconstrained models: bisection between a
// step with too little decrease and one whose slope is still too steep,
// doubling while no upper end is known. Every accepted trial is kept, and
// the last accepted one is handed on even when a later trial was worse or
// undefined. Returns 0, or -1 when formfc or a gradient evaluation failed.
#include "interior/linesearch/line_search_weak_wolfe.h"

#include <algorithm>
#include <cfloat>
#include <limits>

#include "interior/derivatives/barrier_derivs.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/line_search_trial.h"
#include "interior/linesearch/merit.h"
#include "linalg/blas.h"
#include "linalg/work_array.h"

namespace {

constexpr double kSufficientDecrease = 1e-4;
constexpr double kCurvature = 0.5;

double dot(ZV_context *zc, int32_t n, const double *a, const double *b) {
  return n > 0 ? blasDdot(zc, n, a, 1, b, 1) : 0.0;
}

// The trial point, its values (the evaluation's objective and constraint
// values too, which the accepted step takes over) and the merit figures of
// an accepted trial.
class AcceptedTrial {
 public:
  explicit AcceptedTrial(ZV_context *zc)
      : x_(zc, zc->barrierState->numPrimal), resid_(zc, zc->barrierState->numDual),
        lambda_(zc, zc->barrierState->numDual), preC_(zc, zc->pre_m), appC_(zc, zc->app_m) {}

  void keep(const ZV_context *zc) {
    const BarrierState *bs = zc->barrierState;
    std::copy(bs->xTrial, bs->xTrial + bs->numPrimal, x_.data());
    std::copy(bs->conResidTrial, bs->conResidTrial + bs->numDual, resid_.data());
    std::copy(bs->lambdaLS, bs->lambdaLS + bs->numDual, lambda_.data());
    std::copy(zc->pre_c, zc->pre_c + zc->pre_m, preC_.data());
    std::copy(zc->app_c, zc->app_c + zc->app_m, appC_.data());
    s_ = {bs->stepScale, bs->stepNorm, bs->fBarTrial, bs->fPenalizedTrial, bs->objEvalValue,
          bs->measures.conResidNormTrial, bs->measures.meritTrial, bs->measures.aredMerit, bs->measures.redRatio,
          zc->pre_f, zc->app_f, bs->evalDefined};
    held_ = true;
  }

  void restore(ZV_context *zc) const {
    BarrierState *bs = zc->barrierState;
    std::copy(x_.data(), x_.data() + bs->numPrimal, bs->xTrial);
    std::copy(resid_.data(), resid_.data() + bs->numDual, bs->conResidTrial);
    std::copy(lambda_.data(), lambda_.data() + bs->numDual, bs->lambdaLS);
    std::copy(preC_.data(), preC_.data() + zc->pre_m, zc->pre_c);
    std::copy(appC_.data(), appC_.data() + zc->app_m, zc->app_c);
    zc->pre_f = s_.preF;
    zc->app_f = s_.appF;
    bs->evalDefined = s_.evalDefined;
    bs->stepScale = s_.stepScale;
    bs->stepNorm = s_.stepNorm;
    bs->fBarTrial = s_.fBarTrial;
    bs->fPenalizedTrial = s_.fPenalizedTrial;
    bs->objEvalValue = s_.objEvalValue;
    bs->measures.conResidNormTrial = s_.conResidNormTrial;
    bs->measures.meritTrial = s_.meritTrial;
    bs->measures.aredMerit = s_.aredMerit;
    bs->measures.redRatio = s_.redRatio;
  }

  bool held() const { return held_; }

 private:
  struct Scalars {
    double stepScale, stepNorm, fBarTrial, fPenalizedTrial, objEvalValue, conResidNormTrial, meritTrial, aredMerit,
        redRatio, preF, appF;
    int32_t evalDefined;
  };
  WorkArray<double> x_, resid_, lambda_, preC_, appC_;
  Scalars s_{};
  bool held_ = false;
};

// Outcome of one trial: 1 go on, 0 the search ends, -1 failure.
int wolfeTrial(ZV_context *zc, double *workPrimal, double *gradient, double g0, double *lo, double *hi,
               AcceptedTrial *accepted, bool *lastAccepted) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  const int32_t limit = zc->options.linesearch_maxtrials;
  meritPredictedReduction(zc);
  if (evaluateLineSearchTrial(zc, workPrimal, false) != 0) return -1;
  const bool usable = trialUsable(zc);
  double phiT = std::numeric_limits<double>::infinity();
  double ratio = -1.0;
  m.smallStepAccepted = 0;
  if (usable) {
    evaluateTrialMerit(zc, bs->conResidTrial);
    phiT = m.meritTrial;
    meritReductionRatio(zc);
    ratio = m.redRatio;
    applySmallStepRule(zc, ratio);
  }
  *lastAccepted = usable && trialAccepted(zc, ratio, usable);
  if (*lastAccepted) {
    acceptTrial(zc, ratio);
    accepted->keep(zc);
  }
  if (evaluationLimitReached(zc) || bs->lsCuts >= limit) return 0;
  ++bs->lsCuts;
  const double a = bs->stepScale;
  if (phiT - m.meritCur < kSufficientDecrease * g0 * a) {
    double gradNorm0 = 0.0;
    WorkArray<double> jac(zc, bs->jacNnz), rowNorms(zc, bs->numDual);
    if (barrierEvalDerivs(zc, bs->xTrial, gradient, &gradNorm0, jac.data(), rowNorms.data()) != 0) return -1;
    if (dot(zc, bs->numPrimal, gradient, bs->stepDir) > kCurvature * g0) return 0;
    *lo = a;
  } else {
    *hi = a;
  }
  bs->stepScale = *hi >= DBL_MAX ? 2.0 * *lo : (*lo + *hi) / 2.0;
  return 1;
}

}  // namespace

int lineSearchWeakWolfe(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t limit = zc->options.linesearch_maxtrials;
  if (limit < 0) return 0;
  bs->stepScale = 1.0;
  const int32_t np = bs->numPrimal;
  const double g0 = dot(zc, np, bs->objGrad, bs->stepDir);
  double lo = 0.0, hi = DBL_MAX;
  WorkArray<double> workPrimal(zc, np), gradient(zc, np);
  AcceptedTrial accepted(zc);
  bool lastAccepted = false;
  int rc = 1;
  for (int32_t k = 0; k <= limit && rc > 0; ++k) {
    rc = wolfeTrial(zc, workPrimal.data(), gradient.data(), g0, &lo, &hi, &accepted, &lastAccepted);
  }
  if (rc < 0) return -1;
  if (accepted.held() && !lastAccepted) accepted.restore(zc);
  return 0;
}

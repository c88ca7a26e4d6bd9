// Backtracking line search of the barrier method: trials x + a d with a
// halved (or, for unconstrained and in-bounds bound-constrained models,
// cubically interpolated) after each rejection, a second-order correction
// of the first rejected trial, small-step acceptance, the start of the
// watchdog, and for CG steps one trial (two with the normal-step retry).
// Returns 0, or -1 when formfc or a Hessian-vector product failed.
#include "interior/linesearch/line_search_backtrack.h"

#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_hessian.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/line_search_schedule.h"
#include "interior/linesearch/line_search_trial.h"
#include "interior/linesearch/merit.h"
#include "interior/state/barrier_slacks.h"
#include "interior/linesearch/second_order_correction.h"
#include "interior/linesearch/watchdog.h"
#include "linalg/work_array.h"
#include "zorvan.h"

namespace {

constexpr double kRetryNormalSq = 1e-6;
constexpr double kRetryResidFloor = 1e-6;
constexpr double kRetryResidGrowth = 100.0;

bool cgKind(int32_t stepKind) { return stepKind == 1 || stepKind == 3; }

// Interpolation guard: unconstrained models, and bound-constrained models
// whose current and trial variables lie within their bounds.
void updateInterpolationGuard(const ZV_context *zc, bool *guard) {
  const BarrierState *bs = zc->barrierState;
  if (zc->pre_isUnconstrained != 0) {
    *guard = true;
    return;
  }
  if (zc->pre_isBoundConstrained == 0) return;
  bool inside = true;
  for (int32_t j = 0; j < bs->numVars && inside; ++j) {
    inside = bs->x[j] >= bs->xLoBarrier[j] && bs->x[j] <= bs->xUpBarrier[j] && bs->xTrial[j] >= bs->xLoBarrier[j] &&
             bs->xTrial[j] <= bs->xUpBarrier[j];
  }
  *guard = inside;
}

class Backtrack {
 public:
  explicit Backtrack(ZV_context *zc)
      : zc_(zc), bs_(zc->barrierState), workPrimal_(zc, bs_->numPrimal), residSaved_(zc, bs_->numDual) {}

  int run() {
    int32_t trials = lineSearchTrialCount(zc_);
    limit_ = trials - 1 - (bs_->watchdogRestored != 0 ? 1 : 0);
    const bool direct = bs_->directStepOk != 0;
    for (int32_t k = 0; k < trials; ++k) {
      meritPredictedReduction(zc_);
      if (k == 0) cuts_.g0 = bs_->measures.meritDirDeriv;
      if (bs_->descentOk == 0) return 0;
      if (evaluateLineSearchTrial(zc_, workPrimal_.data(), direct || bs_->dualStepOk != 0) != 0) return -1;
      updateInterpolationGuard(zc_, &guard_);
      saveResidual();
      corrected_ = false;
      for (;;) {
        judge();
        if (trialAccepted(zc_, ratio_, usable_)) {
          accept();
          return 0;
        }
        if (evaluationLimitReached(zc_)) return 0;
        const int rc = tryCorrection();
        if (rc < 0) return -1;
        if (rc == 0) break;
      }
      if (direct && bs_->watchdogState == 0) cut();
      if (!retried_ && retryWithNormalStep()) {
        retried_ = true;
        if (barrierHessVecProduct(zc_, bs_->x, bs_->lambda, bs_->stepDir, bs_->hessProduct) != 0) return -1;
        ++trials;
      }
    }
    return 0;
  }

 private:
  void saveResidual() {
    if (bs_->evalTrial != 0 && bs_->numSlacks + bs_->cones.coneDim > 0)
      std::copy(bs_->conResidTrial, bs_->conResidTrial + bs_->numDual, residSaved_.data());
  }

  // Merit and ratio of the trial; unusable trials get ratio -1.
  void judge() {
    BarrierMeasures &m = bs_->measures;
    usable_ = trialJudgeable(zc_);
    const bool plainTrial = bs_->lsCuts > 0 || bs_->socWanted == 0;
    if (plainTrial) phiLastUsable_ = usable_;
    if (!usable_) {
      m.aredMerit = m.redRatio = ratio_ = -1.0;
      m.smallStepAccepted = 0;
      return;
    }
    evaluateTrialMerit(zc_, residSaved_.data());
    if (plainTrial) cuts_.phiLast = m.meritTrial;
    meritReductionRatio(zc_);
    ratio_ = m.redRatio;
    applySmallStepRule(zc_, ratio_);
    if (ratio_ < kAcceptRatio && zc_->options.bar_watchdog == ZV_BAR_WATCHDOG_YES && bs_->watchdogState == 0 &&
        bs_->evalDefined != 0 && m.smallStepAccepted == 0) {
      bs_->watchdogState = watchdogSave(zc_);
      ratio_ = m.redRatio;
    }
  }

  void accept() {
    if (corrected_) std::copy(bs_->secondStep, bs_->secondStep + bs_->numPrimal, bs_->stepDir);
    acceptTrial(zc_, ratio_);
  }

  // 1 when a corrected trial was evaluated and is to be judged, 0 when
  // there is none, -1 when its evaluation failed.
  int tryCorrection() {
    if (zc_->options.soc == ZV_SOC_NO || bs_->socTried != 0 || bs_->watchdogState != 0 || bs_->cones.numCones != 0)
      return 0;
    bs_->socTried = 1;
    // A trial that was never evaluated has no residual to correct.
    if (bs_->evalTrial == 0) return 0;
    decideSecondOrderCorrection(zc_);
    if (bs_->socWanted == 0) return 0;
    if (bs_->numSlacks > 0) std::copy(residSaved_.data(), residSaved_.data() + bs_->numDual, bs_->conResidTrial);
    secondOrderCorrection(zc_);
    if (bs_->socFailed != 0) return 0;
    bs_->evalTrial = 1;
    if (formfc(zc_, bs_->xTrial, &bs_->fBarTrial, bs_->conResidTrial) != 0) return -1;
    saveResidual();
    corrected_ = true;
    return 1;
  }

  void cut() {
    if (bs_->lsCuts >= limit_) {
      if (bs_->watchdogRestored != 0) bs_->stepScale = std::min(bs_->stepScale, 0.0);
      return;
    }
    cuts_.cuts = bs_->lsCuts;
    cuts_.scale = bs_->stepScale;
    cuts_.meritCur = bs_->measures.meritCur;
    // Interpolation needs the merits of the last two trials; after an
    // unusable one the step is halved.
    const bool interpolate =
        zc_->resolvedLinesearch == ZV_LINESEARCH_INTERPOLATE && guard_ && phiLastUsable_ && phiPrevUsable_;
    cutStepScale(&cuts_, bs_->stepFracP, cgKind(bs_->stepKind), bs_->trustRadius, bs_->stepDirNorm,
                 interpolate);
    phiPrevUsable_ = phiLastUsable_;
    bs_->lsCuts = cuts_.cuts;
    bs_->stepScale = cuts_.scale;
    if (cuts_.cuts == 1) bs_->firstCutScale = cuts_.firstCut;
  }

  bool retryWithNormalStep() {
    const BarrierMeasures &m = bs_->measures;
    if (bs_->directStepOk != 0 || bs_->altNormalStep != 0 || bs_->switchMode != 0 || bs_->watchdogState != 0 ||
        bs_->normalStep == nullptr || m.normalStepNormSq <= kRetryNormalSq ||
        m.conResidNormTrial <= std::max(kRetryResidFloor, kRetryResidGrowth * bs_->conResidNorm)) {
      return false;
    }
    std::copy(bs_->normalStep, bs_->normalStep + bs_->numPrimal, bs_->stepDir);
    return true;
  }

  ZV_context *zc_;
  BarrierState *bs_;
  WorkArray<double> workPrimal_;
  WorkArray<double> residSaved_;
  LineSearchCuts cuts_;
  int32_t limit_ = 0;
  bool guard_ = false;
  bool usable_ = false;
  bool phiLastUsable_ = false;
  bool phiPrevUsable_ = false;
  bool corrected_ = false;
  bool retried_ = false;
  double ratio_ = -1.0;
};

}  // namespace

int lineSearchBacktrack(ZV_context *zc) { return Backtrack(zc).run(); }

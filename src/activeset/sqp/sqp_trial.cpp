// The trial phase of an SQP iteration: the merit values and slope the
// backtracking interpolates, the retry of a rejected trial without its EQP
// correction, the backtracking along the QP step with a new prediction, and
// the abandonment of an SQP step whose prediction is negative.
#include <algorithm>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_loop_helpers.h"
#include "activeset/penalty_merit.h"
#include "activeset/sqp/sqp_step.h"
#include "activeset/trust_region.h"
#include "linalg/blas.h"
#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"
#include "zorvan_params.h"

namespace {

constexpr double kTinyQpStep = 1e-16;
constexpr double kNegativePrediction = -1e-8;
constexpr int32_t kSecondOrderStep = 3, kQpStepOnly = 5, kBacktrackStep = 6;

void setTrialPoint(ZV_context *zc, ActiveSetState &as) {
  for (int32_t j = 0; j < zc->pre_n; ++j) as.xTrial[j] = as.x[j] + as.step[j];
}

}  // namespace

// The slope is taken along lpStep, the full QP step, at the penalty parameter zc holds at the time
// of the call, so a stored slope belongs to that penalty only.
double qpStepSlope(ZV_context *zc, const ActiveSetState &as) {
  const WorkArray<double> jd(zc, as.rows.nRows);
  return penaltyModelSlope(zc->penaltyParam, zc, as.lpStep, jd.data());
}

void sqpRecordTrialMerits(ZV_context *zc, ActiveSetState &as) {
  if (as.sqpQpStep == 0 || as.loop.evalOk == 0) return;
  SqpQpData &s = as.sqp;
  s.meritAtAlpha = as.loop.meritTrial;
  // Later trials and second-order steps refresh only meritAtAlpha; slope and meritAtZero keep
  // describing the start of the QP step.
  if (as.loop.lsTrials != 0 || as.stepKind == kSecondOrderStep) return;
  s.slope = qpStepSlope(zc, as);
  s.meritAtZero = as.loop.meritCurrent;
}

bool sqpRetryWithoutEqp(ZV_context *zc, ActiveSetState &as) {
  if (as.sqpQpStep == 0 || as.eqpUsed == 0 || as.lpStepNorm <= kTinyQpStep) return false;
  as.stepAlpha = 0.0;
  // This clears eqpUsed, so a second call fails the test above and the retry cannot repeat on the
  // same step.
  sqpDropEqpCorrection(zc, as);
  std::copy(as.lpStep, as.lpStep + zc->pre_n, as.step);
  measureStepNorms(zc, as);
  setTrialPoint(zc, as);
  as.stepKind = kQpStepOnly;
  return true;
}

int predictTrialStep(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  const WorkArray<double> hd(zc, n), rowWork(zc, as.rows.nRows);
  // The first trial is predicted from the pure QP step even when as.step also holds an EQP part;
  // once lsTrials is nonzero, the shortened as.step counts.
  const double *d = as.sqpQpStep != 0 && as.loop.lsTrials == 0 ? as.lpStep : as.step;
  return predictedReduction(zc, as, zc->penaltyParam, n, d, as.gradient, presolvedHessian(zc), as.rowValues,
                            &as.loop.pred, hd.data(), rowWork.data(), &as.linFeasible);
}

bool sqpStepAbandoned(ZV_context *zc, ActiveSetState &as) {
  // Slightly negative predictions are tolerated as rounding: -5e-9 keeps the step, -1e-7 abandons
  // it.
  if (as.sqpQpStep == 0 || as.loop.pred >= kNegativePrediction) return false;
  if (zc->crossoverMode != 0 && zc->options.bar_maxcrossit <= 1) return false;
  zc->penaltyParam = as.penaltyAtStart;
  // With stepAccepted at 0 and misqpMode off, decideSqpIteration picks an SLQP iteration.
  as.stepAccepted = 0;
  as.trialPending = 0;
  return true;
}

SqpBacktrackOutcome sqpBacktrack(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  if (as.sqpQpStep == 0 || as.misqpMode != 0 || zc->resolvedAlgorithm != ZV_ALG_ACT_SQP ||
      L.lsTrials >= zc->options.linesearch_maxtrials) {
    return SQP_BACKTRACK_NONE;
  }
  SqpQpData &s = as.sqp;
  sqpBacktrackStep(zc->resolvedLinesearch, as.lastStepType, &s.prevMerit, &s.prevAlpha, &s.alphaSlot, as.trustRadius,
                   as.stepNorm, s.slope, s.meritAtZero, s.meritAtAlpha, &L.lsTrials, &s.firstFactor,
                   &as.cauchyAlpha);
  const int32_t n = zc->pre_n;
  // Each cut scales the full QP step, not the previous trial, so cuts do not compound: lengths 0.5
  // and then 0.25 give a quarter of lpStep, not an eighth.
  for (int32_t j = 0; j < n; ++j) as.step[j] = as.cauchyAlpha * as.lpStep[j];
  measureStepNorms(zc, as);
  as.stepKind = kBacktrackStep;
  if (predictTrialStep(zc, as) != 0) return SQP_BACKTRACK_FATAL;
  // xTrial is set only after this test, so an abandoned step leaves the old trial point in place.
  if (sqpStepAbandoned(zc, as)) return SQP_BACKTRACK_ABANDONED;
  setTrialPoint(zc, as);
  return SQP_BACKTRACK_TRIAL;
}

// The trial phase of an active-set iteration: evaluation at the trial
// point, the ratio of actual to predicted reduction of the l1 merit
// function, acceptance (derivatives at the new point), and the fallbacks of
// a rejection: the evaluation limit (-402/-412 with the last accepted
// iterate), one second-order correction, then the final rejection. A
// crossover whose routines fail at the trial ends with its exit.
// Outcome AS_STEP_READY (accepted or rejected), or AS_STEP_FATAL.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_loop.h"
#include "activeset/active_set_loop_helpers.h"
#include "activeset/final_multipliers.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/penalty_merit.h"
#include "activeset/sqp/sqp_step.h"
#include "activeset/trial_step.h"
#include "linalg/blas.h"
#include "zorvan_params.h"

namespace {

constexpr double kTinyReduction = 2.220446049250313e-15;
constexpr int32_t kTinyModelUses = 5;
constexpr int32_t kSmallStepUses = 5;
constexpr double kAcceptRatio = 1e-8;
constexpr double kSmallStepError = 1e-4;
constexpr double kSmallStepRelError = 1e-6;
constexpr double kSmallStepLength = 1e-4;
constexpr double kMeritSlack = 1e-8;
constexpr double kZeroStep = 4.440892098500626e-16;
constexpr int32_t kGenericFailure = -500;

void clampIntoBounds(const ZV_context *zc, double *x) {
  for (int32_t j = 0; j < zc->pre_n; ++j) x[j] = std::min(std::max(x[j], zc->pre_xLoBnds[j]), zc->pre_xUpBnds[j]);
}

// A row value at or below -bndrange: the trial counts as not evaluated.
bool rowBeyondRange(const ZV_context *zc, const ActiveSetState &as) {
  const double limit = -zc->options.bndrange;
  for (int32_t i = 0; i < as.rows.nRows; ++i) {
    if (as.rowValuesTrial[i] <= limit) return true;
  }
  return false;
}

// Steps 2 to 4: evaluation, reductions and ratio. 1 when the solve ends.
int judgeTrial(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  if (zc->resolvedHonorbnds == ZV_HONORBNDS_ALWAYS) clampIntoBounds(zc, as.xTrial);
  if (as.misqpMode != 0) {
    roundToIntegerPoint(1, zc->pre_n, zc->pre_xType, zc->pre_xLoBnds, zc->pre_xUpBnds, as.xTrial);
  }
  L.valuesAtTrial = 1;
  const bool failed = evalSplitRowsAtPoint(zc, as.rows, as.xTrial, &as.fTrial, as.rowValuesTrial) != 0;
  // A crossover whose function routine fails, or gives undefined values,
  // gives up with the interior-point result; a stop or limit stays itself.
  const bool routineFailed = failed ? zc->returnCode == kGenericFailure : zc->fcEvalOk == 0;
  if (zc->crossoverMode != 0 && routineFailed) {
    crossoverExit(zc, as);
    zc->solveState = SOLVE_STATE_DONE;
    return 1;
  }
  if (failed) {
    if (zc->returnCode >= 0) zc->returnCode = kGenericFailure;
    zc->solveState = SOLVE_STATE_DONE;
    return 1;
  }
  L.evalOk = zc->fcEvalOk;
  if (as.misqpMode != 0 && rowBeyondRange(zc, as)) L.evalOk = 0;
  L.smallStepAccepted = 0;
  if (L.evalOk == 0) {
    L.ared = L.ratio = -1.0;
    return 0;
  }
  const double nu = zc->penaltyParam;
  as.infeasTrial = splitRowInfeasibility(as.rows, as.rowValuesTrial);
  L.meritCurrent = as.fCurrent + nu * as.infeasCurrent;
  L.meritTrial = as.fTrial + nu * as.infeasTrial;
  L.ared = actualReduction(nu, as.fCurrent, as.fTrial, as.rows.nEq, as.rows.nIneqRows, as.rowValues,
                           as.rowValuesTrial);
  if (std::fabs(L.pred) < kTinyReduction && std::fabs(L.ared) < kTinyReduction && L.tinyModelCount < kTinyModelUses) {
    L.ratio = 1.0;
    L.tinyModelCount += 1;
  } else if (L.pred <= 0.0) {
    L.ratio = -1.0;
  } else {
    L.ratio = L.ared / L.pred;
  }
  if (L.ratio < kAcceptRatio) {
    const double e = std::max(as.feasError, as.optError);
    if ((e < kSmallStepError || e < kSmallStepRelError * (L.optScale + 1.0)) &&
        as.stepNorm < kSmallStepLength * (as.xNorm + 1.0) &&
        L.meritTrial < L.meritCurrent + kMeritSlack * std::fabs(L.meritCurrent) && L.smallStepCount < kSmallStepUses) {
      L.smallStepCount += 1;
      L.smallStepAccepted = 1;
    }
  }
  return 0;
}

bool acceptable(const ZV_context *zc, const ActiveSetState &as) {
  const ActiveSetLoop &L = as.loop;
  if (L.evalOk == 0) return false;
  const bool misqpRestart = as.misqpMode != 0 && (as.restarted != 0 || as.misqpRestarted != 0);
  return L.ratio >= kAcceptRatio || misqpRestart || L.smallStepAccepted != 0 || as.stepNorm < kZeroStep ||
         (zc->pre_isLinear != 0 && as.skipLp == 0) || (zc->crossoverMode != 0 && zc->options.bar_maxcrossit <= 1);
}

// Step 6.3: one second-order correction; true when a new trial point is set.
bool trySecondOrderCorrection(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  if (L.socPending == 0 || L.evalOk == 0 || L.ared >= 0.0 || as.fCurrent < as.fTrial) return false;
  L.socPending = 0;
  if (activeset::secondOrderCorrection(zc) != 0) return false;
  const int32_t n = zc->pre_n;
  double *s = as.socStep;
  if (zc->resolvedHonorbnds == ZV_HONORBNDS_ALWAYS) {
    for (int32_t j = 0; j < n; ++j) {
      s[j] = std::min(std::max(as.xTrial[j] + s[j], zc->pre_xLoBnds[j]), zc->pre_xUpBnds[j]) - as.xTrial[j];
    }
  }
  as.socNorm = blasDnrm2(zc, n, s, 1);
  for (int32_t j = 0; j < n; ++j) as.xTrial[j] += s[j];
  as.stepKind = 3;
  return true;
}

}  // namespace

void copyAcceptedIterate(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n, m = zc->pre_m;
  std::copy(as.x, as.x + n, zc->pre_x);
  std::copy(as.loop.cAccepted, as.loop.cAccepted + m, zc->pre_c);
  std::copy(as.loop.estimate, as.loop.estimate + m + n, zc->pre_l);
  zc->pre_f = as.fCurrent;
}

int runActiveSetTrial(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  for (;;) {
    if (as.trialPending != 0) {
      if (judgeTrial(zc, as) != 0) return AS_STEP_FATAL;
      sqpRecordTrialMerits(zc, as);
    } else {
      L.ared = L.ratio = -1.0;
      L.smallStepAccepted = 0;
    }
    if (as.trialPending != 0 && acceptable(zc, as)) {
      zc->returnCode = 0;
      if (evalActiveSetGradients(zc, as, as.xTrial, as.gradient, &as.gradNormInf, as.rows.rowJacValues) != 0) {
        zc->solveState = SOLVE_STATE_DONE;
        return AS_STEP_FATAL;
      }
      if (zc->returnCode >= 0) {
        std::copy(zc->pre_c, zc->pre_c + zc->pre_m, L.cAccepted);
        acceptTrialPoint(zc);
        L.valuesAtTrial = 0;
        movePreviousDerivatives(zc, as);
        return AS_STEP_READY;
      }
      // Derivatives the method cannot use: the trial counts as failed, and
      // a crossover gives up with the interior-point result.
      L.evalOk = 0;
      L.ared = L.ratio = -1.0;
      if (zc->crossoverMode != 0) {
        crossoverExit(zc, as);
        zc->solveState = SOLVE_STATE_DONE;
        return AS_STEP_FATAL;
      }
    }
    const int32_t maxfevals = zc->options.maxfevals;
    if (maxfevals > 0 && zc->nFCEvals >= maxfevals) {
      zc->returnCode = as.currentFeasible != 0 ? -402 : -412;
      copyAcceptedIterate(zc, as);
      misqpRestoreIncumbent(zc);
      return AS_STEP_FATAL;
    }
    if (as.trialPending != 0 && sqpRetryWithoutEqp(zc, as)) continue;
    if (as.trialPending != 0 && trySecondOrderCorrection(zc, as)) continue;
    if (as.trialPending != 0) {
      const SqpBacktrackOutcome back = sqpBacktrack(zc, as);
      if (back == SQP_BACKTRACK_TRIAL) continue;
      if (back == SQP_BACKTRACK_FATAL) {
        if (zc->returnCode >= 0) zc->returnCode = kGenericFailure;
        zc->solveState = SOLVE_STATE_DONE;
        return AS_STEP_FATAL;
      }
      if (back == SQP_BACKTRACK_ABANDONED) {
        as.sqp.repeatIteration = 1;
        return AS_STEP_READY;
      }
    }
    zc->penaltyParam = as.penaltyAtStart;
    as.stepAccepted = 0;
    as.trialPending = 0;
    // A rejected SQP step is not followed by a trust-region update: the
    // iteration starts again as an SLQP one.
    if (as.sqpQpStep != 0 && as.misqpMode == 0) {
      as.sqp.repeatIteration = 1;
      return AS_STEP_READY;
    }
    as.sqpQpStep = 0;
    return AS_STEP_READY;
  }
}

// The LP step with penalty steering and the parametric LP radius. Outcome
// 0, or 1 when the time limit is reached (-401 at a feasible point, else
// -411) or a Hessian product of the parametric series failed; the steering
// outcome (1 .. 5) is left in the block.
#include "activeset/lp/lp_step.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_state.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/penalty_quadratic_model.h"
#include "linalg/blas.h"
#include "linalg/timers.h"
#include "linalg/work_array.h"
#include "lp/lp_subproblem.h"
#include "zorvan_params.h"

namespace {

// Computes the LP step of an iteration and adapts the penalty parameter and LP radius to it.
// computeLpStep goes by lpSeriesCount: the first call solves and steers, re-solving while
// lpResolve is set. updateLpTrustRadius then compares the linear and quadratic models at that step
// and may open a radius series, which the next computeLpStep call runs through. Steps and bases
// are kept in a saved and a best slot of the shared state, so that a worse later solve can be
// undone. updatePenaltyParameter changes the penalty from counters and flags instead.
constexpr double kPenaltyRaise = 10.0;
constexpr double kQpFeasTol = 1e-6;
constexpr double kLpFeasTol = 1e-8;
constexpr double kImprovementTol = 1e-8;
constexpr double kTinyInfeas = 2.220446049250313e-14;
constexpr double kTinyDecrease = 1e-15;
constexpr double kHalfRaiseTest = 0.5;
constexpr double kReductionFraction = 0.1;
constexpr int32_t kRaiseCountLimit = 3;
constexpr int32_t kLargePenaltyLimit = 5;
constexpr double kMultiplierFactor = 1.2;
constexpr double kMultiplierShift = 1e-8;
constexpr int kTimerSlotLp = 20;
constexpr int32_t kTimeLimitFeasible = -401, kTimeLimitInfeasible = -411;

void saveStep(ActiveSetState *as, double *step, int32_t *basis) {
  std::copy(as->lpStep, as->lpStep + as->lpCols, step);
  // The basis covers columns and rows, and the sum is formed in 64 bits so it cannot overflow.
  // Step and basis travel together, and the LP dimensions must not change between a save and its
  // restore.
  std::copy(as->lpBasis, as->lpBasis + int64_t{as->lpCols} + as->lpRows, basis);
}

void restoreStep(ActiveSetState *as, const double *step, const int32_t *basis) {
  std::copy(step, step + as->lpCols, as->lpStep);
  std::copy(basis, basis + int64_t{as->lpCols} + as->lpRows, as->lpBasis);
}

void stepNorms(ZV_context *zc, ActiveSetState *as) {
  const int32_t n = zc->pre_n;
  as->lpStepNorm = blasDnrm2(zc, n, as->lpStep, 1);
  // Only the n step columns count, not the elastic ones. The guard keeps an empty problem from
  // indexing the step.
  as->lpStepNormInf = n > 0 ? std::fabs(as->lpStep[blasIdamax(zc, n, as->lpStep, 1)]) : 0.0;
}

double stepScale(const ActiveSetState *as, bool limited) {
  // A zero step has no scale. Otherwise a norm of 4 with trust radius 2 gives 0.5, and a norm of 1
  // gives 2, or 1 when limited.
  if (as->lpStepNorm == 0.0) return 1.0;
  const double scale = as->trustRadius / as->lpStepNorm;
  return limited ? std::min(1.0, scale) : scale;
}

bool timeLimitReached(ZV_context *zc) {
  if (zc->timers == nullptr) return false;
  return timerElapsed(zc->timers, 0) >= std::min(zc->options.maxtime, zc->options.maxtime_real);
}

// One LP solve, timed in its slot with debug 1.
void solveTimedLp(ZV_context *zc) {
  const bool timed = zc->options.debug == ZV_DEBUG_PROBLEM && zc->timers != nullptr;
  if (timed) timerStart(zc->timers, kTimerSlotLp);
  solveLpSubproblem(zc);
  if (timed) timerAccumulate(zc->timers, kTimerSlotLp);
}

void raisePenalty(ZV_context *zc, ActiveSetState *as) {
  zc->penaltyParam *= kPenaltyRaise;
  as->lpResolve = 1;
}

// The steering decision after one solve in penalty mode 1 or 2.
void steer(ZV_context *zc, ActiveSetState *as) {
  const int32_t n = zc->pre_n;
  const double nu = zc->penaltyParam;
  // Returning with lpResolve still 0 ends the loop in firstLpStep, here and at the other plain
  // returns below.
  if (as->steeringEnabled != 1 || as->repeatLpCount > 1) return;
  as->lpInfeasPred = as->infeasAtLp - as->lpStepInfeas;
  as->lpObjDecrease = -blasDdot(zc, n, as->gradient, 1, as->lpStep, 1);
  if (as->sqpQpStep != 0 && as->steeringPhase != 2) {
    const WorkArray<double> hd(zc, n);
    sparseHessianTimesVector(zc, as->rows, n, presolvedHessian(zc), as->rows.rowMultipliers, as->lpStep, hd.data());
    // The QP model includes curvature: g'd = -3 and d'Hd = 2 leave a decrease of 2. The
    // feasibility phase skips this term.
    as->lpObjDecrease -= 0.5 * blasDdot(zc, n, as->lpStep, 1, hd.data(), 1);
  }
  if (as->misqpMode != 0 && as->misqpRestarted != 0) return;
  if (nu >= as->maxPenalty || as->lpStatus != LP_STATUS_OPTIMAL) {
    // A feasibility solve that did not end optimal is no basis for a decision, so the first step
    // comes back.
    if (as->steeringPhase == 2 && nu < as->maxPenalty) restoreStep(as, as->lpStepSaved, as->lpBasisSaved);
    as->steeringOutcome = STEERING_LIMIT;
    return;
  }
  const double pred = as->lpInfeasPred, objDecrease = as->lpObjDecrease;
  // True when the objective eats up more than half of the penalised infeasibility gain. With nu =
  // 10 and pred = 2 the limit is -10: an objDecrease of -12 leaves a total decrease of 8 out of
  // 20.
  const bool meetsRaiseTest = objDecrease < -kHalfRaiseTest * nu * pred;
  if (as->lpSolveCount == 1) {
    as->firstLpInfeas = as->bestLpInfeas = as->lpStepInfeas;
    saveStep(as, as->lpStepSaved, as->lpBasisSaved);
    if (as->lpStepLinFeasible == 0) {
      // The first step misses linear feasibility, so a solve for feasibility alone finds out how
      // much infeasibility can be removed at all before the penalty is touched.
      as->steeringPhase = 2;
      as->lpResolve = 1;
      return;
    }
    as->steeringOutcome = STEERING_FIRST_FEASIBLE;
    // The size checks keep rounding noise from raising the penalty: when infeasibility and its
    // change are both about zero, any tiny loss in the objective would meet the raise test.
    if (meetsRaiseTest && (std::fabs(as->infeasAtLp) >= kTinyInfeas || pred < 0.0) &&
        (objDecrease < -kTinyDecrease || std::fabs(pred) >= kTinyInfeas) && as->lpStepInfeas <= as->infeasAtLp) {
      raisePenalty(zc, as);
    }
    return;
  }
  if (as->steeringPhase == 2) {
    as->minLpInfeas = as->lpStepInfeas;
    as->lpInfeasReduction = std::max(0.0, as->infeasAtLp - as->minLpInfeas);
    // The test is relative: with a first infeasibility of 3, a gain below 4e-8 counts as none.
    // More penalty could not help then, so the first step is restored.
    if (std::max(0.0, as->firstLpInfeas - as->minLpInfeas) < (as->firstLpInfeas + 1.0) * kImprovementTol) {
      as->steeringOutcome = STEERING_FIRST_IS_BEST;
      if (as->lpStepLinFeasible == 0 &&
          as->lpInfeasReduction < (as->infeasAtLp + 1.0) * zc->options.infeastol) {
        // Even the feasibility solve removes almost nothing from the infeasibility of the current
        // point, measured against infeastol.
        as->lpInfeasStationary = 1;
      }
      as->lpStepInfeas = as->bestLpInfeas;
      restoreStep(as, as->lpStepSaved, as->lpBasisSaved);
      return;
    }
    as->steeringOutcome = as->lpStepLinFeasible != 0 ? STEERING_FEASIBILITY_FEASIBLE : STEERING_FEASIBILITY_INFEASIBLE;
    // The feasibility solve has shown that a better value can be reached, so the model objective
    // returns with a tenfold penalty.
    as->steeringPhase = 1;
    raisePenalty(zc, as);
    return;
  }
  // A raise that no longer lowers the infeasibility ends the steering. The saved step is taken
  // back only if the new one is worse.
  if (std::max(0.0, as->bestLpInfeas - as->lpStepInfeas) < (as->bestLpInfeas + 1.0) * kImprovementTol) {
    if (as->lpStepInfeas > as->bestLpInfeas) {
      restoreStep(as, as->lpStepSaved, as->lpBasisSaved);
      as->lpStepInfeas = as->bestLpInfeas;
    }
    return;
  }
  const int32_t outcome = as->steeringOutcome;
  bool stop;
  if (outcome == STEERING_FIRST_FEASIBLE ||
      (outcome == STEERING_FEASIBILITY_FEASIBLE && as->lpStepLinFeasible != 0)) {
    stop = !meetsRaiseTest || as->infeasAtLp < as->lpStepInfeas;
  } else if (outcome == STEERING_FEASIBILITY_FEASIBLE) {
    // Linear feasibility is known to be reachable but has not been reached, so the penalty goes on
    // rising until it is or the limit above applies.
    stop = false;
  } else {
    // Full feasibility is out of reach, so a tenth of the possible reduction is enough: if the
    // feasibility solve removed 5, pred must be at least 0.5.
    stop = pred >= kReductionFraction * as->lpInfeasReduction && !meetsRaiseTest;
  }
  if (stop) return;
  as->bestLpInfeas = as->lpStepInfeas;
  saveStep(as, as->lpStepSaved, as->lpBasisSaved);
  raisePenalty(zc, as);
}

// The first LP of an iteration and its steering loop.
int firstLpStep(ZV_context *zc, ActiveSetState *as) {
  const OneSidedRowForm &r = as->rows;
  as->lpResolve = 1;
  while (as->lpResolve != 0) {
    // Cleared before the solve, so that another round happens only if steering or the switch of
    // penalty mode asks for it.
    as->lpResolve = 0;
    ++as->lpSolveCount;
    as->lp.objectiveKind = as->steeringPhase == 2 ? LP_OBJECTIVE_FEASIBILITY : LP_OBJECTIVE_MODEL;
    solveTimedLp(zc);
    as->lpStatus = as->lp.status;
    if (timeLimitReached(zc)) {
      zc->returnCode = as->currentFeasible != 0 ? kTimeLimitFeasible : kTimeLimitInfeasible;
      return 1;
    }
    if (zc->pre_isLinear != 0) {
      as->lpStepLinFeasible = 1;
      as->lpStepInfeas = 0.0;
      break;
    }
    as->lpStepInfeas = linearizedRowInfeasibility(zc, r, as->rowValues, as->lpStep, as->lpRowsWork);
    const double tol = as->sqpIteration != 0 ? kQpFeasTol : kLpFeasTol;
    // The point of an LP that did not end optimal may lie outside its box.
    as->lpStepLinFeasible =
        as->lpStatus == LP_STATUS_OPTIMAL && as->lpStepInfeas < tol * std::max(1, r.nRows) ? 1 : 0;
    if (as->lpPenaltyMode == 0) {
      if (as->lpStepLinFeasible == 0) {
        // Without elastic columns the rows could not be met, so the LP is rebuilt in mode 1. The
        // set-up also resets lpSolveCount, so that steering sees the next solve as the first.
        setupLpSubproblem(zc, 1);
        as->lpResolve = 1;
      }
      continue;
    }
    steer(zc, as);
  }
  // Still in phase 2 means that the first, infeasible step was restored; the reported values have
  // to describe that step and not the feasibility solve.
  if (as->steeringPhase == 2) {
    as->lpStepInfeasFinal = as->firstLpInfeas;
    as->lpStepLinFeasible = 0;
  } else {
    as->lpStepInfeasFinal = as->lpStepInfeas;
  }
  stepNorms(zc, as);
  as->lpStepScale = stepScale(as, as->sqpQpStep == 0);
  return 0;
}

bool passesModelTest(const ActiveSetState *as) {
  const double decrease = std::max(0.0, as->modelAtZero - as->linModelAtLp);
  // The quadratic model must achieve a fraction of the decrease the linear one promises. From 10
  // at zero to a linear 6, with fraction 0.1, it may be at most 9.6.
  return as->quadModelAtLp <= as->modelAtZero - as->decreaseFraction * decrease;
}

int stepModels(ZV_context *zc, ActiveSetState *as, const double *d, double *linear, double *quad) {
  const WorkArray<double> hd(zc, zc->pre_n);
  double infeas = 0.0;
  return penaltyQuadraticModel(zc, *as, zc->penaltyParam, zc->pre_n, presolvedHessian(zc), d, as->gradient,
                               as->rowValues, hd.data(), as->lpRowsWork, linear, quad, &infeas);
}

void useRadius(ZV_context *zc, ActiveSetState *as, double radius) {
  as->lpRadius = radius;
  // The column bounds carry the radius into the LP, so changing lpRadius alone would leave the
  // next solve in the old box.
  rebuildLpStepBounds(zc, radius);
  as->steeringOutcome = STEERING_NONE;
  as->steeringPhase = 1;
}

// The series of LPs over the LP radius after updateLpTrustRadius started it.
int parametricSeries(ZV_context *zc, ActiveSetState *as) {
  // DBL_MAX marks that no step inside the trust radius has been recorded yet.
  as->bestInRadiusModel = DBL_MAX;
  while (as->parametricContinue != 0) {
    const double solved = as->lpRadius;
    double radius = solved;
    as->lp.objectiveKind = LP_OBJECTIVE_MODEL;
    solveTimedLp(zc);
    as->lpStatus = as->lp.status;
    ++as->lpSeriesCount;
    stepNorms(zc, as);
    if (stepModels(zc, as, as->lpStep, &as->linModelAtLp, &as->quadModelAtLp) != 0) return 1;
    const double q = as->quadModelAtLp;
    bool end = false;
    // A shrinking series stops at the first step that passes the model test; until then the radius
    // is halved.
    if (as->radiusDirection < 0) {
      if (passesModelTest(as)) {
        end = true;
      } else {
        as->radiusBracketHi = radius;
        radius *= 0.5;
        as->radiusBracketMid = radius;
        as->radiusRatio *= 0.5;
      }
    } else if (q > as->bestQuadModel) {
      // Growth has made the quadratic model worse, so the step before it is restored and the
      // series ends.
      restoreStep(as, as->lpStepSaved, as->lpBasisSaved);
      as->quadModelAtLp = as->bestQuadModel;
      as->radiusRatio = as->bestRadiusRatio;
      as->lpRadius = radius = as->bestLpRadius;
      stepNorms(zc, as);
      end = true;
    } else {
      // Steps inside the trust radius are kept apart, because a later, longer step must be cut
      // back and may then be the poorer choice.
      if (as->lpStepNorm <= as->trustRadius) {
        saveStep(as, as->lpStepBest, as->lpBasisBest);
        as->bestInRadiusModel = q;
        as->bestInRadiusRatio = as->radiusRatio;
        as->bestInRadiusLpRadius = radius;
      }
      // The radius doubles but stops at the trust radius: from 3 with a trust radius of 5 it
      // becomes 5, a ratio of 5/3.
      const double next = std::min(as->trustRadius, 2.0 * radius);
      as->radiusBracketLo = as->radiusBracketMid;
      as->radiusBracketMid = 0.5 * (as->radiusBracketMid + next);
      as->radiusBracketHi = next;
      as->radiusRatio = next / radius;
      radius = next;
      saveStep(as, as->lpStepSaved, as->lpBasisSaved);
      as->bestQuadModel = q;
      as->bestRadiusRatio = as->radiusRatio;
      as->bestLpRadius = next;
    }
    if (!end && radius != solved) {
      useRadius(zc, as, radius);
      as->lpSolveCount = 1;
    }
    // Both directions test the new radius.
    const bool doubledOut = as->radiusDirection > 0 && radius >= as->trustRadius;
    const bool halvedOut = as->radiusDirection < 0 && radius <= as->minLpRadius;
    if (end || doubledOut || halvedOut || as->lpSeriesCount >= as->lpSeriesMax) as->parametricContinue = 0;
  }
  as->lpStepScale = stepScale(as, true);
  if (as->lpStepScale >= 1.0 || as->bestInRadiusModel == DBL_MAX) return 0;
  const int32_t n = zc->pre_n;
  const WorkArray<double> scaled(zc, n);
  // The last step is judged as it would be used, cut to the trust radius, against the best step
  // that needed no cut.
  for (int32_t j = 0; j < n; ++j) scaled[j] = as->lpStepScale * as->lpStep[j];
  double linear = 0.0, quad = 0.0;
  if (stepModels(zc, as, scaled.data(), &linear, &quad) != 0) return 1;
  if (as->bestInRadiusModel < quad) {
    restoreStep(as, as->lpStepBest, as->lpBasisBest);
    as->quadModelAtLp = as->bestInRadiusModel;
    as->radiusRatio = as->bestInRadiusRatio;
    as->lpRadius = as->bestInRadiusLpRadius;
    stepNorms(zc, as);
    as->lpStepScale = stepScale(as, true);
  }
  return 0;
}

}  // namespace

int computeLpStep(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  // The set-up leaves the count at 1 and updateLpTrustRadius raises it, so a call enters the
  // series only after a radius change has been started.
  return as->lpSeriesCount < 2 ? firstLpStep(zc, as) : parametricSeries(zc, as);
}

void updateLpTrustRadius(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const double radius = as->lpRadius;
  // Reads the linear and quadratic model values at the LP step; firstLpStep does not compute them,
  // so they must be set before this call.
  const bool good = passesModelTest(as);
  // No series is started when a good step already had the whole trust radius, or a poor one the
  // smallest LP radius.
  if ((good && as->trustRadius <= radius) || (!good && radius <= as->minLpRadius)) {
    as->parametricContinue = 0;
    return;
  }
  as->parametricStarted = 1;
  as->radiusBracketLo = 0.0;
  double next;
  if (good) {
    as->radiusDirection = 1;
    next = std::min(as->trustRadius, 2.0 * radius);
    as->radiusBracketHi = next;
    as->radiusBracketMid = 0.5 * next;
    as->radiusRatio = next / radius;
    // The current step is saved before the radius grows, so the series can fall back to it if the
    // larger box brings a worse model value.
    saveStep(as, as->lpStepSaved, as->lpBasisSaved);
    as->bestQuadModel = as->quadModelAtLp;
    as->bestRadiusRatio = as->radiusRatio;
    as->bestLpRadius = next;
  } else {
    as->radiusDirection = -1;
    next = 0.5 * radius;
    as->radiusBracketMid = next;
    as->radiusBracketHi = radius;
    as->radiusRatio = 0.5;
  }
  ++as->lpSeriesCount;
  useRadius(zc, as, next);
  as->lpSolveCount = 0;
}

int updatePenaltyParameter(ZV_context *zc, int pointFeasible) {
  ActiveSetState *as = zc->activeSetState;
  // An accepted step interrupts one of the two counts: a feasible point the one towards a raise,
  // an infeasible point the one towards a new value from the multipliers.
  if (as->stepAccepted != 0) {
    if (pointFeasible != 0) {
      as->penaltyRaiseCount = 0;
    } else {
      as->largePenaltyCount = 0;
    }
  }
  const bool raise = as->penaltyRaiseFlag == 1 || as->penaltyRaiseCount >= kRaiseCountLimit;
  if (!raise && as->largePenaltyCount < kLargePenaltyLimit) return 0;
  double value;
  if (raise) {
    value = kPenaltyRaise * zc->penaltyParam;
  } else {
    // Places the penalty slightly above the largest multiplier: 50 gives about 60. The shift keeps
    // the value positive when that multiplier is zero.
    value = kMultiplierFactor * (as->maxMultiplier + kMultiplierShift);
    ++as->penaltyDecreases;
  }
  as->penaltyRaiseCount = as->largePenaltyCount = 0;
  // The cap holds for both cases, and 1 is returned even if it leaves the penalty where it was.
  zc->penaltyParam = std::min(value, as->maxPenalty);
  return 1;
}

// States 4 to 7 of the barrier iteration, the CG step: normal step (or the
// previous one after a rejected plain CG step), Hessian times normal step and
// the model gradient, tangential step, composite step (non-finite entries
// zeroed, fixed variables kept, truncation for the cg algorithm). State 10,
// the slack shift of the convex initial-point phase, takes the shifted point
// as an accepted step without a line search. A failing routine finishes.
#include "interior/cg/barrier_cg_states.h"

#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_hessian.h"
#include "interior/barrier_init.h"
#include "interior/state/barrier_slacks.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/cg/cg_step_arrays.h"
#include "interior/state/nonfinite.h"
#include "interior/cg/normal_step.h"
#include "interior/cg/tangential_step.h"
#include "linalg/sparse_products.h"
#include "linalg/timers.h"
#include "linsys/cg_precond.h"
#include "output/barrier_debug_files.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Drives the trust-region step as a small state machine: barrierCgStep runs the handler for the
// current stepState, and the handler stores the state to run next. The normal path computes the
// normal step, builds the model gradient from it, computes the tangential step and adds the two
// parts. A reused normal step jumps over the model gradient, which then stays as the earlier pass
// left it in cgArrays. In the convex initial-point phase the sum goes to slackShiftState instead
// of the step norms. Handlers return 0 to go on and 1 to end the run.
constexpr int kShiftBoth = 3;
constexpr int32_t kSolveStateFunction = 1;
constexpr int kTimerSlotNormal = 11;
constexpr double kNormalRadiusShare = 0.8;
constexpr int kLinearSolverFailure = -522;

bool debugProblem(const ZV_context *zc) { return zc->options.debug == ZV_DEBUG_PROBLEM; }

bool convexInitialPhase(const ZV_context *zc) {
  return zc->barrierState->initialPointPhase != 0 && zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX;
}

// The complementarity row enters the normal and tangential steps.
bool compRowForm(const BarrierState *bs) {
  return bs->hasComplementarity != 0 && bs->switchEnabled != 0 && bs->switchMode == 0;
}

// The plain normal step of a rejected plain CG step still fits the new radius.
bool normalStepReusable(const BarrierState *bs) {
  const double zeta = kNormalRadiusShare * bs->trustRadius;
  // Squares are compared, so no root is needed. With a radius of 0.5 the limit is 0.4 squared, or
  // 0.16: a squared norm of 0.09 is kept, one of 0.25 is not.
  return bs->lastRejected != 0 && bs->stepKind == BAR_STEP_KIND_CG && bs->rejectCount > 0 &&
         zeta * zeta >= bs->measures.normalStepNormSq;
}

void computeNormalStep(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  CgStepArrays *a = bs->cgArrays;
  BarrierMeasures &m = bs->measures;
  // Without rows there is no residual to reduce, so the step is zero and no linear system is used.
  if (bs->numDual < 1) {
    std::fill(bs->normalStep, bs->normalStep + bs->numPrimal, 0.0);
    m.normalStepNormSq = m.normalPredRed = 0.0;
    a->normalStepType = NORMAL_ZERO;
    return;
  }
  if (bs->altNormalStep != 0) {
    barrierNormalStepCg(zc, &a->maxAngle, bs->normalStep, &m.normalStepNormSq, a->newtonStep, &m.normalPredRed,
                        &a->normalStepType);
  } else if (normalStepReusable(bs)) {
    // The vector, its squared norm, its predicted reduction and its type all keep the values of
    // the earlier pass. The flag also stops the second solve below and selects the next state.
    bs->normalStepSkipped = 1;
  } else {
    barrierNormalStep(zc, &a->maxAngle, bs->normalStep, &m.normalStepNormSq, a->newtonStep, &m.normalPredRed,
                      &a->normalStepType, 0);
  }
  if (compRowForm(bs) && bs->normalStepSkipped == 0) {
    // The norm and reduction of this second step go to locals and are dropped, so the shared
    // measures go on describing the plain normal step.
    double normSq = 0.0, reduction = 0.0;
    barrierNormalStep(zc, &a->maxAngle, a->normalStepComp, &normSq, a->newtonStepComp, &reduction,
                      &a->normalStepTypeComp, 1);
  }
}

int normalStepState(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->augFactored == 0) {
    const LinsysFactorStatus status = factorBarrierAug(zc);
    // The general failure code is set only if no error is recorded yet, so that a more specific
    // negative code survives.
    if (status == LINSYS_FACTOR_FAILED && zc->returnCode >= 0) zc->returnCode = kLinearSolverFailure;
    if (zc->returnCode < 0) return 1;
    // While this flag stays set, later passes through this state use the existing factorization.
    bs->augFactored = 1;
  }
  if (bs->cgArraysReady == 0) {
    allocCgStepArrays(zc);
    bs->cgArraysReady = 1;
  }
  bs->normalStepSkipped = 0;
  const bool timed = debugProblem(zc) && zc->timers != nullptr;
  if (timed) timerStart(zc->timers, kTimerSlotNormal);
  computeNormalStep(zc);
  if (timed) timerAccumulate(zc->timers, kTimerSlotNormal);
  // After a reuse, the product H v and the model gradient still belong to the same normal step, so
  // their state is left out.
  bs->stepState = bs->normalStepSkipped != 0 ? BAR_STATE_CG_TANGENTIAL : BAR_STATE_CG_HESS_NORMAL;
  // Under the cg algorithm the Hessian is evaluated only after an accepted step. The request drops
  // the objective part when switchMode is on and the options allow it.
  if (!directAlgorithm(zc) && bs->prevStepResult == BAR_STEP_ACCEPTED) {
    const bool noF = bs->switchMode != 0 && zc->options.hessian_no_f == ZV_HESSIAN_NO_F_ALLOW;
    const int type = noF ? EVALH_NO_F : EVALH;
    zc->solveState = type;
    if (barrierEvalHessian(zc, type, bs->x, bs->lambda, bs->slackDiag) != 0) return 1;
  }
  return 0;
}

int hessianNormalState(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  CgStepArrays *a = bs->cgArrays;
  const int32_t np = bs->numPrimal;
  if (barrierHessVecProduct(zc, bs->x, bs->lambda, bs->normalStep, a->hessNormal) != 0) return 1;
  // In the convex initial-point phase only the first numVars entries take objGrad. A slack entry
  // with H v = 0.5 then stays 0.5, whatever its objGrad value is.
  const int32_t productOnly = convexInitialPhase(zc) ? bs->numVars : np;
  for (int32_t j = 0; j < np; ++j) a->modelGrad[j] = (j < productOnly ? bs->objGrad[j] : 0.0) + a->hessNormal[j];
  // The factorization is made once and kept until precondFactored is cleared elsewhere. A failure
  // puts its code in returnCode and marks the solve as done before the run ends.
  if (zc->options.cg_precond == ZV_CG_PRECOND_CHOL && bs->cgPrecond != nullptr && bs->precondFactored == 0 &&
      bs->switchMode == 0) {
    const int rc = cgPreconditionerFactor(zc, bs->cgPrecond, barrierCgPrecondInput(zc));
    if (rc != 0) {
      zc->returnCode = rc;
      zc->solveState = SOLVE_STATE_DONE;
      return 1;
    }
    bs->precondFactored = 1;
  }
  bs->stepState = BAR_STATE_CG_TANGENTIAL;
  return 0;
}

int tangentialStepState(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  CgStepArrays *a = bs->cgArrays;
  // The null pointer tells the tangential step that no complementarity-row normal step exists for
  // this pass.
  const double *vComp = compRowForm(bs) ? a->normalStepComp : nullptr;
  if (barrierTangentialStep(zc, a->modelGrad, bs->normalStep, vComp) != 0) return 1;
  bs->stepState = BAR_STATE_CG_COMPOSE;
  return 0;
}

int composeState(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  for (int32_t j = 0; j < bs->numPrimal; ++j) bs->stepDir[j] = bs->normalStep[j] + bs->tangentStep[j];
  // Non-finite entries are zeroed before the later steps, because the truncation compares and
  // scales these values and a NaN would pass its comparison unnoticed.
  const int32_t undefined = zeroNonFinite(bs->stepDir, bs->numPrimal);
  if (undefined > 0 && debugProblem(zc)) {
    logMessage(zc, "WARNING: Composite primal step undefined (%d components).\n", undefined);
  }
  zeroFixedHonoured(zc, bs->stepDir);
  // The step goes to the search whole; truncation shortens the step itself.
  bs->stepFracP = 1.0;
  if (convexInitialPhase(zc)) {
    // This phase goes on without truncation or the step norms, and the radius is set to the one
    // the step was computed with.
    bs->trustRadius = bs->radiusUsed;
    bs->stepState = BAR_STATE_SLACK_SHIFT;
    return 0;
  }
  if (bs->altNormalStep != 0) truncateCompositeStep(zc);
  bs->stepState = BAR_STATE_DIRECT_NORMS;
  return 0;
}

void scaleBy(double *v, int32_t n, double alpha) {
  for (int32_t j = 0; j < n; ++j) v[j] *= alpha;
}

}  // namespace

void truncateCompositeStep(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  CgStepArrays *a = bs->cgArrays;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  const double tau = bs->fracToBoundary;
  double *d = bs->stepDir;
  double alpha = 1.0;
  // Only slack entries limit the fraction. With tau = 0.9, an entry of -1.8 gives 0.9 / 1.8 = 0.5
  // and ends at -0.9 after scaling. The division is reached only for entries below -tau, so the
  // divisor is not zero.
  for (int32_t j = bs->numVars; j < np; ++j) {
    if (d[j] < -tau) alpha = std::min(alpha, -tau / d[j]);
  }
  bs->stepFrac = alpha;
  // A step that already fits keeps its vectors and its measures; only stepFrac is written.
  if (alpha >= 1.0) return;
  scaleBy(d, np, alpha);
  // Both parts shrink by the same factor as the sum, so they still match the composite step.
  scaleBy(bs->normalStep, np, alpha);
  scaleBy(bs->tangentStep, np, alpha);
  // Builds c + A d for the shortened step. The reduction and the squared norm stored below
  // therefore describe the whole composite step, not its normal part alone.
  double *r = a->rowWork[0];
  if (nd > 0) cooMatVec(zc, 0, 0, nd, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, d, r);
  for (int32_t i = 0; i < nd; ++i) r[i] += bs->conResid[i];
  a->linearizedResidNorm = norm2(zc, nd, r);
  bs->measures.normalPredRed = norm2(zc, nd, bs->conResid) - a->linearizedResidNorm;
  bs->measures.normalStepNormSq = norm2(zc, np, d) * norm2(zc, np, d);
}

int barrierCgStep(ZV_context *zc) {
  switch (zc->barrierState->stepState) {
    case BAR_STATE_CG_NORMAL: return normalStepState(zc);
    case BAR_STATE_CG_HESS_NORMAL: return hessianNormalState(zc);
    case BAR_STATE_CG_TANGENTIAL: return tangentialStepState(zc);
    case BAR_STATE_CG_COMPOSE: return composeState(zc);
    // A state that does not belong to the CG step ends the run.
    default: return 1;
  }
}

StateOutcome slackShiftState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  // The shifted point must be in xTrial before formfc evaluates the function and constraints
  // there. Acceptance is recorded first, but a failed evaluation still finishes the run.
  shiftSlacks(zc, bs->xTrial, bs->stepDir, bs->dualStep, bs->lambdaLS, bs->x, kShiftBoth);
  writeBarrierSummaryDebug(zc, "Zorvan barrier algorithm shifted slacks.\n");
  zc->solveState = kSolveStateFunction;
  bs->stepState = BAR_STATE_BOOKKEEPING;
  bs->stepResult = BAR_STEP_ACCEPTED;
  return formfc(zc, bs->xTrial, &bs->fBarTrial, bs->conResidTrial) != 0 ? STATE_FINISH : STATE_CONTINUE;
}

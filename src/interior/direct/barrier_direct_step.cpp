// Direct step of the barrier method: factorises the KKT matrix under inertia
// control, solves for the Newton step of the current mu, takes the step
// lengths to the boundary and scales the step by them. Outcomes: the step
// is tried (directStepOk 1) or rejected for its inertia or its length.
#include "interior/direct/barrier_direct_step.h"

#include <algorithm>

#include "interior/direct/barrier_inertia.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/direct/direct_step_table.h"
#include "interior/direct/predictor_corrector.h"
#include "interior/direct/reduced_hessian.h"
#include "interior/direct/sigma_search.h"
#include "linalg/sparse_products.h"
#include "linalg/tolerance.h"
#include "linsys/linsys_solve.h"
#include "zorvan.h"

namespace {

constexpr double kMinStep = 1e-10;         // shorter steps are never tried
constexpr double kAutoMinStep = 1e-2;      // shortest step under the auto budget without other reasons
constexpr double kSmallLastShift = 1e-6;   // a last shift this small vouches for the step
constexpr double kLabelTolerance = 1e-15;  // equality of step lengths for the label

// Stage of the convex initial point: the step only sets up the starting point.
bool convexInitialPoint(const ZV_context *zc) {
  return zc->barrierState->initialPointPhase && zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX;
}

// Dense QR factors the reduced Hessian; every other back end the KKT matrix.
bool factorWithInertiaControl(ZV_context *zc) {
  bool earlierFailed = false;
  const bool denseQr = zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR;
  const InertiaOutcome outcome = inertiaLoop(zc, [&](ZV_context *z, int32_t i, int32_t *expected) {
    if (denseQr) return reducedHessInertiaAttempt(z, i);
    const InertiaAttempt a = kktInertiaAttempt(z, i, expected, earlierFailed);
    if (!a.usable || !a.rightInertia) earlierFailed = true;
    return a;
  });
  return outcome == INERTIA_RIGHT || (outcome == INERTIA_WRONG && wrongInertiaExempt(zc));
}

// Newton step: K [stepDir; -dualStep] = -[objGrad - J^T lambda; conResid].
// The predictor of a predictor-corrector step and the convex initial point
// drop the barrier term of the slacks (pure affine scaling, target 0); the
// correctors add the centering target.
void solveNewtonStep(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual, nv = bs->numVars;
  double *rhs = bs->kktVectors[0];
  if (bs->pcActive || convexInitialPoint(zc)) {
    std::copy(bs->objGrad, bs->objGrad + nv, rhs);
    std::fill(rhs + nv, rhs + np, 0.0);
  } else {
    std::copy(bs->objGrad, bs->objGrad + np, rhs);
  }
  double *jtLambda = bs->directPrimal[0], *dualResid = bs->directPrimal[1];
  if (nd > 0) {
    cooMatTransVec(zc, 0, np, nd, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, bs->lambda, jtLambda);
    for (int32_t i = 0; i < np; ++i) rhs[i] -= jtLambda[i];
    std::copy(bs->conResid, bs->conResid + nd, rhs + np);
  }
  std::copy(rhs, rhs + np, dualResid);
  for (int64_t i = 0; i < static_cast<int64_t>(np) + nd; ++i) rhs[i] = -rhs[i];
  barrierKKTsolve(zc, bs->stepDir, bs->dualStep, rhs, bs->kktVectors[1], bs->kktVectors[2], bs->kktVectors[3], 0,
                  0);
}

bool worthTrying(const ZV_context *zc, double alpha) {
  const BarrierState *bs = zc->barrierState;
  if (alpha < kMinStep) return false;
  if (zc->options.bar_maxrefactor >= 0) return true;
  return bs->cgStepRun >= zc->resolvedBarDirectinterval || bs->hessShiftLast <= kSmallLastShift ||
         alpha >= kAutoMinStep;
}

}  // namespace

const char *directStepLabel(bool tryStep, double alpha, double alphaP, double alphaD) {
  if (tryStep) {
    if (alpha >= 1.0) return "TRY_FULL ";
    if (relativeEqual(alpha, alphaP, kLabelTolerance)) return "TRY_CUT_S";
    if (relativeEqual(alpha, alphaD, kLabelTolerance)) return "TRY_CUT_L";
    return "TRY_FULL ";
  }
  if (relativeEqual(alpha, alphaP, kLabelTolerance)) return "REJ_CUT_S";
  if (relativeEqual(alpha, alphaD, kLabelTolerance)) return "REJ_CUT_L";
  return "REJ_CUT";
}

void barrierDirectStep(ZV_context *zc, int reuse) {
  BarrierState *bs = zc->barrierState;
  const int32_t rule = zc->resolvedBarMurule;
  directTableHeader(zc, reuse);
  bs->directLabel = "NA";
  bs->multiCorrector = 0;
  PredictorCorrector pc;
  decidePredictorCorrector(zc, reuse, &pc);
  bool tried = false;
  if (!reuse && !factorWithInertiaControl(zc)) {
    bs->directLabel = "REJ_INERT";
    bs->directStepOk = 0;
    if (zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX) bs->initialPointPhase = 0;
    directTableRejectedInertia(zc, bs->directLabel);
  } else {
    bs->dualStepOk = 0;
    bs->cgSingleStep = 0;
    if (bs->cones.coneDim == 0 && bs->linsysShared == 0 && bs->nearlyOptimal == 0) bs->dualStepOk = 1;
    solveNewtonStep(zc);
    if (convexInitialPoint(zc)) {
      bs->directStepOk = 1;
      directTableFlush(zc);
      zc->resolvedBarMurule = rule;
      return;
    }
    if (bs->pcActive) {
      std::copy(bs->stepDir, bs->stepDir + bs->numPrimal, bs->directPrimal[2]);
      std::copy(bs->dualStep, bs->dualStep + bs->numDual, bs->directRow[0]);
    }
    if ((bs->pcActive || pc.forced) && bs->initialPointPhase == 0)
      runCorrectors(zc, &pc);
    else
      directTableNoCorrectors(zc);
    // The centering search leaves the step and its lengths; otherwise the
    // combined step is measured here.
    if (bs->pcActive && (rule == ZV_BAR_MURULE_QUALITY || rule == ZV_BAR_MURULE_QUALITYFC || pc.retry)) {
      barrierSigmaSearch(zc, pc.muAvg, pc.retry, &pc.sigmaLo, &pc.sigmaHi);
    } else {
      zeroFixedHonoured(zc, bs->stepDir);
      barrierStepLength(zc, bs->fracToBoundary, bs->x, bs->stepDir, bs->lambda, bs->dualStep, &bs->stepFrac,
                        &bs->stepFracP, &bs->stepFracD, bs->slackStepFrac, nullptr);
    }
    const double alpha = bs->stepFrac, alphaP = bs->stepFracP, alphaD = bs->stepFracD;
    tried = worthTrying(zc, alpha);
    bs->directStepOk = tried ? 1 : 0;
    bs->directLabel = directStepLabel(tried, alpha, alphaP, alphaD);
    directTableResult(zc, alphaP, alphaD, bs->directLabel);
    if (tried) {
      if (alphaP < 1.0)
        for (int32_t i = 0; i < bs->numPrimal; ++i) bs->stepDir[i] *= alphaP;
      zeroFixedHonoured(zc, bs->stepDir);
      if (alphaD < 1.0)
        for (int32_t i = 0; i < bs->numDual; ++i) bs->dualStep[i] *= alphaD;
    }
  }
  if (bs->pcActive) muAfterPredictorCorrector(zc, tried);
  bs->directRetryRequest = pc.count;
  const bool mehrotra = rule == ZV_BAR_MURULE_PROBING || rule == ZV_BAR_MURULE_DAMPMPC || rule == ZV_BAR_MURULE_FULLMPC;
  if (tried && bs->pcActive && !pc.retry && mehrotra && pc.count > 1) bs->multiCorrector = 1;
  directTableFlush(zc);
  zc->resolvedBarMurule = rule;
}

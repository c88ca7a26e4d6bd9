// Inertia loop of the direct step: factorises the barrier KKT matrix with
// rising Hessian shifts until it shows the expected negative eigenvalues,
// within a budget of refactorisations. Outcome: right inertia, usable
// factors of the wrong inertia, or no usable factors.
#include "interior/direct/barrier_inertia.h"

#include <algorithm>

#include "interior/state/barrier_state.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_alloc.h"
#include "linsys/linsys_data.h"
#include "output/barrier_debug_files.h"
#include "linsys/linsys_factor.h"
#include "zorvan.h"

namespace {

constexpr double kShiftFloorMax = 1e-8;     // least cap of the shift
constexpr double kTinyShift = 1e-15;        // a last shift at or below counts as none
constexpr double kFirstShift = 1e-4;        // first shift without history
constexpr double kHugeLastShift = 1e6;      // beyond it the auto budget allows one attempt
constexpr double kShiftReuse = 0.4;         // share of the last shift tried first
constexpr double kSmallKktError = 1e-3;     // iterates this close cap the first shift
constexpr double kShortStep = 1e-3;         // relative length of a short accepted step
constexpr double kNearlyFull = 0.99;        // step fraction and scale of a nearly full step
constexpr double kGrowthNoHistory = 100.0;  // growth between attempts without history
constexpr double kGrowth = 8.0;             // growth between attempts otherwise

bool sqpSubproblem(const ZV_context *zc) { return zc->isSqpQpSubproblem != 0; }

double kktError(const BarrierState *bs) { return std::max(bs->feasErr, bs->optErr); }

// Shift proposal of attempt i (hessShift holds the previous attempt's shift).
double proposeShift(const ZV_context *zc, int32_t i) {
  const BarrierState *bs = zc->barrierState;
  const double last = bs->hessShiftLast;
  const bool history = bs->lastInertiaOk && !sqpSubproblem(zc);
  if (i == 0) return 0.0;
  if (i == 1) {
    double w = last <= kTinyShift ? kFirstShift : std::max(kTinyShift, kShiftReuse * last);
    if (history) {
      const double q = kktError(bs);
      if (q < kSmallKktError) {
        w = std::max(std::min(w, q), kTinyShift);
      } else if (w > 1.0 && bs->stepNorm < kShortStep * std::max(1.0, bs->xNorm) && bs->stepFrac > kNearlyFull &&
                 bs->stepScale > kNearlyFull) {
        w = std::max(kFirstShift * last, kFirstShift);
      }
    }
    return w;
  }
  if (last <= kTinyShift) return kGrowthNoHistory * bs->hessShift;
  if (i == 2 && (zc->pre_isQuadratic || zc->pre_isQcqp) && history) return last;
  return kGrowth * bs->hessShift;
}

}  // namespace

int modelMarkedConvex(const ZV_context *zc) {
  return zc->convexFlag == 1 || zc->options.convex == ZV_CONVEX_YES ? 1 : 0;
}

int32_t expectedNegativeEigenvalues(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  const LinsysData *kkt = linsysOf(zc, LINSYS_KKT);
  const int32_t form = kkt ? kkt->form : 1;
  int32_t e = bs->numDual;
  if (form == 2) e -= bs->numBoundRows;
  if (form == 3) e -= bs->numElimRows;
  if (bs->cones.expandedBlocks) e += 2 * bs->cones.numCones;
  return e;
}

int32_t refactorBudget(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  const int32_t interval = zc->resolvedBarDirectinterval;
  const bool cgRun = interval >= 0 && bs->cgStepRun >= interval;
  int32_t r;
  if (zc->options.bar_maxrefactor < 0) {
    r = bs->hessShiftLast > kHugeLastShift ? 0 : (sqpSubproblem(zc) ? 3 : 2);
    if (cgRun) r = std::max(r, 5);
    if (modelMarkedConvex(zc)) r = 5;
    if (bs->feasErr < 1e-6 && bs->optErr < 1e-4) r = std::max(r, 3);
  } else {
    r = zc->options.bar_maxrefactor;
    if (cgRun) r = std::max(r, 5);
  }
  if (bs->regDeltaAug > 0.0 || bs->cgProjectionTrouble) r = std::max(r, 2);
  if (bs->refineCount > 0 || bs->watchdogState == 2) r = std::max(r, 5);
  return r;
}

InertiaAttempt kktInertiaAttempt(ZV_context *zc, int32_t, int32_t *expected, bool earlierFailed) {
  BarrierState *bs = zc->barrierState;
  LinsysData &kkt = zc->linsysData[LINSYS_KKT];
  if (kkt.form == 2 && (kkt.formSwitchRequest || (earlierFailed && modelMarkedConvex(zc)))) {
    zc->resolvedBarLinsys = ZV_BAR_LINSYS_COMPACT1;
    if (!bs->linsysShared) resetaug(zc, 1);
    barrierKKTreset(zc, 1);
    *expected = bs->numDual + (bs->cones.expandedBlocks ? 2 * bs->cones.numCones : 0);
    writeBarrierSummaryDebug(zc, "***Updated KKT linear system...\n");
  }
  bs->kktHoldsAug = 0;
  barrierKKTform(zc, 1);
  const LinsysFactorStatus status = barrierKKTfactor(zc, *expected);
  // A failed factorisation leaves no inertia to judge; one stopped at the
  // limit has met too many negative pivots.
  if (status == LINSYS_FACTOR_FAILED) return {false, false};
  const bool right = status == LINSYS_FACTOR_USABLE && bs->negEig <= *expected;
  if (!right && modelMarkedConvex(zc)) {
    writeBarrierSummaryDebug(zc, "WARNING: Model marked as CONVEX has wrong inertia!\n");
    bs->convexInertiaWrong = 1;
  }
  return {status == LINSYS_FACTOR_USABLE, right};
}

InertiaOutcome inertiaLoop(ZV_context *zc, const InertiaAttemptFn &attempt, std::vector<double> *tried) {
  BarrierState *bs = zc->barrierState;
  bs->negEig = 0;
  int32_t expected = expectedNegativeEigenvalues(zc);
  const int32_t budget = refactorBudget(zc);
  bs->hessShiftMax = std::max(bs->hessShiftMax, kShiftFloorMax);
  InertiaAttempt last{false, false};
  int32_t i = 0;
  for (;; ++i) {
    bs->hessShift = std::min(proposeShift(zc, i), bs->hessShiftMax);
    if (tried) tried->push_back(bs->hessShift);
    last = attempt(zc, i, &expected);
    if (last.usable && last.rightInertia) break;
    if (!(i + 1 <= budget && bs->hessShift < bs->hessShiftMax)) break;
  }
  const bool ok = last.usable && last.rightInertia;
  bs->hessShiftLast = bs->hessShift;
  bs->lastInertiaOk = ok ? 1 : 0;
  bs->refactorCount += i;
  if (ok) return INERTIA_RIGHT;
  return last.usable ? INERTIA_WRONG : INERTIA_NO_FACTORS;
}

bool wrongInertiaExempt(const ZV_context *zc) {
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) return false;
  if (zc->resolvedHessopt == ZV_HESSOPT_BFGS) return true;
  if (zc->pre_isLinear) return true;
  return zc->pre_isQuadratic && modelMarkedConvex(zc) && zc->nIters == 0;
}

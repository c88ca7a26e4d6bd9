// KKT factorisation ("WA"): the diagonal shortcut, or analysis when due,
// factorisation with MA57's early stop at the negative-pivot limit,
// regularisation passes (KKT mode: alternating primal and dual counts until
// both exceed 2; AUG mode: one pass) and the MA57 switch to threshold
// pivoting. Outcomes: usable factors with negEig, a stop at the limit
// (negEig above the request), or a failure (negEig = dim + 1).
#include <cmath>

#include "interior/state/barrier_state.h"
#include "linalg/timers.h"
#include "linsys/kkt_assembly.h"
#include "linsys/kkt_lbfgs_correction.h"
#include "linsys/linsys_backend_calls.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "linsys/linsys_factor_report.h"
#include "linsys/linsys_forms.h"
#include "linsys/pardiso_calls.h"
#include "zorvan.h"

namespace {

constexpr int kTimerKktAnalysis = 17;
constexpr int kTimerKktFactor = 18;
// Entries within this distance of zero count as tiny pivots and as neither sign in the inertia.
constexpr double kTinyDiagonal = 1e-14;
constexpr double kSingularDiagonal = 1e-16;
constexpr int32_t kMaxPasses = 2;
// Zero-based positions: kPivTol in MA57's cntl, the other two in its icntl.
constexpr int kPivTol = 0, kPivoting = 6, kScaling = 14;
constexpr int kPardisoScaling = 10;

// The back ends whose analysis status barrierKKTfactor judges; for the others it goes on to the
// factorisation whatever analyseSystem returned.
bool maBackEnd(int32_t backEnd) {
  return backEnd == ZV_LINSOLVER_MA27 || backEnd == ZV_LINSOLVER_MA57 || backEnd == ZV_LINSOLVER_MA97 ||
         backEnd == ZV_LINSOLVER_MA86;
}
bool lbfgs(const ZV_context *zc) { return zc->resolvedHessopt == ZV_HESSOPT_LBFGS; }
bool withoutGeneralConstraints(const ZV_context *zc) {
  return zc->pre_isUnconstrained != 0 || zc->pre_isBoundConstrained != 0;
}

// A diagonal KKT matrix: its inertia read off the values.
void diagonalInertia(ZV_context *zc, const LinsysData *kkt) {
  BarrierState *bs = zc->barrierState;
  int64_t negative = 0;
  for (int32_t i = 0; i < kkt->dim; ++i) {
    // Indexing values by row relies on the matrix storing exactly one entry per row.
    const double d = kkt->values[i];
    // An entry of -1e-15 raises both counters but is not counted as negative; 1e-17 also marks the
    // matrix singular.
    if (std::fabs(d) < kTinyDiagonal) {
      ++bs->kktTinyPivots;
      ++bs->regularize_kkt;
      if (std::fabs(d) < kSingularDiagonal) bs->kktSingular = 1;
    }
    if (d < -kTinyDiagonal) ++negative;
  }
  bs->negEig = negative;
}

// One regularisation pass of KKT mode, when allowed.
bool kktModePass(ZV_context *zc, int32_t *passCounter) {
  BarrierState *bs = zc->barrierState;
  // Either counter at 2 or below is enough to go on, so passes end only once both exceed 2.
  const bool countsLeft = bs->regularize_kkt <= kMaxPasses || bs->kktTinyPivots <= kMaxPasses;
  // A pass is worthwhile only while at least one of the two shifts is still not positive.
  const bool unregularised = !(bs->regDeltaEq > 0.0) || !(bs->hessShift > 0.0);
  if (!countsLeft || !unregularised || *passCounter > 1) return false;
  // Without general constraints the counter is raised here already, so the branch below also
  // counts a tiny pivot and one pass advances both counters.
  if (withoutGeneralConstraints(zc)) {
    ++bs->regularize_kkt;
    ++*passCounter;
  }
  // With general constraints the passes alternate: the first raises regularize_kkt and sets the
  // counter to 1, the second raises kktTinyPivots and sets it back to 0.
  if (*passCounter > 0) {
    ++bs->kktTinyPivots;
    *passCounter = 0;
  } else {
    *passCounter = 1;
    ++bs->regularize_kkt;
  }
  // Stays set while barrierKKTform rebuilds the values; barrierKKTfactor clears it right after.
  bs->kktSingular = 1;
  return true;
}

// The one regularisation pass of AUG mode, when allowed.
bool augModePass(ZV_context *zc, int32_t *passCounter) {
  BarrierState *bs = zc->barrierState;
  // A nonzero counter refuses a second pass until the switch to MA57 pivoting sets it back to 0.
  if (bs->regularize_aug > kMaxPasses || bs->regDeltaAug > 0.0 || *passCounter != 0) return false;
  if (withoutGeneralConstraints(zc)) {
    ++bs->regularize_kkt;
    ++*passCounter;
  }
  ++*passCounter;
  ++bs->regularize_aug;
  bs->augSingular = 1;
  return true;
}

// Stores dim + 1 negative eigenvalues, a count no matrix of this size can have, so a comparison
// with the expected inertia cannot mistake it for a real result.
LinsysFactorStatus failure(ZV_context *zc, const LinsysData *kkt, int64_t status) {
  BarrierState *bs = zc->barrierState;
  bs->negEig = int64_t{kkt->dim} + 1;
  if (bs->kktHoldsAug != 0) return reportAugFailure(zc, "WA", status);
  return LINSYS_FACTOR_FAILED;
}

// A back end without a case of its own gets the count already in negEig, so the assignment in
// barrierKKTfactor leaves it unchanged.
int64_t backEndNegEig(const ZV_context *zc, const LinsysData *kkt, int64_t callbackNegEig) {
  const BarrierState *bs = zc->barrierState;
  switch (kkt->backEnd) {
    case ZV_LINSOLVER_MA27:
      return bs->maInfo[14];
    case ZV_LINSOLVER_MA57:
      return bs->maInfo[23];
    case ZV_LINSOLVER_MKLPARDISO:
      return pardisoNegEig(kkt);
    case ZV_LINSOLVER_MA97:
      return kkt->ma97Info.num_neg;
    case ZV_LINSOLVER_MA86:
      return kkt->ma86Info.num_neg;
    case kLinsysCallback:
      return callbackNegEig;
    default:
      return bs->negEig;
  }
}

}  // namespace

// Repeats analysis and factorisation until no regularisation pass or pivoting switch applies any
// more, then turns the last status into the verdict. The values must have been formed by
// barrierKKTform beforehand.
LinsysFactorStatus barrierKKTfactor(ZV_context *zc, int32_t maxNegEigRequest) {
  BarrierState *bs = zc->barrierState;
  LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  const bool noEarlyStop = zc->pre_isLinear != 0 || zc->resolvedHessopt == ZV_HESSOPT_BFGS;
  // A limit of dim + 1 lies above any possible count of negative pivots, which turns the early
  // stop off.
  zc->negPivotLimit = noEarlyStop ? kkt->dim + 1 : maxNegEigRequest;
  if ((zc->pre_isUnconstrained != 0 && lbfgs(zc)) || bs->kktIsDiagonal != 0) {
    // No back end is called on this path, and the result is usable whatever the entries are; tiny
    // ones show only in the counters and kktSingular.
    diagonalInertia(zc, kkt);
    if (lbfgs(zc)) barrierLmKktUpdate(zc);
    return LINSYS_FACTOR_USABLE;
  }
  const bool augMode = bs->kktHoldsAug != 0;
  bool analysisDue = bs->kktNeedAnalysis != 0, declined = false;
  const BackEndCall call{LINSYS_KKT, kktLinsysId(zc), "KKT", &declined};
  int32_t passCounter = 0;
  int64_t status = 0, callbackNegEig = 0;
  for (;;) {
    if (analysisDue) {
      // A new analysis drops the recorded scaling, so the factorisation below is not told to reuse
      // it.
      bs->kktScaled = 0;
      int64_t analysis = 0;
      {
        KernelTiming timing(zc, kTimerKktAnalysis, &bs->kktAnalyses);
        analysis = analyseSystem(zc, call);
      }
      if (maBackEnd(kkt->backEnd) && analysis < 0) {
        debugLine(zc, "*** KKT analyze failed with status %lld (barrierKKTfactor))", static_cast<long long>(analysis));
        return failure(zc, kkt, analysis);
      }
      if (maBackEnd(kkt->backEnd) && analysis > 0) {
        debugLine(zc, "*** KKT analyze warning status %lld (barrierKKTfactor)", static_cast<long long>(analysis));
      }
      // Reached only past the failure return, so a failed analysis leaves the flag set for the
      // next call.
      bs->kktNeedAnalysis = 0;
    }
    {
      KernelTiming timing(zc, kTimerKktFactor, &bs->kktFactorizations);
      zc->ma57ReuseScaling = bs->kktScaled;
      factoriseSystem(zc, call, &callbackNegEig);
    }
    // Once a factorisation has run with scaling on, the next one under the same analysis sees
    // kktScaled through ma57ReuseScaling.
    if (kkt->backEnd == ZV_LINSOLVER_MA57 && kkt->icntl[kScaling] == 1) bs->kktScaled = 1;
    if (kkt->backEnd == ZV_LINSOLVER_MKLPARDISO && kkt->pardisoIparm[kPardisoScaling] != 0) bs->kktScaled = 1;
    if (kkt->backEnd == ZV_LINSOLVER_MA97 && kkt->ma97Control.scaling > 0) bs->kktScaled = 1;
    if (kkt->backEnd == ZV_LINSOLVER_MA86 && kkt->ma86Control.scaling > 0) bs->kktScaled = 1;
    // These two skip classifyOutcome, and with it the regularisation passes and the pivoting
    // switch.
    if (kkt->backEnd == kLinsysCallback || kkt->backEnd == ZV_LINSOLVER_DENSEQR) {
      status = 0;
      break;
    }
    const FactorOutcome outcome = classifyOutcome(zc, kkt);
    status = outcome.status;
    const bool bad = outcome.singular || outcome.trouble;
    if (bad && (augMode ? augModePass(zc, &passCounter) : kktModePass(zc, &passCounter))) {
      // The tolerance is raised at any output level, since raisePivotTolerance is evaluated first;
      // outlev decides only about the message.
      if (raisePivotTolerance(kkt) && zc->options.outlev > 0) {
        debugLine(zc, "*** Singular KKT matrix: pivot = %e, regularize_kkt = %d", pivotTolerance(kkt),
                  bs->regularize_kkt);
      }
      // A pivoting choice above 1 is not threshold pivoting. Changing it calls for a new analysis
      // before the next factorisation.
      if (kkt->backEnd == ZV_LINSOLVER_MA57 && kkt->icntl[kPivoting] > 1) {
        debugLine(zc, "Enable pivoting for WA: KKT singular");
        enableMa57Pivoting(kkt);
        analysisDue = true;
      }
      // Rebuilds the matrix with new regularisation while the singular flag is still set; the flag
      // must not be cleared before this call.
      barrierKKTform(zc, 1);
      (augMode ? bs->augSingular : bs->kktSingular) = 0;
      continue;
    }
    // Reached when the outcome was good or no further pass was allowed. The matrix values are kept
    // and only the pivoting changes, so barrierKKTform is not called.
    if (ma57PivotTrouble(zc, kkt) && kkt->icntl[kPivoting] != 1) {
      enableMa57Pivoting(kkt);
      analysisDue = true;
      // Gives the factorisation with pivoting its own regularisation passes, within the limits of
      // the counters in the barrier state.
      passCounter = 0;
      (augMode ? bs->augSingular : bs->kktSingular) = 0;
      debugLine(zc, "Enable pivoting for WA: # of sign changes=%lld, status=%lld, pivot=%e",
                static_cast<long long>(bs->maInfo[25]), static_cast<long long>(status), kkt->cntl[kPivTol]);
      continue;
    }
    break;
  }
  const LinsysFactorStatus verdict = factorVerdict(status);
  if (verdict == LINSYS_FACTOR_FAILED) {
    debugLine(zc, "*** KKT factorization failed with status %lld (barrierKKTfactor)", static_cast<long long>(status));
    return failure(zc, kkt, status);
  }
  if (status > 0) {
    debugLine(zc, "*** KKT factorization warning status %lld (barrierKKTfactor)", static_cast<long long>(status));
  }
  // Also read after a stop at the limit, where the count tells the caller that the request was
  // exceeded. The failure path has stored its own value.
  bs->negEig = backEndNegEig(zc, kkt, callbackNegEig);
  // The L-BFGS update is left out after an early stop, since there are no complete factors to work
  // with.
  if (verdict == LINSYS_FACTOR_USABLE && lbfgs(zc)) barrierLmKktUpdate(zc);
  return verdict;
}

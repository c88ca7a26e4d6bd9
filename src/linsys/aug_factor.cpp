// AUG factorisation ("AA"): analysis when due (then at every repetition of
// the call), factorisation, at most one regularisation pass and one MA57
// switch to threshold pivoting. Outcomes: usable factors, or a failed
// analysis or factorisation (return code -522).
#include <algorithm>

#include "interior/state/barrier_state.h"
#include "linalg/timers.h"
#include "linsys/aug_assembly.h"
#include "linsys/linsys_alloc.h"
#include "linsys/linsys_backend_calls.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "linsys/linsys_factor_report.h"
#include "zorvan.h"

namespace {

constexpr int kTimerAugAnalysis = 14;
constexpr int kTimerAugFactor = 15;
// Compared with regularize_aug, which lives in the barrier state and is not reset here, so the
// limit carries over between calls. The test uses <=, so counter values 0, 1 and 2 each still
// allow a pass.
constexpr int32_t kMaxAugPasses = 2;
constexpr double kZeroPivotFactor = 1e-8;
constexpr double kZeroPivotCap = 1e-12;
constexpr int kMa57ZeroPivotCntl = 1;
constexpr int kPivTol = 0;

// Only for these back ends is the analysis status judged; with others the loop goes on to the
// factorisation whatever the analysis returned.
bool maBackEnd(int32_t backEnd) {
  return backEnd == ZV_LINSOLVER_MA27 || backEnd == ZV_LINSOLVER_MA57 || backEnd == ZV_LINSOLVER_MA97 ||
         backEnd == ZV_LINSOLVER_MA86;
}

void switchToForm1(ZV_context *zc) {
  resetaug(zc, 1);
  if (zc->options.outlev > 0) debugLine(zc, "***Updated AUG linear system...");
}

}  // namespace

LinsysFactorStatus factoraug(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  LinsysData *aug = &zc->linsysData[LINSYS_AUG];
  // Without dual rows, or with the dense QR back end, nothing is assembled or factored and the
  // call reports success.
  if (bs->numDual < 1 || aug->backEnd == ZV_LINSOLVER_DENSEQR) return LINSYS_FACTOR_USABLE;
  // The switch must precede formaug, which fills the values according to aug->form.
  if (aug->form == 2 && (aug->formSwitchRequest != 0 || bs->cgProjectionTrouble != 0)) switchToForm1(zc);
  formaug(zc);
  if (aug->backEnd == ZV_LINSOLVER_MA57) {
    const double err = std::max(zc->absFeasError, zc->absOptError);
    // The threshold shrinks with the larger of the two errors: an error of 1e-2 gives 1e-10,
    // capped to 1e-12, while 1e-6 gives 1e-14.
    aug->cntl[kMa57ZeroPivotCntl] = std::min(kZeroPivotFactor * err, kZeroPivotCap);
  }
  // A matrix of order dim has at most dim negative pivots, so their number cannot reach this
  // limit.
  zc->negPivotLimit = aug->dim + 1;
  // The local analysisDue is never cleared, so once set it makes each later pass analyse again,
  // even after the flag in the state is cleared.
  bool analysisDue = bs->augAnalysisDue != 0, firstPass = true, declined = false;
  const BackEndCall call{LINSYS_AUG, LINSYS_AUG, "AUG", &declined};
  int64_t status = 0;
  for (;;) {
    if (analysisDue) {
      int64_t analysis = 0;
      {
        KernelTiming timing(zc, kTimerAugAnalysis, &bs->augAnalyses);
        analysis = analyseSystem(zc, call);
      }
      if (maBackEnd(aug->backEnd) && analysis < 0) {
        debugLine(zc, "*** AUG analyze failed with status %lld (factoraug)", static_cast<long long>(analysis));
        return reportAugFailure(zc, "AA", analysis);
      }
      if (maBackEnd(aug->backEnd) && analysis > 0) {
        debugLine(zc, "*** AUG analyze warning status %lld (factoraug)", static_cast<long long>(analysis));
      }
      // Cleared only once the analysis is accepted; the failure return above leaves it set, so the
      // next call analyses again.
      bs->augAnalysisDue = 0;
    }
    {
      KernelTiming timing(zc, kTimerAugFactor, &bs->augFactorizations);
      zc->ma57ReuseScaling = 0;
      factoriseSystem(zc, call, nullptr);
    }
    // A callback back end leaves before its outcome is classified, so it gets neither retry below.
    if (aug->backEnd == kLinsysCallback) return LINSYS_FACTOR_USABLE;
    const FactorOutcome outcome = classifyOutcome(zc, aug);
    status = outcome.status;
    const bool bad = outcome.singular || outcome.trouble;
    // The retry needs a first pass and no equality-row regularisation in force yet.
    if (bad && bs->regularize_aug <= kMaxAugPasses && !(bs->regDeltaAug > 0.0) && firstPass) {
      ++bs->regularize_aug;
      firstPass = false;
      // The flag is up only while formaug runs, because formaug chooses the regularisation before
      // it writes the values. The next pass then factors the new matrix.
      bs->augSingular = 1;
      if (raisePivotTolerance(aug) && zc->options.outlev > 0) {
        debugLine(zc, "*** Singular AUG matrix: pivot = %e, regularize_aug = %d", pivotTolerance(aug),
                  bs->regularize_aug);
      }
      formaug(zc);
      bs->augSingular = 0;
      continue;
    }
    // The icntl test stops a second switch once that entry is 1. The matrix values stay as they
    // are; only analysis and factorisation are repeated, and clearing firstPass rules out a later
    // regularisation pass.
    if (ma57PivotTrouble(zc, aug) && aug->icntl[6] != 1) {
      enableMa57Pivoting(aug);
      analysisDue = true;
      firstPass = false;
      bs->augSingular = 0;
      debugLine(zc, "Enable pivoting for AA: # of sign changes=%lld, status=%lld, pivot=%e",
                static_cast<long long>(bs->maInfo[25]), static_cast<long long>(status), aug->cntl[kPivTol]);
      continue;
    }
    break;
  }
  if (status < 0) debugLine(zc, "*** AUG factorization failed with status %lld (factoraug)", static_cast<long long>(status));
  if (status > 0) {
    debugLine(zc, "*** AUG factorization warning status %lld (factoraug)", static_cast<long long>(status));
  }
  // status is that of the last pass. A positive one has only been logged so far, and factorVerdict
  // decides whether the factors are usable.
  if (factorVerdict(status) != LINSYS_FACTOR_USABLE) return reportAugFailure(zc, "AA", status);
  return LINSYS_FACTOR_USABLE;
}

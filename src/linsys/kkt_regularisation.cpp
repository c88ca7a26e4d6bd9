// Regularisation δ subtracted on the inequality, fixed-variable and bound
// rows: 0 while the factorisations stay regular, else tied to the errors of
// the iterate and the barrier parameter; at least 1e-15 when MA57 runs
// without pivoting, 0 in feasible mode.
#include "linsys/kkt_regularisation.h"

#include <algorithm>

#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"
#include "zorvan.h"

namespace {

constexpr double kDeltaCap = 1e-8;
constexpr double kErrorFraction = 0.01;
constexpr double kAugErrorFactor = 1e-8;
constexpr double kAugTinyDelta = 5e-16;
constexpr double kNoPivotingFloor = 1e-15;
constexpr double kHessShiftFloor = 1e-15;
// The three counters compared with this value may reach 2 and still count as regular; the singular
// flags act at once.
constexpr int32_t kRegularisedAfter = 3;
// MA57 ICNTL(7) values without pivoting.
constexpr int kMa57Pivoting = 6;

bool withoutPivoting(const ZV_context *zc, const LinsysData &sys) {
  const bool ma57Static =
      sys.backEnd == ZV_LINSOLVER_MA57 && (sys.icntl[kMa57Pivoting] == 2 || sys.icntl[kMa57Pivoting] == 3);
  return ma57Static || zc->options.linsolver_pivottol <= 0.0;
}

bool hasSlacks(const BarrierState *bs) { return bs->numSlacks + bs->cones.coneDim > 0; }

// Returns 0 while AUG counts as regular. Otherwise δ is 1e-8 times the larger error, or times mu
// when mu is positive and no larger: errors of 1e-3 with mu 1e-4 give 1e-12. The cap bites only
// for errors above 1.
double augDelta(const ZV_context *zc, const BarrierState *bs) {
  if (bs->regularize_aug < kRegularisedAfter && bs->augSingular == 0) return 0.0;
  double e = std::max(zc->absFeasError, zc->absOptError);
  if (bs->mu > 0.0 && bs->mu <= e) e = bs->mu;
  double delta = kAugErrorFactor * e;
  // At iteration count 0 a δ this small (error measure up to 5e-8) would hardly regularise, so the
  // cap is used instead.
  if (delta <= kAugTinyDelta && bs->runIterCount == 0) delta = kDeltaCap;
  return std::min(delta, kDeltaCap);
}

}  // namespace

double chooseKktRegularisation(ZV_context *zc, bool augContent, bool newRegularisation) {
  BarrierState *bs = zc->barrierState;
  double floor = kErrorFraction * std::max(zc->absFeasError, zc->absOptError);
  if (hasSlacks(bs) && bs->mu <= floor) floor = bs->mu;
  floor = std::min(floor, kDeltaCap);
  // Stored even when δ is kept, so it follows the current errors: 1e-7 gives 1e-9, while 1e-5
  // gives 1e-7 and is capped at 1e-8.
  bs->pardisoDiagFloor = floor;
  if (!newRegularisation) return augContent ? bs->regDeltaAug : bs->regDeltaEq;
  double delta = 0.0;
  if (augContent) {
    delta = augDelta(zc, bs);
  } else {
    const bool regular =
        bs->regularize_kkt < kRegularisedAfter && bs->kktTinyPivots < kRegularisedAfter && bs->kktSingular == 0;
    delta = regular ? 0.0 : floor;
    const bool unconstrained = bs->numConRows == 0 && zc->pre_ncc == 0;
    // regDeltaEq still holds the previous value here, so this must run before it is overwritten
    // below. A matrix that is singular despite a positive δ, or without constraint rows to carry
    // one, needs the shift on H. The shift is only ever raised here.
    if (bs->kktTinyPivots > 2 || (bs->kktSingular != 0 && (bs->regDeltaEq > 0.0 || unconstrained))) {
      bs->hessShift = std::max(bs->hessShift, kHessShiftFloor);
    }
  }
  if (withoutPivoting(zc, zc->linsysData[LINSYS_KKT])) delta = std::max(delta, kNoPivotingFloor);
  bs->regDelta = delta;
  double equalityValue = 0.0;
  if (augContent) {
    bs->regDeltaAug = delta;
    bs->regDeltaEq = std::max(bs->regDeltaEq, delta);
    equalityValue = delta;
  } else {
    bs->regDeltaEq = std::max(delta, bs->regDeltaAug);
    equalityValue = bs->regDeltaEq;
  }
  // Feasible mode clears regDelta alone; the equality rows still receive the value returned.
  if (bs->feasMode != 0) bs->regDelta = 0.0;
  return equalityValue;
}

// Leaves regDeltaEq and pardisoDiagFloor alone. The next KKT assembly with a new δ takes
// regDeltaAug in through its maximum.
void chooseAugRegularisation(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  double delta = augDelta(zc, bs);
  if (withoutPivoting(zc, zc->linsysData[LINSYS_AUG])) delta = std::max(delta, kNoPivotingFloor);
  bs->regDelta = delta;
  bs->regDeltaAug = delta;
  if (bs->feasMode != 0) bs->regDelta = 0.0;
}

// The final sweep of bound deduction over every live linear row on freshly
// computed activities: the bounds that served a deduction are marked used,
// and a presolve bound that the row already implies can be dropped.
// Outcomes: the number of deductions, or -205 when a variable's bounds cross.
#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "context/scratch_array.h"
#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_activity.h"

namespace {

constexpr int kTimerSlotStrengthen = 55;
constexpr int32_t kConLinear = 1;
constexpr int32_t kHonorAlways = 1;

// State shared by the visitors of one sweep; count grows with each deduction taken, whether or not
// a bound is dropped for it.
struct SweepState {
  ZV_context *zc;
  PresolveData *pd;
  int32_t dropRedundant;
  int32_t recordLimit;
  int32_t count = 0;
};

bool belowRecordLimit(const SweepState &s) { return recordCount(s.pd, RECORDS_VAR_BOUND) < s.recordLimit; }

// Handles one side of one row for scanRowSide: the constructor computes the activity from the
// tight bounds, residual takes one variable out of it, and taken acts on an accepted deduction.
class FreshSide : public RowSideVisitor {
 public:
  FreshSide(SweepState &s, int32_t row, bool upperSide, int32_t *marker)
      : s_(s), row_(row), upperSide_(upperSide), marker_(marker) {
    ZV_context *zc = s.zc;
    const CompressedMatrix *rows = s.pd->rowMatrix;
    act_.minInfVar = act_.maxInfVar = -1;
    if (upperSide) {
      // The upper side limits a variable through the least the other terms can add up to, the
      // lower side through the most, so just one of the two activities is needed.
      act_.minAct = computeMinActivity(zc, row, zc->app_xLoTight, zc->app_xUpTight, rows, marker, &act_.minInfVar);
    } else {
      act_.maxAct = computeMaxActivity(zc, row, zc->app_xLoTight, zc->app_xUpTight, rows, marker, &act_.maxInfVar);
    }
  }
  double residual(int32_t j, double a) override {
    // The limit is tested for each entry as well as between rows; once it is reached, DBL_MAX
    // stands in for the residual.
    if (!belowRecordLimit(s_)) return DBL_MAX;
    return upperSide_ ? residualMinOf(s_.zc, act_, j, a) : residualMaxOf(s_.zc, act_, j, a);
  }
  void taken(int32_t j, double, bool upperBound) override {
    ZV_context *zc = s_.zc;
    ++s_.count;
    // The bounds behind the deduction are marked even if nothing is dropped, because droppable
    // refuses a used bound. Otherwise two bounds could each be dropped on the strength of the
    // other.
    markRowBoundsUsed(zc, s_.pd->rowMatrix, row_, j, marker_, &marking_);
    if (!droppable(j, upperBound)) return;
    dropRedundantBound(zc, s_.pd, upperBound ? BOUND_SIDE_UPPER : BOUND_SIDE_LOWER, j, row_, upperSide_ ? 2 : 1,
                       marker_);
  }

 private:
  // Integer variables, mixed-integer subcontexts and variables whose bounds must be honored keep
  // their bounds. An infinite bound leaves nothing to drop: with bndrange 1e20, an unused upper
  // bound of 10 qualifies and one of 1e20 does not.
  bool droppable(int32_t j, bool upperBound) const {
    const ZV_context *zc = s_.zc;
    if (s_.dropRedundant == 0 || integerVariable(zc, j) || mixedIntegerSubcontext(zc)) return false;
    if (zc->app_xHonorBnds != nullptr && zc->app_xHonorBnds[j] == kHonorAlways) return false;
    const double range = zc->options.bndrange;
    if (upperBound) return zc->app_xUpUsed[j] == 0 && zc->app_xUpPresolve[j] < range;
    return zc->app_xLoUsed[j] == 0 && zc->app_xLoPresolve[j] > -range;
  }

  SweepState &s_;
  int32_t row_;
  bool upperSide_;
  int32_t *marker_;
  RowActivity act_{};
  int32_t marking_ = -1;
};

}  // namespace

int presolveStrengthenVarBound(ZV_context *zc, PresolveData *pd, int32_t dropRedundant, int32_t force) {
  const bool verbose = zc->options.presolve_dbg > 1;
  if (verbose) logMessage(zc, "  ->Entering presolveStrengthenVarBound...\n");
  if (zc->app_m == 0 || pd == nullptr || pd->rowMatrix == nullptr) return 0;
  timerStart(zc->timers, kTimerSlotStrengthen);
  const double range = zc->options.bndrange;
  const DeductionTolerances tol = deductionTolerances(zc);
  Scratch<int32_t> minMarks(zc, zc->app_n), maxMarks(zc, zc->app_n);
  // Leaves room for two bounds per variable. The product is formed in 64 bits and capped, since 2
  // * app_n can exceed the int32_t range.
  SweepState s{zc, pd, dropRedundant, static_cast<int32_t>(std::min<int64_t>(2 * int64_t{zc->app_n}, INT32_MAX))};
  for (int32_t i = 0; i < zc->app_m && belowRecordLimit(s); ++i) {
    if (zc->app_cType[i] != kConLinear || zc->app_cPresolveRemoved[i] != 0) continue;
    for (const bool upperSide : {true, false}) {
      const double side = upperSide ? zc->app_cUpPresolve[i] : zc->app_cLoPresolve[i];
      // An infinite side implies no bounds: a row with only an upper side is scanned once.
      if (upperSide ? !(side < range) : !(side > -range)) continue;
      // A new visitor for each side recomputes the activity, so it sees the bounds as the previous
      // scans left them.
      FreshSide visitor(s, i, upperSide, upperSide ? minMarks.get() : maxMarks.get());
      // A nonzero code ends the whole sweep, and the timer has to be closed on this exit too.
      if (const int rc = scanRowSide(zc, pd, RowSideScan{i, upperSide, force, tol}, visitor)) {
        timerAccumulate(zc->timers, kTimerSlotStrengthen);
        return rc;
      }
    }
  }
  timerAccumulate(zc->timers, kTimerSlotStrengthen);
  if (s.count > 0 && verbose) logMessage(zc, "    ->Zorvan presolve strengthened new %d variable bounds.\n", s.count);
  return s.count;
}

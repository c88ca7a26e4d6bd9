// Propagation of one queued row: bounds deduced from both finite sides on
// the cached row activities, then the bounds the activity used marked as
// used. Outcomes: 0, or -205 when a variable's bounds cross.
#include <cfloat>

#include "linalg/timers.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_activity.h"

namespace {

constexpr int kTimerSlotPropagation = 55;
constexpr int32_t kConLinear = 1;
constexpr int32_t kNoneChanged = -1, kSeveralChanged = -2;

class CachedSide : public RowSideVisitor {
 public:
  CachedSide(ZV_context *zc, PresolveData *pd, int32_t row, bool upperSide)
      : zc_(zc), pd_(pd), row_(row), upperSide_(upperSide) {}
  double residual(int32_t j, double a) override {
    return upperSide_ ? residualMinActivity(zc_, pd_, row_, j, a) : residualMaxActivity(zc_, pd_, row_, j, a);
  }
  void taken(int32_t j, double, bool) override {
    ++taken_;
    changed_ = changed_ == kNoneChanged || changed_ == j ? j : kSeveralChanged;
  }
  int32_t count() const { return taken_; }
  int32_t changed() const { return changed_; }

 private:
  ZV_context *zc_;
  PresolveData *pd_;
  int32_t row_;
  bool upperSide_;
  int32_t taken_ = 0;
  int32_t changed_ = kNoneChanged;
};

// The bounds the side's activity used (the minimum for the upper side:
// lower bounds of positive terms), but the one variable changed alone.
void markSideBoundsUsed(ZV_context *zc, const PresolveData *pd, int32_t row, bool upperSide, int32_t changed) {
  const CompressedMatrix *rows = pd->rowMatrix;
  for (int64_t p = rows->lines[row].start; p < rows->lines[row].end; ++p) {
    const int32_t j = rows->minor[p];
    const double a = rows->values[p];
    if (a == 0.0 || zc->app_xPresolveRemoved[j] != 0 || j == changed) continue;
    ((a > 0) == upperSide ? zc->app_xLoUsed : zc->app_xUpUsed)[j] = 1;
  }
}

// One side: 0 or -205.
int propagateSide(ZV_context *zc, PresolveData *pd, int32_t row, bool upperSide, int32_t force) {
  const double range = zc->options.bndrange;
  const RowActivity &act = pd->activities[row];
  if (upperSide) {
    if (!(zc->app_cUpPresolve[row] < range)) return 0;
    updateMinActivity(zc, pd, row);
    if (!(act.minAct > -range)) return 0;
  } else {
    if (!(zc->app_cLoPresolve[row] > -range)) return 0;
    updateMaxActivity(zc, pd, row);
    if (!(act.maxAct < range)) return 0;
  }
  if (lineLength(pd->rowMatrix, row) == 0) return 0;
  CachedSide visitor(zc, pd, row, upperSide);
  const int rc = scanRowSide(zc, pd, RowSideScan{row, upperSide, force, deductionTolerances(zc)}, visitor);
  if (rc != 0) return rc;
  if (visitor.count() > 0) markSideBoundsUsed(zc, pd, row, upperSide, visitor.changed());
  return 0;
}

}  // namespace

int propagateRow(ZV_context *zc, PresolveData *pd, int32_t row, int32_t force) {
  if (zc->app_cType[row] != kConLinear || zc->app_cPresolveRemoved[row] != 0) return 0;
  if (pd->activities == nullptr) initRowActivities(zc, pd, 1);
  timerStart(zc->timers, kTimerSlotPropagation);
  int rc = propagateSide(zc, pd, row, true, force);
  if (rc == 0) rc = propagateSide(zc, pd, row, false, force);
  timerAccumulate(zc->timers, kTimerSlotPropagation);
  return rc;
}

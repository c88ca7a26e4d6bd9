// Row activities: sums of the finite bound contributions of a row's live
// terms. Two infinite contributions make the activity infinite (+-DBL_MAX);
// exactly one is remembered so that its variable can still be bounded by the
// finite rest of the row.
#include "presolve/techniques/row_activity.h"

#include <cfloat>

#include "context/alloc.h"
#include "presolve/problem/compressed_matrix.h"

namespace {

// Only rows whose app_cType equals this value get summed by storeActivity; the others are cached
// as infinite.
constexpr int32_t kConLinear = 1;

// One walk of the row: minimum (lower) or maximum activity.
double walkRow(const ZV_context *zc, int32_t row, const double *lo, const double *up, const CompressedMatrix *rows,
               int32_t *marker, int32_t *infVar, bool minimum) {
  const double range = zc->options.bndrange;
  const int32_t *removed = zc->app_xPresolveRemoved;
  double sum = 0.0;
  *infVar = -1;
  int32_t infinite = 0;
  const MatrixLine line = rows->lines[row];
  // Only the marks of this row's own entries are reset. Marks of variables outside the row keep
  // whatever an earlier walk left, so a caller may read marker just for the entries of this row.
  if (marker != nullptr) {
    for (int64_t p = line.start; p < line.end; ++p) marker[rows->minor[p]] = 0;
  }
  for (int64_t p = line.start; p < line.end; ++p) {
    const int32_t j = rows->minor[p];
    const double a = rows->values[p];
    if (removed[j] != 0 || a == 0.0) continue;
    // A positive coefficient reaches its minimum at the lower bound, a negative one at the upper
    // bound, and the maximum swaps both. For -2 x with x in [1, 3] the minimum takes the upper
    // bound and gives -6.
    const bool useLower = (a > 0) == minimum;
    const double b = useLower ? lo[j] : up[j];
    if (marker != nullptr) marker[j] = useLower ? 1 : 2;
    if (useLower ? b <= -range : b >= range) {
      if (++infinite == 2) {
        *infVar = -1;
        // The walk ends here, so entries behind the second infinite one keep mark 0.
        return minimum ? -DBL_MAX : DBL_MAX;
      }
      *infVar = j;
      // The infinite term is left out, so with *infVar >= 0 the returned sum is the finite rest of
      // the row and not its real activity, which is infinite. Callers have to look at *infVar
      // before they use the value.
      continue;
    }
    // The minimum keeps a positive term only while the sum is finite.
    if (!minimum || a < 0 || sum > -range) sum += a * b;
  }
  return sum;
}

// Fills one side of the cached record. A row of another type gets an infinite activity with no
// infinite variable, which makes the residual functions answer infinite for each of its variables.
void storeActivity(ZV_context *zc, PresolveData *pd, int32_t row, bool minimum) {
  RowActivity &act = pd->activities[row];
  double value = minimum ? -DBL_MAX : DBL_MAX;
  int32_t inf = -1;
  if (zc->app_cType[row] == kConLinear) {
    value = walkRow(zc, row, zc->app_xLoTight, zc->app_xUpTight, pd->rowMatrix, nullptr, &inf, minimum);
  }
  (minimum ? act.minAct : act.maxAct) = value;
  (minimum ? act.minInfVar : act.maxInfVar) = inf;
  // Only the bit of the computed side is set; the other side keeps its state, because a bound
  // change may have made just one of them stale.
  act.valid = static_cast<int16_t>(act.valid | (minimum ? ACTIVITY_MIN_VALID : ACTIVITY_MAX_VALID));
}

}  // namespace

void initRowActivities(ZV_context *zc, PresolveData *pd, int lazy) {
  if (pd->activities == nullptr) {
    void *block = nullptr;
    // At least one record is requested, so a model without rows still gets a block of nonzero
    // size.
    allocBytes(zc, &block, sizeof(RowActivity) * static_cast<uint64_t>(zc->app_m > 0 ? zc->app_m : 1));
    pd->activities = static_cast<RowActivity *>(block);
  }
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    // The bits must be cleared before ensureRowActivities, which recomputes only sides whose bit
    // is missing. Removed rows keep their old record.
    pd->activities[i].valid = 0;
    if (lazy == 0) ensureRowActivities(zc, pd, i);
  }
}

void ensureRowActivities(ZV_context *zc, PresolveData *pd, int32_t row) {
  updateMinActivity(zc, pd, row);
  updateMaxActivity(zc, pd, row);
}

void updateMinActivity(ZV_context *zc, PresolveData *pd, int32_t row) {
  if ((pd->activities[row].valid & ACTIVITY_MIN_VALID) == 0) storeActivity(zc, pd, row, true);
}

void updateMaxActivity(ZV_context *zc, PresolveData *pd, int32_t row) {
  if ((pd->activities[row].valid & ACTIVITY_MAX_VALID) == 0) storeActivity(zc, pd, row, false);
}

// When j is the one infinite variable, minAct already lacks its term and is the answer. Otherwise
// the term is subtracted: for x + 2 y with lower bounds 1 and 3, minAct is 7 and the rest without
// y is 7 - 2 * 3 = 1. The tight bounds must still be those minAct was summed from, since no valid
// bit is tested here.
double residualMinOf(const ZV_context *zc, const RowActivity &act, int32_t j, double a) {
  if (act.minInfVar == j) return act.minAct;
  if (act.minInfVar >= 0 || act.minAct <= -zc->options.bndrange) return -DBL_MAX;
  return act.minAct - a * (a > 0 ? zc->app_xLoTight[j] : zc->app_xUpTight[j]);
}

double residualMaxOf(const ZV_context *zc, const RowActivity &act, int32_t j, double a) {
  if (act.maxInfVar == j) return act.maxAct;
  if (act.maxInfVar >= 0 || act.maxAct >= zc->options.bndrange) return DBL_MAX;
  return act.maxAct - a * (a > 0 ? zc->app_xUpTight[j] : zc->app_xLoTight[j]);
}

// Reads the table without refreshing it, so updateMinActivity has to run first if a bound in the
// row may have changed.
double residualMinActivity(ZV_context *zc, PresolveData *pd, int32_t row, int32_t j, double a) {
  return residualMinOf(zc, pd->activities[row], j, a);
}

double residualMaxActivity(ZV_context *zc, PresolveData *pd, int32_t row, int32_t j, double a) {
  return residualMaxOf(zc, pd->activities[row], j, a);
}

// Unlike storeActivity this does not test the row type; it sums whatever live entries the row has
// in the given matrix.
double computeMinActivity(const ZV_context *zc, int32_t row, const double *lo, const double *up,
                          const CompressedMatrix *rows, int32_t *marker, int32_t *infVar) {
  return walkRow(zc, row, lo, up, rows, marker, infVar, true);
}

double computeMaxActivity(const ZV_context *zc, int32_t row, const double *lo, const double *up,
                          const CompressedMatrix *rows, int32_t *marker, int32_t *infVar) {
  return walkRow(zc, row, lo, up, rows, marker, infVar, false);
}

void staleColumnActivities(ZV_context *zc, PresolveData *pd, int32_t j, bool lowerChanged) {
  if (pd == nullptr || pd->activities == nullptr || pd->colMatrix == nullptr) return;
  const CompressedMatrix *c = pd->colMatrix;
  for (int64_t p = c->lines[j].start; p < c->lines[j].end; ++p) {
    const int32_t i = c->minor[p];
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    // Mirrors the choice of bound in walkRow. With coefficient -2 a changed lower bound of j
    // enters the maximum, so only ACTIVITY_MAX_VALID is cleared.
    const bool usesMin = (c->values[p] > 0) == lowerChanged;
    RowActivity &act = pd->activities[i];
    act.valid = static_cast<int16_t>(act.valid & ~(usesMin ? ACTIVITY_MIN_VALID : ACTIVITY_MAX_VALID));
  }
}

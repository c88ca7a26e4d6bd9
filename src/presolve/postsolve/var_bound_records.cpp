// Operation 9: the record of a bound deduced from a row, with a snapshot of
// the row's live entries shared by consecutive records of the same row, and
// its postsolve, which turns the bound multiplier of an implied bound into a
// multiplier of the row that implied it.
#include "presolve/postsolve/var_bound_records.h"

#include <algorithm>

#include "context/alloc.h"
#include "output/message.h"
#include "presolve/presolve_deductions.h"
#include "presolve/postsolve/active_sides.h"
#include "presolve/postsolve/row_snapshots.h"

namespace {

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg > 1; }

// The snapshot of the record on top of the stack when it is of the same row.
int32_t sharedSnapshot(const PresolveData *pd, int32_t row) {
  const PresolveRecordVector &v = pd->records[RECORDS_VAR_BOUND];
  const PresolveOpStack *s = pd->opStack;
  if (v.count <= 0 || s == nullptr || s->top < 0) return -1;
  const PresolveOp &top = s->entries[s->top];
  if (top.type != PRESOLVE_OP_VAR_BOUND || top.typeIndex < 0 || top.typeIndex >= v.count) return -1;
  const VarBoundRecord &prev = recordAt<VarBoundRecord>(pd, RECORDS_VAR_BOUND, top.typeIndex);
  return prev.row == row ? prev.snapshot : -1;
}

}  // namespace

void resizeVarBoundRecords(ZV_context *zc, PresolveData *pd, int32_t capacity) {
  PresolveRecordVector &v = pd->records[RECORDS_VAR_BOUND];
  const int32_t old = v.items == nullptr ? 0 : v.capacity;
  if (verbose(zc) && capacity > 0) {
    logMessage(zc, "      ->Resizing var bound strengthening vector: %d -> %d\n", old, capacity);
  }
  v.itemBytes = sizeof(VarBoundRecord);
  allocBytes(zc, &v.items, sizeof(VarBoundRecord) * static_cast<uint64_t>(std::max(capacity, 1)));
  v.capacity = capacity;
}

void freeVarBoundRecords(PresolveRecordVector *records) {
  if (records == nullptr) return;
  freeBytes(&records->items);
  records->count = records->capacity = 0;
}

void addVarBoundRecord(ZV_context *zc, PresolveData *pd, int32_t j, int32_t row, int32_t side, double value,
                       double coef) {
  PresolveRecordVector &v = pd->records[RECORDS_VAR_BOUND];
  if (v.items == nullptr) v.count = v.capacity = 0;
  if (v.count >= v.capacity) resizeVarBoundRecords(zc, pd, std::max(2, 2 * v.capacity));
  VarBoundRecord &rec = recordAt<VarBoundRecord>(pd, RECORDS_VAR_BOUND, v.count);
  // Every recorded operation is undone by the postsolve, in clones too, and
  // the undo needs the row's other terms.
  rec = VarBoundRecord{j, side, row, coef, value, sharedSnapshot(pd, row)};
  if (rec.snapshot < 0) {
    saveRowRecord(zc, pd, row);
    rec.snapshot = closeSnapshotEntry(zc, pd->snapshots);
  }
  commitRecord(pd, RECORDS_VAR_BOUND, PRESOLVE_OP_VAR_BOUND);
}

void postsolveVarBound(ZV_context *zc, PresolveData *pd, const VarBoundRecord *rec, double *lambda) {
  if (rec == nullptr || (rec->side != -1 && rec->side != 1)) return;
  const int32_t m = zc->app_m, j = rec->var;
  double &z = lambda[m + j];
  if (verbose(zc)) {
    logMessage(zc, "  ->%s bound update: %s from %s: %g (a=%g x=%g l=%g)\n", rec->side == -1 ? "Lower" : "Upper",
               varLabel(zc, j).text, conLabel(zc, rec->row).text, rec->bound, rec->coef,
               zc->app_x != nullptr ? zc->app_x[j] : 0.0, z);
  }
  // Minimising, an active lower bound has a multiplier <= 0, an upper one
  // >= 0; maximising reverses the signs.
  const bool lowerPart = (rec->side == -1) == (zc->objGoal == 0);
  const double part = lowerPart ? std::min(0.0, z) : std::max(0.0, z);
  const double b = part / rec->coef;
  if (b == 0.0) return;
  // The multiplier is the implied bound's only when x_j lies at it, and the
  // row takes it only with the row's other terms at hand.
  if (zc->app_x != nullptr && !valueAtSide(zc, zc->app_x[j], rec->bound, part)) return;
  if (rec->snapshot < 0 || pd == nullptr || pd->snapshots == nullptr) return;
  if (rec->snapshot >= pd->snapshots->offsets->length - 1) return;
  lambda[rec->row] += b;
  z = 0.0;
  int64_t pos = pd->snapshots->offsets->ints[rec->snapshot];
  const SavedRow row = readRowRecord(pd->snapshots, &pos);
  for (int32_t r = 0; r < row.count; ++r) {
    if (row.vars[r] != j) lambda[m + row.vars[r]] -= b * row.coef(r);
  }
}

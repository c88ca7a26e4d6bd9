/*
 * Undoes substitutions in two separate ways. The expansion solves the removed equality row for the
 * eliminated variable, using the values of the row's other variables. The postsolve functions
 * instead read that variable's saved column and hand it to assignRowMultiplier to set the removed
 * row's multiplier. A two-variable row is kept in the record itself and its snapshot holds just
 * the column; a longer row is saved in the snapshot, ahead of the column.
 */
#include "presolve/postsolve/subst_records.h"

#include <algorithm>

#include "output/message.h"
#include "presolve/presolve_deductions.h"
#include "presolve/techniques/row_copies.h"
#include "presolve/postsolve/row_snapshots.h"

namespace {

const char *const kSimpleResize = "      ->Resizing simple substitution vector: %d -> %d\n";
const char *const kSubstResize = "      ->Resizing substitution vector: %d -> %d\n";

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

// Each record pairs one removed row with one eliminated variable, so the smaller dimension is the
// cap: 10 rows and 4 variables give 4.
int32_t recordLimit(const ZV_context *zc) { return std::min(zc->app_m, zc->app_n); }

// The offsets number one more than the closed entries: with 3 offsets, snapshots 0 and 1 are
// valid. A snapshot of -1 fails too.
bool validSnapshot(const PresolveData *pd, int32_t snapshot) {
  return pd != nullptr && pd->snapshots != nullptr && snapshot >= 0 &&
         snapshot < pd->snapshots->offsets->length - 1;
}

int64_t snapshotStart(const PresolveData *pd, int32_t snapshot) { return pd->snapshots->offsets->ints[snapshot]; }

int assign(double *x, int32_t j, double v) {
  // The comparison is exact, so even a tiny difference is reported as a change.
  if (x[j] == v) return 0;
  x[j] = v;
  return 1;
}

bool validIndex(const PresolveData *pd, PresolveRecordKind kind, int32_t index) {
  return pd->records[kind].items != nullptr && index >= 0 && index < pd->records[kind].count;
}

// Hands the saved column at pos to the multiplier update.
void assignFromColumn(ZV_context *zc, PresolveData *pd, int64_t pos, int32_t row, int32_t var, double obj,
                      double coef, double *residual, double *multipliers) {
  // The cursor is a by-value copy, so the caller's position does not move. The column's arrays
  // belong to this function and are needed only during the update.
  SparseRow column = readColumnRecord(zc, pd->snapshots, &pos);
  assignRowMultiplier(zc, residual, multipliers, row, var, &column, obj, coef);
  freeSparseRow(&column);
}

}  // namespace

SimpleSubstRecord *reserveSimpleSubstRecord(ZV_context *zc, PresolveData *pd) {
  return static_cast<SimpleSubstRecord *>(
      reserveRecord(zc, pd, RECORDS_SIMPLE_SUBST, recordLimit(zc), kSimpleResize));
}

SubstRecord *reserveSubstRecord(ZV_context *zc, PresolveData *pd) {
  return static_cast<SubstRecord *>(reserveRecord(zc, pd, RECORDS_SUBST, recordLimit(zc), kSubstResize));
}

// The stay variable must already have its final value. With rhs 10, coefStay 2, x[stay] 3 and
// coefSubsti 4, the result is (10 - 6) / 4 = 1.
int expandSimpleSubst(ZV_context * /*zc*/, double *x, const SimpleSubstRecord &rec) {
  return assign(x, rec.substi, (rec.rhs - rec.coefStay * x[rec.stay]) / rec.coefSubsti);
}

int expandSubst(ZV_context * /*zc*/, PresolveData *pd, double *x, const SubstRecord &rec) {
  // An unusable snapshot leaves x untouched and returns 0, the same answer as for an unchanged
  // value.
  if (!validSnapshot(pd, rec.snapshot)) return 0;
  int64_t pos = snapshotStart(pd, rec.snapshot);
  const SavedRow row = readRowRecord(pd->snapshots, &pos);
  const int32_t p = rec.substiPos;
  if (p < 0 || p >= row.count) return 0;
  // Starts at the right-hand side and takes off every term but the eliminated one. For 2a + 3b +
  // 4c = 20 with a = 1 and b = 2, 12 remains and c becomes 12 / 4 = 3.
  double sum = rec.rhs;
  for (int32_t k = 0; k < row.count; ++k) {
    if (k != p) sum -= row.coef(k) * x[row.vars[k]];
  }
  return assign(x, row.vars[p], sum / row.coef(p));
}

// Operations of other types and indices outside the record vector return 0, so a walk may pass in
// the whole stack unfiltered.
int expandSubstitutionOp(ZV_context *zc, PresolveData *pd, const PresolveOp &op, double *x) {
  if (op.type == PRESOLVE_OP_SIMPLE_SUBST && validIndex(pd, RECORDS_SIMPLE_SUBST, op.typeIndex)) {
    return expandSimpleSubst(zc, x, recordAt<SimpleSubstRecord>(pd, RECORDS_SIMPLE_SUBST, op.typeIndex));
  }
  if (op.type == PRESOLVE_OP_SUBST && validIndex(pd, RECORDS_SUBST, op.typeIndex)) {
    return expandSubst(zc, pd, x, recordAt<SubstRecord>(pd, RECORDS_SUBST, op.typeIndex));
  }
  return 0;
}

void replaySubstitutions(ZV_context *zc, PresolveData *pd, double *x) {
  if (pd == nullptr || pd->opStack == nullptr || x == nullptr) return;
  // A row may use a variable that a later substitution eliminated. If x1 was replaced through x2
  // and then x2 through x3, x2 must be restored before x1 can be computed.
  for (int32_t k = pd->opStack->top; k >= 0; --k) expandSubstitutionOp(zc, pd, pd->opStack->entries[k], x);
}

void postsolveSimpleSubst(ZV_context *zc, PresolveData *pd, const SimpleSubstRecord &rec, double *residual,
                          double *multipliers) {
  if (verbose(zc)) {
    logMessage(zc, "  ->PostProcess SimpleSubstitution: %s, substi=%s stay=%s\n", conLabel(zc, rec.row).text,
               varLabel(zc, rec.substi).text, varLabel(zc, rec.stay).text);
  }
  if (!validSnapshot(pd, rec.snapshot)) return;
  assignFromColumn(zc, pd, snapshotStart(pd, rec.snapshot), rec.row, rec.substi, rec.objSubsti, rec.coefSubsti,
                   residual, multipliers);
}

void postsolveSubst(ZV_context *zc, PresolveData *pd, const SubstRecord &rec, double *residual,
                    double *multipliers) {
  if (!validSnapshot(pd, rec.snapshot)) return;
  int64_t pos = snapshotStart(pd, rec.snapshot);
  // Reading the row leaves pos at the eliminated variable's column, which follows it in the same
  // entry; the multiplier update below depends on this.
  const SavedRow row = readRowRecord(pd->snapshots, &pos);
  if (rec.substiPos < 0 || rec.substiPos >= row.count) return;
  const int32_t t = row.vars[rec.substiPos];
  if (verbose(zc)) {
    logMessage(zc, "  ->PostProcess Substitution: %s, substi=%s\n", conLabel(zc, rec.row).text,
               varLabel(zc, t).text);
  }
  // The record has no field for the eliminated variable's coefficient, so it comes from the saved
  // row.
  assignFromColumn(zc, pd, pos, rec.row, t, rec.objSubsti, row.coef(rec.substiPos), residual, multipliers);
}

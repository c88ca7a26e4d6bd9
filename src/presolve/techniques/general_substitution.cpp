// General (N-ary) substitution: an implied-free variable x_t of a linear
// equality over three or more linear variables is solved from the row,
// x_t = (b - sum a_k x_k) / a_t, and substituted into every other row and
// the objective; the row and x_t leave (operation 14). Rows are tried by
// increasing length. Outcomes: 0, or -200 for an integer row without
// integer solution.
#include <algorithm>

#include "context/scratch_array.h"
#include "linalg/sorting.h"
#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_activity.h"
#include "presolve/postsolve/row_snapshots.h"
#include "presolve/postsolve/subst_records.h"
#include "presolve/techniques/substitution_pivot.h"
#include "presolve/techniques/substitution_steps.h"
#include "solve/var_predicates.h"

namespace {

constexpr int kTimerSlot = 59;
constexpr int32_t kConLinear = 1;
constexpr int32_t kRemovedVar = 11, kRemovedRow = 12;
constexpr int32_t kMinEntries = 3;
constexpr int32_t kDualfixSingvarIneq = 2;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

// Frees the row copy of a candidate on every path.
struct OwnedRow {
  SparseRow row{};
  ~OwnedRow() { freeSparseRow(&row); }
};

// A live linear equality over at least three live substitutable variables
// that holds at the start point; *entries receives them.
bool candidateRow(ZV_context *zc, const PresolveData *pd, int32_t i, const int32_t *cones, OwnedRow *entries) {
  if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cType[i] != kConLinear) return false;
  if (zc->app_cUpPresolve[i] > zc->app_cLoPresolve[i]) return false;
  freeSparseRow(&entries->row);
  entries->row = liveRowEntries(zc, pd, i);
  const SparseRow &row = entries->row;
  if (row.count < kMinEntries) return false;
  for (int32_t k = 0; k < row.count; ++k) {
    if (!substitutableVar(zc, row.indices[k], cones)) return false;
  }
  return startPointAllows(zc, pd, i, row, true);
}

void logSubstitution(ZV_context *zc, const SubstCandidates &list, int32_t pos) {
  if (!verbose(zc)) return;
  const int32_t t = list.vars[pos];
  logMessage(zc, "    ->Substitution");
  logMessage(zc, " from %s: %s := (%g", conLabel(zc, list.row).text, varLabel(zc, t).text, list.rhs);
  for (int32_t k = 0; k < list.count; ++k) {
    if (k != pos) logMessage(zc, " %+g %s", -list.coefs[k], varLabel(zc, list.vars[k]).text);
  }
  const int64_t involved = lineLength(zc->presolveData->colMatrix, t) - 1;
  logMessage(zc, ") / %g (involved constraints=%d)\n", list.coefs[pos], static_cast<int>(involved));
}

// The rows behind t's implied bounds make the bounds they used bounds of
// the presolved problem, so that t's own bounds stay implied.
void keepBoundsImplied(ZV_context *zc, PresolveData *pd, int32_t t) {
  const double range = zc->options.bndrange;
  const bool loFinite = zc->app_xLoPresolve[t] > -range, upFinite = zc->app_xUpPresolve[t] < range;
  if (!loFinite && !upFinite) return;
  const ImpliedBounds b = impliedBoundsOf(zc, pd, t);
  if (loFinite && b.loRow >= 0) imposeRowDeducedBounds(zc, pd, t, b.loRow, b.loSide);
  if (upFinite && b.upRow >= 0) imposeRowDeducedBounds(zc, pd, t, b.upRow, b.upSide);
}

// Row r (coefficient e of t) after the substitution of t.
void substituteInto(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t pos, int32_t r, double e) {
  const double at = list.coefs[pos], tol = zc->options.presolveop_substitution_zero_tol;
  if (verbose(zc)) {
    logMessage(zc, "      Coefficient increments: %s:", conLabel(zc, r).text);
    for (int32_t k = 0; k < list.count; ++k) {
      if (k != pos) logMessage(zc, " %+g %s", -(list.coefs[k] / at) * e, varLabel(zc, list.vars[k]).text);
    }
    logMessage(zc, "\n");
  }
  eliminateWithRow(zc, pd->rowMatrix, r, pos, list.count, list.vars, e, tol, list.coefs);
  for (int32_t k = 0; k < list.count; ++k) {
    if (k != pos) addToEntry(zc, pd->colMatrix, list.vars[k], r, -((list.coefs[k] / at) * e), tol);
  }
  if (list.rhs != 0.0) shiftConSides(zc, r, -e * list.rhs / at);
  touchSubstitutedRow(zc, pd, r);
  ensureRowActivities(zc, pd, r);
}

// Steps 7 to 12 of one substitution.
void substitute(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t pos) {
  const int32_t t = list.vars[pos], i = list.row;
  const double at = list.coefs[pos], ct = pd->objCoefs[t];
  keepBoundsImplied(zc, pd, t);
  SubstRecord *rec = reserveSubstRecord(zc, pd);
  saveRowRecord(zc, pd, i);
  saveColumnRecord(zc, pd, t, i);
  *rec = SubstRecord{i, pos, ct, list.rhs, closeSnapshotEntry(zc, pd->snapshots)};
  markVarRemoved(zc, t, kRemovedVar);
  markConRemoved(zc, i, kRemovedRow);
  if (ct != 0.0) {
    for (int32_t k = 0; k < list.count; ++k) {
      const int32_t v = list.vars[k];
      if (k != pos) setObjectiveCoef(zc, pd, v, pd->objCoefs[v] - (list.coefs[k] / at) * ct);
    }
    addObjConstant(zc, ct * list.rhs / at);
  }
  const CompressedMatrix *cols = pd->colMatrix;
  for (int64_t q = cols->lines[t].start; q < cols->lines[t].end; ++q) {
    const int32_t r = cols->minor[q];
    if (r != i && zc->app_cPresolveRemoved[r] == 0) substituteInto(zc, pd, list, pos, r, cols->values[q]);
  }
  for (int32_t k = 0; k < list.count; ++k) {
    if (k != pos) markColumnRows(zc, pd, list.vars[k]);
  }
  clearLine(pd->colMatrix, t);
  clearLine(pd->rowMatrix, i);
  commitRecord(pd, RECORDS_SUBST, PRESOLVE_OP_SUBST);
}

// Every other variable's column and the rows of t need room for the new
// entries; all are tried so that every missing room is requested.
bool roomForSubstitution(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t pos) {
  const int32_t t = list.vars[pos];
  bool ok = checkRowFillIn(zc, pd, list, t, 1) != 0;
  for (int32_t k = 0; k < list.count; ++k) {
    if (k != pos) ok = checkColumnRoom(zc, pd, list.row, list.vars[k], t, 1) != 0 && ok;
  }
  return ok;
}

// One candidate of a sweep: 0 done or skipped, -200 an integer-infeasible row.
int tryRow(ZV_context *zc, PresolveData *pd, int32_t i, const int32_t *cones, int32_t *cache, bool *retry) {
  OwnedRow entries;
  if (!candidateRow(zc, pd, i, cones, &entries)) return 0;
  const SparseRow &row = entries.row;
  const SubstCandidates list{i, row.count, row.indices, row.values, zc->app_cLoPresolve[i]};
  const int pos = chooseSubstitutionVar(zc, pd, list, pd->colMatrix, 1, 1, cache);
  if (pos == -2) return reportIntegerInfeasibleCon(zc, pd, i);
  if (pos < 0) return 0;
  if (isStablePivot(zc, list, list.vars[pos], list.coefs[pos], pd->colMatrix) == 0) {
    if (verbose(zc)) logMessage(zc, "    -> Skipped substitution (numerical stability)");
    return 0;
  }
  if (!roomForSubstitution(zc, pd, list, pos)) {
    *retry = true;
    return 0;
  }
  logSubstitution(zc, list, pos);
  substitute(zc, pd, list, pos);
  return 0;
}

}  // namespace

int presolveSubstitution(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks) {
  timerStart(zc->timers, kTimerSlot);
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveSubstitution...\n");
  if (hasLinearVars(zc) == 0) {
    timerAccumulate(zc->timers, kTimerSlot);
    return 0;
  }
  initRowActivities(zc, pd, 0);
  if ((zc->resolvedPresolveopDualfix & kDualfixSingvarIneq) != 0) fixSingletonVarInequalities(zc, pd);
  Scratch<int32_t> cache(zc, zc->app_n), rows(zc, zc->app_m), lengths(zc, zc->app_m);
  int32_t count = 0;
  {
    OwnedRow entries;
    for (int32_t i = 0; i < zc->app_m; ++i) {
      if (!candidateRow(zc, pd, i, coneVarMarks, &entries)) continue;
      rows[count] = i;
      lengths[count++] = entries.row.count;
    }
  }
  if (count > 1) quickSortIntInt(lengths.get(), rows.get(), 0, count - 1);
  int rc = 0;
  bool retry = true;
  while (retry && rc == 0) {
    applyRoomRequests(zc, pd);
    retry = false;
    for (int32_t k = 0; k < count && rc == 0; ++k) rc = tryRow(zc, pd, rows[k], coneVarMarks, cache.get(), &retry);
  }
  if (verbose(zc)) {
    logMessage(zc, "  ->Leaving presolveSubstitution: No implied-free: %d / Too large fillin: %d / Increased violation: %d\n",
               pd->noImpliedFree, pd->tooLargeFillin, pd->increasedViolation);
  }
  timerAccumulate(zc->timers, kTimerSlot);
  return rc;
}

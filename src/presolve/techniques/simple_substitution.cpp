// Simple substitution: from a linear equality E x_h + F x_g = b over two
// linear variables, x_g = (b - E x_h) / F goes into every other row and the
// objective, its bounds move onto x_h, and the row and x_g leave (operation
// 13). Outcomes: 0, -200 for an integer row without integer solution, -205
// when the moved bounds cross those of x_h.
#include <cmath>

#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/postsolve/row_snapshots.h"
#include "presolve/postsolve/subst_records.h"
#include "presolve/techniques/substitution_pivot.h"
#include "presolve/techniques/substitution_steps.h"
#include "solve/var_predicates.h"

namespace {

constexpr int kTimerSlot = 58;
constexpr int32_t kConLinear = 1;
constexpr int32_t kRemovedVar = 10, kRemovedRow = 11;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

// The pivot: g goes, h stays.
struct Pivot {
  int32_t row, g, h;
  double F, E, b;
};

// The arguments are passed in a fixed order (row, g, b, E, h, F), so each format needs %s, %s, %g,
// %g, %s, %g in that order.
void logPivot(ZV_context *zc, const char *format, const Pivot &p) {
  if (!verbose(zc)) return;
  logMessage(zc, format, conLabel(zc, p.row).text, varLabel(zc, p.g).text, p.b, p.E, varLabel(zc, p.h).text, p.F);
}

// A live linear equality with exactly two live substitutable variables.
bool candidateRow(ZV_context *zc, const PresolveData *pd, int32_t i, const int32_t *cones, const SparseRow &row) {
  if (row.count != 2) return false;
  for (int32_t k = 0; k < 2; ++k) {
    if (!substitutableVar(zc, row.indices[k], cones)) return false;
  }
  return startPointAllows(zc, pd, i, row, false);
}

bool liveLinearEquality(const ZV_context *zc, int32_t i) {
  // The sides count as equal once the upper one does not exceed the lower one; tryRow then uses
  // the lower side as the right-hand side b.
  return zc->app_cPresolveRemoved[i] == 0 && zc->app_cType[i] == kConLinear &&
         zc->app_cUpPresolve[i] <= zc->app_cLoPresolve[i];
}

// The bounds of g carried over to h through the row; -205 when they cross.
int moveBounds(ZV_context *zc, PresolveData *pd, const Pivot &p) {
  const double range = zc->options.bndrange, tol = zc->options.presolve_tol;
  const double loG = zc->app_xLoPresolve[p.g], upG = zc->app_xUpPresolve[p.g];
  // With equal signs x_h falls as x_g grows, so the upper bound of g limits h from below. For 2
  // x_h + x_g = 10 with x_g in [0, 4], lo is (10 - 4) / 2 = 3 and up is (10 - 0) / 2 = 5.
  const bool same = p.E * p.F > 0;
  const double fromLo = same ? upG : loG, fromUp = same ? loG : upG;  // g's bounds behind lo_h', up_h'
  const bool loFinite = same ? upG < range : loG > -range;
  const bool upFinite = same ? loG > -range : upG < range;
  double lo = loFinite ? (p.b - fromLo * p.F) / p.E : -range;
  double up = upFinite ? (p.b - fromUp * p.F) / p.E : range;
  // The negated comparisons also turn a NaN into an infinite bound, besides values beyond the
  // range.
  if (!(lo > -range)) lo = -range;
  if (!(up < range)) up = range;
  if (integerVariable(zc, p.h)) {
    // The tolerance keeps rounding noise from cutting off an integer: with tol 1e-6 a lower bound
    // of 3.0000001 becomes 3 and not 4.
    if (lo > -range) lo = std::ceil(lo - tol);
    if (up < range) up = std::floor(up + tol);
  }
  // Dividing by a negative E turns an inequality round, so the two side codes swap with the sign
  // of E.
  const int32_t loSide = p.E > 0 ? 1 : 2, upSide = p.E < 0 ? 1 : 2;
  if (lo > -range && lo > zc->app_xLoPresolve[p.h]) deducePresolveBound(zc, pd, BOUND_SIDE_LOWER, p.h, p.row, loSide, lo, p.E);
  if (up < range && up < zc->app_xUpPresolve[p.h]) deducePresolveBound(zc, pd, BOUND_SIDE_UPPER, p.h, p.row, upSide, up, p.E);
  // The bounds are read again because the deductions above may have changed them. A crossing of at
  // most tol is accepted.
  const double newLo = zc->app_xLoPresolve[p.h], newUp = zc->app_xUpPresolve[p.h];
  if (newLo > newUp + tol) return reportInfeasibleVarBounds(zc, pd, p.h, newLo, newUp);
  return 0;
}

// Steps 8 to 12 of one substitution: record, removals, objective, the
// other rows of g, marks and the operation.
void substitute(ZV_context *zc, PresolveData *pd, const Pivot &p) {
  SimpleSubstRecord *rec = reserveSimpleSubstRecord(zc, pd);
  const double cg = pd->objCoefs[p.g];
  // The column of g has to be saved while it is still intact; clearLine empties it further down.
  saveColumnRecord(zc, pd, p.g, p.row);
  const int32_t snapshot = closeSnapshotEntry(zc, pd->snapshots);
  *rec = SimpleSubstRecord{p.row, p.g, p.h, zc->app_xLoPresolve[p.h], zc->app_xUpPresolve[p.h], p.F, cg, p.E, p.b,
                           snapshot};
  markVarRemoved(zc, p.g, kRemovedVar);
  markConRemoved(zc, p.row, kRemovedRow);
  // Replacing x_g in cg x_g gives the constant cg b / F and adds -cg E / F to the cost of h. With
  // cg = 3, E = 2, F = 1 and b = 10 the constant grows by 30 and the cost of h drops by 6.
  setObjectiveCoef(zc, pd, p.h, pd->objCoefs[p.h] - cg * p.E / p.F);
  addObjConstant(zc, cg * p.b / p.F);
  const double tol = zc->options.presolveop_substitution_zero_tol;
  const CompressedMatrix *cols = pd->colMatrix;
  for (int64_t q = cols->lines[p.g].start; q < cols->lines[p.g].end; ++q) {
    const int32_t r = cols->minor[q];
    const double ar = cols->values[q];
    if (r == p.row || zc->app_cPresolveRemoved[r] != 0) continue;
    const double d = -(p.E / p.F) * ar;
    if (verbose(zc)) {
      logMessage(zc, "      Coefficient increment: %s: %s -> %g\n", conLabel(zc, r).text, varLabel(zc, p.h).text, d);
    }
    // The row copy and the column copy receive the same increment and the same zero tolerance, so
    // that both describe the same matrix.
    replaceEntryPair(zc, pd->rowMatrix, r, p.g, p.h, d, tol);
    addToEntry(zc, pd->colMatrix, p.h, r, d, tol);
    // The constant part ar b / F moves to the sides. An entry 4 x_g with E = 2, F = 1 and b = 10
    // becomes -8 x_h, and both sides shift by -40.
    if (p.b != 0.0) shiftConSides(zc, r, -ar * p.b / p.F);
    touchSubstitutedRow(zc, pd, r);
  }
  markColumnRows(zc, pd, p.h);
  // Column g may be cleared only after the loop, which walks it to find the affected rows.
  clearLine(pd->colMatrix, p.g);
  clearLine(pd->rowMatrix, p.row);
  commitRecord(pd, RECORDS_SIMPLE_SUBST, PRESOLVE_OP_SIMPLE_SUBST);
}

// One row of a sweep: 0 done or skipped, <0 the failure code.
int tryRow(ZV_context *zc, PresolveData *pd, int32_t i, const int32_t *cones, bool *retry) {
  if (!liveLinearEquality(zc, i)) return 0;
  SparseRow row = liveRowEntries(zc, pd, i);
  // The two entries are copied in reverse order, since the sparse row is freed before the pivot is
  // chosen. The zeros for other counts are never used, because candidateRow rejects such rows.
  const int32_t vars[2] = {row.count == 2 ? row.indices[1] : 0, row.count == 2 ? row.indices[0] : 0};
  const double coefs[2] = {row.count == 2 ? row.values[1] : 0.0, row.count == 2 ? row.values[0] : 0.0};
  const bool candidate = candidateRow(zc, pd, i, cones, row);
  freeSparseRow(&row);
  if (!candidate) return 0;
  const SubstCandidates list{i, 2, vars, coefs, zc->app_cLoPresolve[i]};
  const int pos = chooseSubstitutionVar(zc, pd, list, pd->colMatrix, 0, 0, nullptr);
  // The code -2 means an integer row without a solution and ends the presolve step; other negative
  // positions merely leave the row alone.
  if (pos == -2) return reportIntegerInfeasibleCon(zc, pd, i);
  if (pos < 0) return 0;
  const Pivot p{i, vars[pos], vars[1 - pos], coefs[pos], coefs[1 - pos], list.rhs};
  if (isStablePivot(zc, list, p.g, p.F, pd->colMatrix) == 0) {
    logPivot(zc, "    -> Skipped simple substitution (numerical stability): %s: %s := (%g - %g * %s) / %g\n", p);
    return 0;
  }
  // Room for the new entries is checked before anything is changed, so a row that fails here is
  // still whole and can be tried again in the next sweep.
  if (checkColumnRoom(zc, pd, i, p.h, p.g, 1) == 0) {
    logPivot(zc, "    -> Impossible to apply simple substitution from %s: %s := (%g - %g * %s) / %g\n", p);
    *retry = true;
    return 0;
  }
  logPivot(zc, "    ->Substitution from %s: %s := (%g - %g * %s) / %g\n", p);
  // The bounds of g must reach h before substitute, which removes g and records the bounds of h as
  // they are after the move.
  if (const int rc = moveBounds(zc, pd, p)) return rc;
  substitute(zc, pd, p);
  return 0;
}

}  // namespace

int presolveSimpleSubstitution(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks) {
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveSimpleSubstitution...\n");
  timerStart(zc->timers, kTimerSlot);
  int rc = 0;
  bool retry = hasLinearVars(zc) != 0;
  while (retry && rc == 0) {
    // Room requests are served between sweeps, while no row is being processed. Another sweep
    // follows only if some row lacked room; rows already substituted are marked removed and get
    // skipped.
    applyRoomRequests(zc, pd);
    retry = false;
    for (int32_t i = 0; i < zc->app_m && rc == 0; ++i) rc = tryRow(zc, pd, i, coneVarMarks, &retry);
  }
  timerAccumulate(zc->timers, kTimerSlot);
  return rc;
}

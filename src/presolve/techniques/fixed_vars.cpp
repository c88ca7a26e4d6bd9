// Fixed variables: before the passes bounds must agree to the last bits,
// in and after them within the presolve tolerance. A host start value away
// from the fixed value keeps the variable unless the start may be shifted.
#include "presolve/techniques/fixed_vars.h"

#include <algorithm>
#include <cmath>

#include "linalg/timers.h"
#include "linalg/tolerance.h"
#include "output/message.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/postsolve/row_snapshots.h"
#include "solve/feasibility.h"

namespace {

// Variables whose tight bounds coincide are either taken out of the problem with a record or
// merely pinned by their bounds, depending on presolveop_fixvar. Fixing one at a positive value
// also forces its complementarity partner to 0, which goes through the same path. The record
// carries a snapshot index, from which postsolve rebuilds the bound multiplier, while the value
// itself is written back to the point separately.
constexpr int kTimerSlotFixed = 51;
constexpr double kExactTol = 0x1p-51;
constexpr double kPartnerFloor = 1e-6;
constexpr int32_t kRemovedFixed = 1;
constexpr int32_t kInitptLinShift = 1, kInitptAnyShift = 2;
constexpr int32_t kConsNone = -1, kConsLinear = 1;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }
bool removed(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] != 0; }

// An integer variable of a node sub-problem below the root, or of one whose
// builder asks to keep them, keeps its bounds.
bool keptIntegerOfNode(const ZV_context *zc, int32_t j) {
  if (zc->app_xTypeSaved == nullptr) return false;
  // A nonzero keepIntVars decides alone; with it at zero, integers are held back only in a
  // sub-problem that is not the root one.
  if (zc->keepIntVars == 0 && (!mixedIntegerSubcontext(zc) || zc->isMipRootSubproblem != 0)) return false;
  return zc->app_xTypeSaved[j] == 1 || zc->app_xTypeSaved[j] == 2;
}

}  // namespace

void markRemovedPairs(ZV_context *zc) {
  if (zc->app_ccPresolveRemoved == nullptr) return;
  for (int32_t k = 0; k < zc->app_ncc; ++k) {
    // Pairs already marked are skipped, so the sweep can be repeated after each round of removals.
    if (zc->app_ccPresolveRemoved[k] != 0) continue;
    if (removed(zc, zc->app_ccIndexList1[k]) || removed(zc, zc->app_ccIndexList2[k])) {
      zc->app_ccPresolveRemoved[k] = 1;
    }
  }
}

bool startValueMayMove(const ZV_context *zc, int32_t j, double value) {
  const int32_t initpt = zc->resolvedPresolveInitpt;
  // Without the kind array every variable counts as having no constraint kind, which the
  // linear-shift setting accepts.
  const int32_t kind = zc->app_xConsKind != nullptr ? zc->app_xConsKind[j] : kConsNone;
  if (initpt == kInitptAnyShift) return true;
  if (initpt == kInitptLinShift && (kind == kConsNone || kind == kConsLinear)) return true;
  const bool given = zc->app_xInitGiven != nullptr && zc->app_xInitGiven[j] != 0;
  // With no shift allowed, a given start of 2.5 blocks fixing at 3, while a start of 3 or none at
  // all permits it.
  return !given || relativeEqual(value, zc->app_x[j], kExactTol) != 0;
}

int presolveFixedVars(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *coneVarMarks) {
  const SolverOptions &o = zc->options;
  if (o.presolveop_fixvar == 0) return 0;
  timerStart(zc->timers, kTimerSlotFixed);
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveFixedVars...\n");
  const double tol = eliminationTolerance(zc);
  for (int32_t j = 0; j < zc->app_n; ++j) {
    const double lo = zc->app_xLoTight[j], up = zc->app_xUpTight[j];
    // A variable may have been removed earlier in this same loop as the partner of another, so the
    // test is made afresh for each j.
    if (lo <= -o.bndrange || up >= o.bndrange || removed(zc, j)) continue;
    if ((coneVarMarks != nullptr && coneVarMarks[j] != 0) || keptIntegerOfNode(zc, j)) continue;
    const int equal = pass == -1 ? relativeEqual(lo, up, kExactTol) : nearlyEqual(lo, up, tol);
    if (equal == 0 || !startValueMayMove(zc, j, lo)) continue;
    if (verbose(zc)) logMessage(zc, "    Removing fixed variable %s=%g\n", varLabel(zc, j).text, lo);
    // The lower bound is used as the value even if the upper one differs within the tolerance. On
    // failure the timer is still closed, but the pairs are not marked.
    if (const int rc = addFixedVarRecord(zc, pd, FixedVarRecord{j, lo, -1})) {
      timerAccumulate(zc->timers, kTimerSlotFixed);
      return rc;
    }
  }
  markRemovedPairs(zc);
  timerAccumulate(zc->timers, kTimerSlotFixed);
  return 0;
}

int removeWithFixedVarRecord(ZV_context *zc, PresolveData *pd, FixedVarRecord rec) {
  // When pre_n is down to 1 the variable is not taken out; its bounds are set to the value and no
  // record is made.
  if (zc->pre_n <= 1) {
    fixVariableBounds(zc, pd, rec.var, rec.value);
    return 0;
  }
  if (const int rc = removeFixedVariable(zc, pd, rec.var, kRemovedFixed, rec.value)) return rc;
  // The snapshot is closed only after the removal has succeeded, and its index replaces the -1
  // that callers pass in.
  rec.snapshot = closeSnapshotEntry(zc, pd->snapshots);
  *static_cast<FixedVarRecord *>(reserveRecord(zc, pd, RECORDS_FIXED_VAR, zc->app_n,
                                               "      ->Resizing fixed var vector: %d -> %d\n")) = rec;
  return commitRecord(pd, RECORDS_FIXED_VAR, PRESOLVE_OP_FIXED_VAR);
}

int requirePartnerZero(ZV_context *zc, PresolveData *pd, int32_t p) {
  const double tol = zc->options.presolve_tol;
  // The working and the application bounds are intersected, so either can rule out 0. Nothing is
  // changed on success; setting the partner to 0 is left to the caller.
  const double lo = std::max(zc->app_xLoPresolve[p], zc->app_xLoBnds[p]);
  const double up = std::min(zc->app_xUpPresolve[p], zc->app_xUpBnds[p]);
  if (lo > tol) return reportInfeasibleVarBounds(zc, pd, p, lo, 0.0);
  if (up < -tol) return reportInfeasibleVarBounds(zc, pd, p, 0.0, up);
  return 0;
}

int addFixedVarRecord(ZV_context *zc, PresolveData *pd, FixedVarRecord rec) {
  const int32_t j = rec.var;
  if (zc->options.presolveop_fixvar == 1) {
    if (const int rc = removeWithFixedVarRecord(zc, pd, rec)) return rc;
  } else {
    fixVariableBounds(zc, pd, j, rec.value);
  }
  if (zc->app_ncc <= 0 || zc->app_ccPartner == nullptr) return 0;
  const int32_t p = zc->app_ccPartner[j];
  const double threshold = std::max(kPartnerFloor, solveFeasTol(zc));
  // A partner already removed is not checked again, and a value at or below the threshold leaves
  // the partner free: x_j = 2 forces it to 0, x_j = 1e-7 does not.
  if (p < 0 || removed(zc, p) || zc->app_xLoPresolve[j] <= threshold) return 0;
  if (const int rc = requirePartnerZero(zc, pd, p)) return rc;
  // The recursion goes one step deep, because the partner's value 0 cannot exceed a threshold of
  // at least 1e-6.
  return addFixedVarRecord(zc, pd, FixedVarRecord{p, 0.0, -1});
}

void postsolveFixedVar(ZV_context *zc, PresolveData *pd, const FixedVarRecord &rec, double *residual,
                       double *multipliers) {
  const int32_t j = rec.var;
  if (verbose(zc)) {
    logMessage(zc, "  ->pFixed: %s, val=%e, removed=%d\n", varLabel(zc, j).text, rec.value,
               zc->app_xPresolveRemoved[j]);
  }
  // A variable that was only pinned stays in the problem, and without a snapshot there is no
  // column to rebuild.
  if (!removed(zc, j) || rec.snapshot < 0) return;
  int64_t pos = pd->snapshots->offsets->ints[rec.snapshot];
  // The gradient is formed with the multipliers passed in, so those of the rows in the saved
  // column must be restored by now. A gradient of 1.5 gives a bound multiplier of -1.5, and the
  // two cancel to a zero residual.
  const double g = savedColumnGradient(zc, pd, j, &pos, multipliers);
  multipliers[zc->app_m + j] = -g;
  residual[j] = 0.0;
}

int expandFixedVar(const FixedVarRecord &rec, double *point) {
  // The comparison is exact, and the result tells the caller whether the point changed.
  if (point[rec.var] == rec.value) return 0;
  point[rec.var] = rec.value;
  return 1;
}

// Forcing constraints: the activity range [minAct, maxAct] of each live
// linear row under the current bounds. Outcomes: forcing rows (variables
// fixed), implied-free rows (dropped), sides that cannot bind removed, the
// count of removed rows, or -204 when the range misses a side.
#include "presolve/techniques/forcing_cons.h"

#include <algorithm>
#include <cfloat>

#include "linalg/timers.h"
#include "linalg/tolerance.h"
#include "output/message.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/postsolve/row_snapshots.h"

namespace {

constexpr int kTimerSlotForcing = 53;
constexpr int32_t kConLinear = 1;
constexpr int32_t kRemovedForced = 3;
constexpr int32_t kBoundEquality = 4;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }
bool removedVar(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] != 0; }
bool forcing(int32_t kind) { return kind == FORCING_AT_LOWER || kind == FORCING_AT_UPPER; }

struct Activity {
  double minAct = 0.0, maxAct = 0.0;
  bool allowed = true;  // no variable of the row is paired or excluded
};

// Adds a b to the running sum s while both stay finite; an infinite bound
// makes the sum infinite for good.
void accumulate(const ZV_context *zc, double *s, double a, double b, bool lower) {
  const double range = zc->options.bndrange;
  const bool finite = lower ? b > -range && *s > -range : b < range && *s < range;
  *s = finite ? *s + a * b : (lower ? -DBL_MAX : DBL_MAX);
}

Activity rowActivity(const ZV_context *zc, const CompressedMatrix *rows, int32_t i, const int32_t *exclude) {
  Activity act;
  const bool pairs = zc->app_ncc > 0 && zc->app_ccPartner != nullptr;
  for (int64_t p = rows->lines[i].start; p < rows->lines[i].end; ++p) {
    const int32_t j = rows->minor[p];
    if ((pairs && zc->app_ccPartner[j] >= 0) || (exclude != nullptr && exclude[j] != 0)) act.allowed = false;
    const double a = rows->values[p];
    if (removedVar(zc, j) || a == 0.0) continue;
    const double lo = zc->app_xLoPresolve[j], up = zc->app_xUpPresolve[j];
    accumulate(zc, &act.minAct, a, a > 0 ? lo : up, true);
    accumulate(zc, &act.maxAct, a, a > 0 ? up : lo, false);
  }
  return act;
}

// The bound of x_j (coefficient a) that attains the forced side.
double forcedValue(const ZV_context *zc, int32_t kind, int32_t j, double a) {
  const bool upper = (kind == FORCING_AT_LOWER) == (a > 0);
  return upper ? zc->app_xUpPresolve[j] : zc->app_xLoPresolve[j];
}

// A row whose variables are all removed, in the linear rows and in the
// pattern of the non-constant entries.
bool rowEmptied(const ZV_context *zc, const CompressedMatrix *m, int32_t i) {
  if (m == nullptr || i >= m->nMajor) return true;
  for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) {
    if (!removedVar(zc, m->minor[p])) return false;
  }
  return true;
}

// Rows left without a live variable after forcing: 0 or -204; *count
// grows by the linear rows removed.
int removeEmptiedRows(ZV_context *zc, PresolveData *pd, int *count) {
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    if (!rowEmptied(zc, pd->rowMatrix, i) || !rowEmptied(zc, pd->nlRowPattern, i)) continue;
    if (zc->app_cType[i] == kConLinear) {
      if (const int rc = removeEmptyConstraint(zc, pd, i)) return rc;
      ++*count;
    } else if (zc->app_cType[i] >= 2 && verbose(zc)) {
      logMessage(zc, "TBD: FOUND EMPTY NONLINEAR CONSTRAINT - CHECK FEASIBILTY!\n");
    }
  }
  return 0;
}

void logForcing(ZV_context *zc, int32_t i, bool atLower, double implied) {
  if (!verbose(zc)) return;
  logMessage(zc, atLower ? "Presolve detected forcing constraint %s at lower bound...\n"
                         : "Presolve detected forcing constraint %s at upper bound...\n",
             conLabel(zc, i).text);
  logMessage(zc, atLower ? "   daCLoBnd[%d]=%e, daCUpBnd[%d]=%e, cUpImplied[%d]=%e\n"
                         : "   daCLoBnd[%d]=%e, daCUpBnd[%d]=%e, cLoImplied[%d]=%e\n",
             i, zc->app_cLoPresolve[i], i, zc->app_cUpPresolve[i], i, implied);
}

// Fixes the variables of forcing row c at their forced values; the last
// presolved variable keeps its place, fixed in its bounds.
int forceRowVariables(ZV_context *zc, PresolveData *pd, int32_t c, int32_t kind) {
  const CompressedMatrix *rows = pd->rowMatrix;
  for (int64_t p = rows->lines[c].start; p < rows->lines[c].end; ++p) {
    const int32_t j = rows->minor[p];
    const double a = rows->values[p];
    if (removedVar(zc, j) || a == 0.0) continue;
    const double v = forcedValue(zc, kind, j, a);
    if (verbose(zc)) {
      const bool upper = (kind == FORCING_AT_LOWER) == (a > 0);
      logMessage(zc, upper ? "      Forcing variable %s at up=%g\n" : "      Forcing variable %s at lo=%g\n",
                 varLabel(zc, j).text, v);
    }
    if (zc->pre_n >= 2) {
      if (const int rc = removeFixedVariable(zc, pd, j, kRemovedForced, v)) return rc;
    } else {
      saveColumnRecord(zc, pd, j, -1);
    }
    zc->app_xLoPresolve[j] = zc->app_xUpPresolve[j] = v;
  }
  return 0;
}

}  // namespace

int presolveForcingCons(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks) {
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveForcingCons...\n");
  if (zc->app_m == 0 || pd == nullptr) return 0;
  timerStart(zc->timers, kTimerSlotForcing);
  const SolverOptions &o = zc->options;
  const double tol = eliminationTolerance(zc);
  int forced = 0, removed = 0;
  auto stop = [&](int rc) {
    timerAccumulate(zc->timers, kTimerSlotForcing);
    return rc;
  };
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cType[i] != kConLinear) continue;
    const Activity act = rowActivity(zc, pd->rowMatrix, i, coneVarMarks);
    double &cLo = zc->app_cLoPresolve[i], &cUp = zc->app_cUpPresolve[i];
    if (act.maxAct < cLo - o.presolve_tol || act.minAct > cUp + o.presolve_tol) {
      return stop(reportInfeasibleCon(zc, pd, i, act.minAct, act.maxAct));
    }
    // An infinite activity passes the one-sided relative test against any
    // side: only a finite one can force the row.
    const bool atLower = cLo > -o.bndrange && act.maxAct < o.bndrange && relativeEqual(act.maxAct, cLo, tol) != 0;
    const bool atUpper = cUp < o.bndrange && act.minAct > -o.bndrange && relativeEqual(act.minAct, cUp, tol) != 0;
    if (act.allowed && (atLower || atUpper)) {
      logForcing(zc, i, atLower, atLower ? act.maxAct : act.minAct);
      const int32_t kind = atLower ? FORCING_AT_LOWER : FORCING_AT_UPPER;
      if (const int rc = addForcingRecord(zc, pd, ForcingRecord{i, kind, -1})) return stop(rc);
      if (atLower) {
        setConUpper(zc, i, cLo);
      } else {
        setConLower(zc, i, cUp);
      }
      ++forced;
      continue;
    }
    if (act.maxAct <= cUp) cUp = DBL_MAX;
    if (act.minAct >= cLo) cLo = -DBL_MAX;
    if (cLo <= -o.bndrange && cUp >= o.bndrange) {
      if (verbose(zc)) logMessage(zc, "    Removing implied free constraint %s\n", conLabel(zc, i).text);
      if (const int rc = addForcingRecord(zc, pd, ForcingRecord{i, FORCING_IMPLIED_FREE, -1})) return stop(rc);
      ++removed;
    }
  }
  if (forced > 0) {
    if (const int rc = removeEmptiedRows(zc, pd, &removed)) return stop(rc);
  }
  return stop(forced + removed);
}

int addForcingRecord(ZV_context *zc, PresolveData *pd, ForcingRecord rec) {
  *static_cast<ForcingRecord *>(reserveRecord(zc, pd, RECORDS_FORCING, zc->app_m,
                                              "      ->Resizing forcing struct vector: %d -> %d\n")) = rec;
  if (const int rc = commitRecord(pd, RECORDS_FORCING, PRESOLVE_OP_FORCING_CON)) return rc;
  const int32_t index = recordCount(pd, RECORDS_FORCING) - 1;
  const int32_t c = rec.cIndex;
  const bool saves = forcing(rec.bndType);
  if (saves) saveRowRecord(zc, pd, c);
  markConRemoved(zc, c, rec.bndType);
  if (!saves) return 0;
  if (const int rc = forceRowVariables(zc, pd, c, rec.bndType)) return rc;
  recordAt<ForcingRecord>(pd, RECORDS_FORCING, index).snapshot = closeSnapshotEntry(zc, pd->snapshots);
  return 0;
}

void postsolveForcingCon(ZV_context *zc, PresolveData *pd, const ForcingRecord &rec, double *residual,
                         double *multipliers) {
  const int32_t c = rec.cIndex, kind = rec.bndType, m = zc->app_m;
  if (verbose(zc)) logMessage(zc, "  ->Forcing: cIndex=%d, bndType=%d\n", c, kind);
  multipliers[c] = 0.0;
  if (zc->app_cPresolveRemoved[c] == 0 || !forcing(kind) || rec.snapshot < 0) return;
  int64_t pos = pd->snapshots->offsets->ints[rec.snapshot];
  const SavedRow row = readRowRecord(pd->snapshots, &pos);
  const bool minimise = zc->objGoal == 0;
  const double sigma = minimise ? 1.0 : -1.0;
  double b = 0.0;
  if (zc->app_cBoundKind != nullptr && zc->app_cBoundKind[c] == kBoundEquality) {
    b = kind == FORCING_AT_LOWER ? sigma * DBL_MAX : -sigma * DBL_MAX;
  }
  const bool smallest = minimise == (kind == FORCING_AT_LOWER);
  for (int32_t r = 0; r < row.count; ++r) {
    const int32_t j = row.vars[r];
    multipliers[m + j] = 0.0;
    residual[j] = 0.0;
    const double g = savedColumnGradient(zc, pd, j, &pos, multipliers);
    residual[j] = g;
    const double q = -g / row.coef(r);
    b = smallest ? std::min(b, q) : std::max(b, q);
  }
  multipliers[c] = b;
  // Every saved variable, the one kept as the last presolved variable too,
  // takes what closes its Lagrangian gradient.
  for (int32_t r = 0; r < row.count; ++r) {
    const int32_t j = row.vars[r];
    multipliers[m + j] = -residual[j] - b * row.coef(r);
    residual[j] = 0.0;
  }
}

int expandForcingCon(ZV_context *zc, PresolveData *pd, const ForcingRecord &rec, double *point) {
  if (!forcing(rec.bndType) || rec.snapshot < 0) return 0;
  int64_t pos = pd->snapshots->offsets->ints[rec.snapshot];
  const SavedRow row = readRowRecord(pd->snapshots, &pos);
  int changed = 0;
  for (int32_t r = 0; r < row.count; ++r) {
    const int32_t j = row.vars[r];
    const double v = zc->app_xLoTight[j];
    // Only removed variables: a live one takes its value from the algorithm.
    if (!removedVar(zc, j) || point[j] == v) continue;
    point[j] = v;
    ++changed;
  }
  return changed;
}

// Singleton constraints: cLo <= a x_j <= cUp gives bounds of x_j (rounded
// inwards for an integer variable). Outcomes: rows removed (counted),
// -204 for an empty row that excludes 0, -205 for bounds that cross.
#include "presolve/techniques/singleton_cons.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "linalg/timers.h"
#include "linalg/tolerance.h"
#include "output/message.h"
#include "output/model_writer.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/techniques/fixed_vars.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/postsolve/active_sides.h"

namespace {

constexpr int kTimerSlotSingleton = 52;
constexpr int32_t kConLinear = 1;
constexpr int32_t kRemovedSingleton = 1;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

// The single live entry with a nonzero coefficient of row i: 0 none, 1
// one (in *var, *coef), 2 more.
int liveEntries(const ZV_context *zc, const CompressedMatrix *rows, int32_t i, int32_t *var, double *coef) {
  int found = 0;
  // The scan stops at the second live entry, so long rows cost little. The results in *var and
  // *coef are meaningful only when the return value is 1.
  for (int64_t p = rows->lines[i].start; p < rows->lines[i].end && found < 2; ++p) {
    const int32_t j = rows->minor[p];
    if (zc->app_xPresolveRemoved[j] != 0 || rows->values[p] == 0.0) continue;
    *var = j;
    *coef = rows->values[p];
    ++found;
  }
  return found;
}

void logSingleton(ZV_context *zc, const CompressedMatrix *rows, int32_t i) {
  logMessage(zc, "    ->Constraint is singleton: ");
  const int32_t *vars = rows->minor + rows->lines[i].start;
  const double *coefs = rows->values + rows->lines[i].start;
  printConstraintRow(zc, i,
                     ConstraintRowView{lineLength(rows, i), vars, coefs, zc->app_cLoPresolve[i],
                                       zc->app_cUpPresolve[i], zc->app_xPresolveRemoved});
}

struct Implied {
  double lo, up;
};

// Divides the sides by a, which must be nonzero; a negative a swaps them. For 4 <= -2 x <= 10 this
// gives lo = 10 / -2 = -5 and up = 4 / -2 = -2.
Implied impliedBounds(const ZV_context *zc, int32_t i, int32_t j, double a) {
  const double range = zc->options.bndrange, tol = zc->options.presolve_tol;
  const double cLo = zc->app_cLoPresolve[i], cUp = zc->app_cUpPresolve[i];
  const bool loFinite = cLo > -range, upFinite = cUp < range;
  // An infinite side leaves its bound at +-DBL_MAX and is not divided, since a large a would
  // otherwise turn the infinity value into a bound that looks finite.
  Implied b{-DBL_MAX, DBL_MAX};
  if (a > 0) {
    if (loFinite) b.lo = cLo / a;
    if (upFinite) b.up = cUp / a;
  } else {
    if (upFinite) b.lo = cUp / a;
    if (loFinite) b.up = cLo / a;
  }
  if (integerVariable(zc, j)) {
    // Integer bounds round inwards, with tol subtracted first so that a value just above an
    // integer still rounds to that integer.
    if (b.lo > -DBL_MAX) b.lo = std::ceil(b.lo - tol);
    if (b.up < DBL_MAX) b.up = std::floor(b.up + tol);
  }
  return b;
}

}  // namespace

int presolveSingletonCons(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks) {
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveSingletonCons...\n");
  if (zc->app_m == 0) return 0;
  timerStart(zc->timers, kTimerSlotSingleton);
  const CompressedMatrix *rows = pd->rowMatrix;
  const double tol = zc->options.presolve_tol;
  int found = 0;
  // Every exit after timerStart goes through here, so the timer is closed on failures as well.
  auto stop = [&](int rc) {
    timerAccumulate(zc->timers, kTimerSlotSingleton);
    return rc;
  };
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cType[i] != kConLinear) continue;
    int32_t j = -1;
    double a = 0.0;
    const int entries = liveEntries(zc, rows, i, &j, &a);
    if (entries == 2) continue;
    if (entries == 0) {
      if (verbose(zc)) {
        logMessage(zc, "    ->Constraint %s is empty: cLo=%e, cUp=%e\n", conLabel(zc, i).text, zc->app_cLoPresolve[i],
                   zc->app_cUpPresolve[i]);
      }
      // An empty row is not added to found; a nonzero code ends the sweep.
      if (const int rc = removeEmptyConstraint(zc, pd, i)) return stop(rc);
      continue;
    }
    // A row on a marked cone variable stays in the model, and neither the row nor the bounds of
    // the variable change.
    if (coneVarMarks != nullptr && coneVarMarks[j] != 0) continue;
    ++found;
    if (verbose(zc)) logSingleton(zc, rows, i);
    const Implied b = impliedBounds(zc, i, j, a);
    const double lo = std::max(zc->app_xLoPresolve[j], b.lo), up = std::min(zc->app_xUpPresolve[j], b.up);
    // Feasibility is tested on the intersection with the current bounds before the row is removed.
    // Crossings of up to tol pass and are closed in addSingletonConRecord.
    if (lo - tol > up) return stop(reportInfeasibleVarBounds(zc, pd, j, lo, up));
    // The implied bounds go in without being intersected, because the callee compares them with
    // the current ones to learn which side the row really tightened.
    if (const int rc = addSingletonConRecord(zc, pd, i, j, a, b.lo, b.up); rc < 0) return stop(rc);
  }
  if (verbose(zc)) logMessage(zc, "      numSingletonCons=%d\n", found);
  return stop(found);
}

int addSingletonConRecord(ZV_context *zc, PresolveData *pd, int32_t con, int32_t var, double coef,
                          double impliedLo, double impliedUp) {
  const int32_t j = var;
  // The row leaves and is counted even when it tightens nothing. In that case it was redundant and
  // no record is written.
  markConRemoved(zc, con, kRemovedSingleton);
  ++pd->singletonConsRemoved;
  bool lower = false, upper = false;
  if (impliedLo > zc->app_xLoPresolve[j]) {
    if (verbose(zc)) {
      logMessage(zc, "      Inf raised: %s: %e -> %e\n", varLabel(zc, j).text, zc->app_xLoPresolve[j], impliedLo);
    }
    tightenPresolveBound(zc, pd, BOUND_SIDE_LOWER, j, impliedLo);
    lower = true;
  }
  if (zc->app_xUpPresolve[j] > impliedUp) {
    if (verbose(zc)) {
      logMessage(zc, "      Sup lowered: %s: %e -> %e\n", varLabel(zc, j).text, zc->app_xUpPresolve[j], impliedUp);
    }
    tightenPresolveBound(zc, pd, BOUND_SIDE_UPPER, j, impliedUp);
    upper = true;
  }
  if (!lower && !upper) return 0;
  // Without recording, the tightened bounds stay but the function ends here, so a variable whose
  // bounds now meet is not removed either.
  if (pd->recordOps == 0) return 0;
  double &lo = zc->app_xLoPresolve[j], &up = zc->app_xUpPresolve[j];
  // Bounds that cross within the tolerance collapse to one point, kept inside the original bounds.
  // With lo = 3.0000001, up = 3 and original bounds [0, 5] both become 3.
  if (lo > up) lo = up = std::clamp(up, zc->app_xLoBnds[j], zc->app_xUpBnds[j]);
  // Remembers which bounds came from this row; postsolveSingletonCon uses it to decide whether a
  // bound multiplier may belong to the row.
  const char bnd = lower && upper ? SINGLETON_BOTH : lower ? SINGLETON_LOWER : SINGLETON_UPPER;
  *static_cast<SingletonConRecord *>(reserveRecord(zc, pd, RECORDS_SINGLETON_CON, zc->app_m,
                                                   "      ->Resizing sing con vector: %d -> %d\n")) =
      SingletonConRecord{con, j, coef, bnd};
  if (const int rc = commitRecord(pd, RECORDS_SINGLETON_CON, PRESOLVE_OP_SINGLETON_CON)) return rc;
  // The variable is fixed only if its bounds agree within the elimination tolerance and its start
  // value may move to lo; otherwise it stays with its tightened bounds.
  if (nearlyEqual(lo, up, eliminationTolerance(zc)) == 0 || !startValueMayMove(zc, j, lo)) return 0;
  if (verbose(zc)) logMessage(zc, "      Removing fixed variable %s=%g\n", varLabel(zc, j).text, lo);
  return addFixedVarRecord(zc, pd, FixedVarRecord{j, lo, -1});
}

// Hands the bound multiplier z of the variable to the removed row if that row supplied the active
// bound. Since lambda * coef equals z, the stationarity of the variable is unchanged: z = -6 and
// coef = 2 give lambda = -3.
void postsolveSingletonCon(ZV_context *zc, const SingletonConRecord &rec, double *multipliers) {
  double &z = multipliers[zc->app_m + rec.var];
  if (verbose(zc)) {
    logMessage(zc, "  ->pSingCon: i=%d j=%d coef=%e bnd=%c x_j=%e l_j=%e\n", rec.con, rec.var, rec.coef, rec.bnd,
               zc->app_x[rec.var], z);
  }
  // When minimising, a negative z belongs to the lower bound and a positive one to the upper
  // bound; a nonzero objGoal reverses the signs. If the row gave both bounds, either sign
  // qualifies.
  const bool maximise = zc->objGoal != 0;
  bool transfer = false;
  switch (rec.bnd) {
    case SINGLETON_BOTH: transfer = true; break;
    case SINGLETON_LOWER: transfer = maximise ? z > 0 : z < 0; break;
    case SINGLETON_UPPER: transfer = maximise ? z < 0 : z > 0; break;
    default: break;
  }
  // The row takes the multiplier only when it lies at the side the
  // multiplier's sign names: an older reduction may own a bound that the
  // variable lies at instead.
  const int32_t i = rec.con;
  const double lambda = z / rec.coef;
  // Without row values in app_c the side test is skipped and the sign alone decides.
  if (transfer && zc->app_c != nullptr) {
    transfer = multiplierFitsSides(zc, zc->app_c[i], zc->app_cLoBnds[i], zc->app_cUpBnds[i], lambda);
  }
  if (!transfer) {
    // The row gets an explicit zero, and z stays with the bound of the variable.
    multipliers[i] = 0.0;
    return;
  }
  multipliers[i] = lambda;
  // z refers into multipliers, so it is cleared last, after lambda was taken from it; leaving it
  // would count the same multiplier twice.
  z = 0.0;
}

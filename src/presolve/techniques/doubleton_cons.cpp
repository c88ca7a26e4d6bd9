// Doubleton equalities with a complementarity singleton: implied bounds of
// the singleton, its removal when they fix it, the op 7 record and its
// postsolve (the multipliers of an x_s fixed inside its bounds). Outcomes: 0,
// or -205 for a fixed value outside the singleton's bounds or a partner
// that cannot be 0.
#include "presolve/techniques/doubleton_cons.h"

#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "linalg/tolerance.h"
#include "output/message.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/problem/classify.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/techniques/fixed_vars.h"
#include "presolve/presolve_deductions.h"
#include "presolve/postsolve/presolve_records.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_copies.h"
#include "solve/feasibility.h"
#include "solve/var_predicates.h"

namespace {

// The pass fills per-column data, then walks the rows: each two-entry equality is split into a
// singleton s and another variable o, the bounds of o are carried through the equation to s, and s
// is removed if they pin it. Whether or not s was removed, the row is recorded, and the two type
// arrays are marked so that later rows see which variables are taken. Postsolve starts from that
// record and moves the reduced cost of a removed s onto the row, provided that s ended strictly
// inside its bounds. The column scan must come before the row walk, which reads its results.
constexpr int32_t kConLinear = 1;
constexpr int32_t kCompSingletonVar = 7, kDoubletonRow = 8;
// Equal to two units of double rounding, about 4.4e-16, so sides that differ by more than rounding
// noise do not count as an equation.
constexpr double kSidesEqualTol = 0x1p-51;
constexpr double kPartnerFloor = 1e-6;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

// The live entries of an equation: their number (up to 3), the singleton
// candidate and the other entry.
struct Doubleton {
  int entries = 0;
  bool excluded = false;
  int32_t s = -1, o = -1;
  double as = 0.0, ao = 0.0;
};

Doubleton scanEquation(ZV_context *zc, const PresolveData *pd, int32_t i, const int32_t *exclude,
                       const ColumnData &cols) {
  Doubleton d;
  const CompressedMatrix *m = pd->rowMatrix;
  for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) {
    const int32_t j = m->minor[p];
    const double a = m->values[p];
    // Stored zeros are skipped like removed columns; otherwise a row with two real entries and an
    // explicit zero would count as three and be passed over.
    if (zc->app_xPresolveRemoved[j] != 0 || a == 0.0) continue;
    ++d.entries;
    d.excluded = d.excluded || (exclude != nullptr && exclude[j] != 0);
    // The first suitable entry becomes s and any later one goes to o, even if it would suit as
    // well. With three or more entries o holds just the last one seen, so s and o describe the row
    // only when entries is 2.
    if (d.s < 0 && isLinearVar(zc, j) != 0 && cols.row[j] >= 0) {
      d.s = j;
      d.as = a;
    } else {
      d.o = j;
      d.ao = a;
    }
  }
  return d;
}

bool qualifies(const ZV_context *zc, int32_t s) {
  // The sign test has to come first, since s is -1 when the scan found no candidate.
  return s >= 0 && complementarityPaired(zc, s);
}

struct Range {
  double lo, up;
};

// The bounds of x_s from its own bounds and those of x_o through the
// equation as x_s = (rhs - a_o x_o) / a_s.
Range impliedRange(const ZV_context *zc, const Doubleton &d, double rhs) {
  const double range = zc->options.bndrange, tol = zc->options.presolve_tol;
  const double oLo = zc->app_xLoBnds[d.o], oUp = zc->app_xUpBnds[d.o];
  auto t = [&](double v) { return (rhs - d.ao * v) / d.as; };
  Range b{zc->app_xLoBnds[d.s], zc->app_xUpBnds[d.s]};
  // The sign of a_o / a_s decides which end of x_o limits which end of x_s. With a_s = 2, a_o = 1,
  // rhs = 10 and x_o in [2, 6] the ratio is positive, so the lower bound comes from 6 and the
  // upper from 2, giving [2, 4]. With a_s = -2 the ratio is negative and x_s lies in [-4, -2].
  const bool falling = d.ao / d.as < 0.0;
  const double forLo = falling ? oLo : oUp, forUp = falling ? oUp : oLo;
  // An infinite end of x_o implies nothing, so x_s keeps its own bound on that side; a finite one
  // can only tighten it.
  if (forLo > -range && forLo < range) b.lo = std::max(b.lo, t(forLo));
  if (forUp > -range && forUp < range) b.up = std::min(b.up, t(forUp));
  if (integerVariable(zc, d.s)) {
    // The tolerance is added before rounding so that a bound a hair below an integer, such as
    // 2.9999999999, still admits that integer.
    b.up = std::floor(b.up + tol);
    b.lo = std::ceil(b.lo - tol);
  }
  return b;
}

// Removes an implied-fixed x_s as a fixed variable, so that the kept
// equation and the objective keep its term; -205 outside its bounds, or
// when it is positive and its partner's bounds exclude 0.
int removeFixedSingleton(ZV_context *zc, PresolveData *pd, int32_t s, Range b) {
  const double tol = zc->options.presolve_tol;
  const int32_t partner = zc->app_ccPartner[s];
  if (verbose(zc)) {
    logMessage(zc,
               "        Singleton comp. variable x[%d] (which complements x[%d]) in doubleton equality implied fixed "
               "(lo=%e, up=%e)!\n",
               s, partner, b.lo, b.up);
  }
  // The bounds agree only within the elimination tolerance and may even cross slightly, so the
  // larger one is taken as the single value.
  const double v = std::max(b.lo, b.up);
  const double appLo = zc->app_xLoBnds[s], appUp = zc->app_xUpBnds[s];
  if (v < appLo - tol) return reportInfeasibleVarBounds(zc, pd, s, appLo, v);
  if (appUp + tol < b.lo) return reportInfeasibleVarBounds(zc, pd, s, b.lo, appUp);
  if (const int rc = removeWithFixedVarRecord(zc, pd, FixedVarRecord{s, v, -1})) return rc;
  // A lower bound at or below the threshold counts as zero, and then the partner is left alone.
  // Above it, the partner's bounds are tested before they are overwritten with 0; the partner
  // itself is not removed here.
  if (b.lo > std::max(kPartnerFloor, solveFeasTol(zc))) {
    if (verbose(zc)) logMessage(zc, "        Other comp. variable x[%d] implied zero\n", partner);
    if (const int rc = requirePartnerZero(zc, pd, partner)) return rc;
    zc->app_xLoPresolve[partner] = zc->app_xUpPresolve[partner] = 0.0;
  }
  return 0;
}

void logFound(ZV_context *zc, int32_t i, const Doubleton &d, double rhs, double obj) {
  logMessage(zc, "      Found a singleton comp variable %s in doubleton equality %s: ", varLabel(zc, d.s).text,
             conLabel(zc, i).text);
  logMessage(zc, "%g*%s + %g*%s = %g\n", d.as, varLabel(zc, d.s).text, d.ao, varLabel(zc, d.o).text, rhs);
  logMessage(zc, "        (%s in [%g, %g], objcoeff=%g) \t (%s in [%g, %g])\n", varLabel(zc, d.s).text,
             zc->app_xLoBnds[d.s], zc->app_xUpBnds[d.s], obj, varLabel(zc, d.o).text, zc->app_xLoBnds[d.o],
             zc->app_xUpBnds[d.o]);
}

bool doubletonEquation(const ZV_context *zc, const PresolveData *pd, int32_t i) {
  const bool substituted = pd->rowModified != nullptr && pd->rowModified[i] != 0;
  // A row changed by substitution is rejected before its sides are looked at, and a null
  // rowModified means that no row was.
  return !substituted && zc->app_cType[i] == kConLinear && zc->app_cBoundKind[i] == BOUND_EQUAL &&
         relativeEqual(zc->app_cLoPresolve[i], zc->app_cUpPresolve[i], kSidesEqualTol) != 0 &&
         zc->app_cPresolveRemoved[i] == 0;
}

}  // namespace

int presolveDoubletonCons(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *exclude,
                          const ColumnData &cols) {
  if (verbose(zc)) logMessage(zc, "    ->Entering presolveDoubletonCons...\n");
  if (pd->records[RECORDS_DOUBLETON].items == nullptr || pd->records[RECORDS_SINGLETON_VAR].items == nullptr ||
      zc->nLinearCons <= 0) {
    return 0;
  }
  int32_t recorded = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (!doubletonEquation(zc, pd, i)) continue;
    const Doubleton d = scanEquation(zc, pd, i, exclude, cols);
    if (d.entries < 2) {
      if (verbose(zc)) logMessage(zc, "TBD: CONSTRAINT %s IS SINGLETON OR EMPTY EQUALITY ROW!\n", conLabel(zc, i).text);
      continue;
    }
    // From pass 2 on, rows are still scanned but nothing is removed or recorded.
    if (d.entries != 2 || !qualifies(zc, d.s) || d.excluded || pass >= 2) continue;
    // The coefficient of o must be exactly 1, and o must not have a presolve type yet. A singleton
    // marked in an earlier row therefore cannot serve as o in a later one.
    if (d.ao != 1.0 || d.o < 0 || zc->app_xPresolveType[d.o] != 0) continue;
    // Both values are read before the singleton may be removed, so the record keeps them as they
    // stood when the row was found.
    const double rhs = zc->app_cLoPresolve[i], obj = pd->objCoefs[d.s];
    if (verbose(zc)) logFound(zc, i, d, rhs, cols.obj[d.s]);
    const Range b = impliedRange(zc, d, rhs);
    if (relativeEqual(b.lo, b.up, eliminationTolerance(zc)) != 0) {
      if (const int rc = removeFixedSingleton(zc, pd, d.s, b)) return rc;
    }
    zc->app_xPresolveType[d.s] = kCompSingletonVar;
    zc->app_cPresolveType[i] = kDoubletonRow;
    const SingletonVarRecord rec{i, d.s, obj, d.as, rhs, -1, copyRowExcept(zc, pd->rowMatrix, i, d.s)};
    if (appendSingletonVarRecord(zc, pd, rec, PRESOLVE_OP_COMP_SINGLETON) == 0) ++recorded;
  }
  // One sweep after the loop marks the pairs that lost a member; an error return above leaves
  // before it.
  markRemovedPairs(zc);
  if (verbose(zc) && recorded > 0) {
    logMessage(zc, "      Found %d doubleton rows with bounded singleton vars.\n", static_cast<int>(recorded));
  }
  return 0;
}

int detectMpecSingletonVars(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *exclude,
                            int32_t *colCount) {
  if (verbose(zc)) logMessage(zc, "Entering detectMpecSingletonVars...\n");
  if (pd == nullptr || pd->records[RECORDS_SINGLETON_VAR].items == nullptr) return 0;
  Scratch<int32_t> row(zc, zc->app_n);
  Scratch<double> coef(zc, zc->app_n), obj(zc, zc->app_n);
  // The struct only points into the scratch arrays, so it must not outlive this call.
  const ColumnData cols{colCount, row.get(), coef.get(), obj.get()};
  scanLiveColumns(zc, pd, cols);
  return presolveDoubletonCons(zc, pd, pass, exclude, cols);
}

void postsolveCompSingleton(ZV_context *zc, const SingletonVarRecord &rec, double *residual, double *multipliers) {
  const int32_t s = rec.xIndex, i = rec.cIndex, m = zc->app_m;
  if (verbose(zc)) logMessage(zc, "  ->pCompSing: cIndex=%d, xIndex=%d\n", i, s);
  if (zc->app_xPresolveRemoved[s] == 0 || i < 0 || i >= m) return;
  const double tol = zc->options.presolve_tol, v = zc->app_x[s];
  // Within the tolerance of either bound the bound multiplier can carry the reduced cost, so
  // nothing is moved to the row.
  if (v <= zc->app_xLoBnds[s] + tol || v >= zc->app_xUpBnds[s] - tol) return;
  const int64_t first = zc->app_jacRowStarts[i], last = zc->app_jacRowStarts[i + 1];
  double as = 0.0;
  // This first loop only reads. It sums repeated Jacobian entries of s and can still leave with
  // the multipliers and residuals untouched.
  for (int64_t p = first; p < last; ++p) {
    const int32_t j = zc->app_jacIndexVars[p];
    if (j == s) {
      as += zc->app_jac[p];
    } else if (zc->app_xPresolveRemoved[j] == 0 && zc->app_xLoBnds[j] != zc->app_xUpBnds[j] && zc->app_jac[p] != 0.0) {
      return;  // a live entry that is not fixed cannot take the change
    }
  }
  if (as == 0.0) return;
  // Bound multipliers follow the m row multipliers. Taking the one of s out of the residual first
  // leaves the whole reduced cost to the row: with residual 3, bound multiplier 1 and a_s = 2 the
  // residual becomes 2 and delta is -1, which brings it to 0 in the loop below.
  residual[s] -= multipliers[m + s];
  multipliers[m + s] = 0.0;
  const double delta = -residual[s] / as;
  multipliers[i] += delta;
  for (int64_t p = first; p < last; ++p) {
    const int32_t j = zc->app_jacIndexVars[p];
    const double change = delta * zc->app_jac[p];
    if (j == s || zc->app_xPresolveRemoved[j] != 0) {
      residual[j] += change;
    } else {
      // Subtracting the change here cancels what the new row multiplier adds to this column, so
      // its residual stays as it was.
      multipliers[m + j] -= change;
    }
  }
}

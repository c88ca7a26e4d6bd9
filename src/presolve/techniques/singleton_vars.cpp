// Singleton variables: fixing of unconstrained linear variables, dropping of
// implied bounds of column singletons and their substitution through their
// row. Outcomes: 0, or -300/-301 for an unbounded unconstrained variable and
// the codes of the doubleton-equality step.
#include "presolve/techniques/singleton_vars.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/scratch_array.h"
#include "linalg/timers.h"
#include "output/message.h"
#include "output/model_writer.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/problem/classify.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/techniques/doubleton_cons.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_copies.h"
#include "solve/var_predicates.h"

namespace {

constexpr int kTimerSlotSingletonVar = 54;
constexpr int32_t kConLinear = 1;
constexpr int32_t kRemovedSingletonVar = 5, kRowOfSingletonVar = 6;
constexpr int32_t kHonorAlways = 1;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

bool excluded(const int32_t *exclude, int32_t j) { return exclude != nullptr && exclude[j] != 0; }

void scanLines(ZV_context *zc, const PresolveData *pd, const CompressedMatrix *m, const ColumnData &cols) {
  // A matrix that is absent adds nothing, so a problem without such a pattern needs no check in
  // the caller.
  if (m == nullptr) return;
  for (int32_t i = 0; i < m->nMajor; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) {
      const int32_t j = m->minor[p];
      if (zc->app_xPresolveRemoved[j] != 0) continue;
      // A second entry of j in the same row is not counted again, so a variable with a linear and
      // a nonlinear entry in one row still has count 1. From the second row on, row goes back to
      // -1 and the count keeps growing.
      if (cols.row[j] != i) ++cols.count[j];
      const bool single = cols.count[j] < 2;
      // A matrix without values leaves coefficient 0, which candidate() rejects. It also
      // overwrites a linear coefficient noted earlier for the same row.
      cols.coef[j] = single && m->values != nullptr ? m->values[p] : 0.0;
      cols.obj[j] = single ? pd->objCoefs[j] : 0.0;
      cols.row[j] = single ? i : -1;
    }
  }
}

// From the upper side of the row for an upper bound with coef > 0 or a
// lower bound with coef < 0, else from the lower side.
void impliedBound(ZV_context *zc, const PresolveData *pd, int32_t var, int32_t row, int32_t *marker, double *out,
                  double coef, bool upperBound) {
  if (coef == 0.0) return;
  const double range = zc->options.bndrange, tol = zc->options.presolve_tol;
  // The row side is picked so that dividing by coef gives the wanted direction. For 2x + 3y <= 12
  // the upper bound of x comes from the upper side, for -2x + 3y <= 12 the lower bound does.
  const bool upperSide = upperBound == (coef > 0.0);
  double s = upperSide ? zc->app_cUpPresolve[row] : zc->app_cLoPresolve[row];
  auto inside = [&] { return upperSide ? s < range : s > -range; };
  const bool start = inside();
  const CompressedMatrix *m = pd->rowMatrix;
  for (int64_t p = m->lines[row].start; p < m->lines[row].end; ++p) {
    const int32_t j = m->minor[p];
    if (zc->app_xPresolveRemoved[j] != 0) continue;
    const double b = m->values[p];
    // The marker is cleared for each live entry even after the sum has become infinite, since
    // entries of an earlier call would otherwise be taken for bounds used by this one.
    marker[j] = 0;
    if (!start || !inside() || j == var || b == 0.0) continue;
    // The other variables enter at the bound that makes the row least restrictive: their minimum
    // activity against the upper side, their maximum against the lower side. With 2x + 3y <= 12
    // and y in [1, 4], s = 12 - 3*1 = 9 and x <= 4.5.
    const bool useLower = (b > 0.0) == upperSide;
    s -= b * (useLower ? zc->app_xLoPresolve[j] : zc->app_xUpPresolve[j]);
    marker[j] = useLower ? 1 : 2;
  }
  // An infinite side or an infinite bound of another variable leaves nothing to deduce, so the
  // result is the infinite bound itself.
  if (!start || !(s < range && s > -range)) {
    *out = upperBound ? range : -range;
    return;
  }
  double v = s / coef;
  // Rounding goes inward for integers, with tol so that 2.9999999 counts as 3 when it lies within
  // the tolerance. An upper bound of 4.5 becomes 4.
  if (integerVariable(zc, var)) v = upperBound ? std::floor(v + tol) : std::ceil(v - tol);
  *out = v;
}

// The preferred bound of an unconstrained linear variable: 0 stays, 1 the
// lower, 2 the upper bound, <0 the unbounded report.
int fixUnconstrained(ZV_context *zc, PresolveData *pd, int32_t j) {
  const double range = zc->options.bndrange, c = pd->objCoefs[j];
  // Maximisation flips the sign of the cost, so below a positive sigma * c means that a smaller
  // value is better.
  const double sigma = zc->objGoal == 1 ? -1.0 : 1.0;
  // The tight bounds are read because dropImpliedBound may have set the working bound to infinity
  // while the tight one still holds a finite value. The working bound could make a bounded
  // variable look unbounded.
  const double lo = zc->app_xLoTight[j], up = zc->app_xUpTight[j];
  if ((sigma * c > 0.0 && lo <= -range) || (sigma * c < 0.0 && up >= range)) return reportUnboundedVar(zc, pd, j);
  if (sigma * c > 0.0) {
    if (verbose(zc)) {
      logMessage(zc, "    Fixing unconstrained linear variable at lower bound %s=%e\n", varLabel(zc, j).text, lo);
    }
    zc->app_xLoPresolve[j] = zc->app_xUpPresolve[j] = zc->app_xUpTight[j] = lo;
  } else if (sigma * c < 0.0) {
    if (verbose(zc)) logMessage(zc, "    Fixing unconstrained linear variable at upper bound x[%d]=%e\n", j, up);
    fixVariableBounds(zc, pd, j, up);
  }
  // With a zero cost neither branch applies and the bounds stay as they are.
  return 0;
}

// Drops the bound of x_i that the row implies (unless it must be honoured
// or an earlier deduction used it); 1 when the implied bound makes the side
// free.
bool dropImpliedBound(ZV_context *zc, PresolveData *pd, int32_t i, int32_t r, int32_t *marker, bool lower,
                      double coef) {
  const double range = zc->options.bndrange;
  double &bound = lower ? zc->app_xLoPresolve[i] : zc->app_xUpPresolve[i];
  double &tight = lower ? zc->app_xLoTight[i] : zc->app_xUpTight[i];
  const int32_t used = lower ? zc->app_xLoUsed[i] : zc->app_xUpUsed[i];
  // The start value stands for "nothing implied". If the working bound is already infinite, no
  // deduction is made and the test below returns false; columnSingleton then sees the side as free
  // from the bound itself.
  double implied = lower ? -range : range;
  if (lower ? bound > -range : bound < range) {
    if (lower) {
      impliedLowerBound(zc, pd, i, r, marker, &implied, coef);
    } else {
      impliedUpperBound(zc, pd, i, r, marker, &implied, coef);
    }
  }
  // The bound is redundant only if the row implies one at least as tight. For x >= 0 an implied
  // lower bound of 1 passes and one of -2 does not.
  if (!(lower ? bound <= implied && implied > -range : bound >= implied && implied < range)) return false;
  const bool honour = zc->app_xHonorBnds != nullptr && zc->app_xHonorBnds[i] == kHonorAlways;
  // Removing a bound that another deduction rests on would make the reasoning circular, so a used
  // bound stays in place.
  if (!honour && used != 1) bound = lower ? -DBL_MAX : DBL_MAX;
  // A bound that was dropped passes this test at once. One that was kept makes the side free only
  // if the implied value is strictly tighter: with x >= 0 kept, an implied 0 fails and an implied
  // 1 passes.
  if (!(lower ? bound < implied : bound > implied)) return false;
  if (lower ? implied > tight : implied < tight) {
    tight = implied;
    // A later fixing may make the tight bound a bound of the presolved
    // problem: the postsolve then hands its multiplier to the row.
    if (pd->recordOps == 1) addVarBoundRecord(zc, pd, i, r, lower ? -1 : 1, implied, coef);
  }
  // The marker still describes the impliedBound call made above. It has to be handed on before the
  // deduction for the other side overwrites it.
  markRowBoundsUsed(zc, pd->rowMatrix, r, i, marker, nullptr);
  return true;
}

// Whether the objective drives row r onto a side through x_i: c the cost,
// a the coefficient.
bool drivesToSide(const ZV_context *zc, int32_t r, double c, double a) {
  const int32_t k = zc->app_cBoundKind[r];
  if (k == BOUND_EQUAL) return true;
  // With no cost nothing pushes the row to a side, and for a range row the side is not settled
  // here, so only an equality passes without these conditions.
  if (c == 0.0 || (k != BOUND_LOWER && k != BOUND_UPPER)) return false;
  const bool costUp = (zc->objGoal == 1) != (c > 0.0);  // minimising c > 0
  // Minimising with c > 0 pulls x_i down, and with a > 0 that pulls the activity down until a
  // lower side stops it. Maximising with c = 1 and a = 2 pushes the activity up, so the row must
  // have an upper side.
  return (costUp == (a > 0.0)) == (k == BOUND_LOWER);
}

void substitute(ZV_context *zc, PresolveData *pd, int32_t i, int32_t r, double c, double a) {
  const int32_t k = zc->app_cBoundKind[r];
  const double rhs = k == BOUND_UPPER ? zc->app_cUpPresolve[r] : zc->app_cLoPresolve[r];
  markVarRemoved(zc, i, kRemovedSingletonVar);
  markConRemoved(zc, r, kRowOfSingletonVar);
  const CompressedMatrix *m = pd->rowMatrix;
  const SingletonVarRecord rec{r, i, c, a, rhs, -1, copyRowExcept(zc, m, r, i)};
  // Solving the row for x_i turns c * x_i into a constant and a change of the other costs. With c
  // = 3, a = 2, rhs = 8 and another coefficient 4, that cost falls by 6 and the constant rises by
  // 12.
  if (c != 0.0) {
    for (int64_t p = m->lines[r].start; p < m->lines[r].end; ++p) {
      const int32_t j = m->minor[p];
      if (j != i && zc->app_xPresolveRemoved[j] == 0) pd->objCoefs[j] -= m->values[p] * c / a;
    }
    addObjConstant(zc, c * rhs / a);
  }
  // A failed push leaves the count alone; the removals stay.
  appendSingletonVarRecord(zc, pd, rec, PRESOLVE_OP_SINGLETON_VAR);
  if (verbose(zc)) {
    logMessage(zc, "    Substituting SINGLETON linear column %s ", varLabel(zc, i).text);
    logMessage(zc, "in constraint %s (type %s)\n", conLabel(zc, r).text, boundTypeName(k));
  }
}

bool candidate(ZV_context *zc, const PresolveData *pd, const ColumnData &cols, int32_t i) {
  const int32_t r = cols.row[i];
  // The columns are not rescanned after the doubleton step or between substitutions, so what the
  // scan noted is checked again here. Of two singletons in one row, the second finds the row
  // removed and is passed over.
  if (r < 0 || (pd->rowModified != nullptr && pd->rowModified[r] != 0)) return false;
  if (integerVariable(zc, i) || isLinearVar(zc, i) == 0 || complementarityPaired(zc, i)) return false;
  return zc->app_xPresolveRemoved[i] == 0 && zc->app_cPresolveRemoved[r] == 0 && cols.coef[i] != 0.0;
}

void columnSingleton(ZV_context *zc, PresolveData *pd, const ColumnData &cols, int32_t i, int32_t *marker) {
  const int32_t r = cols.row[i];
  const double a = cols.coef[i], c = cols.obj[i], range = zc->options.bndrange;
  bool lowFree = false, upFree = false;
  // The deduction sums linear entries only, so in a nonlinear row a side counts as free only if
  // its bound is infinite.
  if (zc->app_cType[r] == kConLinear) {
    lowFree = dropImpliedBound(zc, pd, i, r, marker, true, a);
    upFree = dropImpliedBound(zc, pd, i, r, marker, false, a);
  }
  // The bounds are read after the deductions, which may have just dropped them. A dropped bound is
  // kept out of the problem even when no substitution follows.
  const double lo = zc->app_xLoPresolve[i], up = zc->app_xUpPresolve[i];
  const bool free = (lo <= -range || lowFree) && (up >= range || upFree);
  if (verbose(zc) && free && (lo > -range || up < range)) {
    logMessage(zc, "SINGLETON linear column %s: ", varLabel(zc, i).text);
    logMessage(zc, "implied free (dImpliedLo=%e, dImpliedUp=%e)\n", zc->app_xLoTight[i], zc->app_xUpTight[i]);
    logMessage(zc, "             (xLoPresolve=%e,   xUpPresolve=%e)\n", lo, up);
  }
  if (free && drivesToSide(zc, r, c, a) && zc->pre_n >= 2) substitute(zc, pd, i, r, c, a);
}

}  // namespace

void scanLiveColumns(ZV_context *zc, const PresolveData *pd, const ColumnData &cols) {
  std::fill(cols.count, cols.count + zc->app_n, 0);
  // The -1 matters: scanLines counts an entry only if the noted row differs, so a start value of 0
  // would lose entries of row 0.
  std::fill(cols.row, cols.row + zc->app_n, -1);
  std::fill(cols.coef, cols.coef + zc->app_n, 0.0);
  std::fill(cols.obj, cols.obj + zc->app_n, 0.0);
  // The linear copy goes first so that the pattern can then wipe the coefficient of a variable
  // that is also nonlinear in its only row.
  scanLines(zc, pd, pd->rowMatrix, cols);
  scanLines(zc, pd, pd->nlRowPattern, cols);
}

void impliedLowerBound(ZV_context *zc, const PresolveData *pd, int32_t var, int32_t row, int32_t *marker,
                       double *out, double coef) {
  impliedBound(zc, pd, var, row, marker, out, coef, false);
}

void impliedUpperBound(ZV_context *zc, const PresolveData *pd, int32_t var, int32_t row, int32_t *marker,
                       double *out, double coef) {
  impliedBound(zc, pd, var, row, marker, out, coef, true);
}

int presolveCountSingletonVars(ZV_context *zc, PresolveData * /*pd*/) {
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveCountSingletonVars...\n");
  if (zc->integerModel != 0) return 0;
  Scratch<int32_t> entries(zc, zc->app_n);
  for (int64_t e = 0; e < zc->app_nnzJ; ++e) ++entries[zc->app_jacIndexVars[e]];
  int count = 0;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    // A variable without entries counts even if it is nonlinear, while one with a single entry
    // must be linear. Entries are taken from the application Jacobian without regard to rows
    // already removed.
    if (entries[j] == 0 || (entries[j] == 1 && isLinearVar(zc, j) != 0)) ++count;
  }
  if (count > 0 && verbose(zc)) logMessage(zc, "numSingletonVars=%d\n", count);
  return count;
}

int presolveSingletonVars(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *exclude, int32_t *colCount) {
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveSingletonVars...\n");
  if (pd->records[RECORDS_SINGLETON_VAR].items == nullptr) return 0;
  timerStart(zc->timers, kTimerSlotSingletonVar);
  int rc = 0;
  if (hasLinearVars(zc) != 0) {
    Scratch<int32_t> row(zc, zc->app_n), marker(zc, zc->app_n);
    Scratch<double> coef(zc, zc->app_n), obj(zc, zc->app_n);
    // The counts go into the caller's array and outlive the call, while the other three columns
    // are scratch.
    const ColumnData cols{colCount, row.get(), coef.get(), obj.get()};
    scanLiveColumns(zc, pd, cols);
    rc = presolveDoubletonCons(zc, pd, pass, exclude, cols);
    for (int32_t i = 0; i < zc->app_n && rc >= 0; ++i) {
      if (excluded(exclude, i)) continue;
      if (colCount[i] == 0) {
        // Removed variables are skipped by the scan and so also have count 0, which is why they
        // must be told apart here. Nonlinear ones are left alone, as their linear cost alone does
        // not decide the preferred bound.
        const bool live = zc->app_xPresolveRemoved[i] == 0;
        if (live && isLinearVar(zc, i) != 0 && !complementarityPaired(zc, i)) rc = fixUnconstrained(zc, pd, i);
      } else if (colCount[i] == 1 && candidate(zc, pd, cols, i)) {
        columnSingleton(zc, pd, cols, i, marker.get());
      }
    }
  }
  timerAccumulate(zc->timers, kTimerSlotSingletonVar);
  // Negative codes end the loop and are passed on; positive codes of the steps are reported as 0.
  return rc < 0 ? rc : 0;
}

void postsolveSingletonVar(ZV_context *zc, PresolveData * /*pd*/, const SingletonVarRecord &rec, double *residual,
                           double *multipliers) {
  if (verbose(zc)) {
    logMessage(zc, "  ->pSingVar: cIndex=%d, xIndex=%d xObjCoef=%e, xJacCoef=%e\n", rec.cIndex, rec.xIndex,
               rec.xObjCoef, rec.xJacCoef);
  }
  const int32_t s = rec.xIndex;
  // The record is applied only while the variable still carries the removal mark set by
  // substitute().
  if (zc->app_xPresolveRemoved[s] == 0 || zc->app_xPresolveType[s] != kRemovedSingletonVar) return;
  // The multiplier -c/a cancels the cost of the variable: with c = 3 and a = 2 it is -1.5, and 3 +
  // 2 * -1.5 = 0.
  assignRowMultiplier(zc, residual, multipliers, rec.cIndex, s, nullptr, rec.xObjCoef, rec.xJacCoef);
}

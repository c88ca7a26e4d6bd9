/*
 * Applies single presolve deductions to a context: it fixes variables, moves bounds and constraint
 * sides, changes coefficients and removes emptied rows. Each variable has a presolve bound and a
 * tight bound per side, and a change of the tight one makes the cached activities of the rows in
 * its column stale and may queue those rows for propagation. Side and coefficient changes queue
 * their row as well, so bounds and sides should be changed through these functions. Infeasible or
 * unbounded results are logged, stored in the error record and returned as negative codes.
 */
#include "presolve/presolve_deductions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "output/message.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/postsolve/row_snapshots.h"
#include "presolve/techniques/row_activity.h"

namespace {

constexpr int32_t kConLinear = 1;
constexpr int32_t kConEmpty = 5;
// Longer lines are searched by bisection, which needs their minor indices in ascending order.
constexpr int64_t kLinearSearchLimit = 128;
constexpr double kEliminationTolFloor = 0x1p-51, kEliminationTolCap = 1e-6;

enum ActivityChange { RAISED_LOWER, LOWERED_UPPER, BOTH_BOUNDS };

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }
double bndrange(const ZV_context *zc) { return zc->options.bndrange; }
// The comparison is strict, so a bound exactly at -bndrange counts as infinite, as does an upper
// bound exactly at bndrange.
bool finiteLower(const ZV_context *zc, double v) { return v > -bndrange(zc); }
bool finiteUpper(const ZV_context *zc, double v) { return v < bndrange(zc); }

// The text is returned by value in a fixed buffer, so it lives through the logging call that uses
// it. Names are cut to 15 characters; an unnamed item 12 becomes x12 or c12.
PresolveLabel label(char **names, int32_t k, char letter) {
  PresolveLabel l{};
  if (names != nullptr && names[k] != nullptr) {
    std::snprintf(l.text, sizeof l.text, "%.15s", names[k]);
  } else {
    std::snprintf(l.text, sizeof l.text, "%c%d", letter, k);
  }
  return l;
}

// Pushes row i when its flag byte was 0, then sets the reason bit.
void queueRow(PresolveData *pd, int32_t i, char reason) {
  if (pd == nullptr || pd->queueRows == nullptr) return;
  // A nonzero flag byte means that the row is already queued, so no row is pushed twice. Code that
  // takes a row off must clear the byte, or the row cannot be queued again.
  if (pd->queueFlags[i] == 0) pd->queueRows[pd->queueTop++] = i;
  pd->queueFlags[i] = static_cast<char>(pd->queueFlags[i] | reason);
}

void queueSide(ZV_context *zc, int32_t i) {
  PresolveData *pd = zc->presolveData;
  if (pd == nullptr || pd->queueRows == nullptr || (pd->queueFlags[i] & QUEUED_SIDE) != 0) return;
  queueRow(pd, i, QUEUED_SIDE);
}

void clearValid(PresolveData *pd, int32_t i, int16_t bits) {
  if (pd->activities != nullptr) pd->activities[i].valid = static_cast<int16_t>(pd->activities[i].valid & ~bits);
}

// After a bound change of j: the activities of its live rows that use the
// changed bound are stale, and the rows whose propagation may deduce more
// are queued.
void invalidateColumn(ZV_context *zc, PresolveData *pd, int32_t j, ActivityChange change) {
  // The activities may exist without the queue (a computed table when the
  // propagation is off): they go stale all the same.
  if (pd == nullptr || (pd->queueRows == nullptr && pd->activities == nullptr) || pd->colMatrix == nullptr) return;
  const CompressedMatrix *c = pd->colMatrix;
  for (int64_t p = c->lines[j].start; p < c->lines[j].end; ++p) {
    const int32_t i = c->minor[p];
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    const double a = c->values[p];
    bool minChanged = change == BOTH_BOUNDS, maxChanged = change == BOTH_BOUNDS;
    // In the row 2x - 3y, raising the lower bound of x raises the minimum activity, while raising
    // the lower bound of y lowers the maximum.
    if (change == RAISED_LOWER) (a > 0 ? minChanged : maxChanged) = true;
    if (change == LOWERED_UPPER) (a < 0 ? minChanged : maxChanged) = true;
    // Done before the queue tests, since a row that need not be queued still has outdated
    // activities.
    clearValid(pd, i, static_cast<int16_t>((minChanged ? 1 : 0) | (maxChanged ? 2 : 0)));
    if (pd->queueRows == nullptr || (pd->queueFlags[i] & QUEUED_BOUND) != 0) continue;
    // The minimum activity is weighed against the upper side and the maximum against the lower
    // one, so a change on one end matters only when the matching side is finite. When both ends
    // change, the row is queued regardless.
    const bool usesFinite = (minChanged && finiteUpper(zc, zc->app_cUpPresolve[i])) ||
                            (maxChanged && finiteLower(zc, zc->app_cLoPresolve[i]));
    if ((minChanged && maxChanged) || usesFinite) queueRow(pd, i, QUEUED_BOUND);
  }
}

ActivityChange changeOf(int32_t side) {
  if (side == BOUND_SIDE_LOWER) return RAISED_LOWER;
  return side == BOUND_SIDE_UPPER_BOTH ? BOTH_BOUNDS : LOWERED_UPPER;
}

void logSide(ZV_context *zc, const char *format, int32_t i, double before, double after) {
  if (verbose(zc)) logMessage(zc, format, conLabel(zc, i).text, before, after);
}

void addToSides(ZV_context *zc, int32_t i, double delta) {
  double &lo = zc->app_cLoPresolve[i], &up = zc->app_cUpPresolve[i];
  // An infinite side stays as it is, because a shift could make it look finite. Sides of 2 and
  // infinity shifted by -3 become -1 and infinity.
  if (finiteLower(zc, lo)) {
    logSide(zc, "      LHS update: %s: %.17g -> %.17g\n", i, lo, lo + delta);
    lo += delta;
    queueSide(zc, i);
  }
  if (finiteUpper(zc, up)) {
    logSide(zc, "      RHS update: %s: %.17g -> %.17g\n", i, up, up + delta);
    up += delta;
    queueSide(zc, i);
  }
}

// Position of minor index k in line `line`: binary search on long lines.
int64_t findEntry(const CompressedMatrix *m, int32_t line, int32_t k) {
  const int64_t s = m->lines[line].start, n = m->lines[line].end - s;
  if (n > kLinearSearchLimit) {
    const int64_t p = binarySearchInt(k, m->minor + s, n);
    // The position is relative to the line's start and can equal n when k is absent, so the range
    // is tested before the entry is read.
    return p < n && m->minor[s + p] == k ? s + p : -1;
  }
  for (int64_t p = s; p < s + n; ++p) {
    if (m->minor[p] == k) return p;
  }
  return -1;
}

// Looks at the removal flags and not at the line length, because a removed variable's entries stay
// in the row matrix. A line without entries counts as emptied.
bool rowEmptied(const ZV_context *zc, const PresolveData *pd, int32_t i) {
  const CompressedMatrix *r = pd->rowMatrix;
  for (int64_t p = r->lines[i].start; p < r->lines[i].end; ++p) {
    if (zc->app_xPresolveRemoved[r->minor[p]] == 0) return false;
  }
  return true;
}

void logDeduction(ZV_context *zc, const char *format, int32_t row, int32_t rowSide, int32_t j, const char *what,
                  double before, double after) {
  if (!verbose(zc)) return;
  logMessage(zc, format, conLabel(zc, row).text, rowSide == 1 ? "LO" : "UP", varLabel(zc, j).text, what, before,
             after);
}

// Stores value in the bound array when it is tighter than the current one.
bool tighter(int32_t side, double value, double current) {
  // Only compares, and strictly: an equal value is not tighter, so repeating a deduction neither
  // changes a bound nor invalidates rows.
  return side == BOUND_SIDE_LOWER ? value > current : value < current;
}

double *boundArray(ZV_context *zc, int32_t side, bool tight) {
  if (side == BOUND_SIDE_LOWER) return tight ? zc->app_xLoTight : zc->app_xLoPresolve;
  return tight ? zc->app_xUpTight : zc->app_xUpPresolve;
}

// Shared tail of the deductions: counter and record.
int deduced(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, int32_t row, double value, double coef) {
  // Counts the deduction even when recording is off; the record marks a lower bound with -1 and an
  // upper one with 1.
  ++pd->tightenedBounds;
  if (pd->recordOps == 1) addVarBoundRecord(zc, pd, j, row, side == BOUND_SIDE_LOWER ? -1 : 1, value, coef);
  return 1;
}

void errorVarName(ZV_context *zc, const char *named, const char *unnamed, int32_t j) {
  if (zc->app_xNames != nullptr && zc->app_xNames[j] != nullptr) {
    logMessage(zc, named, zc->app_xNames[j]);
  } else {
    logMessage(zc, unnamed, j);
  }
}

void errorConName(ZV_context *zc, const char *named, const char *unnamed, int32_t i) {
  if (zc->app_cNames != nullptr && zc->app_cNames[i] != nullptr) {
    logMessage(zc, named, zc->app_cNames[i]);
  } else {
    logMessage(zc, unnamed, i);
  }
}

void setError(PresolveData *pd, int32_t component, int32_t index, int32_t code, double violation) {
  pd->errComponent = component;
  pd->errIndex = index;
  pd->errCode = code;
  pd->errViolation = violation;
}

}  // namespace

// A presolve_tol of 1e-3 gives 1e-6, 1e-8 passes unchanged, and 0 gives 2^-51, about 4.4e-16.
double eliminationTolerance(const ZV_context *zc) {
  return std::min(kEliminationTolCap, std::max(kEliminationTolFloor, zc->options.presolve_tol));
}

PresolveLabel varLabel(const ZV_context *zc, int32_t j) { return label(zc->app_xNames, j, 'x'); }
PresolveLabel conLabel(const ZV_context *zc, int32_t i) { return label(zc->app_cNames, i, 'c'); }

// Must run once per variable, because pre_n drops at each call without a look at the flag. The
// same holds for markConRemoved and pre_m.
void markVarRemoved(ZV_context *zc, int32_t j, int32_t kind) {
  zc->app_xPresolveRemoved[j] = 1;
  --zc->pre_n;
  zc->app_xPresolveType[j] = kind;
}

void markConRemoved(ZV_context *zc, int32_t i, int32_t kind) {
  zc->app_cPresolveRemoved[i] = 1;
  --zc->pre_m;
  zc->app_cPresolveType[i] = kind;
}

// Assigns the value whether or not it is tighter; the caller has to decide that. The row is queued
// because a new side may allow further deductions.
void setConLower(ZV_context *zc, int32_t i, double value) {
  logSide(zc, "      LHS update: %s: %.17g -> %.17g\n", i, zc->app_cLoPresolve[i], value);
  zc->app_cLoPresolve[i] = value;
  queueSide(zc, i);
}

void setConUpper(ZV_context *zc, int32_t i, double value) {
  logSide(zc, "      RHS update: %s: %.17g -> %.17g\n", i, zc->app_cUpPresolve[i], value);
  zc->app_cUpPresolve[i] = value;
  queueSide(zc, i);
}

void shiftConSides(ZV_context *zc, int32_t i, double delta) { addToSides(zc, i, delta); }

// A negative position asks for a search. The row and column copies must hold the same value; a
// copy in which the entry is not found is skipped, and no entry is created.
int setCoefficient(ZV_context *zc, int32_t i, int32_t j, int64_t rowPos, int64_t colPos, double value) {
  PresolveData *pd = zc->presolveData;
  const int64_t rp = rowPos >= 0 ? rowPos : findEntry(pd->rowMatrix, i, j);
  const int64_t cp = colPos >= 0 ? colPos : findEntry(pd->colMatrix, j, i);
  if (rp >= 0) pd->rowMatrix->values[rp] = value;
  if (cp >= 0) pd->colMatrix->values[cp] = value;
  queueRowCoefChange(zc, pd, i);
  return 0;
}

int removeFixedVariable(ZV_context *zc, PresolveData *pd, int32_t j, int32_t kind, double value) {
  zc->app_xLoPresolve[j] = zc->app_xUpPresolve[j] = zc->app_xLoTight[j] = zc->app_xUpTight[j] = value;
  // The flag must be set before the rows are checked, since rowEmptied counts only variables that
  // are not removed.
  markVarRemoved(zc, j, kind);
  // The column is saved while its entries are still there; clearLine empties it further down.
  saveColumnRecord(zc, pd, j, -1);
  CompressedMatrix *c = pd->colMatrix;
  for (int64_t p = c->lines[j].start; p < c->lines[j].end; ++p) {
    const int32_t i = c->minor[p];
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    // The cached activities still hold the removed term, which the sides
    // now carry: recomputed without it when next read.
    clearValid(pd, i, ACTIVITY_MIN_VALID | ACTIVITY_MAX_VALID);
    // The fixed term moves into the sides: for 3x + y <= 10 with x = 2, the shift is -6 and leaves
    // y <= 4.
    if (value != 0.0) addToSides(zc, i, -c->values[p] * value);
  }
  // A second pass, because removeEmptyConstraint compares the sides with 0 and they must already
  // carry the shift. An infeasible row ends the function here, before the column is cleared and
  // the objective constant is updated.
  for (int64_t p = c->lines[j].start; p < c->lines[j].end; ++p) {
    const int32_t i = c->minor[p];
    if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cType[i] != kConLinear || !rowEmptied(zc, pd, i)) continue;
    if (const int rc = removeEmptyConstraint(zc, pd, i)) return rc;
  }
  clearLine(c, j);
  const double d = value * pd->objCoefs[j];
  if (pd->objCoefs[j] != 0.0 && d != 0.0) {
    if (verbose(zc)) logMessage(zc, "      Objective constant update: %g -> %g\n", pd->objConstant, pd->objConstant + d);
    pd->objConstant += d;
  }
  return 0;
}

// The caller must have checked that no live variable is left in the row, whose value is then 0.
// The row is feasible if 0 lies between the sides within presolve_tol: with a tolerance of 1e-8, a
// lower side of 1e-9 passes and one of 1e-3 fails.
int removeEmptyConstraint(ZV_context *zc, PresolveData *pd, int32_t i) {
  const double tol = zc->options.presolve_tol;
  const double lo = zc->app_cLoPresolve[i], up = zc->app_cUpPresolve[i];
  const bool lowViolated = finiteLower(zc, lo) && lo - tol > 0;
  if (lowViolated || (finiteUpper(zc, up) && up + tol < 0)) {
    logMessage(zc, "ERROR: Infeasible constraint deduced from presolve.\n");
    errorConName(zc, "       Deduced constraint value: %s = 0\n", "       Deduced constraint value: c[%d] = 0\n", i);
    if (lowViolated) {
      logMessage(zc, "       violates the constraint lower bound = %24.14e\n", lo);
    } else {
      logMessage(zc, "       violates the constraint upper bound = %24.14e\n", up);
    }
    // The violation is the distance from 0 to the violated side, so an upper side of -3 gives 3.
    setError(pd, PRESOLVE_ERR_CONSTRAINT, i, -204, lowViolated ? lo : -up);
    return -204;
  }
  if (verbose(zc)) logMessage(zc, "      Removing empty constraint %s: %g <= 0 <= %g\n", conLabel(zc, i).text, lo, up);
  markConRemoved(zc, i, kConEmpty);
  return 0;
}

int tightenPresolveBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, double value) {
  double *presolve = boundArray(zc, side, false), *tight = boundArray(zc, side, true);
  if (!tighter(side, value, presolve[j])) return 0;
  presolve[j] = value;
  // The tight bound may already be ahead. With a presolve lower bound of 0, a tight one of 2 and a
  // value of 1, the presolve bound becomes 1, the tight one stays 2 and no row is invalidated; the
  // function still returns 1.
  if (tighter(side, value, tight[j])) {
    tight[j] = value;
    invalidateColumn(zc, pd, j, changeOf(side));
  }
  return 1;
}

void fixVariableBounds(ZV_context *zc, PresolveData *pd, int32_t j, double value) {
  // Both old bounds are read before they are overwritten, because the kind of change follows from
  // them. On [0, 4], fixing at 4 only raises the lower bound, fixing at 0 only lowers the upper
  // one, and fixing at 3 moves both.
  const double lo = zc->app_xLoTight[j], up = zc->app_xUpTight[j];
  const bool none = value <= lo && value >= up;
  const ActivityChange change = value == up ? RAISED_LOWER : value == lo ? LOWERED_UPPER : BOTH_BOUNDS;
  zc->app_xLoPresolve[j] = zc->app_xUpPresolve[j] = zc->app_xLoTight[j] = zc->app_xUpTight[j] = value;
  if (!none) invalidateColumn(zc, pd, j, change);
}

// Moves the tight bound alone and leaves the presolve bound as it is. The message is logged before
// the test, so it also appears for a value that is then rejected with 0.
int deduceTightBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, int32_t row, int32_t rowSide,
                     double value, double coef) {
  double *tight = boundArray(zc, side, true);
  logDeduction(zc, "    ->From %s %s on %s: tight %s: %g -> %g\n", row, rowSide, j,
               side == BOUND_SIDE_LOWER ? "Inf raised" : "Sup lowered", tight[j], value);
  if (!tighter(side, value, tight[j])) return 0;
  tight[j] = value;
  invalidateColumn(zc, pd, j, changeOf(side));
  return deduced(zc, pd, side, j, row, value, coef);
}

// Unlike deduceTightBound, this moves the presolve bound, and the tight bound follows if the value
// beats it too.
int deducePresolveBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, int32_t row, int32_t rowSide,
                        double value, double coef) {
  logDeduction(zc, "    ->From %s %s on %s: %s: %g -> %g\n", row, rowSide, j,
               side == BOUND_SIDE_LOWER ? "Inf raised" : "Sup lowered", boundArray(zc, side, false)[j], value);
  if (tightenPresolveBound(zc, pd, side, j, value) == 0) return 0;
  return deduced(zc, pd, side, j, row, value, coef);
}

int dropRedundantBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, int32_t row, int32_t rowSide,
                       const int32_t *marker) {
  const bool lower = side == BOUND_SIDE_LOWER;
  if (verbose(zc)) {
    logMessage(zc, "    ->From %s %s on %s: Drop redundant %s bound: %g -> %cinf\n", conLabel(zc, row).text,
               rowSide == 1 ? "LO" : "UP", varLabel(zc, j).text, lower ? "lower" : "upper",
               lower ? zc->app_xLoPresolve[j] : zc->app_xUpPresolve[j], lower ? '-' : '+');
  }
  ++pd->redundantBounds;
  if (lower) {
    // The tight bound keeps its value, so no activities need to be invalidated. The -1 sets a
    // dropped bound apart from the mark 1 of a used one.
    zc->app_xLoPresolve[j] = -DBL_MAX;
    zc->app_xLoUsed[j] = -1;
  } else {
    zc->app_xUpPresolve[j] = DBL_MAX;
    zc->app_xUpUsed[j] = -1;
  }
  // The row made this bound redundant with the help of the other variables' bounds, so those are
  // marked as used.
  markRowBoundsUsed(zc, pd->rowMatrix, row, j, marker, nullptr);
  return 1;
}

void addObjConstant(ZV_context *zc, double x) {
  PresolveData *pd = zc->presolveData;
  if (x == 0.0 || pd == nullptr) return;
  if (verbose(zc)) logMessage(zc, "      Objective constant update: %g -> %g\n", pd->objConstant, pd->objConstant + x);
  pd->objConstant += x;
}

double savedColumnGradient(ZV_context *zc, PresolveData *pd, int32_t j, int64_t *pos, const double *lambda) {
  const RowSnapshotStore *s = pd->snapshots;
  // The two arrays run in parallel: one position p addresses an integer and a 64-bit word of the
  // same record.
  const int32_t *ints = s->ints->ints;
  const int64_t *words = s->words->int64s;
  int64_t p = *pos;
  // The gradient of the presolved objective at the removal: a nonlinear
  // part with the linear coefficient the eliminations changed.
  double g = ints[p] == kObjCoefSaved ? wordDouble(words[p]) : zc->app_objGrad[j];
  if (ints[p] == kObjGradientShifted) g += wordDouble(words[p]);
  const int32_t nLin = ints[p + 1];
  const int64_t nNonlin = words[p + 1];
  // Two leading slots hold the tag and the two counts; the terms follow. Starting at 10 with 3
  // linear and 2 nonlinear terms, the linear ones lie at 12 to 14, the others at 15 and 16, and
  // *pos ends at 17, ready for the next record.
  p += 2;
  for (int32_t k = 0; k < nLin; ++k, ++p) g += wordDouble(words[p]) * lambda[ints[p]];
  // For these terms the word is an index into app_jac, so the derivative values currently stored
  // there are used, while the linear terms carry their own coefficient.
  for (int64_t k = 0; k < nNonlin; ++k, ++p) g += zc->app_jac[words[p]] * lambda[ints[p]];
  *pos = p;
  return g;
}

int reportInfeasibleVarBounds(ZV_context *zc, PresolveData *pd, int32_t j, double lo, double up) {
  logMessage(zc, "ERROR: Infeasible variable bound deduced from presolve.\n");
  errorVarName(zc, "       Variable: %s\n", "       Variable: x[%d]\n", j);
  logMessage(zc, "       deduced upper bound = %24.14e is less than\n", up);
  logMessage(zc, "       deduced lower bound = %24.14e\n", lo);
  setError(pd, PRESOLVE_ERR_VARIABLE, j, -205, lo - up);
  return -205;
}

int reportUnboundedVar(ZV_context *zc, PresolveData *pd, int32_t j) {
  logMessage(zc, "ERROR: Unbounded variable deduced from presolve.\n");
  errorVarName(zc, "       Variable %s", "       Variable x[%d]", j);
  logMessage(zc, " appearing linearly in the objective is unbounded.\n");
  // Without constraints and complementarity pairs nothing else can make the problem infeasible
  // here, so it is reported as unbounded outright; otherwise it is unbounded only if a feasible
  // point exists.
  const int code = zc->app_m <= 0 && zc->app_ncc <= 0 ? -300 : -301;
  if (code == -301) logMessage(zc, "       Problem is unbounded if feasible.\n");
  setError(pd, PRESOLVE_ERR_VARIABLE, j, code, 0.0);
  return code;
}

// The error record is filled like the other reports', so that
// ZV_get_presolve_error names the row of a failed presolve.
int reportIntegerInfeasibleCon(ZV_context *zc, PresolveData *pd, int32_t i) {
  logMessage(zc, "ERROR: Presolve deduced constraint '");
  // The formats have no line break because the name stands in the middle of a message logged in
  // three calls.
  errorConName(zc, "%s", "c[%d]", i);
  logMessage(zc, "' is integer infeasible.\n");
  setError(pd, PRESOLVE_ERR_CONSTRAINT, i, -200, 0.0);
  return -200;
}

int reportInfeasibleCon(ZV_context *zc, PresolveData *pd, int32_t i, double minAct, double maxAct) {
  errorConName(zc, "Zorvan presolver has deduced that constraint %s cannot be satisfied.\n",
               "Zorvan presolver has deduced that constraint c[%d] cannot be satisfied.\n", i);
  const double lo = zc->app_cLoPresolve[i], up = zc->app_cUpPresolve[i];
  // With a lower side of 5 and a maximum activity of 3 the violation is 2. If the lower side is
  // not missed by more than the tolerance, the excess of the minimum activity over the upper side
  // is used.
  const double violation = maxAct < lo - zc->options.presolve_tol ? lo - maxAct : minAct - up;
  setError(pd, PRESOLVE_ERR_CONSTRAINT, i, -204, violation);
  return -204;
}

// A changed coefficient can affect both ends of the activity, so all validity bits are cleared,
// whichever sides are finite.
void queueRowCoefChange(ZV_context * /*zc*/, PresolveData *pd, int32_t i) {
  if (pd == nullptr) return;
  // The activities may exist without the queue; they go stale all the same.
  if (pd->activities != nullptr) pd->activities[i].valid = 0;
  if (pd->queueRows != nullptr) queueRow(pd, i, QUEUED_COEF);
}

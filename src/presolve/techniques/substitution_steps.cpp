/*
 * Provides the small steps around eliminating a variable through an equality row, working on the
 * context's presolve bounds and sides and on the matrices and objective coefficients in
 * PresolveData. Some functions read a row and judge it: its usable entries, its activity at the
 * start point, and whether that point satisfies it. Others record the effect of an elimination, as
 * row marks or a new objective coefficient. Two change the problem itself: one sweeps the columns
 * and turns inequalities into equalities, the other copies tight bounds into the presolve bounds.
 * Removed rows and variables stay in the matrices, so the loops have to skip them by their removal
 * flags.
 */
#include "presolve/techniques/substitution_steps.h"

#include <cmath>

#include "output/message.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/presolve_deductions.h"
#include "presolve/postsolve/fixed_side_records.h"
#include "presolve/techniques/row_copies.h"
#include "presolve/techniques/substitution_pivot.h"
#include "solve/feasibility.h"
#include "solve/var_predicates.h"

namespace {

constexpr int32_t kInitptNoShift = 0;
constexpr int32_t kDirectionUp = 1, kDirectionDown = -1;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }
bool removedVar(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] != 0; }

bool startGiven(const ZV_context *zc, int32_t j) { return zc->app_xInitGiven != nullptr && zc->app_xInitGiven[j] == 1; }

// The single live row of column j (-1 when none or several) and its
// coefficient.
int32_t singleLiveRow(const ZV_context *zc, const PresolveData *pd, int32_t j, double *coef) {
  // coef is written at the first live row found, so it holds a usable value only when the result
  // is not -1.
  const CompressedMatrix *c = pd->colMatrix;
  int32_t row = -1;
  for (int64_t p = c->lines[j].start; p < c->lines[j].end; ++p) {
    if (zc->app_cPresolveRemoved[c->minor[p]] != 0) continue;
    if (row >= 0) return -1;
    row = c->minor[p];
    *coef = c->values[p];
  }
  return row;
}

// Every finite presolve bound of j is implied by its rows.
bool boundsImplied(ZV_context *zc, PresolveData *pd, int32_t j) {
  const double range = zc->options.bndrange;
  // A variable with no finite bound on either side has nothing to imply, which saves the scan of
  // its rows.
  if (zc->app_xLoPresolve[j] <= -range && zc->app_xUpPresolve[j] >= range) return true;
  return isImpliedFree(zc, pd, j) != 0;
}

// Moves the other side of the row onto the chosen one: with sides -5 and 4, lessEqual gives 4 and
// 4. The chosen side must be finite, which the caller tests beforehand.
void fixSide(ZV_context *zc, PresolveData *pd, int32_t j, int32_t r, bool lessEqual) {
  if (verbose(zc)) {
    logMessage(zc, "  -> From singleton variable %s, fixing %s constraint %s as equality\n", varLabel(zc, j).text,
               lessEqual ? "leq" : "geq", conLabel(zc, r).text);
  }
  if (lessEqual) {
    setConLower(zc, r, zc->app_cUpPresolve[r]);
  } else {
    setConUpper(zc, r, zc->app_cLoPresolve[r]);
  }
  ++pd->dualFixedIneqs;
  // The equality's multiplier may take either sign when x_j lies at a bound
  // that the row implies only just; the postsolve gives it the side's sign.
  addFixedSideRecord(zc, pd, r, lessEqual);
}

}  // namespace

// A null coneVarMarks leaves out the cone test, so the caller then gets only the linearity and
// complementarity tests.
bool substitutableVar(ZV_context *zc, int32_t j, const int32_t *coneVarMarks) {
  if (coneVarMarks != nullptr && coneVarMarks[j] != 0) return false;
  return isLinearVar(zc, j) != 0 && !complementarityPaired(zc, j);
}

SparseRow liveRowEntries(ZV_context *zc, const PresolveData *pd, int32_t i) {
  SparseRow row = copyRowExcept(zc, pd->rowMatrix, i, -1);
  // Compacts the copy in place; n never passes k, so no entry is overwritten before it has been
  // read.
  int32_t n = 0;
  for (int32_t k = 0; k < row.count; ++k) {
    if (row.values[k] == 0.0) continue;
    row.indices[n] = row.indices[k];
    row.values[n] = row.values[k];
    ++n;
  }
  row.count = n;
  return row;
}

double liveStartActivity(const ZV_context *zc, const PresolveData *pd, int32_t row, int32_t skip) {
  const CompressedMatrix *m = pd->rowMatrix;
  double sum = 0.0;
  for (int64_t p = m->lines[row].start; p < m->lines[row].end; ++p) {
    const int32_t k = m->minor[p];
    if (k != skip && !removedVar(zc, k)) sum += m->values[p] * zc->app_x[k];
  }
  return sum;
}

bool startPointAllows(ZV_context *zc, const PresolveData *pd, int32_t i, const SparseRow &entries, bool any) {
  // True here means that there is nothing to test, not that the row was found to hold.
  if (zc->primalInitMissing != 0 || zc->resolvedPresolveInitpt != kInitptNoShift || entries.count == 0) return true;
  int32_t given = 0;
  for (int32_t k = 0; k < entries.count; ++k) given += startGiven(zc, entries.indices[k]) ? 1 : 0;
  // With three entries of which two have start values, any = false skips the test and any = true
  // makes it. The activity then also takes app_x of the variable without a given value.
  if (any ? given == 0 : given < entries.count) return true;
  // Only the lower side is compared, which is enough for an equality row, where both sides agree.
  return std::fabs(liveStartActivity(zc, pd, i, -1) - zc->app_cLoPresolve[i]) <= conFeasTol(zc, i);
}

void touchSubstitutedRow(ZV_context *zc, PresolveData *pd, int32_t r) {
  queueRowCoefChange(zc, pd, r);
  if (pd->activities != nullptr) pd->activities[r].valid = 0;
  pd->rowModified[r] = 1;
}

// Reads the column as it stands, so it must run while the entries of the affected rows are still
// in it. Unlike touchSubstitutedRow it neither queues the rows nor invalidates their activities.
void markColumnRows(ZV_context *zc, PresolveData *pd, int32_t j) {
  const CompressedMatrix *c = pd->colMatrix;
  for (int64_t p = c->lines[j].start; p < c->lines[j].end; ++p) {
    if (zc->app_cPresolveRemoved[c->minor[p]] == 0) pd->rowModified[c->minor[p]] = 1;
  }
}

void setObjectiveCoef(ZV_context *zc, PresolveData *pd, int32_t j, double value) {
  if (value == pd->objCoefs[j]) return;
  if (verbose(zc)) logMessage(zc, "      Objective update: %s: %g -> %g\n", varLabel(zc, j).text, pd->objCoefs[j], value);
  pd->objCoefs[j] = value;
}

void fixSingletonVarInequalities(ZV_context *zc, PresolveData *pd) {
  const double range = zc->options.bndrange;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (removedVar(zc, j) || integerVariable(zc, j) || !substitutableVar(zc, j, nullptr)) continue;
    double a = 0.0;
    const int32_t r = singleLiveRow(zc, pd, j, &a);
    if (r < 0 || !boundsImplied(zc, pd, j)) continue;
    const bool positive = pd->objCoefs[j] > 0.0;
    // g is the direction of x_j that worsens the objective; a zero coefficient is treated like a
    // negative one. With objGoal 0, coefficient 2 and a = -1, g is up: the objective pushes x_j
    // down, which raises the row's activity until it meets the upper side, so that side becomes
    // the equality.
    const int32_t g = (zc->objGoal == 0) == positive ? kDirectionUp : kDirectionDown;
    const double lo = zc->app_cLoPresolve[r], up = zc->app_cUpPresolve[r];
    // The test up > lo passes over rows that are equalities already, including one fixed through
    // an earlier singleton column.
    if (up > lo && up < range && ((g > 0 && a < 0) || (g < 0 && a > 0))) fixSide(zc, pd, j, r, true);
    const double lo2 = zc->app_cLoPresolve[r], up2 = zc->app_cUpPresolve[r];
    if (up2 > lo2 && lo2 > -range && ((g > 0 && a > 0) || (g < 0 && a < 0))) fixSide(zc, pd, j, r, false);
  }
}

void imposeRowDeducedBounds(ZV_context *zc, PresolveData *pd, int32_t t, int32_t row, int32_t side) {
  const CompressedMatrix *m = pd->rowMatrix;
  for (int64_t p = m->lines[row].start; p < m->lines[row].end; ++p) {
    const int32_t c = m->minor[p];
    const double d = m->values[p];
    if (c == t || removedVar(zc, c) || d == 0.0) continue;
    // The minimum activity (side -1) takes the lower bound where d > 0 and the upper bound where d
    // < 0; the maximum activity takes the opposite ones. For side -1, d = 2 selects the lower
    // bound of c and d = -3 the upper bound.
    const bool lowerEntered = (d > 0) == (side == -1);
    double &presolve = lowerEntered ? zc->app_xLoPresolve[c] : zc->app_xUpPresolve[c];
    const double tight = lowerEntered ? zc->app_xLoTight[c] : zc->app_xUpTight[c];
    // Bounds only ever get tighter here; a presolve bound at least as tight as the deduced one
    // stays.
    if (lowerEntered ? !(tight > presolve) : !(presolve > tight)) continue;
    if (verbose(zc)) {
      logMessage(zc, lowerEntered ? "      Inf raised: %s: %g -> %g (from previous deduction)\n"
                                  : "      Sup lowered: %s: %g -> %g (from previous deduction)\n",
                 varLabel(zc, c).text, presolve, tight);
    }
    presolve = tight;
  }
}

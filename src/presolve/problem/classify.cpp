/*
 * Sorts the bounds of variables and rows into kinds, derives the problem class from the counts and
 * types, and then settles the convexity flags. All results live in the context, and the steps feed
 * each other, so their order matters. The row kinds must be stored before the Jacobian entries are
 * split by them, and the variable counts and the final objective type must be known before the
 * class flags are set. The convexity decision comes last because it reads those flags.
 */
#include "presolve/problem/classify.h"

#include "context/alloc.h"
#include "linalg/timers.h"
#include "linalg/tolerance.h"
#include "output/message.h"
#include "presolve/problem/convexity_check.h"
#include "zorvan.h"

namespace {

constexpr double kEqualTol = 0x1p-51;
constexpr int kTimerSlotConvexity = 48;
constexpr int32_t kLinear = 1, kQuadratic = 2, kNone = -1, kGeneral = 0;
// app_cPresolveType of a row merged into the objective by an elimination.
constexpr int32_t kMergedIntoObjective = 6;

// Every row that is not an equality counts as an inequality, including one with no finite bound. A
// two-sided row is counted once there and once more in pre_nRanged.
void countConstraintKinds(ZV_context *zc, bool *allQuadraticOrLinear) {
  zc->pre_nLinEq = zc->pre_nNonlinEq = zc->pre_nLinIneq = zc->pre_nNonlinIneq = zc->pre_nRanged = 0;
  *allQuadraticOrLinear = true;
  const double range = zc->options.bndrange;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    const int32_t kind = boundKindOf(zc->pre_cLoBnds[i], zc->pre_cUpBnds[i], range);
    const int32_t type = zc->pre_cType[i];
    zc->conType[i] = kind;
    if (type != kLinear && type != kQuadratic) *allQuadraticOrLinear = false;
    if (kind == BOUND_EQUAL) {
      ++(type == kLinear ? zc->pre_nLinEq : zc->pre_nNonlinEq);
      continue;
    }
    if (kind == BOUND_RANGE) ++zc->pre_nRanged;
    ++(type == kLinear ? zc->pre_nLinIneq : zc->pre_nNonlinIneq);
  }
  zc->pre_nEq = zc->pre_nLinEq + zc->pre_nNonlinEq;
  zc->pre_nIneq = zc->pre_nLinIneq + zc->pre_nNonlinIneq;
  // A problem without rows also counts as linearly constrained.
  zc->pre_isLinearlyConstrained = zc->pre_nNonlinEq == 0 && zc->pre_nNonlinIneq == 0 ? 1 : 0;
}

void countJacobianByRowKind(ZV_context *zc) {
  zc->pre_nnzJEq = zc->pre_nnzJIneq = 0;
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
    ++(zc->conType[zc->pre_jacIndexCons[k]] == BOUND_EQUAL ? zc->pre_nnzJEq : zc->pre_nnzJIneq);
  }
}

// Rows merged into the objective bring their type into it.
void raiseObjectiveType(ZV_context *zc) {
  // A general objective cannot rise further, and an objective of type kNone is left as it is.
  if (zc->pre_objType == kGeneral || zc->pre_objType == kNone || zc->app_cPresolveType == nullptr) return;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    // A row counts only if it is both marked removed and typed as merged; without the removal
    // marks no row does.
    if (zc->app_cPresolveRemoved == nullptr || zc->app_cPresolveRemoved[i] == 0) continue;
    if (zc->app_cPresolveType[i] != kMergedIntoObjective) continue;
    if (zc->app_cType[i] == kGeneral) {
      zc->pre_objType = kGeneral;
      return;
    }
    // The scan goes on after this step, since a later general row can still raise the type
    // further.
    if (zc->app_cType[i] == kQuadratic && zc->pre_objType == kLinear) zc->pre_objType = kQuadratic;
  }
}

// Without rsd_type each residual reads as kNone, which passes, so the result is then true.
bool allResidualsLinear(const ZV_context *zc) {
  for (int32_t r = 0; r < zc->rsd_n; ++r) {
    const int32_t type = zc->rsd_type != nullptr ? zc->rsd_type[r] : kNone;
    if (type != kNone && type != kLinear) return false;
  }
  return true;
}

void setClassFlags(ZV_context *zc, bool allQuadraticOrLinear) {
  const int32_t f = zc->pre_objType;
  const bool linearObjective = f == kNone || f == kLinear;
  zc->pre_isLinear = zc->pre_isQuadratic = zc->pre_isQcqp = 0;
  if (zc->pre_isLinearlyConstrained != 0) {
    zc->pre_isLinear = linearObjective ? 1 : 0;
    zc->pre_isQuadratic = f == kQuadratic ? 1 : 0;
  } else {
    // A quadratic objective with one linear and one quadratic row gives a QCQP; a single general
    // row prevents it.
    zc->pre_isQcqp = zc->pre_m > 0 && allQuadraticOrLinear && (linearObjective || f == kQuadratic) ? 1 : 0;
  }
  zc->pre_isMpec = zc->pre_ncc > 0 ? 1 : 0;
  // Complementarity pairs override the three classes set above.
  if (zc->pre_isMpec != 0) zc->pre_isLinear = zc->pre_isQuadratic = zc->pre_isQcqp = 0;
  zc->pre_isUnconstrained = zc->pre_isBoundConstrained = 0;
  if (zc->pre_m + zc->pre_ncc == 0) {
    if (zc->pre_nFreeVars == zc->pre_n) {
      zc->pre_isUnconstrained = 1;
      // Only the fully free case drops the linear and quadratic flags; a bound-constrained problem
      // keeps them.
      zc->pre_isLinear = zc->pre_isQuadratic = 0;
    } else {
      zc->pre_isBoundConstrained = 1;
    }
  }
  // Fixed variables count like equations: 3 equalities and 2 fixed variables overdetermine 4
  // variables.
  zc->pre_isOverdetermined = zc->pre_nEq + zc->pre_nFixedVars > zc->pre_n ? 1 : 0;
  zc->pre_isLinearLeastSquares = zc->leastSquares != 0 && allResidualsLinear(zc) ? 1 : 0;
}

void decideConvexity(ZV_context *zc) {
  // Earlier results are cleared first, so that a repeated classification does not inherit them.
  zc->convexFlag = zc->convexConstraintsFlag = 0;
  zc->objConvexity = -1;
  freeInts(&zc->conConvexity);
  const SolverOptions &o = zc->options;
  const bool mpec = zc->pre_isMpec != 0;
  if ((zc->pre_isQuadratic != 0 || zc->pre_isQcqp != 0) && o.convex == ZV_CONVEX_AUTO && o.nlp_algorithm != -1 &&
      o.nlp_algorithm != -2) {
    if (o.debug == 1) logMessage(zc, "Starting convexity check...");
    timerStart(zc->timers, kTimerSlotConvexity);
    const int proved = checkConvexity(zc, 0, &zc->convexConstraintsFlag);
    timerAccumulate(zc->timers, kTimerSlotConvexity);
    if (o.debug == 1) logMessage(zc, "finished.\n");
    if (proved == 1 && !mpec) zc->convexFlag = zc->convexConstraintsFlag = 1;
  } else if ((zc->pre_isLinear != 0 || o.convex == ZV_CONVEX_YES) && !mpec) {
    zc->convexFlag = zc->convexConstraintsFlag = 1;
  }
  zc->pre_convexity = zc->convexFlag;
}

}  // namespace

int32_t boundKindOf(double lo, double up, double range) {
  // The comparisons are strict, so a bound equal to the range is already infinite: with range
  // 1e20, the bounds 0 and 1e20 give BOUND_LOWER.
  const bool finiteLo = lo > -range, finiteUp = up < range;
  if (finiteLo && finiteUp) return relativeEqual(lo, up, kEqualTol) != 0 ? BOUND_EQUAL : BOUND_RANGE;
  if (finiteLo) return BOUND_LOWER;
  return finiteUp ? BOUND_UPPER : BOUND_FREE;
}

// Fixed variables add nothing to pre_nFiniteBnds. One fixed, one two-sided, one free and one
// lower-bounded variable give 1 fixed, 3 finite bounds and 1 free.
void classifyVarBounds(ZV_context *zc) {
  zc->pre_nFixedVars = zc->pre_nFiniteBnds = zc->pre_nFreeVars = 0;
  const double range = zc->options.bndrange;
  for (int32_t k = 0; k < zc->pre_n; ++k) {
    const int32_t kind = boundKindOf(zc->pre_xLoBnds[k], zc->pre_xUpBnds[k], range);
    zc->pre_xBoundKind[k] = kind;
    if (kind == BOUND_EQUAL) {
      ++zc->pre_nFixedVars;
    } else if (kind == BOUND_RANGE) {
      zc->pre_nFiniteBnds += 2;
    } else if (kind == BOUND_FREE) {
      ++zc->pre_nFreeVars;
    } else {
      ++zc->pre_nFiniteBnds;
    }
  }
}

void classifyPresolvedProblem(ZV_context *zc) {
  classifyVarBounds(zc);
  bool allQuadraticOrLinear = true;
  countConstraintKinds(zc, &allQuadraticOrLinear);
  countJacobianByRowKind(zc);
  raiseObjectiveType(zc);
  setClassFlags(zc, allQuadraticOrLinear);
  decideConvexity(zc);
}
